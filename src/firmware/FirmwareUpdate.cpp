/*
 * Drives the camera firmware update: two lists of top-level cameras (not chosen and to update),
 * the chosen image file, and a state machine per camera to update. A camera moves from request
 * sent, to sending blocks, to write sent, to writing, and back to idle. Camera answers arrive as
 * messages on the hidden window through the CEngOffCmd subscriptions. A timer keyed by camera id
 * resends the current step and fails a camera that made no progress for too long. List moves and
 * the image choice act only while every camera is idle. Update reads the image into memory, and it
 * is released once all are idle again.
 */
#include "firmware/FirmwareUpdate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "device/CameraSelection.h"
#include "device/IDownloadRecordManager.h"
#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "net/Packet.h"
#include "net/ParserException.h"
#include "protocol/EngOffCmd.h"
#include "protocol/OffCmdEvents.h"

namespace {
// Names and versions shown in rows are cut to 32 UTF-16 units.
constexpr size_t kTextChars = 32;
// The image version is up to 8 bytes at byte 16 of the file, ending at the first NUL.
constexpr size_t kVersionOffset = 16;
constexpr size_t kVersionBytes = 8;
constexpr size_t kMinImageForVersion = 32;
// Write-request answer statuses that refuse the update. Any other status lets sending begin.
constexpr uint8_t kStatusRefusedImage = 1;
constexpr uint8_t kStatusNoMemory = 2;
// A write report with status 1 is the last one; its result 0 means success and 4 a transmission
// failure.
constexpr uint8_t kWriteStatusFinished = 1;
constexpr uint8_t kWriteResultSuccess = 0;
constexpr uint8_t kWriteResultTransmission = 4;
// Status texts of a failed write by stage: initialising, checking, erasing, writing.
constexpr uint32_t kStageFailureTexts[] = {IDS_UPDATE_WRITEERRINIT, IDS_UPDATE_WRITEERRCHECK,
                                           IDS_UPDATE_WRITEERRERASE, IDS_UPDATE_WRITEERR};

std::u16string Limited(std::u16string szText) {
  if (szText.size() > kTextChars) szText.resize(kTextChars);
  return szText;
}
}  // namespace

CFirmwareUpdate::CFirmwareUpdate(CEventLoop& loop, IDeviceManager& devices, CEngOffCmd& engOffCmd,
                                 const IDownloadRecordManager* pDownloads)
    : m_loop(loop),
      m_devices(devices),
      m_engOffCmd(engOffCmd),
      m_pDownloads(pDownloads),
      m_hWnd(loop.CreateWindow(this)) {
  // Each of the three answer events reaches OnMessage under its own message id.
  m_engOffCmd.Subscribe(OFF_EVT_FIRM_SEND, m_hWnd, MSG_BLOCK_ACK, false);
  m_engOffCmd.Subscribe(OFF_EVT_FIRM_WRITE, m_hWnd, MSG_WRITE_REPORT, false);
  m_engOffCmd.Subscribe(OFF_EVT_FIRM_REQ, m_hWnd, MSG_WRITE_REQUEST_ANSWER, false);
}

CFirmwareUpdate::~CFirmwareUpdate() {
  // Timers are stopped and subscriptions removed before the window they name is destroyed.
  for (const UpdateTask& task : m_toUpdate) StopTimer(task);
  for (uint8_t byEvent : {OFF_EVT_FIRM_SEND, OFF_EVT_FIRM_WRITE, OFF_EVT_FIRM_REQ})
    m_engOffCmd.Unsubscribe(byEvent, m_hWnd);
  m_loop.DestroyWindow(m_hWnd);
  CloseImage();
}

// --- lists --------------------------------------------------------------------------------------

void CFirmwareUpdate::Open() {
  // The lists are rebuilt from scratch, so every task's state, finished flag and row are lost.
  m_unselected.clear();
  m_toUpdate.clear();
  const DeviceInfo* pSelected = m_devices.GetSelectedDevice();
  if (pSelected != nullptr && pSelected->enCameraType == CHILD)
    pSelected = m_devices.GetParentDevice(pSelected->dwDVIPID);
  // A selected child is replaced by its parent. The selection is preselected for update only when
  // it is not downloading; otherwise it is listed as not chosen.
  if (pSelected != nullptr && IsDownloading(pSelected->dwDVIPID)) pSelected = nullptr;

  IDeviceManager::NameSortedDevices sorted;
  m_devices.GetAllSortedDevices(sorted);
  for (const auto& [szName, pDevice] : sorted) {
    // Child cameras are never listed.
    if (pDevice->enCameraType == CHILD) continue;
    (pDevice == pSelected ? m_toUpdate : m_unselected).push_back(MakeTask(*pDevice));
  }
  // m_toUpdate was just cleared, so IsIdle holds and the version of an already chosen image is
  // read again.
  if (!m_szImagePath.empty()) SetImagePath(m_szImagePath);
  RefillLists();
}

UpdateTask CFirmwareUpdate::MakeTask(const DeviceInfo& device) const {
  UpdateTask task;
  // The serial field need not end with a NUL, so its length is bounded by the field size.
  const std::string_view serial(device.szSerial, strnlen(device.szSerial, sizeof device.szSerial));
  // A camera without a name is shown by its serial.
  task.szName = Limited(device.szName.empty() ? CameraTextToWide(serial) : device.szName);
  // All serial bytes are copied, because answers are matched to tasks by comparing these bytes.
  std::memcpy(task.szSerial, device.szSerial, sizeof device.szSerial);
  task.szVersion =
      Limited(CameraTextToWide({device.szVersion, strnlen(device.szVersion, sizeof device.szVersion)}));
  task.dwDVIPID = device.dwDVIPID;
  return task;
}

bool CFirmwareUpdate::IsDownloading(uint32_t dwDVIPID) const {
  return m_pDownloads != nullptr && m_pDownloads->IsDownloading(dwDVIPID);
}

MoveResult CFirmwareUpdate::MoveToUpdate(size_t nIndex, const PasswordConfirm& fnConfirmPassword) {
  // An index out of range and a running update both report NoCamera.
  if (nIndex >= m_unselected.size() || !IsIdle()) return MoveResult::NoCamera;
  const DeviceInfo* pDevice = m_devices.GetDevice(m_unselected[nIndex].dwDVIPID, CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr) return MoveResult::NoCamera;
  // The password dialog runs the event loop: the record may be gone afterwards, the id stays.
  if (NeedsPassword(m_devices, *pDevice) && !(fnConfirmPassword && fnConfirmPassword(*pDevice)))
    return MoveResult::PasswordNotConfirmed;
  // Checked after the password dialog, by the stored id, since a download may have begun while the
  // dialog ran.
  if (IsDownloading(m_unselected[nIndex].dwDVIPID)) return MoveResult::Downloading;
  m_toUpdate.push_back(std::move(m_unselected[nIndex]));
  m_unselected.erase(m_unselected.begin() + static_cast<ptrdiff_t>(nIndex));
  RefillLists();
  return MoveResult::Moved;
}

// Returns the names of the cameras kept back because they are downloading. Cameras that are gone
// or whose password was not confirmed stay unchosen without being named. The order of both lists
// is kept.
std::vector<std::u16string> CFirmwareUpdate::MoveAllToUpdate(const PasswordConfirm& fnConfirmPassword) {
  std::vector<std::u16string> downloading;
  if (!IsIdle()) return downloading;
  std::vector<UpdateTask> staying;
  for (UpdateTask& task : m_unselected) {
    const DeviceInfo* pDevice = m_devices.GetDevice(task.dwDVIPID, CAMERA_MASK_TOP_LEVEL);
    bool bMove = pDevice != nullptr &&
                 (!NeedsPassword(m_devices, *pDevice) || (fnConfirmPassword && fnConfirmPassword(*pDevice)));
    if (bMove && IsDownloading(task.dwDVIPID)) {
      downloading.push_back(task.szName);
      bMove = false;
    }
    (bMove ? m_toUpdate : staying).push_back(std::move(task));
  }
  m_unselected = std::move(staying);
  RefillLists();
  return downloading;
}

// An index out of range or a running update is ignored silently.
void CFirmwareUpdate::MoveBack(size_t nIndex) {
  if (nIndex >= m_toUpdate.size() || !IsIdle()) return;
  m_unselected.push_back(std::move(m_toUpdate[nIndex]));
  m_toUpdate.erase(m_toUpdate.begin() + static_cast<ptrdiff_t>(nIndex));
  RefillLists();
}

void CFirmwareUpdate::MoveAllBack() {
  if (!IsIdle()) return;
  for (UpdateTask& task : m_toUpdate) m_unselected.push_back(std::move(task));
  m_toUpdate.clear();
  RefillLists();
}

// --- image --------------------------------------------------------------------------------------

void CFirmwareUpdate::SetImagePath(std::string szPath) {
  // The version is read now from the file header, and the file is not kept open.
  if (!IsIdle()) return;
  m_szImagePath = std::move(szPath);
  m_szImageVersion = ReadImageVersion(m_szImagePath);
  Changed(UpdateChange::Controls, nullptr);
}

// Any failure gives an empty version. Example: a header holding "1.2.3" and a NUL from byte 16
// gives "1.2.3".
std::string CFirmwareUpdate::ReadImageVersion(const std::string& szPath) {
  const int hFile = open(szPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (hFile < 0) return {};
  char head[kMinImageForVersion] = {};
  const ssize_t nRead = pread(hFile, head, sizeof head, 0);
  close(hFile);
  // A file shorter than 32 bytes, or a failed read (-1), gives no version.
  if (nRead < static_cast<ssize_t>(kMinImageForVersion)) return {};
  return std::string(head + kVersionOffset, strnlen(head + kVersionOffset, kVersionBytes));
}

// Builds the packet in m_byBlock: the serial bytes, the block number written by CPacket in 4
// bytes, then the block's data. Returns the data byte count: 0 when the block starts at or past
// the end of the image, and -1 without an image. Example: block 2 starts at 2 *
// FIRMWARE_BLOCK_BYTES, and the last block may be shorter than a full one.
ssize_t CFirmwareUpdate::ReadBlock(const UpdateTask& task, uint32_t uBlock) {
  std::memcpy(m_byBlock, task.szSerial, FIRMWARE_SERIAL_BYTES);
  CPacket out(m_byBlock + FIRMWARE_SERIAL_BYTES, 4);
  out.WriteU32(uBlock);
  if (!m_image) return -1;
  const uint64_t ullOffset = uint64_t{uBlock} * FIRMWARE_BLOCK_BYTES;
  if (ullOffset >= m_image->size()) return 0;
  const size_t nBytes = std::min<size_t>(FIRMWARE_BLOCK_BYTES, m_image->size() - size_t(ullOffset));
  std::memcpy(m_byBlock + FIRMWARE_SERIAL_BYTES + 4, m_image->data() + ullOffset, nBytes);
  return static_cast<ssize_t>(nBytes);
}

// Only a regular file of at most MAX_IMAGE_BYTES is read. Partial reads are continued, EINTR is
// retried, and an error or early end of file drops the image.
std::optional<std::vector<uint8_t>> CFirmwareUpdate::ReadImage(const std::string& szPath) {
  const int hFile = open(szPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (hFile < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::vector<uint8_t>> image;
  if (fstat(hFile, &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) <= MAX_IMAGE_BYTES) {
    image.emplace(size_t(info.st_size));
    size_t nDone = 0;
    while (nDone < image->size()) {
      const ssize_t nRead = read(hFile, image->data() + nDone, image->size() - nDone);
      if (nRead < 0 && errno == EINTR) continue;
      if (nRead <= 0) break;
      nDone += size_t(nRead);
    }
    // A file that changed its length while it was read is no image to send.
    uint8_t byMore = 0;
    // The extra one-byte read must meet end of file; a file that grew also fails.
    if (nDone != image->size() || read(hFile, &byMore, 1) != 0) image.reset();
  }
  close(hFile);
  return image;
}

void CFirmwareUpdate::SendBlock(const UpdateTask& task, size_t nBytes) {
  // The length sent is the serial, the 4-byte block number and the data.
  m_engOffCmd.Cmd_FirmSendReq(task.szSerial, m_byBlock, FIRMWARE_SERIAL_BYTES + 4 + nBytes);
}

void CFirmwareUpdate::CloseImage() { m_image.reset(); }

// --- update -------------------------------------------------------------------------------------

void CFirmwareUpdate::Update() {
  // Nothing happens with an empty list or while an update is running.
  if (m_toUpdate.empty() || !IsIdle()) return;
  // The image is read once: every camera gets the same bytes, of the length announced, whatever
  // happens to the file meanwhile.
  m_image = ReadImage(m_szImagePath);
  const uint32_t uLength = m_image ? static_cast<uint32_t>(m_image->size()) : 0;
  for (UpdateTask& task : m_toUpdate) {
    // Cameras that already wrote the image are skipped and keep their finished row.
    if (task.bFinished) continue;
    task.bSucceeded = false;
    // Without an image each pending camera shows the open error and stays idle.
    if (!m_image) {
      ShowStatus(task, IDS_UPDATE_ERROPENFILE);
      continue;
    }
    task.nState = UPDATE_REQUEST_SENT;
    task.uBlockNumber = 0;
    task.uImageLength = uLength;
    // Full blocks minus one, used only by BlockPercent. Example: a length of 3 full blocks plus 10
    // bytes gives 2, and an image under one block gives -1.
    task.llLastBlockIndex = static_cast<int64_t>(uLength / FIRMWARE_BLOCK_BYTES) - 1;
    VLOG(4, "CDlgUpdateCam::OnBtnUpdate: beg {");
    m_engOffCmd.Cmd_FirmReq(task.szSerial, uLength);
    VLOG(4, "CDlgUpdateCam::OnBtnUpdate: end }");
    // The request is resent on each timer expiry until answered or until the no-progress limit
    // runs out.
    StartTimer(task, REQUEST_RETRY_MS);
    task.dwActivityTime = m_loop.GetTickCount();
  }
  RefreshControls();
}

// Also true for an empty list, so list and image changes are then allowed.
bool CFirmwareUpdate::IsIdle() const {
  return std::all_of(m_toUpdate.begin(), m_toUpdate.end(),
                     [](const UpdateTask& task) { return task.nState == UPDATE_IDLE; });
}

// A timer message carries the camera id as its timer id. An answer too short to parse is logged
// and dropped; the task keeps its state, so its timer resends.
LRESULT CFirmwareUpdate::OnMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_TIMER) {
    OnTimer(static_cast<uint32_t>(wParam));
    return 0;
  }
  const RawAnswer* pAnswer = nullptr;
  try {
    switch (uMsg) {
      case MSG_WRITE_REQUEST_ANSWER:
        pAnswer = &EventRecordOf<OFF_EVT_FIRM_REQ>(wParam, lParam);
        OnWriteFirmwareReqRes(pAnswer->pBody, pAnswer->nLength);
        break;
      case MSG_BLOCK_ACK:
        pAnswer = &EventRecordOf<OFF_EVT_FIRM_SEND>(wParam, lParam);
        OnSendFirmwareRes(pAnswer->pBody, pAnswer->nLength);
        break;
      case MSG_WRITE_REPORT:
        pAnswer = &EventRecordOf<OFF_EVT_FIRM_WRITE>(wParam, lParam);
        OnWriteFirmwareRes(pAnswer->pBody, pAnswer->nLength);
        break;
    }
  } catch (const CParserException&) {
    VLOG(1, "CDlgUpdateCam::OnMessage: answer 0x%x too short: %d bytes", unsigned(uMsg),
         int(pAnswer->nLength));
  }
  return 0;
}

// Only cameras in the to-update list are matched, by their first FIRMWARE_SERIAL_BYTES serial
// bytes.
UpdateTask* CFirmwareUpdate::FindTask(const uint8_t* pSerial) {
  for (UpdateTask& task : m_toUpdate)
    if (std::memcmp(task.szSerial, pSerial, FIRMWARE_SERIAL_BYTES) == 0) return &task;
  return nullptr;
}

UpdateTask* CFirmwareUpdate::FindTaskById(uint32_t dwDVIPID) {
  for (UpdateTask& task : m_toUpdate)
    if (task.dwDVIPID == dwDVIPID) return &task;
  return nullptr;
}

void CFirmwareUpdate::OnWriteFirmwareReqRes(const uint8_t* pBody, size_t nLength) {
  CPacket answer(pBody, nLength);
  uint8_t bySerial[FIRMWARE_SERIAL_BYTES];
  answer.ReadBytes(bySerial, sizeof bySerial);
  const uint8_t byStatus = answer.ReadU8();
  UpdateTask* pTask = FindTask(bySerial);
  // An answer from an unknown camera, or a late one arriving in another state, is logged and
  // dropped.
  if (pTask == nullptr || pTask->nState != UPDATE_REQUEST_SENT) {
    VLOG(2, "CDlgUpdateCam::OnWriteFirmwareReqRes: end } !nState");
    return;
  }
  UpdateTask& task = *pTask;
  // The request timer stops whatever the status is, since the task either fails or moves on to
  // sending.
  StopTimer(task);
  if (byStatus == kStatusRefusedImage) return Fail(task, IDS_UPDATE_FILETOOBIG);
  if (byStatus == kStatusNoMemory) return Fail(task, IDS_UPDATE_ERRALLOC);
  task.nState = UPDATE_SENDING;
  task.uBlockNumber = 0;
  task.nLastPercent = 0;
  // An empty image fails here: block 0 starts at its end, so nothing can be read.
  const ssize_t nRead = ReadBlock(task, 0);
  if (nRead <= 0) {
    Fail(task, IDS_UPDATE_ERRREADFILE);
  } else {
    SendBlock(task, static_cast<size_t>(nRead));
    ShowStatus(task, IDS_UPDATE_DOWNLOADING, 0);
    StartTimer(task, BLOCK_RETRY_MS);
    task.dwActivityTime = m_loop.GetTickCount();
  }
  VLOG(4, "CDlgUpdateCam::OnWriteFirmwareReqRes: end } nLen:%d", int(nRead));
}

void CFirmwareUpdate::OnSendFirmwareRes(const uint8_t* pBody, size_t nLength) {
  CPacket answer(pBody, nLength);
  uint8_t bySerial[FIRMWARE_SERIAL_BYTES];
  answer.ReadBytes(bySerial, sizeof bySerial);
  const uint32_t uAcked = answer.ReadU32();
  UpdateTask* pTask = FindTask(bySerial);
  if (pTask == nullptr || pTask->nState != UPDATE_SENDING) {
    VLOG(2, "CDlgUpdateCam::OnSendFirmwareRes: end } !nState");
    return;
  }
  UpdateTask& task = *pTask;
  // REFUSAL_BLOCK acknowledged while block 0 is outstanding fails the camera with the no-response
  // text.
  if (task.uBlockNumber == 0 && uAcked == REFUSAL_BLOCK) {
    StopTimer(task);
    return Fail(task, IDS_UPDATE_NORESPOND);
  }
  // An acknowledgement of any other block is ignored. The timer keeps running and resends the
  // current block.
  if (uAcked != task.uBlockNumber) {
    VLOG(2, "CDlgUpdateCam::OnSendFirmwareRes: end } !nWriteSeq:%d, seq%d", int(uAcked),
         int(task.uBlockNumber));
    return;
  }
  ++task.uBlockNumber;
  StopTimer(task);
  // Example: with a last block index of 40, block 2 gives 5% and is shown, while block 3 gives 7%
  // and is not. A step that jumps past a multiple of 5 shows nothing.
  const int nPercent = BlockPercent(task);
  VLOG(4, "CDlgUpdateCam::OnSendFirmwareRes: pUpdate->nPercent:%d, nPercent:%d", task.nLastPercent, nPercent);
  if (nPercent != task.nLastPercent && nPercent % 5 == 0) {
    task.nLastPercent = nPercent;
    ShowStatus(task, IDS_UPDATE_DOWNLOADING, nPercent);
  }
  const ssize_t nRead = ReadBlock(task, task.uBlockNumber);
  if (nRead > 0) {
    SendBlock(task, static_cast<size_t>(nRead));
    StartTimer(task, BLOCK_RETRY_MS);
  } else if (nRead == 0) {
    // Reset so that write progress at the later comparison starts from 0.
    task.nLastPercent = 0;
    ShowStatus(task, IDS_UPDATE_WRITING, task.nLastPercent);
    task.nState = UPDATE_WRITE_SENT;
    m_engOffCmd.Cmd_FirmWrite(task.szSerial);
    StartTimer(task, WRITE_RETRY_MS);
  } else {
    // A failing read is no end of the image: the camera must not write a cut one.
    return Fail(task, IDS_UPDATE_ERRREADFILE);
  }
  // The activity time moves only when the expected block was acknowledged, so repeated wrong
  // acknowledgements cannot keep a stalled camera alive.
  task.dwActivityTime = m_loop.GetTickCount();
  VLOG(4, "CDlgUpdateCam::OnSendFirmwareRes: end } nLen:%d", int(nRead));
}

void CFirmwareUpdate::OnWriteFirmwareRes(const uint8_t* pBody, size_t nLength) {
  CPacket answer(pBody, nLength);
  uint8_t bySerial[FIRMWARE_SERIAL_BYTES];
  answer.ReadBytes(bySerial, sizeof bySerial);
  const uint8_t byStage = answer.ReadU8();
  const uint8_t byStatus = answer.ReadU8();
  const uint8_t byPercent = answer.ReadU8();
  const uint8_t byResult = answer.ReadU8();
  UpdateTask* pTask = FindTask(bySerial);
  // The first write report moves the task from write sent to writing; later reports are accepted
  // in writing.
  if (pTask == nullptr || (pTask->nState != UPDATE_WRITE_SENT && pTask->nState != UPDATE_WRITING)) {
    VLOG(2, "CDlgUpdateCam::OnWriteFirmwareRes: end } !nState");
    return;
  }
  UpdateTask& task = *pTask;
  task.nState = UPDATE_WRITING;
  VLOG(4, "CDlgUpdateCam::OnWriteFirmwareRes: stage:%d, status:%d, nPercent%d, result%d", byStage, byStatus,
       byPercent, byResult);
  StopTimer(task);
  if (byStatus == kWriteStatusFinished) {
    task.nState = UPDATE_IDLE;
    // Only a camera that wrote the image is done with: after a failed write it is listed with its
    // version and the next Update sends the image again.
    task.bFinished = byResult == kWriteResultSuccess;
    // Once the last busy camera is idle, the image is released.
    RefreshControls();
    if (byResult == kWriteResultSuccess) {
      task.bSucceeded = true;
      ShowStatus(task, IDS_UPDATE_WAITREBOOT);
      const DeviceInfo* pSelected = m_devices.GetSelectedDevice();
      // A camera that wrote the image is unselected if it is the selected one.
      if (pSelected != nullptr && pSelected->dwDVIPID == task.dwDVIPID) m_devices.CancelSelectDevice();
    } else if (byResult == kWriteResultTransmission) {
      ShowStatus(task, IDS_UPDATE_TRANSERR);
    } else if (byStage < std::size(kStageFailureTexts)) {
      ShowStatus(task, kStageFailureTexts[byStage]);
    }
  } else {
    // Any rise in write progress is shown. Example: after 10, a report of 11 is shown and a
    // repeated 10 is not.
    if (byPercent >= task.nLastPercent + 1) {
      task.nLastPercent = byPercent;
      ShowStatus(task, IDS_UPDATE_WRITING, byPercent);
    }
    // Every progress report counts as activity, even without a rise.
    task.dwActivityTime = m_loop.GetTickCount();
    StartTimer(task, WRITING_WAIT_MS);
  }
  VLOG(4, "CDlgUpdateCam::OnWriteFirmwareRes: end }");
}

// The timer id is the camera id. A timer whose camera is no longer in the to-update list is killed
// and not restarted.
void CFirmwareUpdate::OnTimer(uint32_t dwDVIPID) {
  UpdateTask* pTask = FindTaskById(dwDVIPID);
  if (pTask == nullptr) {
    m_loop.KillTimer(m_hWnd, dwDVIPID);
    return;
  }
  UpdateTask& task = *pTask;
  StopTimer(task);
  // A camera with no progress for longer than the limit fails. Otherwise the current step is
  // resent and the timer rearmed.
  if (m_loop.GetTickCount() - task.dwActivityTime > m_dwNoProgressLimit_ms)
    return Fail(task, IDS_UPDATE_NORESPOND);
  switch (task.nState) {
    case UPDATE_REQUEST_SENT:
      m_engOffCmd.Cmd_FirmReq(task.szSerial, task.uImageLength);
      StartTimer(task, REQUEST_RETRY_MS);
      break;
    case UPDATE_SENDING:
      // A block that cannot be read is not resent, but the timer is still rearmed.
      if (const ssize_t nRead = ReadBlock(task, task.uBlockNumber); nRead > 0)
        SendBlock(task, static_cast<size_t>(nRead));
      StartTimer(task, BLOCK_RETRY_MS);
      break;
    case UPDATE_WRITE_SENT:
      m_engOffCmd.Cmd_FirmWrite(task.szSerial);
      StartTimer(task, WRITE_RETRY_MS);
      break;
    // While writing, nothing is resent; the timer only waits for the no-progress limit. An idle
    // task's timer is not restarted.
    case UPDATE_WRITING:
      StartTimer(task, WRITING_WAIT_MS);
      break;
  }
}

// Blocks acknowledged against the last block index. An image under two blocks has no such divisor:
// its progress is the share of its bytes acknowledged. Never above 100.
int CFirmwareUpdate::BlockPercent(const UpdateTask& task) const {
  // 100 is kept when both the last block index and the length are 0. Example: an image of 1.5
  // blocks has a last index of 0; after block 0 is acknowledged, B of 1.5B bytes give 66%.
  int64_t llPercent = 100;
  if (task.llLastBlockIndex > 0) {
    llPercent = int64_t{task.uBlockNumber} * 100 / task.llLastBlockIndex;
  } else if (task.uImageLength > 0) {
    const uint64_t ullAcked =
        std::min<uint64_t>(uint64_t{task.uBlockNumber} * FIRMWARE_BLOCK_BYTES, task.uImageLength);
    llPercent = static_cast<int64_t>(ullAcked * 100 / task.uImageLength);
  }
  return static_cast<int>(std::min<int64_t>(llPercent, 100));
}

void CFirmwareUpdate::StartTimer(const UpdateTask& task, uint32_t uElapse_ms) {
  // The camera id is the timer id, so each camera has one timer on this window.
  m_loop.SetTimer(m_hWnd, task.dwDVIPID, uElapse_ms);
}

void CFirmwareUpdate::StopTimer(const UpdateTask& task) { m_loop.KillTimer(m_hWnd, task.dwDVIPID); }

// --- rows ---------------------------------------------------------------------------------------

void CFirmwareUpdate::ShowStatus(UpdateTask& task, uint32_t dwTextId) {
  task.dwStatusTextId = dwTextId;
  // The row reads as the name followed by the status text in parentheses.
  task.szRow = FormatTextArgs(u"%s (%s)", {task.szName, GetText(dwTextId)});
  Changed(UpdateChange::Row, &task);
}

void CFirmwareUpdate::ShowStatus(UpdateTask& task, uint32_t dwTextId, int nPercent) {
  task.dwStatusTextId = dwTextId;
  // As above, with the percent after the text, as in "(text 45%)".
  task.szRow = FormatTextArgs(u"%s (%s %d%%)", {task.szName, GetText(dwTextId), int64_t{nPercent}});
  Changed(UpdateChange::Row, &task);
}

// The finished flag is untouched, so the next Update sends the image to this camera again.
void CFirmwareUpdate::Fail(UpdateTask& task, uint32_t dwTextId) {
  task.nState = UPDATE_IDLE;
  ShowStatus(task, dwTextId);
  RefreshControls();
}

void CFirmwareUpdate::RefreshControls() {
  // The image is kept only while some camera is busy.
  if (IsIdle()) CloseImage();
  Changed(UpdateChange::Controls, nullptr);
}

// Every row is rewritten with the version, or the finish text, replacing any status shown before.
void CFirmwareUpdate::RefillLists() {
  for (std::vector<UpdateTask>* pList : {&m_unselected, &m_toUpdate})
    for (UpdateTask& task : *pList)
      task.szRow = FormatTextArgs(
          u"%s (%s)", {task.szName, task.bFinished ? GetText(IDS_UPDATE_FINISH) : task.szVersion});
  Changed(UpdateChange::Lists, nullptr);
}

void CFirmwareUpdate::Changed(UpdateChange enChange, const UpdateTask* pTask) const {
  // Without an observer, changes are not reported.
  if (m_fnObserver) m_fnObserver(enChange, pTask);
}
