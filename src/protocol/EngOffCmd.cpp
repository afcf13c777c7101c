/*
 * Sends the offline engine's requests and serves its kept answers. Each Cmd_ method builds an
 * OffRequest with a Build function, finds the camera by serial number or id through
 * IOffCmdCameras, and passes both to Send and SendCmd. SendCmd wraps the body with BuildOffPacket
 * and sends it by unicast to the camera or by multicast to the send group. Initialize must run
 * first, since it resolves the send group and registers the group and unicast sockets that SendCmd
 * uses. The Find methods and SecondSearchAddress read the per-serial records filled by the answer
 * handlers.
 */
#include "protocol/EngOffCmd.h"

#include "log/DebugLog.h"
#include "protocol/OffCmdAnswers.h"

// The default CDMA credential stays in place until SetCdmaCredential replaces it.
CEngOffCmd::CEngOffCmd(CEventLoop& loop, CSocketManager& sockets, IOffCmdCameras& cameras)
    : CEngBase(loop, "CEngOffCmd"),
      m_sockets(sockets),
      m_cameras(cameras),
      m_szCdmaCredential(THREEG_DEFAULT_CDMA_CREDENTIAL) {}

bool CEngOffCmd::Initialize() {
  // The flag is set only after both sockets are registered, so a registration that throws leaves
  // it at 0.
  if (m_bInitialized) return true;
  m_dwSendGroup = CSocketBase::ParseIpAddress(SEND_GROUP, false);
  // The group socket listens on LISTEN_GROUP at GROUP_PORT. The unicast socket binds address 0 at
  // UNICAST_PORT. Requests to the group go to the separate SEND_GROUP address resolved above.
  m_pGroup =
      m_sockets.RegisterSocket(CSocketBase::ParseIpAddress(LISTEN_GROUP, false), GROUP_PORT, true, this);
  m_pUnicast = m_sockets.RegisterSocket(0, UNICAST_PORT, true, this);
  m_bInitialized = 1;
  return true;
}

// Unicast for a camera not heard by multicast, one that is reached by unicast, or, when the request
// allows it, one that answered by unicast.
bool CEngOffCmd::PrefersUnicast(const CameraItem& camera, bool bUnicast) {
  // Example: a camera heard only by multicast and not reached by unicast uses multicast even when
  // bUnicast is true, unless it has also answered by unicast. A camera never heard by multicast
  // always gets unicast.
  return !camera.bAnsweredByMulticast || camera.bReachedByUnicast || (bUnicast && camera.bAnsweredByUnicast);
}

int CEngOffCmd::SendCmd(uint8_t byCode, const uint8_t* pBody, size_t nBodyLength, const CameraItem* pCamera,
                        bool bUnicast) {
  VLOG(4, "CEngOffCmd::SendCmd: beg { bCmd:%d, nBodyLen:%d, bUnicast:%d", byCode,
       static_cast<int>(nBodyLength), bUnicast);
  // The returned size is narrowed to int for the socket layer.
  const std::vector<uint8_t> packet = BuildOffPacket(byCode, {pBody, nBodyLength});
  const int nTotal = static_cast<int>(packet.size());
  int nRet;
  // A null camera, such as a serial number or id that no discovered camera has, always goes to the
  // multicast send group. This is how unknown cameras are still reached.
  if (pCamera != nullptr && PrefersUnicast(*pCamera, bUnicast)) {
    VLOG(4, "CEngOffCmd::SendCmd: Uni szSerial:%.20s, usTotalLen:%d, dwIP:%d", pCamera->szSerial, nTotal,
         static_cast<int>(pCamera->dwIP));
    // Unicast always goes to the camera's address at UNICAST_PORT through m_pUnicast. Multicast
    // uses m_dwSendGroup at GROUP_PORT through m_pGroup.
    nRet = m_sockets.SendTo(packet.data(), nTotal, pCamera->dwIP, UNICAST_PORT, m_pUnicast, 0);
  } else {
    VLOG(4, "CEngOffCmd::SendCmd: Multi usTotalLen:%d", nTotal);
    nRet = m_sockets.SendTo(packet.data(), nTotal, m_dwSendGroup, GROUP_PORT, m_pGroup, 0);
  }
  VLOG(4, "CEngOffCmd::SendCmd: end } nRet:%d", nRet);
  return nRet;
}

int CEngOffCmd::Send(const OffRequest& request, const CameraItem* pCamera) {
  return SendCmd(request.byCode, request.body.data(), request.body.size(), pCamera, request.bUnicast);
}

int CEngOffCmd::Cmd_SetNetParam(const NetParam& net) {
  // NetParam carries its own serial number, which selects the camera. The two query requests below
  // look the camera up by id instead.
  return Send(BuildSetNetParam(net), m_cameras.FindCameraBySerial(net.szSerial));
}

int CEngOffCmd::Cmd_QueryNetParam(uint32_t dwDVIPID) {
  return Send(BuildQueryNetParam(), m_cameras.FindCameraById(dwDVIPID));
}

int CEngOffCmd::Cmd_SNConnect(uint32_t dwDVIPID) {
  return Send(BuildSNConnect(), m_cameras.FindCameraById(dwDVIPID));
}

int CEngOffCmd::Cmd_SetDServer(const char* szSerial, std::string_view szAddress,
                               std::span<const uint8_t, OFF_DSERVER_TEXT> serverBlock) {
  return Send(BuildSetDServer(szSerial, szAddress, serverBlock), m_cameras.FindCameraBySerial(szSerial));
}

int CEngOffCmd::Cmd_WifiQuery(const char* szSerial) {
  return Send(BuildWifiQuery(szSerial), m_cameras.FindCameraBySerial(szSerial));
}

int CEngOffCmd::Cmd_WifiSet(const char* szSerial, const WifiInfo& info) {
  return Send(BuildWifiSet(szSerial, info), m_cameras.FindCameraBySerial(szSerial));
}

int CEngOffCmd::Cmd_WifiQuery2(const char* szSerial) {
  return Send(BuildWifiQuery2(szSerial), m_cameras.FindCameraBySerial(szSerial));
}

int CEngOffCmd::Cmd_SetWord2(const char* szSerial, uint16_t usA, uint16_t usB) {
  return Send(BuildSetWord2(szSerial, usA, usB), m_cameras.FindCameraBySerial(szSerial));
}

int CEngOffCmd::Cmd_SetByte2(const char* szSerial, uint8_t byA, uint8_t byB) {
  return Send(BuildSetByte2(szSerial, byA, byB), m_cameras.FindCameraBySerial(szSerial));
}

int CEngOffCmd::Cmd_3GSet(const char* szSerial, const ThreeGSetBlock& block) {
  VLOG(4, "CEngOffCmd::Cmd_3GSet: bOperation:%d, bConnectType:%d, bUseDefaultDial:%d, bIs3GCam:%d",
       block.bOperation, block.bConnectType, block.bUseDefaultDial, block.bIs3GCam);
  return Send(Build3GSet(szSerial, block), m_cameras.FindCameraBySerial(szSerial));
}

int CEngOffCmd::Cmd_3GQuery(const char* szSerial) {
  return Send(Build3GQuery(szSerial), m_cameras.FindCameraBySerial(szSerial));
}

int CEngOffCmd::Cmd_Query3GStatus(const char* szSerial) {
  return Send(BuildQuery3GStatus(szSerial), m_cameras.FindCameraBySerial(szSerial));
}

int CEngOffCmd::Cmd_FirmReq(const char* szSerial, uint32_t uLength) {
  VLOG(4, "CEngOffCmd::Cmd_FirmReq: szSerial:%.20s, uLen:%d", szSerial, static_cast<int>(uLength));
  return Send(BuildFirmReq(szSerial, uLength), m_cameras.FindCameraBySerial(szSerial));
}

int CEngOffCmd::Cmd_FirmSendReq(const char* szSerial, const uint8_t* pData, size_t nLength) {
  VLOG(4, "CEngOffCmd::Cmd_FirmSendReq: szSerial:%.20s, uLen:%d", szSerial, static_cast<int>(nLength));
  // The data is the whole request body, with no serial number in it. The serial number is used
  // only to choose the camera.
  return Send(BuildFirmSendReq({pData, nLength}), m_cameras.FindCameraBySerial(szSerial));
}

int CEngOffCmd::Cmd_FirmWrite(const char* szSerial) {
  VLOG(4, "CEngOffCmd::Cmd_FirmWrite: szSerial:%.20s", szSerial);
  return Send(BuildFirmWrite(szSerial), m_cameras.FindCameraBySerial(szSerial));
}

const NetParam* CEngOffCmd::FindNetParam(const char* szSerial) const {
  return FindRecord(m_netParams, szSerial);
}

const WifiInfo* CEngOffCmd::FindWifiInfo(const char* szSerial) const {
  return FindRecord(m_wifiInfos, szSerial);
}

const ThreeGInfo* CEngOffCmd::FindThreeGInfo(const char* szSerial) const {
  return FindRecord(m_threeGInfos, szSerial);
}

// Example: Wi-Fi enabled with a non-empty SSID, a kept wired address A, and the camera answering
// from B, gives A. If A equals B, or either record is missing, the result is 0.
uint32_t CEngOffCmd::SecondSearchAddress(const char* szSerial, uint32_t dwCameraIp) const {
  const WifiInfo* pWifi = FindWifiInfo(szSerial);
  const NetParam* pNet = FindNetParam(szSerial);
  if (pWifi == nullptr || pNet == nullptr) return 0;
  // A Wi-Fi link needs both the enable flag and a non-zero SSID length in the survey header.
  const bool bWifiLinked = pWifi->stSettings.bEnable != 0 && pWifi->stSurveyHeader.bySsidLength != 0;
  return bWifiLinked && pNet->dwIP != 0 && pNet->dwIP != dwCameraIp ? pNet->dwIP : 0;
}
