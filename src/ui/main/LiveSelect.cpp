/*
 * Brings a camera into live view: returns at once when it is already the selected device,
 * otherwise prompts for a password until one passes or the user cancels, then announces the main
 * stream and selects the camera for real-time view.
 */
#include "ui/main/LiveSelect.h"

#include <QInputDialog>

#include "device/CameraSelection.h"
#include "device/NotifyManager.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "platform/SecureWipe.h"
#include "ui/UiText.h"

namespace {
constexpr uint32_t PT_REALTIME = 1;
}  // namespace

bool SelectLive(IDeviceManager& devices, CNotifyManager& notify, DeviceInfo& device,
                const PasswordPrompt& fnPrompt) {
  if (devices.GetSelectedDevice() == &device) return true;
  bool bRetry = false;
  while (NeedsPassword(devices, device)) {
    std::optional<std::string> szPassword = fnPrompt(device, bRetry);
    CWipeOnExit wipe(szPassword);
    if (!szPassword) {
      VLOG(3, "SelectLive: dlg.DoModal() != IDOK");
      return false;
    }
    // A failed try makes the next prompt a retry, which shows the password error hint.
    bRetry = !TryPassword(devices, device, *szPassword);
  }
  std::string szStream = "main.";
  notify.Notify(DWORD_NOTIFYID_CAMERA_STREAM, szStream.data());
  SelectCamera(devices, device, PT_REALTIME);
  return true;
}

PasswordPrompt MakePasswordPrompt(QWidget* pParent) {
  return [pParent](const DeviceInfo& device, bool bRetry) -> std::optional<std::string> {
    bool bOk = false;
    const QString szLabel = bRetry ? UiText(IDS_HINT_PASSERR) : QString();
    QString szText = QInputDialog::getText(pParent, QString::fromStdU16String(device.szName), szLabel,
                                           QLineEdit::Password, {}, &bOk);
    std::optional<std::string> szPassword;
    if (bOk) szPassword = szText.toStdString();
    // The typed text is overwritten with zero characters once copied into the result, so this
    // QString holds no password when it is freed.
    szText.fill(QChar(0));
    return szPassword;
  };
}
