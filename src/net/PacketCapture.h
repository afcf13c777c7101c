#pragma once
// Capture receiver: listens on every Ethernet adapter with libpcap and hands the payload of each UDP
// datagram for one of the program's ports into that socket's capture queue. Datagrams reach the
// program even when the socket stack does not deliver them to its sockets.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class CSocketBase;
struct pcap;

struct CaptureAdapter {
  std::thread hThread;
  uint32_t dwAddress;  // first IPv4 address of the adapter, host order
  std::map<uint16_t, CSocketBase*> mapPorts;
  pcap* pHandle;
  bool bExited;  // set by the capture thread under the receiver's mutex
};

class CPacketCapture {
 public:
  static constexpr uint32_t kStopWait_ms = 13000;

  CPacketCapture() = default;
  ~CPacketCapture() { Stop(); }
  CPacketCapture(const CPacketCapture&) = delete;
  CPacketCapture& operator=(const CPacketCapture&) = delete;

  // Opens every adapter with an IPv4 address and starts its thread; true when at least one listens.
  bool Start();
  // Breaks every capture loop, waits (bounded) for the threads and closes the adapters. False when
  // a thread did not end in time: it still uses its adapter and this object, which must then be kept.
  bool Stop();
  // The port's socket on the adapter with this address; an existing entry stays. False, and nothing
  // happens, when no adapter has the address.
  bool Register(CSocketBase* pSocket, uint32_t dwAdapterIp, uint16_t usPort);
  // Removes the port's entry if it is this socket's.
  void Unregister(uint32_t dwAdapterIp, uint16_t usPort, const CSocketBase* pSocket);

  size_t AdapterCount() const { return m_mapAdapters.size(); }

  // Called on an adapter's capture thread for every frame.
  void HandleFrame(CaptureAdapter& adapter, const uint8_t* pFrame, size_t nCaptured);

 private:
  bool OpenAdapter(const char* pszName, const char* pszDescription, uint32_t dwAddress, uint32_t dwNetmask);
  void RunCaptureLoop(CaptureAdapter* pAdapter);

  std::map<uint32_t, std::unique_ptr<CaptureAdapter>> m_mapAdapters;
  bool m_bStarted = false;
  std::mutex m_mutex;
  std::condition_variable m_threadExited;
};

// Process-wide switch (command line --no-capture, tests); takes effect when the first socket is made.
void SetPacketCaptureEnabled(bool bEnabled);
// The first live socket starts the capture receiver, the last one stops it.
void AcquirePacketCapture();
void ReleasePacketCapture();
// True while the receiver listens on at least one adapter.
bool IsPacketCaptureListening();
// Port registrations with the live receiver; nothing happens without one. Registering tells whether
// the receiver listens on that adapter and so will hand the socket its datagrams.
bool RegisterCapturedPort(CSocketBase* pSocket, uint32_t dwAdapterIp, uint16_t usPort);
void UnregisterCapturedPort(const CSocketBase* pSocket, uint32_t dwAdapterIp, uint16_t usPort);
