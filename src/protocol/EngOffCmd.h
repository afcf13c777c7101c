#pragma once
// The offline command engine: reaches a camera by the serial number inside the body, by multicast
// when its address settings do not fit the PC's subnet, for the wired, Wi-Fi, 3G and D-server
// settings and the firmware transfer. Plain datagrams with their own header, never enciphered.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/SocketManager.h"
#include "protocol/DatagramContext.h"
#include "protocol/EngBase.h"
#include "protocol/OffCmdCameras.h"
#include "protocol/OffCmdEvents.h"
#include "protocol/OffCmdRecords.h"
#include "protocol/OffCmdRequests.h"

class CEngOffCmd final : public CEngBase, private ISocketReceiver {
 public:
  static constexpr uint16_t GROUP_PORT = 8000;
  static constexpr uint16_t UNICAST_PORT = 8001;
  static constexpr const char* LISTEN_GROUP = "236.5.7.2";
  static constexpr const char* SEND_GROUP = "236.5.7.1";

  CEngOffCmd(CEventLoop& loop, CSocketManager& sockets, IOffCmdCameras& cameras);

  // Registers the answer group and the unicast port; a second call does nothing. A bind failure
  // throws CExceptionBase.
  bool Initialize();
  // Account and password of the default CDMA dial parameters.
  void SetCdmaCredential(std::string_view szCredential) { m_szCdmaCredential = szCredential; }

  // Sends one request, by unicast to a camera reached that way, else to the request group.
  // Returns the socket layer's result.
  int SendCmd(uint8_t byCode, const uint8_t* pBody, size_t nBodyLength, const CameraItem* pCamera,
              bool bUnicast);

  int Cmd_SetNetParam(const NetParam& net);
  int Cmd_QueryNetParam(uint32_t dwDVIPID);
  int Cmd_SNConnect(uint32_t dwDVIPID);
  int Cmd_SetDServer(const char* szSerial, std::string_view szAddress,
                     std::span<const uint8_t, OFF_DSERVER_TEXT> serverBlock);
  int Cmd_WifiQuery(const char* szSerial);
  int Cmd_WifiSet(const char* szSerial, const WifiInfo& info);
  int Cmd_WifiQuery2(const char* szSerial);
  int Cmd_SetWord2(const char* szSerial, uint16_t usA, uint16_t usB);
  int Cmd_SetByte2(const char* szSerial, uint8_t byA, uint8_t byB);
  int Cmd_3GSet(const char* szSerial, const ThreeGSetBlock& block);
  int Cmd_3GQuery(const char* szSerial);
  int Cmd_Query3GStatus(const char* szSerial);
  int Cmd_FirmReq(const char* szSerial, uint32_t uLength);
  // Throws CParserException above 1280 bytes, before anything is sent.
  int Cmd_FirmSendReq(const char* szSerial, const uint8_t* pData, size_t nLength);
  int Cmd_FirmWrite(const char* szSerial);

  // One received datagram, as the socket layer hands it in; fuzzing and benchmarks feed the
  // receive path through it without sockets.
  void DispatchDatagram(std::span<const uint8_t> datagram, uint32_t dwAddress, uint16_t usPort);

  // Kept records by the first 20 bytes of the serial number; null when none arrived yet.
  const NetParam* FindNetParam(const char* szSerial) const;
  const WifiInfo* FindWifiInfo(const char* szSerial) const;
  const ThreeGInfo* FindThreeGInfo(const char* szSerial) const;
  // The wired address of a camera that is linked by Wi-Fi, when it differs from the address it
  // answers from: the unicast search asks there too. 0 when there is none.
  uint32_t SecondSearchAddress(const char* szSerial, uint32_t dwCameraIp) const;

 private:
  // A handler raises its event itself; one shared by several rows takes the event as a template
  // argument.
  using Handler = void (CEngOffCmd::*)(const DatagramContext& ctx);
  struct CmdEntry {
    uint8_t byCode;
    Handler pHandler;
  };
  static const CmdEntry s_dispatchTable[];

  void OnReceive(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort, SocketGroup* pGroup,
                 UINT uMsg) override;
  void OnScanFinished(int nFlag, SocketGroup* pGroup) override;
  void DispatchCmd(const uint8_t* pData, size_t nLength, uint32_t dwAddress, uint16_t usPort);

  int Send(const OffRequest& request, const CameraItem* pCamera);
  static bool PrefersUnicast(const CameraItem& camera, bool bUnicast);

  void ResCmd_GetParam(const DatagramContext& ctx);
  void ResCmd_SNConnect(const DatagramContext& ctx);
  void ResCmd_WriteReq(const DatagramContext& ctx);
  void ResCmd_SendFile(const DatagramContext& ctx);
  void ResCmd_WriteFile(const DatagramContext& ctx);
  void ResCmd_WifiQueryRes(const DatagramContext& ctx);
  void ResCmd_3GQueryRes(const DatagramContext& ctx);
  void ResCmd_3GStatus(const DatagramContext& ctx);
  void ResCmd_Port(const DatagramContext& ctx);
  void ResCmd_Result(const DatagramContext& ctx);
  template <auto Id>
  void ResCmd_Raw(const DatagramContext& ctx);

  // Kept answers by the first 20 bytes of the serial number. A record stays at its address once
  // made (devices point at it) and is overwritten by later answers.
  template <typename Record>
  using RecordIndex = std::unordered_map<std::string, std::unique_ptr<Record>>;
  static std::string SerialKey(const char* szSerial) {
    return std::string(szSerial, strnlen(szSerial, OFF_SERIAL_WIRE));
  }
  template <typename Record>
  static Record* FindRecord(const RecordIndex<Record>& records, const char* szSerial) {
    auto it = records.find(SerialKey(szSerial));
    return it == records.end() ? nullptr : it->second.get();
  }
  // The record to overwrite with a camera's answer, made on its first one; null when no discovered
  // camera has the serial number, so answers nobody asked for are not kept.
  template <typename Record>
  Record* KeptRecord(RecordIndex<Record>& records, const char* szSerial, const char* pszHandler);
  // The one shape of the answers kept by serial number: read(body, record) parses the body (false:
  // too long, ignored), the camera's kept record takes it and the event is raised with it. Null
  // when nothing was kept.
  template <auto Id, typename Record, typename Reader>
  Record* KeepAnswer(const DatagramContext& ctx, RecordIndex<Record>& records, const char* pszHandler,
                     Reader read);
  static void LogSurvey(const WifiInfo& info);

  CSocketManager& m_sockets;
  IOffCmdCameras& m_cameras;
  uint32_t m_bInitialized = 0;
  SocketGroup* m_pGroup = nullptr;
  SocketGroup* m_pUnicast = nullptr;
  uint32_t m_dwSendGroup = 0;
  std::string m_szCdmaCredential;
  // Answers of discovered cameras, one record per serial number.
  RecordIndex<NetParam> m_netParams;
  RecordIndex<WifiInfo> m_wifiInfos;
  RecordIndex<ThreeGInfo> m_threeGInfos;
};
