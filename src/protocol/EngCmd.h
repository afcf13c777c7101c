#pragma once
// The online command engine: command sockets on both channels, discovery, the camera list,
// sending requests to a camera and dispatching every answer to an engine event.
#include <cstdint>
#include <span>
#include <vector>

#include "net/SocketManager.h"
#include "protocol/CameraList.h"
#include "protocol/DatagramContext.h"
#include "protocol/EngBase.h"

class CConfigFileManager;

class CEngCmd final : public CEngBase, private ISocketReceiver {
 public:
  static constexpr uint16_t PLAIN_PORT = 8101;
  static constexpr uint16_t PLAIN_UNICAST_PORT = 8102;
  static constexpr uint16_t ENCRYPTED_PORT = 8112;
  static constexpr uint16_t ENCRYPTED_UNICAST_PORT = 8113;
  static constexpr const char* PLAIN_LISTEN_GROUP = "236.5.7.23";
  static constexpr const char* PLAIN_SEND_GROUP = "236.5.7.22";
  static constexpr const char* ENCRYPTED_LISTEN_GROUP = "236.5.7.123";
  static constexpr const char* ENCRYPTED_SEND_GROUP = "236.5.7.122";

  CEngCmd(CEventLoop& loop, CSocketManager& sockets, bool bEncryptOnly);

  // The engine of the current application context.
  static CEngCmd& Instance();

  // Opens the command sockets and starts the first sweep. Throws CExceptionBase when a port
  // cannot be bound.
  bool Initialize(uint32_t ulLocalIp);

  void Search();
  void SearchUnicast();
  void UserScan();
  void SendToDevice(const uint8_t* pData, size_t nLength, uint32_t dwDVIPID);

  CameraItem* FindItemById(uint32_t dwDVIPID, bool bParent) { return m_cameras.FindItemById(dwDVIPID, bParent); }
  CameraItem* FindItemBySerial(const char* szSerial, bool bParent) {
    return m_cameras.FindItemBySerial(szSerial, bParent);
  }
  const CCameraList& Cameras() const { return m_cameras; }
  uint32_t LocalIp() const { return m_ulLocalIp; }

  // Counters for diagnostics and benchmarks.
  uint64_t DatagramsDispatched() const { return m_ulDispatched; }

 private:
  using Handler = void (CEngCmd::*)(const DatagramContext& ctx, uint8_t byEvent);
  struct CmdEntry {
    uint8_t byCode;
    uint8_t byEvent;
    Handler pHandler;
  };
  struct ViewerEntry {
    uint32_t dwSubCommand;
    uint8_t byEvent;
    Handler pHandler;
  };
  static const CmdEntry s_cmdTable[];
  static const ViewerEntry s_viewerTable[];

  void OnReceive(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort, SocketGroup* pGroup,
                 UINT uMsg) override;
  void OnScanFinished(int nFlag, SocketGroup* pGroup) override;

  void DispatchCmd(std::span<uint8_t> datagram, uint32_t dwAddress, uint16_t usPort, bool bMulticast,
                   bool bEncrypted, UINT uMsg);
  std::vector<uint8_t> BuildDiscoveryRequest() const;

  void ResCmd_UserScan(const DatagramContext& ctx, uint8_t byEvent);
  void ResCmd_ViewerCmd(const DatagramContext& ctx, uint8_t byEvent);
  void ResCmd_Raw(const DatagramContext& ctx, uint8_t byEvent);
  void ResCmd_Ignore(const DatagramContext& ctx, uint8_t byEvent);

  CEventLoop& m_loop;
  CSocketManager& m_sockets;
  bool m_bEncryptOnly;
  uint32_t m_ulLocalIp = 0;
  SocketGroup* m_pPlainGroup = nullptr;
  SocketGroup* m_pEncryptedGroup = nullptr;
  SocketGroup* m_pPlainSweep = nullptr;
  SocketGroup* m_pEncryptedSweep = nullptr;
  uint32_t m_dwPlainSendGroup = 0;
  uint32_t m_dwEncryptedSendGroup = 0;
  CCameraList m_cameras;
  uint64_t m_ulDispatched = 0;
};
