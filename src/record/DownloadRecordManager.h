#pragma once
// The record download manager: one download task per camera, the frames of SD-card downloads
// from the media engine, the next part when a camera has sent one, the watchdog over stalled
// tasks, and the finish notification when a task's last part is in.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "device/DeviceInfo.h"
#include "device/IDownloadRecordManager.h"
#include "record/DownloadProgress.h"
#include "record/DownloadRecord.h"
#include "record/RecordPartWriter.h"

class CMSCmd;
class CNotifyManager;

// The download dialog starts no further task while this many run.
constexpr size_t MAX_DOWNLOAD_TASKS = 4;

class CDownloadRecordManager final : public IDownloadRecordManager {
 public:
  // Cameras are found through findDevice; files go to recordFolder/<camera name>/.
  CDownloadRecordManager(DeviceFinder findDevice, CMSCmd& msCmd, CNotifyManager& notify,
                         std::filesystem::path recordFolder, RecordPartWriterFactory makeWriter);
  // Cancels every task.
  ~CDownloadRecordManager();
  CDownloadRecordManager(const CDownloadRecordManager&) = delete;
  CDownloadRecordManager& operator=(const CDownloadRecordManager&) = delete;

  // Starts the camera's task for the range set in its record (SetDownloadTime); false when the
  // folder holds the range already.
  bool Download(uint32_t dwDVIPID) override;
  void DownloadNext(uint32_t dwDVIPID) override;
  void CancelDownload(uint32_t dwDVIPID) override;
  void CancelAllDownload() override;
  bool IsDownloading(uint32_t dwDVIPID) const override;
  bool HasDownloading() const override { return !m_mapTasks.empty(); }
  size_t GetDownloadCount() const override { return m_mapTasks.size(); }
  void CheckTask() override;
  bool FeedMediaData(const DownloadFrame& frame, uint32_t uSendSeq) override;

  // The camera's download folder, ending in '/'.
  std::string DownloadFolder(const DeviceInfo& device) const;
  const std::filesystem::path& RecordFolder() const { return m_recordFolder; }
  void SetRecordFolder(std::filesystem::path recordFolder) { m_recordFolder = std::move(recordFolder); }
  // The progress of the camera's task; nothing without a task.
  std::optional<DownloadProgress> GetProgress(uint32_t dwDVIPID) const;
  // errno of the write failure that ended the camera's last task; nothing when it did not fail
  // that way. A new task of the camera forgets it.
  std::optional<int> GetWriteFailure(uint32_t dwDVIPID) const;
  // The progress of the camera's last task as it ended (finished, failed or cancelled): a short
  // task may end between two looks at its progress. A new task of the camera forgets it.
  std::optional<DownloadProgress> GetEndProgress(uint32_t dwDVIPID) const;

 private:
  DeviceInfo* Device(uint32_t dwDVIPID) const;
  // The task's file could not be written: the task ends without the finish notification.
  void EndFailedTask(std::map<uint32_t, std::unique_ptr<CDownloadRecord>>::iterator it);
  // Forgets the task, keeping its last progress.
  void EraseTask(std::map<uint32_t, std::unique_ptr<CDownloadRecord>>::iterator it);

  DeviceFinder m_findDevice;
  CMSCmd& m_msCmd;
  CNotifyManager& m_notify;
  std::filesystem::path m_recordFolder;
  RecordPartWriterFactory m_makeWriter;
  std::map<uint32_t, std::unique_ptr<CDownloadRecord>> m_mapTasks;
  std::map<uint32_t, int> m_mapWriteFailures;
  std::map<uint32_t, DownloadProgress> m_mapEndProgress;
};

// The manager of the current application context.
CDownloadRecordManager& GetDownloadRecordManager();
