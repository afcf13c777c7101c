/*
 * Captures UDP datagrams on every IPv4 network adapter through libpcap and hands each one to the
 * socket registered for its destination port on that adapter. Start opens one capture handle per
 * distinct adapter address, filtered to unfragmented UDP not sent from that address, and runs
 * pcap_loop on a thread per adapter. HandleFrame parses each frame and queues the payload on the
 * socket under the mutex that also guards the port tables changed by Register and Unregister. Stop
 * breaks every loop, waits for each thread, then closes the handles. One process-wide instance
 * lives from the first AcquirePacketCapture to the last ReleasePacketCapture.
 */
#include "net/PacketCapture.h"

#include <arpa/inet.h>
#include <pcap/pcap.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "log/DebugLog.h"
#include "net/CapturedFrame.h"
#include "net/IpText.h"
#include "net/LocalIp.h"
#include "net/SocketBase.h"

namespace {

// Frames longer than an Ethernet frame are never handed on, and on loopback a 64 KiB snapshot
// makes every ring slot 64 KiB, so a burst of answers (1000 cameras) would overflow the ring.
constexpr int kSnapLength = 2048;
// An 8 MiB capture buffer per adapter.
constexpr int kBufferSize = 8 * 1024 * 1024;
constexpr int kReadTimeout_ms = 1000;

// The pcap_loop callback: pUser is the pairing built in RunCaptureLoop, and caplen, at most
// kSnapLength, is the number of bytes actually captured.
void OnCapturedFrame(u_char* pUser, const pcap_pkthdr* pHeader, const u_char* pFrame) {
  auto* pContext = reinterpret_cast<std::pair<CPacketCapture*, CaptureAdapter*>*>(pUser);
  pContext->first->HandleFrame(*pContext->second, pFrame, pHeader->caplen);
}

// Takes the device's first IPv4 address and netmask in host byte order, with a netmask of 0 when
// none is given; a device without IPv4 returns false and Start skips it.
bool FirstIpv4(const pcap_if_t& device, uint32_t& dwAddress, uint32_t& dwNetmask) {
  for (const pcap_addr_t* a = device.addresses; a != nullptr; a = a->next) {
    if (a->addr == nullptr || a->addr->sa_family != AF_INET) continue;
    dwAddress = ntohl(reinterpret_cast<const sockaddr_in*>(a->addr)->sin_addr.s_addr);
    dwNetmask = a->netmask ? ntohl(reinterpret_cast<const sockaddr_in*>(a->netmask)->sin_addr.s_addr) : 0;
    return true;
  }
  return false;
}

// Opened like pcap_open_live, plus immediate mode so that datagrams are not held back for the
// read time-out, and a ring large enough for bursts of answers.
pcap_t* OpenLive(const char* pszName) {
  char szError[PCAP_ERRBUF_SIZE] = "";
  pcap_t* pHandle = pcap_create(pszName, szError);
  if (pHandle == nullptr) return nullptr;
  pcap_set_snaplen(pHandle, kSnapLength);
  pcap_set_buffer_size(pHandle, kBufferSize);
  pcap_set_promisc(pHandle, 1);
  pcap_set_timeout(pHandle, kReadTimeout_ms);
  pcap_set_immediate_mode(pHandle, 1);
  // A negative result is an error and closes the handle; a positive warning still counts as
  // success.
  if (pcap_activate(pHandle) < 0) {
    pcap_close(pHandle);
    return nullptr;
  }
  return pHandle;
}

}  // namespace

bool CPacketCapture::Start() {
  // Calling Start after it succeeded does nothing.
  if (m_bStarted) return true;
  char szError[PCAP_ERRBUF_SIZE] = "";
  pcap_if_t* pDevices = nullptr;
  if (pcap_findalldevs(&pDevices, szError) != 0) {
    DisabledTrace("Error in pcap_findalldevs: %s", szError);
    return false;
  }
  for (const pcap_if_t* d = pDevices; d != nullptr; d = d->next) {
    uint32_t dwAddress = 0;
    uint32_t dwNetmask = 0;
    // Only the first device with a given address is opened, since adapters are keyed by address.
    if (FirstIpv4(*d, dwAddress, dwNetmask) && m_mapAdapters.count(dwAddress) == 0)
      OpenAdapter(d->name, d->description ? d->description : d->name, dwAddress, dwNetmask);
  }
  pcap_freealldevs(pDevices);
  // Start fails when no adapter could be opened, even if devices were found.
  if (m_mapAdapters.empty()) {
    DisabledTrace("No valid card!");
    return false;
  }
  m_bStarted = true;
  return true;
}

bool CPacketCapture::OpenAdapter(const char* pszName, const char* pszDescription, uint32_t dwAddress,
                                 uint32_t dwNetmask) {
  DisabledTrace("Select Device %s", pszDescription);
  pcap_t* pHandle = OpenLive(pszName);
  if (pHandle == nullptr) {
    DisabledTrace("Unable to open the adapter. %s is not supported by WinPcap", pszName);
    return false;
  }
  // Linux reports the loopback device as Ethernet too (with a zeroed header), so it is opened as well.
  if (pcap_datalink(pHandle) != DLT_EN10MB) {
    DisabledTrace("This program works only on Ethernet networks.");
    pcap_close(pHandle);
    return false;
  }
  // Bytes 6 and 7 of the IP header hold the more-fragments flag and fragment offset under mask
  // 0x3fff, so 0 means unfragmented. With a 15-character address the filter is 62 characters,
  // within the 96-byte buffer.
  char szFilter[96];
  // Fragments are left to the socket, which sees the datagram whole.
  std::snprintf(szFilter, sizeof szFilter, "ip and udp and ip[6:2] & 0x3fff = 0 and !(src %s)",
                DottedIp(dwAddress).c_str());
  bpf_program program;
  // pcap_compile takes the netmask in network byte order, hence htonl of FirstIpv4's host-order
  // value.
  if (pcap_compile(pHandle, &program, szFilter, 1, htonl(dwNetmask)) != 0) {
    DisabledTrace("Unable to compile the packet filter. Check the syntax.");
    pcap_close(pHandle);
    return false;
  }
  int nSet = pcap_setfilter(pHandle, &program);
  pcap_freecode(&program);
  if (nSet != 0) {
    DisabledTrace("Error setting the filter.\n");
    pcap_close(pHandle);
    return false;
  }
  DisabledTrace("listening on %s...\n", pszDescription);
  // The adapter is stored before its thread starts, so sockets can register ports as capture
  // begins; the unique_ptr keeps pRaw stable while the map changes.
  auto pAdapter = std::make_unique<CaptureAdapter>(CaptureAdapter{{}, dwAddress, {}, pHandle, false});
  CaptureAdapter* pRaw = pAdapter.get();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mapAdapters.emplace(dwAddress, std::move(pAdapter));
  }
  try {
    pRaw->hThread = std::thread(&CPacketCapture::RunCaptureLoop, this, pRaw);
  } catch (const std::system_error&) {
    DisabledTrace("Create PCap Thread Failed\n");
    std::lock_guard<std::mutex> lock(m_mutex);
    // When the thread cannot start, the entry is removed and its handle closed under the mutex.
    pcap_close(pHandle);
    m_mapAdapters.erase(dwAddress);
    return false;
  }
  return true;
}

void CPacketCapture::RunCaptureLoop(CaptureAdapter* pAdapter) {
  // The context lives on this thread's stack, which outlasts every callback of pcap_loop below.
  std::pair<CPacketCapture*, CaptureAdapter*> context{this, pAdapter};
  // A count of -1 loops until an error or until Stop calls pcap_breakloop.
  pcap_loop(pAdapter->pHandle, -1, OnCapturedFrame, reinterpret_cast<u_char*>(&context));
  DisabledTrace("##########################PCAP Exit#################\n");
  std::lock_guard<std::mutex> lock(m_mutex);
  // bExited is set under the mutex before the notify, so Stop's predicate sees it even if the
  // thread ended before the wait began.
  pAdapter->bExited = true;
  m_threadExited.notify_all();
}

void CPacketCapture::HandleFrame(CaptureAdapter& adapter, const uint8_t* pFrame, size_t nCaptured) {
  std::optional<CapturedDatagram> datagram = ReadCapturedFrame(pFrame, nCaptured);
  if (!datagram) return;
  // The socket is handed the datagram under the mutex, so Unregister guarantees it is not in use.
  std::lock_guard<std::mutex> lock(m_mutex);
  // Only a port registered on this adapter gets the datagram; any other is dropped.
  auto it = adapter.mapPorts.find(datagram->usDestPort);
  if (it != adapter.mapPorts.end())
    it->second->QueueCapturedPacket(datagram->pPayload, datagram->nLength, datagram->dwSourceNet,
                                    datagram->usSourcePortNet);
}

bool CPacketCapture::Stop() {
  bool bAllEnded = true;
  // Every loop is broken before the first wait, so all threads wind down together rather than one
  // after another.
  for (auto& [dwAddress, pAdapter] : m_mapAdapters) pcap_breakloop(pAdapter->pHandle);
  for (auto& [dwAddress, pAdapter] : m_mapAdapters) {
    const CaptureAdapter* pWaited = pAdapter.get();
    bool bExited;
    {
      // Each thread is given at most kStopWait_ms.
      std::unique_lock<std::mutex> lock(m_mutex);
      bExited = m_threadExited.wait_for(lock, std::chrono::milliseconds(kStopWait_ms),
                                        [pWaited] { return pWaited->bExited; });
    }
    if (!bExited) {
      // The thread still uses the adapter: leave both to it rather than close under its feet.
      VLOG(1, "CPacketCapture::Stop: capture thread of %x did not end", dwAddress);
      pAdapter->hThread.detach();
      // Giving up ownership keeps the clear below from destroying an adapter its thread may still
      // use.
      pAdapter.release();
      bAllEnded = false;
      continue;
    }
    // Joining first means pcap_close never runs while pcap_loop still uses the handle.
    pAdapter->hThread.join();
    pcap_close(pAdapter->pHandle);
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_mapAdapters.clear();
  m_bStarted = false;
  return bAllEnded;
}

bool CPacketCapture::Register(CSocketBase* pSocket, uint32_t dwAdapterIp, uint16_t usPort) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_mapAdapters.find(dwAdapterIp);
  if (it == m_mapAdapters.end()) return false;
  // A port already registered keeps its first socket: emplace does not replace it.
  it->second->mapPorts.emplace(usPort, pSocket);
  return true;
}

void CPacketCapture::Unregister(uint32_t dwAdapterIp, uint16_t usPort, const CSocketBase* pSocket) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_mapAdapters.find(dwAdapterIp);
  if (it == m_mapAdapters.end()) return;
  auto port = it->second->mapPorts.find(usPort);
  // The socket must match, so a socket whose registration was not stored cannot remove another's.
  if (port != it->second->mapPorts.end() && port->second == pSocket) it->second->mapPorts.erase(port);
}

namespace {

// Process-wide capture shared by all sockets: g_nLiveSockets counts Acquire calls not yet
// released, g_pCapture exists only if the first Acquire found capture enabled, and both are
// guarded by g_captureLifeMutex.
std::atomic<bool> g_bCaptureEnabled{true};
std::mutex g_captureLifeMutex;
int g_nLiveSockets = 0;
std::unique_ptr<CPacketCapture> g_pCapture;

}  // namespace

void SetPacketCaptureEnabled(bool bEnabled) { g_bCaptureEnabled = bEnabled; }

void AcquirePacketCapture() {
  std::lock_guard<std::mutex> lock(g_captureLifeMutex);
  // Only the first live socket creates the capture; enabling capture later has no effect until the
  // count has fallen back to 0.
  if (g_nLiveSockets++ != 0 || !g_bCaptureEnabled) return;
  g_pCapture = std::make_unique<CPacketCapture>();
  if (!g_pCapture->Start()) VLOG(2, "CPacketCapture::Start: no adapter listening, sockets receive alone");
}

void ReleasePacketCapture() {
  std::unique_ptr<CPacketCapture> pStopping;
  {
    std::lock_guard<std::mutex> lock(g_captureLifeMutex);
    // The last release takes the capture out under the lock but stops it outside, so other callers
    // are not held up by Stop's waits.
    if (--g_nLiveSockets == 0) pStopping = std::move(g_pCapture);
  }
  if (pStopping && !pStopping->Stop()) pStopping.release();  // a capture thread still runs in it
}

bool IsPacketCaptureListening() {
  std::lock_guard<std::mutex> lock(g_captureLifeMutex);
  return g_pCapture && g_pCapture->AdapterCount() > 0;
}

bool RegisterCapturedPort(CSocketBase* pSocket, uint32_t dwAdapterIp, uint16_t usPort) {
  std::lock_guard<std::mutex> lock(g_captureLifeMutex);
  // False when there is no capture or no adapter is open at that address.
  return g_pCapture && g_pCapture->Register(pSocket, dwAdapterIp, usPort);
}

void UnregisterCapturedPort(const CSocketBase* pSocket, uint32_t dwAdapterIp, uint16_t usPort) {
  std::lock_guard<std::mutex> lock(g_captureLifeMutex);
  if (g_pCapture) g_pCapture->Unregister(dwAdapterIp, usPort, pSocket);
}
