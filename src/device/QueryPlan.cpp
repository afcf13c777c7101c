/*
 * Holds the query plan as a fixed table of 28 steps, each pairing a request with the query-done
 * flag its answer sets and the condition under which it is asked. ContinueQueryPass walks the
 * table from a saved index and sends each missing, applicable request against a shared budget, so
 * a caller can spread one pass over several calls. QueryPlanStatus and IsQueryPlanComplete read
 * the same table to report which answers are still outstanding. Applies evaluates each condition
 * against the camera's current flags and, for a channel, against its recorder's.
 */
#include "device/QueryPlan.h"

#include <iterator>

#include "log/DebugLog.h"
#include "protocol/EngCmd.h"
#include "protocol/EngOffCmd.h"

namespace {

// A condition is tested when its step is reached, so one that depends on the capability answer
// holds only once that answer has been stored.
enum class StepCondition {
  Always,
  FrameRangeSupport,  // the discovery answer announced the frame-range query
  NotChild,
  NotParent,
  SensorCapNotChild,  // capability known, not a CHILD
  Sensor9900,         // capability known, a 9900 sensor
  Sensor9P031,        // capability known, a 9P031 sensor
  LoadConfig,         // a SINGLE with its capability, or a CHILD whose recorder has it
  WifiNotChild,
  ThreeGNotChild,
};

// How the step's log line names the camera.
enum class StepLog { Id, NoId, HexId, LoadConfig };

// Both command engines are passed to each step's sender, which picks the online or the offline
// one.
struct QueryEngines {
  CEngCmd& online;
  CEngOffCmd& offline;
};

// nStep is the 1-based number reported in the status. pFlag names the QueryDoneFlags member whose
// non-zero value marks the answer stored and skips the step. Send holds the request call, taken
// from a captureless lambda.
struct QueryStep {
  int nStep;
  const char* pszRequest;
  uint8_t QueryDoneFlags::*pFlag;
  StepCondition enCondition;
  StepLog enLog;
  void (*Send)(const QueryEngines& engines, const DeviceInfo& device);
};

// Table order is plan order, and a pass saves its index into this table; inserting or moving a row
// changes where an interrupted pass resumes and which numbers are reported. Steps 16-18 address
// the camera by serial number, all others by dwDVIPID.
const QueryStep kSteps[] = {
    {1, "Cmd_GetFrameRange", &QueryDoneFlags::bCmdGetFrameRange, StepCondition::FrameRangeSupport,
     StepLog::Id, [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_GetFrameRange(d.dwDVIPID); }},
    {2, "Cmd_ControlRTSP", &QueryDoneFlags::bCmdGetRtsp, StepCondition::Always, StepLog::Id,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_ControlRTSP(d.dwDVIPID, 0, 0, 0, 0, 0); }},
    {3, "Cmd_GetVolume", &QueryDoneFlags::bCmdGetVolume, StepCondition::NotChild, StepLog::Id,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_GetVolume(d.dwDVIPID); }},
    {4, "Cmd_QueryCapability", &QueryDoneFlags::bCmdGetSensorCap, StepCondition::NotChild, StepLog::Id,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_QueryCapability(d.dwDVIPID); }},
    {5, "Cmd_GetVersion", &QueryDoneFlags::bCmdGetVersion, StepCondition::NotChild, StepLog::Id,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_GetVersion(d.dwDVIPID); }},
    {6, "Cmd_SNConnect", &QueryDoneFlags::bCmdGetDServerIP, StepCondition::NotChild, StepLog::Id,
     [](const QueryEngines& e, const DeviceInfo& d) { e.offline.Cmd_SNConnect(d.dwDVIPID); }},
    {7, "Cmd_GetUpnpStatus", &QueryDoneFlags::bCmdGetUpnpStatus, StepCondition::NotChild, StepLog::Id,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_GetUpnpStatus(d.dwDVIPID); }},
    {8, "Cmd_PTZQueryPreset", &QueryDoneFlags::bCmdGetPreset, StepCondition::SensorCapNotChild, StepLog::Id,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_PTZQueryPreset(d.dwDVIPID); }},
    {9, "Cmd_QuaryAutoScan", &QueryDoneFlags::bCmdQuaryAutoScan, StepCondition::Always, StepLog::Id,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_QuaryAutoScan(d.dwDVIPID); }},
    {10, "Cmd_AutoScanSchedule", &QueryDoneFlags::bCmdAutoScanSchedule, StepCondition::NotChild, StepLog::Id,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_QueryAutoScanSchedule(d.dwDVIPID); }},
    {11, "SensorControl8", &QueryDoneFlags::bCmdGetSensor141A, StepCondition::Sensor9900, StepLog::Id,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.SensorControl8(d.dwDVIPID); }},
    {12, "SensorControl13", &QueryDoneFlags::bCmdGetSensor140G, StepCondition::Sensor9P031, StepLog::Id,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.SensorControl13(d.dwDVIPID); }},
    {13, "Cmd_LoadConfig", &QueryDoneFlags::bCmdGetVideoReport, StepCondition::LoadConfig,
     StepLog::LoadConfig,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_LoadConfig(d.dwDVIPID); }},
    {14, "Cmd_CameraPort", &QueryDoneFlags::bCmdGetCameraPort, StepCondition::NotChild, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_CameraPort(d.dwDVIPID, 0, 0); }},
    {15, "Cmd_QueryNetParam", &QueryDoneFlags::bCmdGetNetParam, StepCondition::NotChild, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.offline.Cmd_QueryNetParam(d.dwDVIPID); }},
    {16, "Cmd_WifiQuery", &QueryDoneFlags::bCmdGetWireless, StepCondition::WifiNotChild, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.offline.Cmd_WifiQuery(d.szSerial); }},
    {17, "Cmd_3GQuery", &QueryDoneFlags::bCmdGetWire3G, StepCondition::ThreeGNotChild, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.offline.Cmd_3GQuery(d.szSerial); }},
    {18, "Cmd_Query3GStatus", &QueryDoneFlags::bCmdGet3GStatus, StepCondition::ThreeGNotChild, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.offline.Cmd_Query3GStatus(d.szSerial); }},
    {19, "Cmd_GetTimeFormat", &QueryDoneFlags::bCmdGetTimeFormat, StepCondition::NotParent, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_GetTimeFormat(d.dwDVIPID); }},
    {20, "Cmd_GetNTP", &QueryDoneFlags::bCmdGetNTP, StepCondition::NotChild, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_GetNTP(d.dwDVIPID); }},
    {21, "Cmd_GetMotionParam", &QueryDoneFlags::bCmdGetMotion, StepCondition::NotParent, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_GetMotionParam(d.dwDVIPID); }},
    {22, "Cmd_ControlSnapshotServer", &QueryDoneFlags::bCmdGetSnapshotServer, StepCondition::NotParent,
     StepLog::HexId,
     [](const QueryEngines& e, const DeviceInfo& d) {
       e.online.Cmd_ControlSnapshotServer(d.dwDVIPID, 0, 0, 0, 0, 0, 0, 0);
     }},
    {23, "Cmd_GetMailInfo", &QueryDoneFlags::bCmdGetMailInfo, StepCondition::NotParent, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_GetMailInfo(d.dwDVIPID); }},
    {24, "Cmd_GetDoInfo", &QueryDoneFlags::bCmdGetDoInfo, StepCondition::NotParent, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_GetDoInfo(d.dwDVIPID); }},
    {25, "Cmd_ControlMotionTime", &QueryDoneFlags::bCmdGetAlarmTime, StepCondition::NotParent, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_ControlMotionTime(d.dwDVIPID, 0, 0, 0); }},
    {26, "Cmd_GetRecordInfo", &QueryDoneFlags::bCmdGetRecordSD, StepCondition::NotParent, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_GetRecordInfo(d.dwDVIPID); }},
    {27, "Cmd_GetSDInfo", &QueryDoneFlags::bCmdGetSDInfo, StepCondition::NotParent, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_GetSDInfo(d.dwDVIPID); }},
    {28, "Cmd_GetRecordNasInfo", &QueryDoneFlags::bCmdGetRecordNas, StepCondition::NotParent, StepLog::NoId,
     [](const QueryEngines& e, const DeviceInfo& d) { e.online.Cmd_GetRecordNasInfo(d.dwDVIPID); }},
};
// Keeps the table length equal to the step count that the pacer and the returned indices rely on.
static_assert(std::size(kSteps) == QUERY_PLAN_STEPS);

// NotChild and NotParent split the camera kinds: a SINGLE passes both, a PARENT passes only
// NotChild, and a CHILD passes only NotParent.
bool Applies(StepCondition enCondition, const DeviceInfo& device, const DeviceInfo* pParent) {
  const QueryDoneFlags& done = device.stQueryDone;
  const bool bChild = device.enCameraType == CHILD;
  const uint32_t dwCategory = device.stCapabilityInfo.dwCameraUIType;
  switch (enCondition) {
    case StepCondition::Always:
      return true;
    case StepCondition::FrameRangeSupport:
      return done.bFrameRangeSupport != 0;
    case StepCondition::NotChild:
      return !bChild;
    case StepCondition::NotParent:
      return device.enCameraType != PARENT;
    case StepCondition::SensorCapNotChild:
      return done.bCmdGetSensorCap != 0 && !bChild;
    case StepCondition::Sensor9900:
      // Unlike step 8's condition, the two sensor steps also hold for a CHILD whose own capability
      // flag is set.
      return done.bCmdGetSensorCap != 0 && HasSensor9900(dwCategory);
    case StepCondition::Sensor9P031:
      return done.bCmdGetSensorCap != 0 && HasSensor9P031(dwCategory);
    case StepCondition::LoadConfig:
      // A SINGLE needs its own capability answer and a CHILD needs its recorder's; a PARENT, or a
      // CHILD whose recorder is unknown, never gets this step.
      if (device.enCameraType == SINGLE) return done.bCmdGetSensorCap != 0;
      return bChild && pParent != nullptr && pParent->stQueryDone.bCmdGetSensorCap != 0;
    case StepCondition::WifiNotChild:
      return done.bHasWifi != 0 && !bChild;
    case StepCondition::ThreeGNotChild:
      return done.bHas3G != 0 && !bChild;
  }
  // Reached only for a value outside the enumeration.
  return false;
}

// The LoadConfig step logs under its own prefix and step 22 prints the id in hex; the rest share
// the CheckBasicCmd prefix, with or without the id.
void LogStep(const QueryStep& step, uint32_t dwDVIPID) {
  switch (step.enLog) {
    case StepLog::Id:
      VLOG(4, "CDeviceManager::CheckBasicCmd: %s dwDVIPID:%d", step.pszRequest, static_cast<int>(dwDVIPID));
      break;
    case StepLog::NoId:
      VLOG(4, "CDeviceManager::CheckBasicCmd: %s", step.pszRequest);
      break;
    case StepLog::HexId:
      VLOG(4, "CDeviceManager::CheckBasicCmd: %s %x", step.pszRequest, dwDVIPID);
      break;
    case StepLog::LoadConfig:
      VLOG(4, "CDeviceManager::Cmd_LoadConfig:  dwDVIPID:%d", static_cast<int>(dwDVIPID));
      break;
  }
}

// The plan asks three questions of kinds whose answer handler looks the camera up with a mask
// that excludes them (frame range and automatic scan of a channel, RTSP of a recorder): the
// answer is dropped and the flag never set. Those steps are asked but never count as missing.
bool IsStoredFor(const QueryStep& step, const DeviceInfo& device) {
  if (step.pFlag == &QueryDoneFlags::bCmdGetFrameRange || step.pFlag == &QueryDoneFlags::bCmdQuaryAutoScan)
    return device.enCameraType != CHILD;
  if (step.pFlag == &QueryDoneFlags::bCmdGetRtsp) return device.enCameraType != PARENT;
  return true;
}

}  // namespace

std::vector<QueryStepStatus> QueryPlanStatus(const DeviceInfo& device, const DeviceInfo* pParent) {
  std::vector<QueryStepStatus> steps;
  // Only applicable steps are listed, so the list grows as the capability and wireless flags
  // arrive; a step that is done keeps its place.
  for (const QueryStep& step : kSteps)
    if (Applies(step.enCondition, device, pParent))
      steps.push_back(
          {step.nStep, step.pszRequest, device.stQueryDone.*step.pFlag != 0, IsStoredFor(step, device)});
  return steps;
}

bool IsQueryPlanComplete(const DeviceInfo& device, const DeviceInfo* pParent) {
  for (const QueryStepStatus& step : QueryPlanStatus(device, pParent))
    if (step.bStored && !step.bDone) return false;
  return true;
}

size_t ContinueQueryPass(DeviceInfo& device, const DeviceInfo* pParent, CEngCmd& engCmd,
                         CEngOffCmd& engOffCmd, size_t nStep, size_t& nBudget) {
  const QueryEngines engines{engCmd, engOffCmd};
  for (; nStep < QUERY_PLAN_STEPS; ++nStep) {
    const QueryStep& step = kSteps[nStep];
    // Steps that are done or that do not apply are skipped before the budget check, so they cost
    // nothing.
    if (device.stQueryDone.*step.pFlag != 0 || !Applies(step.enCondition, device, pParent)) continue;
    // Returning before the send saves this index, so the next call tries this same step first.
    if (nBudget == 0) return nStep;
    step.Send(engines, device);
    LogStep(step, device.dwDVIPID);
    --nBudget;
  }
  // A pass counts only when it reaches the end; a pass whose remaining steps are all done or
  // skipped reaches the end even with a zero budget.
  ++device.stQueryDone.uPassCount;
  return QUERY_PLAN_STEPS;
}
