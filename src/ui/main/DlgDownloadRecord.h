#pragma once
// The download-record dialog: the cameras with an SD card and the progress of their downloads, the
// recording range of the selected camera proposed as the range to download, and the commands that
// start and cancel downloads and choose the record folder. Downloads go on when it closes.
#include <QString>
#include <QTimer>
#include <functional>
#include <set>
#include <vector>

#include "device/NotifyIds.h"
#include "ui/skin/DlgBasic.h"

class IDeviceManager;
class CNotifyManager;
class CDownloadRecordManager;
class CConfigFileManager;
class CSkinEdit;
class CSkinListCtrl;
struct SkinListRow;
struct DeviceInfo;

class CDlgDownloadRecord final : public CDlgBasic, private INotifySink {
 public:
  static constexpr int BACKGROUND = 482;
  static constexpr int IDC_LIST_CAMERA = 1429;
  static constexpr int IDC_RECORD_START = 1446, IDC_RECORD_END = 1447;
  static constexpr int IDC_DOWNLOAD_START = 1448, IDC_DOWNLOAD_END = 1449;
  static constexpr int IDC_DOWNLOAD = 1206, IDC_CANCELDOWNLOAD = 1442, IDC_CANCELALL = 1443;
  static constexpr int IDC_SETTING = 1051, IDC_OK = 1043, IDC_CLOSE = 1025;
  static constexpr int PROGRESS_MS = 1000;
  static constexpr int RANGE_MS = 60000;
  enum Column { COLUMN_NAME, COLUMN_TIME, COLUMN_DATA, COLUMN_PERCENT };

  CDlgDownloadRecord(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify,
                     CDownloadRecordManager& downloads, CConfigFileManager& config);
  ~CDlgDownloadRecord() override;

  CSkinListCtrl& List() const { return *m_pList; }
  CSkinEdit& Edit(int nId) const;
  // The camera of a row of the list.
  uint32_t RowCamera(int nRow) const { return m_ids[size_t(nRow)]; }
  int RowOf(uint32_t dwDVIPID) const;

  // The button commands and the two timers' work, as they run them.
  void OnDownload();
  void OnCancelDownload();
  void OnCancelAll();
  void OnSetting();
  void UpdateDownloadProgress();
  // Asks every listed camera that is not downloading for its recording range.
  void RequestRanges();

  // The question before a cancel (true: go on) and the folder chooser (empty: none chosen); tests,
  // which cannot answer modal windows, replace them.
  void SetConfirmRunner(std::function<bool(const QString& szQuestion)> fnConfirm) {
    m_fnConfirm = std::move(fnConfirm);
  }
  void SetFolderChooser(std::function<QString(const QString& szCurrent)> fnChoose) {
    m_fnChooseFolder = std::move(fnChoose);
  }

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;
  void CreateControls();
  // Brings the rows in line with the cameras the device manager lists now.
  void UpdateRows();
  SkinListRow RowFor(uint32_t dwDVIPID) const;
  DeviceInfo* SelectedCamera() const;
  // Shows the selected camera's recording range; bPropose also puts it in the download edits.
  void ShowRecordRange(bool bPropose);
  bool Confirm(uint32_t dwQuestionId);

  IDeviceManager& m_devices;
  CNotifyManager& m_notify;
  CDownloadRecordManager& m_downloads;
  CConfigFileManager& m_config;
  CSkinListCtrl* m_pList = nullptr;
  std::vector<uint32_t> m_ids;    // the camera of each row
  std::set<uint32_t> m_finished;  // cameras whose last task finished while the dialog was open
  QTimer m_progressTimer;
  QTimer m_rangeTimer;
  std::function<bool(const QString&)> m_fnConfirm;
  std::function<QString(const QString&)> m_fnChooseFolder;

  static constexpr uint32_t kNotifyIds[] = {DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE,
                                            DWORD_NOTIFYID_CAMERA_LIST_INFO,
                                            DWORD_NOTIFYID_RECORD_DOWNLOAD_FINISH};
};
