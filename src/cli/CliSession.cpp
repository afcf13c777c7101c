/*
 * Runs one command-line session against the device manager. The constructor registers the session
 * for every notification id and starts a device search, and the destructor removes those
 * registrations. WaitUntil runs the poll event loop in slices until a predicate holds or the
 * single deadline fixed at construction passes, so every wait in one session draws on the same
 * time budget. FindCamera and WaitForQueryPlan are built on WaitUntil. Records can vanish between
 * waits, so callers keep a camera id and fetch the record again through Camera, and ParentOf
 * supplies the recorder that a child's query plan is judged against.
 */
#include "cli/CliSession.h"

#include <cstdio>

#include "device/DeviceManager.h"
#include "device/NotifyManager.h"
#include "device/QueryPlan.h"
#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "platform/TextConv.h"

namespace {
// Upper bound on one RunFor call, so the loop hands control back and the predicate is tested again
// after each slice even when nothing arrives.
constexpr uint32_t WAIT_SLICE_MS = 50;
// After its last pass the plan asks nothing more; answers still on their way get this long.
constexpr uint32_t LAST_PASS_GRACE_MS = 1500;

// True once this device's plan is complete or has used QUERY_PLAN_MAX_PASSES passes, and the same
// holds recursively for every child, judged with this device as its parent; a settled tree may
// still lack answers.
bool PlanSettled(const DeviceInfo& device, const DeviceInfo* pParent) {
  if (!IsQueryPlanComplete(device, pParent) && device.stQueryDone.uPassCount < QUERY_PLAN_MAX_PASSES)
    return false;
  for (const auto& pChild : device.vecChild)
    if (!PlanSettled(*pChild, &device)) return false;
  return true;
}

// Stricter than PlanSettled: every device in the tree must have a complete plan, whatever its pass
// count.
bool PlanComplete(const DeviceInfo& device, const DeviceInfo* pParent) {
  if (!IsQueryPlanComplete(device, pParent)) return false;
  for (const auto& pChild : device.vecChild)
    if (!PlanComplete(*pChild, &device)) return false;
  return true;
}
}  // namespace

CCliSession::CCliSession(CAppContext& app, CPollEventLoop& loop, unsigned uWait_s)
    : m_app(app), m_loop(loop), m_deadlineMs(loop.NowMs() + uWait_s * 1000ULL) {
  for (uint32_t dwId : ALL_NOTIFY_IDS) app.NotifyManager().RegisterNotify(dwId, this);
  Devices().SearchDevices(DEVICE_SEARCH_PERIOD_MS);
}

IDeviceManager& CCliSession::Devices() const { return m_app.DeviceManager(); }

CCliSession::~CCliSession() {
  // Mirrors the constructor with one RemoveNotify per id it registered.
  for (uint32_t dwId : ALL_NOTIFY_IDS) m_app.NotifyManager().RemoveNotify(dwId, this);
}

bool CCliSession::WaitUntil(const std::function<bool()>& done) {
  // The predicate is tested before the deadline, so a condition already true succeeds even when
  // the time is up.
  while (!done()) {
    const uint64_t now = m_loop.NowMs();
    if (now >= m_deadlineMs) return false;
    // The slice is cut to the time left: with 30 ms left it runs 30, not 50, so the last slice
    // ends at the deadline rather than up to a slice after it.
    m_loop.RunFor(static_cast<uint32_t>(std::min<uint64_t>(WAIT_SLICE_MS, m_deadlineMs - now)));
  }
  return true;
}

// Only devices with bIsExist set are searched, and the children of an absent device are skipped
// too; a device is tested before its children, and the first match in the manager's iteration
// order wins.
DeviceInfo* CCliSession::Match(const CCameraTarget& target) const {
  for (const auto& [id, pDevice] : Devices().GetAllDevices()) {
    if (!pDevice->bIsExist) continue;
    if (target.Matches(*pDevice)) return pDevice.get();
    for (const auto& pChild : pDevice->vecChild)
      if (target.Matches(*pChild)) return pChild.get();
  }
  return nullptr;
}

DeviceInfo* CCliSession::FindCamera(const CCameraTarget& target) {
  DeviceInfo* pDevice = nullptr;
  // The lambda stores each lookup in pDevice as a side effect, so the match the wait ended on is
  // returned without a second lookup.
  if (WaitUntil([&] { return (pDevice = Match(target)) != nullptr; })) return pDevice;
  std::fprintf(stderr, "velmoractl: camera not found: %s\n", target.Text().c_str());
  return nullptr;
}

std::optional<std::string> CCliSession::RecorderRefusal(const DeviceInfo& device,
                                                        const std::string& szNamed) {
  // Only PARENT records are refused; SINGLE and CHILD records give nullopt.
  if (device.enCameraType != PARENT) return std::nullopt;
  std::string szChannels;
  for (const auto& pChild : device.vecChild)
    szChannels += (szChannels.empty() ? "" : ", ") + CameraIdHex(pChild->dwDVIPID);
  return szNamed + " is a recorder: name one of its channels: " + szChannels;
}

DeviceInfo* CCliSession::Camera(uint32_t dwDVIPID) const {
  return Devices().GetDevice(dwDVIPID, SINGLE | PARENT | CHILD);
}

const DeviceInfo* CCliSession::ParentOf(const DeviceInfo& device) const {
  return device.enCameraType == CHILD ? Devices().GetParentDevice(device.dwDVIPID) : nullptr;
}

bool CCliSession::WaitForQueryPlan(uint32_t dwDVIPID) {
  // The record is looked up on every turn: a record forgotten meanwhile ends the wait.
  const auto holds = [this, dwDVIPID](bool (*test)(const DeviceInfo&, const DeviceInfo*)) {
    const DeviceInfo* pDevice = Camera(dwDVIPID);
    return pDevice != nullptr && test(*pDevice, ParentOf(*pDevice));
  };
  const auto gone = [this, dwDVIPID] { return Camera(dwDVIPID) == nullptr; };
  // First phase: wait until the record is gone or every plan in the tree has settled; running out
  // of session time gives false.
  if (!WaitUntil([&] { return gone() || holds(PlanSettled); })) return false;
  // Tested again because the wait may have ended on the record vanishing rather than on the plan.
  if (gone()) return false;
  if (holds(PlanComplete)) return true;
  // Settled but incomplete means the last pass was sent; late answers get LAST_PASS_GRACE_MS,
  // which WaitUntil still cuts short at the session deadline.
  const uint64_t graceEnd = m_loop.NowMs() + LAST_PASS_GRACE_MS;
  WaitUntil([&] { return gone() || holds(PlanComplete) || m_loop.NowMs() >= graceEnd; });
  // The grace wait's own result is ignored: the answer is whatever the tree holds now, and it is
  // false when the record is gone.
  return holds(PlanComplete);
}

// Converts the language table's UTF-16 text to UTF-8 and prints it to stderr after the command
// name.
void PrintCameraGone(const char* szCommand) {
  std::fprintf(stderr, "velmoractl: %s: %s\n", szCommand,
               Utf16ToUtf8(GetText(IDS_SELCAMERA_OFFLINE)).c_str());
}
