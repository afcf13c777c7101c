// The online engine's handlers of viewer reports (code 0x08 from the camera).
#include "config/CameraCategory.h"
#include "log/DebugLog.h"
#include "protocol/CmdViewerReports.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"

// Preset lists and capabilities are kept only for cameras that answered discovery, so reports
// under made-up ids cannot make the engine keep anything; those are passed on for the event only.
void CEngCmd::ResCmd_PresetList(const DatagramContext& ctx) {
  // The list is parsed before the camera is looked up. A body that fails to parse therefore throws
  // before any stored list is replaced.
  CPacket body(ctx.pBody, ctx.nBodyLength);
  PresetList list;
  ReadPresetList(body, list);
  const bool bKept = m_cameras.FindAnswering(ctx.dwDVIPID) != nullptr;
  // For a camera that answered discovery, the new list replaces its old one in m_presetLists and
  // the event points at that entry. Otherwise the event gets the local list, which is discarded on
  // return.
  PresetList* pList = bKept ? &(m_presetLists[ctx.dwDVIPID] = std::move(list)) : &list;
  NotifyEvent<EVT_PRESET_LIST>(ctx.dwDVIPID, *pList);
}

void CEngCmd::ResViewer_ReportCapacity(const DatagramContext& ctx) {
  CPacket sub(ctx.pBody, ctx.nBodyLength);
  CapabilityInfo cap = ReadCapability(sub);
  cap.dwDVIPID = ctx.dwDVIPID;
  // The UI type comes from m_categoryLookup applied to the camera type when a lookup is set, and
  // is 0 when none is set.
  cap.dwCameraUIType = m_categoryLookup ? static_cast<uint32_t>(m_categoryLookup(cap.dwCameraType)) : 0;
  const bool bKept = m_cameras.FindAnswering(ctx.dwDVIPID) != nullptr;
  // kept is a reference either to the stored entry or to the local cap. The traces and the event
  // therefore see the same values in both cases.
  CapabilityInfo& kept = bKept ? (m_capabilities[ctx.dwDVIPID] = cap) : cap;
  TraceOut(0, "void CEngCmd::ResViewer_ReportCapacity id:%d bSupportHD1080p:%d \n", ctx.dwDVIPID,
           kept.bSupportHD1080p);
  TraceOut(0, "void CEngCmd::ResViewer_ReportCapacity %d %d %d \n", kept.dwCameraType, kept.dwCameraSubType,
           kept.dwCameraUIType);
  NotifyEvent<EVT_CAPABILITY>(ctx.dwDVIPID, kept);
}

void CEngCmd::ResViewer_VideoReport(const DatagramContext& ctx) {
  CPacket sub(ctx.pBody, ctx.nBodyLength);
  // The camera's category selects how ReadVideoReport lays out the fields. The same bytes can
  // therefore decode differently for two cameras.
  VideoReport report = ReadVideoReport(sub, CategoryOf(ctx.dwDVIPID));
  report.dwDVIPID = ctx.dwDVIPID;
  NotifyEvent<EVT_VIDEO_REPORT>(ctx.dwDVIPID, report);
}

// Routed by the camera's category; reports without the 0xAE mark raise nothing.
void CEngCmd::ResViewer_Sensor(const DatagramContext& ctx) {
  CPacket sub(ctx.pBody, ctx.nBodyLength);
  const SensorWords words = ReadSensorWords(sub);
  const int nCategory = CategoryOf(ctx.dwDVIPID);
  // The 9900 test comes first, so a category that passes both tests is decoded as 9900. A category
  // that passes neither raises nothing.
  if (HasSensor9900(nCategory)) {
    if (const auto report = DecodeSensor9900(words)) NotifyEvent<EVT_SENSOR_9900>(ctx.dwDVIPID, *report);
  } else if (HasSensor9P031(nCategory)) {
    if (const auto report = DecodeSensor9P031(words)) NotifyEvent<EVT_SENSOR_9P031>(ctx.dwDVIPID, *report);
  }
}

void CEngCmd::ResViewer_TimeFormat(const DatagramContext& ctx) {
  CPacket sub(ctx.pBody, ctx.nBodyLength);
  // The time format value is passed to Notify directly, without any record type.
  Notify(EVT_TIME_FORMAT, ReadTimeFormat(sub), ctx.dwDVIPID);
}

void CEngCmd::ResViewer_AlarmTime(const DatagramContext& ctx) {
  CPacket sub(ctx.pBody, ctx.nBodyLength);
  const AlarmTime time = ReadAlarmTime(sub);
  NotifyEvent<EVT_ALARM_TIME>(ctx.dwDVIPID, time);
}

void CEngCmd::ResViewer_AutoScan(const DatagramContext& ctx) {
  CPacket sub(ctx.pBody, ctx.nBodyLength);
  // The auto-scan value is likewise passed straight to Notify.
  Notify(EVT_AUTO_SCAN, ReadAutoScan(sub), ctx.dwDVIPID);
}

void CEngCmd::ResViewer_ControlRTSP(const DatagramContext& ctx) {
  CPacket sub(ctx.pBody, ctx.nBodyLength);
  RtspReport r = ReadRtspReport(sub);
  r.dwDVIPID = ctx.dwDVIPID;
  // A second packet over the same bytes starts again at offset 0, independent of how far
  // ReadRtspReport advanced sub. It reads the first four 32-bit words for the trace only.
  CPacket words(ctx.pBody, ctx.nBodyLength);  // the words again, for the trace
  uint32_t w[4];
  for (uint32_t& word : w) word = words.ReadU32();
  TraceOut(0, "CEngCmd::Resp ControlRTSP dwID:%d o:%08X, e:%d, m:%08X, s:%08X\n", ctx.dwDVIPID, w[0], w[1],
           w[2], w[3]);
  TraceOut(0, "CEngCmd::ResViewer_ControlRTSP id:%d a:%d, v:%d, f:%d, r:%d, b:%d\n", ctx.dwDVIPID,
           r.bMainRateFlag, r.byMainVideoFormat, r.byMainFrameRate, r.byMainResolution, r.usMainBitrate);
  NotifyEvent<EVT_RTSP_REPORT>(ctx.dwDVIPID, r);
}

void CEngCmd::ResViewer_ControlSnapshotServer(const DatagramContext& ctx) {
  CPacket sub(ctx.pBody, ctx.nBodyLength);
  SnapshotServerInfo s = ReadSnapshotServer(sub);
  s.dwDVIPID = ctx.dwDVIPID;
  // These three verbose logs only print the fields already parsed and change nothing in s.
  VLOG(5,
       "CEngCmd::ResViewer_ControlSnapshotServer 1 id:%x, ulOperation:%d, bEnable:%d, ucPicCount:%d, "
       "ucPicResolution:%d",
       ctx.dwDVIPID, s.ulOperation, s.bEnableSnapshotServer, s.ucPicCount, s.ucPicResolution);
  VLOG(5,
       "CEngCmd::ResViewer_ControlSnapshotServer 2 bSendInTimer:%d, b485Send:%d, bRegion1Send:%d, "
       "bRegion2Send:%d, bRegion3Send:%d, bRegionDISend:%d, usTimeInterval:%d",
       s.bSendInTimer, s.b485Send, s.bRegion1Send, s.bRegion2Send, s.bRegion3Send, s.bRegionDISend,
       s.usTimeInterval);
  VLOG(5, "CEngCmd::ResViewer_ControlSnapshotServer 3 ulServerIP:%x, ulServerPort:%d, ulSessionMode:%x",
       s.ulServerIP, s.ulServerPort, s.ulSessionMode);
  NotifyEvent<EVT_SNAPSHOT_SERVER>(ctx.dwDVIPID, s);
}
