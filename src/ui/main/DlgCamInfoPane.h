#pragma once
// The camera information pane: device id, camera type, firmware edition and video encoding of the
// selected camera, refreshed on notifications, with a button that copies the device id.
#include <QTimer>
#include <array>
#include <string>

#include "device/NotifyIds.h"
#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinLabel.h"

class IDeviceManager;
class CNotifyManager;

class CDlgCamInfoPane final : public CDlgBasic, private INotifySink {
 public:
  CDlgCamInfoPane(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify);
  ~CDlgCamInfoPane() override;

  // Value labels in order: device id, camera type, (empty), firmware edition, (empty), encoding.
  enum ValueLabel {
    VALUE_DEVICE_ID,
    VALUE_CAMERA_TYPE,
    VALUE_ADDRESS,
    VALUE_VERSION,
    VALUE_EMPTY,
    VALUE_ENCODING
  };
  CSkinLabel& Value(ValueLabel enLabel) { return *m_values[enLabel]; }
  CSkinLabel& Caption(int nIndex) { return *m_captions[nIndex]; }
  CSkinButton& CopyButton() { return *m_pCopy; }
  const std::string& StreamName() const { return m_szStreamName; }

  void UpdateCamInfo();
  void ClearCamInfo();
  void OnBtnCopySerial();
  // One tick of the statistics timer: frame and bit rate of the last two seconds, to the log.
  void UpdateStatistics();

  static constexpr uint32_t kNotifyIds[] = {
      DWORD_NOTIFYID_CAMERA_INFO_COMMON,   DWORD_NOTIFYID_CAMERA_CAPABILITY,
      DWORD_NOTIFYID_CAMERA_VERSION,       DWORD_NOTIFYID_CAMERA_NETWORK_INFO,
      DWORD_NOTIFYID_CAMERA_DSERVER_INFO,  DWORD_NOTIFYID_CAMERA_SELECT_REALTIME,
      DWORD_NOTIFYID_CAMERA_NETWORK_CABLE, DWORD_NOTIFYID_CAMERA_INFO_108,
      DWORD_NOTIFYID_CAMERA_INFO_109,      DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME,
      DWORD_NOTIFYID_LANGUAGE_CHANGED,     DWORD_NOTIFYID_CAMERA_STREAM,
  };

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;
  void SetTexts();
  void ChangeNetwork();
  void ConnectDServer(bool bConnect);
  void ConnectUpnp(bool bConnect);

  IDeviceManager& m_devices;
  CNotifyManager& m_notify;
  std::array<CSkinLabel*, 6> m_captions{};
  std::array<CSkinLabel*, 6> m_values{};
  CSkinButton* m_pCopy;
  std::string m_szStreamName = "main.";
  QTimer m_statistics;
};
