#pragma once
// The firmware update without its dialog: the unselected and to-be-updated camera lists, the image
// file and its version, and one state machine per camera that sends the image through the offline
// engine (write request, numbered 1024-byte blocks each acknowledged, write command, then the
// camera's reports of writing it into flash), with its own retry timer and a 180 s limit without
// progress. Several cameras are updated in parallel from the one open image. The Qt dialog and
// velmoractl both drive it and draw its rows.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/IDeviceManager.h"
#include "platform/EventLoop.h"

class CEngOffCmd;
class IDownloadRecordManager;

enum UpdateState : int {
  UPDATE_IDLE = 0,
  UPDATE_REQUEST_SENT = 1,  // write request sent
  UPDATE_SENDING = 2,       // sending blocks
  UPDATE_WRITE_SENT = 3,    // write command sent
  UPDATE_WRITING = 4,       // the camera writes the image
};

constexpr size_t FIRMWARE_BLOCK_BYTES = 1024;
constexpr size_t FIRMWARE_SERIAL_BYTES = 20;

struct UpdateTask {
  std::u16string szName;     // at most 32 characters
  char szSerial[32] = {};    // the first 20 bytes identify the camera
  std::u16string szVersion;  // the camera's firmware version, at most 32 characters
  int nState = UPDATE_IDLE;
  uint32_t uBlockNumber = 0;     // the block expected to be acknowledged next
  int64_t llLastBlockIndex = 0;  // image length div 1024 - 1
  uint32_t uImageLength = 0;
  int nLastPercent = 0;
  uint32_t dwDVIPID = 0;  // also the id of the task's timer
  uint32_t dwActivityTime = 0;
  bool bFinished = false;  // the camera reported the end of writing
  // Outcome of the last update: the status text shown last, and whether the camera reported a
  // successful write.
  uint32_t dwStatusTextId = 0;
  bool bSucceeded = false;
  std::u16string szRow;  // the row text as the lists show it
};

// What a move to the update list ended with.
enum class MoveResult : uint8_t { Moved, NoCamera, PasswordNotConfirmed, Downloading };

// What the view draws again: one row, the enabled state of the controls, or both lists.
enum class UpdateChange : uint8_t { Row, Controls, Lists };

class CFirmwareUpdate final : private IMessageTarget {
 public:
  // Offline engine events reach the model as these messages of its own window.
  static constexpr UINT MSG_BLOCK_ACK = 0x8001;
  static constexpr UINT MSG_WRITE_REPORT = 0x8002;
  static constexpr UINT MSG_WRITE_REQUEST_ANSWER = 0x8003;

  static constexpr uint32_t REQUEST_RETRY_MS = 6000;
  static constexpr uint32_t BLOCK_RETRY_MS = 2000;
  static constexpr uint32_t WRITE_RETRY_MS = 20000;
  static constexpr uint32_t WRITING_WAIT_MS = 4000;
  static constexpr uint32_t NO_PROGRESS_LIMIT_MS = 180000;  // unless SetNoProgressLimit says otherwise
  // Largest image sent; a larger file counts as one that cannot be opened.
  static constexpr uint64_t MAX_IMAGE_BYTES = 64 * 1024 * 1024;
  static constexpr uint32_t REFUSAL_BLOCK = 160;  // acknowledged instead of block 0: the camera refuses

  // pDownloads may be null: then no camera is downloading.
  CFirmwareUpdate(CEventLoop& loop, IDeviceManager& devices, CEngOffCmd& engOffCmd,
                  const IDownloadRecordManager* pDownloads);
  ~CFirmwareUpdate();
  CFirmwareUpdate(const CFirmwareUpdate&) = delete;
  CFirmwareUpdate& operator=(const CFirmwareUpdate&) = delete;

  // Called with the changed row's task, or with null for the controls and the lists.
  using Observer = std::function<void(UpdateChange enChange, const UpdateTask* pTask)>;
  void SetObserver(Observer fnObserver) { m_fnObserver = std::move(fnObserver); }

  // A task per present camera of the name-sorted list except children; the selected camera (a
  // child's recorder) goes to the update list unless it is downloading recordings.
  void Open();

  // How long a camera may go without progress before its update fails.
  void SetNoProgressLimit(uint32_t dwLimit_ms) { m_dwNoProgressLimit_ms = dwLimit_ms; }

  // The image the update sends; its version is read at once.
  void SetImagePath(std::string szPath);
  const std::string& ImagePath() const { return m_szImagePath; }
  // Bytes 16-23 of a file of at least 32 bytes, up to the first NUL; empty otherwise.
  const std::string& ImageVersion() const { return m_szImageVersion; }
  static std::string ReadImageVersion(const std::string& szPath);

  // Moves between the lists. A camera with a password not yet passed is moved only when
  // fnConfirmPassword (the password dialog) confirms one; a downloading camera stays.
  using PasswordConfirm = std::function<bool(const DeviceInfo& device)>;
  MoveResult MoveToUpdate(size_t nIndex, const PasswordConfirm& fnConfirmPassword);
  // Each unselected camera in turn; returns the names of those left because they download.
  std::vector<std::u16string> MoveAllToUpdate(const PasswordConfirm& fnConfirmPassword);
  void MoveBack(size_t nIndex);
  void MoveAllBack();

  // Starts every task of the update list that has not finished; nothing when the list is empty.
  void Update();
  // Every task of the update list is in state 0: the controls may be used, the image is closed.
  bool IsIdle() const;

  const std::vector<UpdateTask>& Unselected() const { return m_unselected; }
  const std::vector<UpdateTask>& ToUpdate() const { return m_toUpdate; }

 private:
  LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnWriteFirmwareReqRes(const uint8_t* pBody, size_t nLength);
  void OnSendFirmwareRes(const uint8_t* pBody, size_t nLength);
  void OnWriteFirmwareRes(const uint8_t* pBody, size_t nLength);
  void OnTimer(uint32_t dwDVIPID);

  UpdateTask* FindTask(const uint8_t* pSerial);
  UpdateTask* FindTaskById(uint32_t dwDVIPID);
  UpdateTask MakeTask(const DeviceInfo& device) const;
  bool IsDownloading(uint32_t dwDVIPID) const;

  // Copies block k of the image into the block buffer behind the serial and block number; the
  // number of image bytes copied, 0 past the end of the image, -1 when no image is loaded.
  ssize_t ReadBlock(const UpdateTask& task, uint32_t uBlock);
  // The whole file when it is a regular file of at most MAX_IMAGE_BYTES read in one piece.
  static std::optional<std::vector<uint8_t>> ReadImage(const std::string& szPath);
  void SendBlock(const UpdateTask& task, size_t nBytes);
  void StartTimer(const UpdateTask& task, uint32_t uElapse_ms);
  void StopTimer(const UpdateTask& task);
  int BlockPercent(const UpdateTask& task) const;

  void ShowStatus(UpdateTask& task, uint32_t dwTextId);
  void ShowStatus(UpdateTask& task, uint32_t dwTextId, int nPercent);
  void Fail(UpdateTask& task, uint32_t dwTextId);
  void RefreshControls();
  void RefillLists();
  void Changed(UpdateChange enChange, const UpdateTask* pTask) const;
  void CloseImage();

  CEventLoop& m_loop;
  IDeviceManager& m_devices;
  CEngOffCmd& m_engOffCmd;
  uint32_t m_dwNoProgressLimit_ms = NO_PROGRESS_LIMIT_MS;
  const IDownloadRecordManager* m_pDownloads;
  HWND m_hWnd;
  Observer m_fnObserver;

  std::vector<UpdateTask> m_unselected;
  std::vector<UpdateTask> m_toUpdate;
  std::string m_szImagePath;
  std::string m_szImageVersion;
  std::optional<std::vector<uint8_t>> m_image;  // read when an update starts, kept while it runs
  uint8_t m_byBlock[FIRMWARE_SERIAL_BYTES + 4 + FIRMWARE_BLOCK_BYTES] = {};
};
