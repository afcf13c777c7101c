#pragma once
// The program's main window: the title row with the five mode tabs and six title buttons, the
// panes of the live view and the playback, the dialogs it opens, and the camera errors of the
// device manager shown as messages.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "device/DeviceInfo.h"
#include "device/NotifyIds.h"
#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinButton.h"

class IDeviceManager;
class IDownloadRecordManager;
class CNotifyManager;
class CPlaybackModel;
class CDlgRightBottomPane;
class CDlgShortcutKeyPane;
class CFirmwareUpdate;

// What the main window works with; the panes of other windows are made by the factories.
struct MainWindowParts {
  IDeviceManager& devices;
  CNotifyManager& notify;
  IDownloadRecordManager* pDownloads = nullptr;  // null: no download ever runs (tests)
  std::function<QWidget*(QWidget* pParent)> fnCreateDeviceListPane;
  std::function<QWidget*(QWidget* pParent)> fnCreateVideoPane;
  CPlaybackModel* pPlayback = nullptr;  // null: the playback pane is a stand-in (tests)
  // A firmware update for each opening of the firmware-update dialog.
  std::function<std::unique_ptr<CFirmwareUpdate>()> fnCreateFirmwareUpdate;
};

enum MainMode { MODE_REAL = 0, MODE_PLAY_BACK = 1 };

class CDlgMain final : public CDlgBasic, private INotifySink {
 public:
  explicit CDlgMain(MainWindowParts parts);
  ~CDlgMain() override;

  MainMode Mode() const { return m_enBtnType; }
  // The tab and title-button actions, as their clicks run them.
  void OnTabReal();
  void OnTabPlayBack();
  void OnTabSetConfig();
  void OnTabUpdateCam();
  void OnTabDownloadRecord();
  void OnBtnVersion();
  void OnBtnConf();
  void OnBtnLanguage();
  void OnBtnClose();
  // Ctrl+Tab: the other of the two views (live, playback), its tab taking the focus.
  void OnNextView();
  // Switches to the language (stored in the settings): every window renews its texts.
  void ApplyLanguageChange(uint16_t wLanguageId);

  CSkinButton& Tab(int nIndex) { return *m_tabs[nIndex]; }
  CSkinButton& TitleButton(int nIndex) { return *m_titleButtons[nIndex]; }
  QWidget& DeviceListPane() { return *m_pDeviceListPane; }
  QWidget& VideoPane() { return *m_pVideoPane; }
  QWidget& CamSetPane() { return *m_pCamSetPane; }
  CDlgShortcutKeyPane& ShortcutKeyPane() { return *m_pShortcutKeyPane; }
  CDlgRightBottomPane& RightBottomPane() { return *m_pRightBottomPane; }

  // Shows a message of the program's message box; replaced in tests, which cannot answer modal windows.
  void SetMessageSink(std::function<void(const std::u16string&)> fnShow) {
    m_fnShowMessage = std::move(fnShow);
  }
  // Runs a modal dialog; replaced in tests likewise. Returns the dialog's result.
  void SetDialogRunner(std::function<int(QDialog&)> fnRun) { m_fnRunDialog = std::move(fnRun); }
  // Makes the download-record dialog the Download tab opens; without it the tab opens nothing.
  void SetDownloadDialogFactory(std::function<std::unique_ptr<QDialog>(QWidget* pParent)> fnCreate) {
    m_fnCreateDownloadDialog = std::move(fnCreate);
  }

  static constexpr int TAB_COUNT = 5;
  static constexpr int TITLE_BUTTON_COUNT = 6;

 protected:
  void closeEvent(QCloseEvent* pEvent) override;
  void reject() override;

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;
  void CreateTitleRow();
  void CreatePanes();
  void SetTexts();
  void SkinTabs();
  void ShowMessage(const std::u16string& szText);
  // The same once control is back in the event loop: a message box runs the loop, and a notification
  // comes from the middle of the engines' dispatch, which must not run again underneath itself.
  void ShowMessageLater(const std::u16string& szText);
  int RunDialog(QDialog& dialog);
  void OnVideoStatusError(DeviceInfo& device);
  void HandleVideoStatusError(DeviceInfo& device, bool bCancelSelection, bool bCancelDownload,
                              uint32_t dwTextId);
  bool IsDownloading(const DeviceInfo& device) const;

  MainWindowParts m_parts;
  MainMode m_enBtnType = MODE_REAL;
  std::array<CSkinButton*, TAB_COUNT> m_tabs{};
  std::array<CSkinButton*, TITLE_BUTTON_COUNT> m_titleButtons{};
  QWidget* m_pDeviceListPane = nullptr;
  QWidget* m_pVideoPane = nullptr;
  QWidget* m_pCamSetPane = nullptr;
  CDlgShortcutKeyPane* m_pShortcutKeyPane = nullptr;
  CDlgRightBottomPane* m_pRightBottomPane = nullptr;
  std::function<void(const std::u16string&)> m_fnShowMessage;
  std::function<int(QDialog&)> m_fnRunDialog;
  std::function<std::unique_ptr<QDialog>(QWidget*)> m_fnCreateDownloadDialog;
  bool m_bClosing = false;
  std::string m_szFirmwareImagePath;  // the image chosen last in this run, not stored

  static constexpr uint32_t kNotifyIds[] = {
      DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE, DWORD_NOTIFYID_CAMERA_LIST_INFO,
      DWORD_NOTIFYID_CAMERA_VIDEO_STATUS_ERROR, DWORD_NOTIFYID_RECORD_DOWNLOAD_FINISH,
      DWORD_NOTIFYID_CAMERA_3G_STATUS};
};

// Tab and title-button indexes.
enum MainTab { TAB_REAL, TAB_PLAY_BACK, TAB_SET_CONFIG, TAB_UPDATE_CAM, TAB_DOWNLOAD_RECORD };
enum MainTitleButton { BTN_WEBSITE, BTN_VER, BTN_CONF, BTN_LAN, BTN_MIN, BTN_CLOSE };
