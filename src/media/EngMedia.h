#pragma once
// The receiver of all media traffic from the cameras. It owns the eight media sockets, takes every
// frame the reassembly delivers, tells by its socket which stream it belongs to (live view, one of
// two record playbacks, SD-card download), decodes its header and hands it on: live and playback
// frames of the selected camera to the media callback, download frames to the download manager
// with an acknowledgement to the camera through the record-query engine.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "log/MalformedCounters.h"
#include "media/MediaFrame.h"
#include "media/MediaSockets.h"
#include "media/StreamHealth.h"
#include "net/SocketReceiver.h"
#include "platform/EventLoop.h"

class CSocketManager;
class CEngCmd;
class CMSCmd;
class CNotifyManager;
class IDeviceManager;
class IDownloadRecordManager;
class IMediaFilter;
struct DeviceInfo;

// Called on the loop thread with each live or playback frame; the frame is valid during the call.
// A std::function, so that a decode session can be reached without global state.
using MediaCallback = std::function<void(MediaFrame*)>;

class CEngMedia final : public ISocketReceiver, private IMediaDropSink {
 public:
  // pDownloads may be null: then no download datagram is accepted.
  CEngMedia(CEventLoop& loop, CSocketManager& sockets, IDeviceManager& devices, CEngCmd& engCmd,
            CMSCmd& msCmd, CNotifyManager& notify, IDownloadRecordManager* pDownloads, IMediaFilter& filter);
  ~CEngMedia();
  CEngMedia(const CEngMedia&) = delete;
  CEngMedia& operator=(const CEngMedia&) = delete;

  // The engine of the current application context (defined with the context).
  static CEngMedia& Instance();

  // The first call registers the eight media sockets and keeps the callback; later calls return
  // false and change nothing. A port that cannot be bound throws CExceptionBase.
  bool Init(HWND hContext, MediaCallback pMediaFun);
  bool IsInit() const { return m_bInit; }

  // One reassembled frame from a media socket.
  void ReceiveData(const uint8_t* pData, int nLength, uint32_t dwFromIP, uint16_t usFromPort,
                   SocketGroup* pGroup, UINT uMsg);

  const CStreamHealthTable& Health() const { return m_health; }
  CStreamHealthTable& Health() { return m_health; }
  std::vector<StreamHealth> GetStreamHealth() const { return m_health.Snapshot(m_loop.GetTickCount()); }
  // Datagrams and frames dropped because they do not parse or exceed the bounds.
  const CMalformedCounters& Malformed() const { return m_malformed; }
  // The socket registration of a row of kMediaSockets; null before Init.
  SocketGroup* Group(size_t nRow) const { return m_pGroups[nRow]; }

 private:
  // What the engine knows of a frame besides its bytes.
  struct Arrival {
    uint32_t dwFromIP;
    uint16_t usFromPort;
    bool bUnicast;
    uint32_t uLastDatagramTick;
  };

  void OnReceive(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort, SocketGroup* pGroup,
                 UINT uMsg) override;
  void OnScanFinished(int, SocketGroup*) override {}
  // The reassembly's drops go to the stream health; the malformed ones are counted too.
  void OnMediaDropped(uint32_t dwSenderIp, uint16_t usSenderPort, uint16_t usLocalPort, MediaDrop enCause,
                      uint32_t nFrames) override;
  // The datagram comes from the camera's address, or for a recorder's channel from its recorder's.
  bool IsFromCamera(const DeviceInfo& device, uint32_t dwFromIP) const;
  void CountMalformed(MalformedReason enReason) { m_malformed.Add(enReason, m_loop.GetTickCount()); }

  void ReceiveLive(uint8_t* pData, int nLength, const Arrival& arrival);
  void ReceivePlayback(uint8_t* pData, int nLength, const Arrival& arrival, uint32_t enPlayType,
                       StreamRole enRole);
  void ReceiveDownload(uint8_t* pData, int nLength, const Arrival& arrival);
  void Deliver(MediaFrame& frame, const Arrival& arrival, StreamRole enRole, int nLength);

  CEventLoop& m_loop;
  CSocketManager& m_sockets;
  IDeviceManager& m_devices;
  CEngCmd& m_engCmd;
  CMSCmd& m_msCmd;
  CNotifyManager& m_notify;
  IDownloadRecordManager* m_pDownloads;
  IMediaFilter& m_filter;

  bool m_bInit = false;
  HWND m_hContext = NULL_HWND;
  MediaCallback m_pMediaFun;
  std::array<SocketGroup*, kMediaSockets.size()> m_pGroups{};
  CStreamHealthTable m_health;
  CMalformedCounters m_malformed{"CEngMedia"};
  std::vector<uint32_t> m_vecSendSeq;  // acknowledged sequences of one download datagram
};
