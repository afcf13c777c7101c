/*
 * Installs the reassembly's filter and drop sink and registers the media sockets on Init, then
 * receives every reassembled frame. ReceiveData maps the socket group back to its row in
 * kMediaSockets and dispatches by that row's role. Each path checks the selected device or the
 * download state, decodes, records the frame in the stream health and hands it on. Unparsable
 * frames are counted in m_malformed.
 */
#include "media/EngMedia.h"

#include <span>

#include "device/CameraTypes.h"
#include "device/IDeviceManager.h"
#include "device/IDownloadRecordManager.h"
#include "device/NotifyManager.h"
#include "log/DebugLog.h"
#include "media/DecodeMedia.h"
#include "media/DownloadPacket.h"
#include "net/Packet.h"
#include "net/SocketManager.h"
#include "protocol/EngCmd.h"
#include "protocol/MSCmd.h"

namespace {
// Playback datagrams start with 4 unread bytes and the two position words, and the media frame
// follows at byte 12.
constexpr size_t kPlaybackPrefixBytes = 12;
// Reaches the camera id of the first frame: the 20-byte sub-header plus bytes 4-7 of the media
// header end at byte 28.
constexpr int kMinDownloadLength = 28;

// The first 16 bytes of the device's encrypted id, viewed in place, are passed to Cmd_StartVideo.
std::span<const uint8_t, 16> Proof(const DeviceInfo& device) {
  return std::span<const uint8_t, 16>(device.stPasswordInfo.pbEncryptedID, 16);
}
}  // namespace

CEngMedia::CEngMedia(CEventLoop& loop, CSocketManager& sockets, IDeviceManager& devices, CEngCmd& engCmd,
                     CMSCmd& msCmd, CNotifyManager& notify, IDownloadRecordManager* pDownloads,
                     IMediaFilter& filter)
    : m_loop(loop),
      m_sockets(sockets),
      m_devices(devices),
      m_engCmd(engCmd),
      m_msCmd(msCmd),
      m_notify(notify),
      m_pDownloads(pDownloads),
      m_filter(filter) {}

CEngMedia::~CEngMedia() {
  if (!m_bInit) return;
  m_sockets.SetMediaFilter(nullptr);
  m_sockets.SetMediaDropSink(nullptr);
}

bool CEngMedia::Init(HWND hContext, MediaCallback pMediaFun) {
  if (m_bInit) return false;
  // m_bInit is set before the sockets are registered. If a registration throws, the destructor
  // still clears the filter and sink, and a second Init returns false.
  m_sockets.SetMediaFilter(&m_filter);
  m_sockets.SetMediaDropSink(this);
  m_bInit = true;
  for (size_t i = 0; i < kMediaSockets.size(); ++i)
    m_pGroups[i] = m_sockets.RegisterSocket(kMediaSockets[i].dwGroupIp, kMediaSockets[i].usPort, false, this);
  m_hContext = hContext;
  m_pMediaFun = std::move(pMediaFun);
  return true;
}

void CEngMedia::OnMediaDropped(uint32_t dwSenderIp, uint16_t usSenderPort, uint16_t usLocalPort,
                               MediaDrop enCause, uint32_t nFrames) {
  m_health.OnMediaDropped(dwSenderIp, usSenderPort, usLocalPort, enCause, nFrames);
  MalformedReason enReason;
  // Every drop goes to the stream health, but only a short datagram and the two oversize causes
  // count as malformed. Each dropped frame counts once, so nFrames 3 adds three counts.
  switch (enCause) {
    case MediaDrop::ShortDatagram:
      enReason = MalformedReason::Short;
      break;
    case MediaDrop::OversizeSegment:
    case MediaDrop::OversizeFrame:
      enReason = MalformedReason::Oversized;
      break;
    default:
      return;  // lost or refused, not malformed
  }
  for (uint32_t i = 0; i < nFrames; ++i) CountMalformed(enReason);
}

void CEngMedia::OnReceive(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort,
                          SocketGroup* pGroup, UINT uMsg) {
  ReceiveData(pData, nLength, dwAddress, usPort, pGroup, uMsg);
}

void CEngMedia::ReceiveData(const uint8_t* pData, int nLength, uint32_t dwFromIP, uint16_t usFromPort,
                            SocketGroup* pGroup, UINT uMsg) {
  size_t nRow = 0;
  while (nRow < m_pGroups.size() && (pGroup == nullptr || m_pGroups[nRow] != pGroup)) ++nRow;
  const bool bKnown = nRow < m_pGroups.size();
  const bool bUnicast = bKnown && kMediaSockets[nRow].bUnicast;
  VLOG(5, "CEngMedia::ReceiveData: beg { nType:%d, nLen:%d, dwFromIP:%d, usFromPort:%d", bUnicast ? 1 : 0,
       nLength, dwFromIP, usFromPort);
  if (!bKnown) return;
  // The tick defaults to now and is replaced by the socket's last media frame tick when uMsg
  // selects one of the group's sockets. A uMsg below uBaseMsg wraps to a huge index and fails the
  // check.
  Arrival arrival{dwFromIP, usFromPort, bUnicast, m_loop.GetTickCount()};
  const size_t nSocket = uMsg - pGroup->uBaseMsg;
  if (nSocket < pGroup->pSockets.size())
    arrival.uLastDatagramTick = pGroup->pSockets[nSocket]->LastMediaFrameTick();
  // The frame lies in the group's own receive buffer; decoding rewrites extension words in place.
  uint8_t* pFrame = const_cast<uint8_t*>(pData);
  try {
    switch (kMediaSockets[nRow].enRole) {
      case StreamRole::Live:
        ReceiveLive(pFrame, nLength, arrival);
        break;
      case StreamRole::Playback:
        ReceivePlayback(pFrame, nLength, arrival, PT_SD_CARD_PLAYBACK, StreamRole::Playback);
        break;
      case StreamRole::SecondPlayback:
        ReceivePlayback(pFrame, nLength, arrival, PT_SECOND_PLAYBACK, StreamRole::SecondPlayback);
        break;
      case StreamRole::Download:
        ReceiveDownload(pFrame, nLength, arrival);
        break;
      case StreamRole::Unknown:
        break;
    }
  } catch (const CParserException&) {
    VLOG(1, "CEngMedia::ReceiveData: catch(...)");
    // A read past the datagram's end on any path lands here and counts as short. Any other
    // exception is only logged.
    CountMalformed(MalformedReason::Short);
  } catch (...) {
    VLOG(1, "CEngMedia::ReceiveData: catch(...)");
  }
}

void CEngMedia::Deliver(MediaFrame& frame, const Arrival& arrival, StreamRole enRole, int nLength) {
  // The health table gets the whole datagram length, which for playback includes the 12-byte
  // prefix. Every caller has already checked that m_pMediaFun is set.
  frame.uLastDatagramTick = arrival.uLastDatagramTick;
  m_health.OnFrameDelivered(arrival.dwFromIP, arrival.usFromPort, enRole, frame, uint32_t(nLength),
                            m_loop.GetTickCount());
  m_pMediaFun(&frame);
}

void CEngMedia::ReceiveLive(uint8_t* pData, int nLength, const Arrival& arrival) {
  // Only a frame that fails to decode counts as malformed. No selected device, another play type,
  // no callback, an unknown camera or another camera just return.
  DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) {
    VLOG(5, "CEngMedia::ReceiveData: end } pDevice == NULL");
    return;
  }
  if (m_devices.GetSelectedPlayType() != PT_REALTIME) {
    VLOG(5, "CEngMedia::ReceiveData: end } != GetSelectedPlayType():%d", m_devices.GetSelectedPlayType());
    return;
  }
  if (!m_pMediaFun) {
    VLOG(1, "CEngMedia::ReceiveData: end } m_pMediaFun == NULL");
    return;
  }
  MediaFrame frame;
  if (!DecodeMedia(pData, uint32_t(nLength), frame)) {
    VLOG(1, "CEngMedia::ReceiveData: end } !DecodeMedia");
    CountMalformed(MalformedReason::BadSubPacket);
    return;
  }
  CameraItem* pItem = m_engCmd.FindItemById(frame.ulCameraID, false);
  if (pItem == nullptr) {
    VLOG(5, "CEngMedia::ReceiveData: end } !pItem");
    return;
  }
  if (frame.ulCameraID != pDevice->dwDVIPID) {
    VLOG(5, "CEngMedia::ReceiveData: end } != ulCameraID:%d, dwDVIPID:%d", frame.ulCameraID,
         pDevice->dwDVIPID);
    return;
  }
  // After its address was changed a camera whose stream now comes the other way is asked for it again.
  const uint32_t dwDeliveryKind = arrival.bUnicast ? 1 : 0;
  // Delivery kind 1 is unicast and 0 is multicast. Example: stored kind 0, a unicast frame and
  // bReachedByUnicast 0 give a change; with bReachedByUnicast set, a unicast frame is no change.
  const bool bKindChanged =
      pItem->dwMediaDeliveryKind != dwDeliveryKind && !(arrival.bUnicast && pItem->bReachedByUnicast != 0);
  // The video is asked for again only while bChangeIp is set, and clearing the flag keeps later
  // frames of the new kind from repeating the request.
  if (bKindChanged && pItem->bChangeIp != 0) {
    m_engCmd.Cmd_StartVideo(Proof(*pDevice), pDevice->dwDVIPID, StreamKindFromPlayType(PT_REALTIME), false);
    pItem->bChangeIp = 0;
    VLOG(4, "CEngMedia::ReceiveData: pItem->bChangeIp dwDVIPID:%d", pDevice->dwDVIPID);
  }
  // Stored for every live frame that gets this far, so the next frame is compared with this one's
  // kind.
  pItem->dwMediaDeliveryKind = dwDeliveryKind;
  Deliver(frame, arrival, StreamRole::Live, nLength);
  VLOG(5, "CEngMedia::ReceiveData: end }");
}

void CEngMedia::ReceivePlayback(uint8_t* pData, int nLength, const Arrival& arrival, uint32_t enPlayType,
                                StreamRole enRole) {
  DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr || m_devices.GetSelectedPlayType() != enPlayType) return;
  CPacket prefix(static_cast<const uint8_t*>(pData), size_t(nLength));
  prefix.Skip(4);
  uint32_t dwPosition[2];
  dwPosition[0] = prefix.ReadU32();
  dwPosition[1] = prefix.ReadU32();
  MediaFrame frame;
  // Decoding comes before the callback check, so a bad frame is counted even when no callback is
  // set.
  if (!DecodeMedia(pData + kPlaybackPrefixBytes, uint32_t(nLength) - kPlaybackPrefixBytes, frame)) {
    CountMalformed(MalformedReason::BadSubPacket);
    return;
  }
  if (!m_pMediaFun) return;
  if (frame.ulCameraID != pDevice->dwDVIPID) return;
  Deliver(frame, arrival, enRole, nLength);
  // Published only to listeners: a front end without a playback pane has none.
  if (m_notify.IsRegistered(DWORD_NOTIFYID_PLAYBACK_POSITION))
    m_notify.Notify(DWORD_NOTIFYID_PLAYBACK_POSITION, dwPosition);
}

bool CEngMedia::IsFromCamera(const DeviceInfo& device, uint32_t dwFromIP) const {
  if (dwFromIP == device.dwIP) return true;
  // A recorder's channel is sent by its recorder.
  const DeviceInfo* pParent = m_devices.GetParentDevice(device.dwDVIPID);
  return pParent != nullptr && dwFromIP == pParent->dwIP;
}

void CEngMedia::ReceiveDownload(uint8_t* pData, int nLength, const Arrival& arrival) {
  VLOG(5, "CEngMedia::ReceiveData: SDDownload");
  if (nLength < kMinDownloadLength) {
    VLOG(5, "CEngMedia::ReceiveData: end } SDDownload nLen < 28");
    CountMalformed(MalformedReason::Short);
    return;
  }
  CPacket datagram(static_cast<const uint8_t*>(pData), size_t(nLength));
  datagram.Skip(24);
  const uint32_t ulCameraID = datagram.ReadRaw32();
  // Datagrams of a camera that is not being downloaded, or arriving with no download manager, are
  // dropped without being counted.
  if (m_pDownloads == nullptr || !m_pDownloads->IsDownloading(ulCameraID)) {
    VLOG(5, "CEngMedia::ReceiveData: end } SDDownload !IsDownloading, ulCameraID:%d", ulCameraID);
    return;
  }
  const DeviceInfo* pDevice = m_devices.GetDevice(ulCameraID, CAMERA_MASK_VIDEO);
  if (pDevice == nullptr) {
    VLOG(2, "CEngMedia::ReceiveData: end } SDDownload no camera record id:%d", ulCameraID);
    CountMalformed(MalformedReason::BadSubPacket);
    return;
  }
  if (!IsFromCamera(*pDevice, arrival.dwFromIP)) {
    VLOG(2, "CEngMedia::ReceiveData: end } SDDownload id:%d from another address", ulCameraID);
    CountMalformed(MalformedReason::BadSubPacket);
    return;
  }
  m_vecSendSeq.clear();
  // Each sub-packet must belong to the camera the datagram was accepted for; the download task
  // takes a frame or refuses it (then it stays unacknowledged and the camera sends it again).
  auto feed = [&](DownloadFrame& frame, uint32_t uSendSeq) {
    if (frame.ulCameraID != ulCameraID) {
      VLOG(2, "CEngMedia::ReceiveData: SDDownload sub-packet of id:%d in a datagram of id:%d",
           frame.ulCameraID, ulCameraID);
      CountMalformed(MalformedReason::BadSubPacket);
      return;
    }
    // The health table gets the frame's own length from its type byte, not the datagram's length.
    frame.uLastDatagramTick = arrival.uLastDatagramTick;
    m_health.OnFrameDelivered(arrival.dwFromIP, arrival.usFromPort, StreamRole::Download, frame,
                              frame.ulRawLen, m_loop.GetTickCount());
    if (m_pDownloads->FeedMediaData(frame, uSendSeq)) m_vecSendSeq.push_back(uSendSeq);
  };
  // A failure midway returns without an ack, even for sub-packets already fed to the manager.
  if (!ForEachDownloadFrame(pData, uint32_t(nLength), pDevice->usMsVersion, feed)) {
    CountMalformed(MalformedReason::BadSubPacket);
    return;
  }
  if (m_vecSendSeq.empty()) {
    VLOG(1, "CEngMedia::ReceiveData: SDDownload !(nvecSeq.size() > 0)");
    return;
  }
  const uint32_t dwMaxContinuousAck = pDevice->stDownloadRecord.GetMaxContinuousAck();
  // The ack lists the accepted sequences and passes one less than the record's largest continuous
  // ack.
  m_msCmd.SendRecordDataAck(ulCameraID, m_vecSendSeq, dwMaxContinuousAck - 1);
  VLOG(5, "CEngMedia::ReceiveData: SDDownload id:%d, uSendSeq:%d, unMaxContinuousAck:%d, size:%d", ulCameraID,
       m_vecSendSeq.front(), dwMaxContinuousAck, int(m_vecSendSeq.size()));
}
