/*
 * Keeps one CDownloadRecord per camera id and routes calls to it. Download starts a task,
 * FeedMediaData passes each frame to its camera's task, DownloadNext moves a task to its next
 * part, and CheckTask runs every task's watchdog. A task that ends by finishing, cancelling or a
 * write failure leaves its last progress in m_mapEndProgress, and a failed task also leaves its
 * errno in m_mapWriteFailures. Both are kept until that camera's next Download. A finished
 * download is announced through CNotifyManager only when its notice is registered.
 */
#include "record/DownloadRecordManager.h"

#include "device/DeviceInfo.h"
#include "device/NotifyIds.h"
#include "device/NotifyManager.h"
#include "log/DebugLog.h"
#include "protocol/CameraItem.h"
#include "record/DownloadFolder.h"

CDownloadRecordManager::CDownloadRecordManager(DeviceFinder findDevice, CMSCmd& msCmd, CNotifyManager& notify,
                                               std::filesystem::path recordFolder,
                                               RecordPartWriterFactory makeWriter)
    : m_findDevice(std::move(findDevice)),
      m_msCmd(msCmd),
      m_notify(notify),
      m_recordFolder(std::move(recordFolder)),
      m_makeWriter(std::move(makeWriter)) {}

CDownloadRecordManager::~CDownloadRecordManager() { CancelAllDownload(); }

DeviceInfo* CDownloadRecordManager::Device(uint32_t dwDVIPID) const {
  // Cameras are looked up with the video mask only.
  DeviceInfo* pDevice = m_findDevice(dwDVIPID, CAMERA_MASK_VIDEO);
  if (pDevice == nullptr) ASSERT_REPORT("CDownloadRecordManager: no camera id:%d", int(dwDVIPID));
  return pDevice;
}

std::string CDownloadRecordManager::DownloadFolder(const DeviceInfo& device) const {
  return DownloadFolderOf(m_recordFolder, device.szName);
}

bool CDownloadRecordManager::Download(uint32_t dwDVIPID) {
  VLOG(3, "CDownloadRecordManager::Download: beg { id:%d", int(dwDVIPID));
  DeviceInfo* pDevice = Device(dwDVIPID);
  if (IsDownloading(dwDVIPID))
    ASSERT_REPORT("CDownloadRecordManager::Download: task exists id:%d", int(dwDVIPID));
  // The results of the camera's last task are cleared when a new task starts.
  m_mapWriteFailures.erase(dwDVIPID);
  m_mapEndProgress.erase(dwDVIPID);
  // Building the task already stops the camera's stream, even when nothing is then fetched.
  auto pTask = std::make_unique<CDownloadRecord>(pDevice, m_msCmd, DownloadFolder(*pDevice), m_makeWriter);
  if (pTask->IsRecordAlreadyDownload()) {
    VLOG(4, "CDownloadRecordManager::Download: IsRecordAlreadyDownload()");
    // The task is dropped without being stored, so no end progress is kept for it.
    return false;
  }
  CDownloadRecord& task = *m_mapTasks.emplace(dwDVIPID, std::move(pTask)).first->second;
  task.Download();
  VLOG(3, "CDownloadRecordManager::Download: end }");
  return true;
}

void CDownloadRecordManager::DownloadNext(uint32_t dwDVIPID) {
  VLOG(3, "CDownloadRecordManager::DownloadNext: beg { id:%d", int(dwDVIPID));
  auto it = m_mapTasks.find(dwDVIPID);
  if (it == m_mapTasks.end())
    ASSERT_REPORT("CDownloadRecordManager::DownloadNext: no task id:%d", int(dwDVIPID));
  // False means either that no part is left or that the task stopped on a write error; WriteError
  // tells the two apart.
  if (!it->second->DownloadNext()) {
    VLOG(4, "CDownloadRecordManager::DownloadNext: !pDownload->DownloadNext()");
    if (it->second->WriteError() != 0) {
      EndFailedTask(it);
      return;
    }
    // EraseTask saves the end progress before the finish notice is sent.
    EraseTask(it);
    DeviceInfo* pDevice = Device(dwDVIPID);
    if (m_notify.IsRegistered(DWORD_NOTIFYID_RECORD_DOWNLOAD_FINISH)) {
      VLOG(4, "CDownloadRecordManager::DownloadNext: IsIDRegister");
      m_notify.Notify(DWORD_NOTIFYID_RECORD_DOWNLOAD_FINISH, pDevice);
    } else {
      VLOG(4, "CDownloadRecordManager::DownloadNext: !IsIDRegister");
    }
  }
  VLOG(3, "CDownloadRecordManager::DownloadNext: end }");
}

void CDownloadRecordManager::CancelDownload(uint32_t dwDVIPID) {
  VLOG(3, "CDownloadRecordManager::CancelDownload: beg { id:%d", int(dwDVIPID));
  auto it = m_mapTasks.find(dwDVIPID);
  // A camera with no task is left alone.
  if (it == m_mapTasks.end()) return;
  it->second->CancelDownload();
  EraseTask(it);
  VLOG(3, "CDownloadRecordManager::CancelDownload: end }");
}

void CDownloadRecordManager::CancelAllDownload() {
  VLOG(3, "CDownloadRecordManager::CancelAllDownload: beg { size:%d", int(m_mapTasks.size()));
  for (auto& [dwDVIPID, pTask] : m_mapTasks) {
    pTask->CancelDownload();
    // Read after the cancel, so it reports where each task stopped.
    m_mapEndProgress[dwDVIPID] = pTask->GetProgress();
  }
  // Cleared after the loop rather than during it, so the iteration stays valid.
  m_mapTasks.clear();
  VLOG(3, "CDownloadRecordManager::CancelAllDownload: end }");
}

bool CDownloadRecordManager::IsDownloading(uint32_t dwDVIPID) const {
  return m_mapTasks.count(dwDVIPID) != 0;
}

void CDownloadRecordManager::CheckTask() {
  VLOG(3, "CDownloadRecordManager::CheckTask: beg { size:%d", int(m_mapTasks.size()));
  for (auto& [dwDVIPID, pTask] : m_mapTasks) pTask->CheckTask();
  VLOG(4, "CDownloadRecordManager::CheckTask: end }");
}

bool CDownloadRecordManager::FeedMediaData(const DownloadFrame& frame, uint32_t uSendSeq) {
  VLOG(5, "CDownloadRecordManager::FeedMediaData: beg { id:%d, sendseq:%d", int(frame.ulCameraID),
       int(uSendSeq));
  // Frames are routed by the camera id they carry; a frame with no task is not acknowledged.
  auto it = m_mapTasks.find(frame.ulCameraID);
  if (it == m_mapTasks.end()) {
    VLOG(2, "CDownloadRecordManager::FeedMediaData: no task id:%d", int(frame.ulCameraID));
    return false;
  }
  const bool bTaken = it->second->FeedMediaData(frame, uSendSeq);
  // A task that has failed is ended at once, so its later frames find no task.
  if (it->second->WriteError() != 0) EndFailedTask(it);
  VLOG(5, "CDownloadRecordManager::FeedMediaData: end }");
  return bTaken;
}

void CDownloadRecordManager::EndFailedTask(
    std::map<uint32_t, std::unique_ptr<CDownloadRecord>>::iterator it) {
  VLOG(1, "CDownloadRecordManager: id:%d ends: its recording cannot be written", int(it->first));
  // The errno is read before EraseTask destroys the task.
  m_mapWriteFailures[it->first] = it->second->WriteError();
  EraseTask(it);
}

void CDownloadRecordManager::EraseTask(std::map<uint32_t, std::unique_ptr<CDownloadRecord>>::iterator it) {
  // The progress is taken before the erase destroys the task.
  m_mapEndProgress[it->first] = it->second->GetProgress();
  m_mapTasks.erase(it);
}

std::optional<DownloadProgress> CDownloadRecordManager::GetEndProgress(uint32_t dwDVIPID) const {
  auto it = m_mapEndProgress.find(dwDVIPID);
  if (it == m_mapEndProgress.end()) return std::nullopt;
  return it->second;
}

std::optional<int> CDownloadRecordManager::GetWriteFailure(uint32_t dwDVIPID) const {
  auto it = m_mapWriteFailures.find(dwDVIPID);
  if (it == m_mapWriteFailures.end()) return std::nullopt;
  return it->second;
}

// Covers only running tasks; a task that has ended reports through GetEndProgress.
std::optional<DownloadProgress> CDownloadRecordManager::GetProgress(uint32_t dwDVIPID) const {
  auto it = m_mapTasks.find(dwDVIPID);
  if (it == m_mapTasks.end()) return std::nullopt;
  return it->second->GetProgress();
}
