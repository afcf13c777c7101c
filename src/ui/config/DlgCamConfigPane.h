#pragma once
// The configuration window: the configuration camera list on the left, the settings page of the
// chosen tab on the right. The pages wait for the camera that the list (or the live view) selected;
// which tabs and pages show depends on the camera's kind.
#include <array>
#include <vector>

#include "device/ConfigPages.h"
#include "device/NotifyIds.h"
#include "ui/skin/DlgBasic.h"

class CDlgConfigCamList;
class CDlgConfigPage;
class CEngCmd;
class CEventLoop;
class CNotifyManager;
class CSkinButton;
class IDownloadRecordManager;

// What the pages work with.
struct ConfigPageParts {
  IDeviceManager& devices;
  CNotifyManager& notify;
  CEventLoop& loop;
  CEngCmd& engCmd;
  const IDownloadRecordManager* pDownloads;  // null: no download ever runs
};

class CDlgCamConfigPane final : public CDlgBasic, private INotifySink {
  Q_OBJECT
 public:
  static constexpr int BACKGROUND = 466;
  static constexpr int IDC_CLOSE = 1025;
  static constexpr QPoint CAMERA_LIST_AT{6, 38};
  static constexpr QPoint PAGE_AT{229, 65};

  CDlgCamConfigPane(QWidget* pParent, const ConfigPageParts& parts);
  ~CDlgCamConfigPane() override;

  // The page of that index; null when this version has no such page.
  CDlgConfigPage* Page(ConfigPage enPage) const;
  // The tab that chooses the page; null when there is none.
  CSkinButton* Tab(ConfigPage enPage) const;
  CDlgConfigCamList& CameraList() const { return *m_pCameraList; }
  ConfigPage CurrentPage() const { return m_enPage; }
  // A tab press.
  void OnTab(ConfigPage enPage);

 private:
  struct PageSlot {
    ConfigPage enPage;
    CSkinButton* pTab;
    CDlgConfigPage* pPage;
  };

  void NotifySink(uint32_t dwNotifyID, void* pData) override;
  void CreateControls(const ConfigPageParts& parts);
  void RenewTexts();
  // Shows the tabs and the page for the selected camera; the shown page waits for its answers anew.
  void ShowPages();
  void HidePages();

  CNotifyManager& m_notify;
  IDeviceManager& m_devices;
  CDlgConfigCamList* m_pCameraList = nullptr;
  std::vector<PageSlot> m_slots;
  ConfigPage m_enPage = CONFIG_PAGE_NETWORK;

  static constexpr uint32_t kNotifyIds[] = {DWORD_NOTIFYID_CAMERA_SELECT_REALTIME,
                                            DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME,
                                            DWORD_NOTIFYID_LANGUAGE_CHANGED};
};
