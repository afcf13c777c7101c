/*
 * Builds offline requests in two steps. Each Build function writes a body into a fixed buffer
 * through CBodyWriter and returns it as an OffRequest with its code; BuildOffPacket later puts the
 * 16-byte header in front. Bodies start with the target serial, padded to 32 bytes for most
 * requests and to 20 for the firmware request and write. Texts are written at full width so every
 * field lands at a fixed offset. The firmware send request is the only one flagged for unicast,
 * and it carries the caller's block as its body without a serial.
 */
#include "protocol/OffCmdRequests.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "net/Packet.h"

namespace {

// A body under construction, bounded by what fits behind the header.
class CBodyWriter {
 public:
  // The buffer holds 2058 - 16 = 2042 bytes, so a body built here leaves room for the header. The
  // packet points into m_buffer, which is declared first so it exists when the packet is built. A
  // copied writer would still point at the old buffer.
  CBodyWriter() : m_packet(m_buffer.data(), m_buffer.size()) {}
  CPacket& Packet() { return m_packet; }

  // The serial text (up to its NUL, at most 20 bytes), zero-padded to nWidth.
  void WriteSerial(const char* szSerial, size_t nWidth) { WriteText(szSerial, OFF_SERIAL_WIRE, nWidth); }
  // The first bytes of a text up to its NUL or nMax, zero-padded to nWidth.
  void WriteText(const char* pszText, size_t nMax, size_t nWidth) {
    // The length is capped at min(nMax, nWidth). Example: a 25-character serial writes 20 bytes
    // and then 12 zeros into a 32-byte field. A null pointer writes only zeros.
    const size_t n = pszText == nullptr ? 0 : strnlen(pszText, std::min(nMax, nWidth));
    m_packet.WriteBytes(pszText, n);
    for (size_t i = n; i < nWidth; ++i) m_packet.WriteU8(0);
  }

  // Copies only the Position() bytes written so far, not the whole buffer.
  OffRequest Finish(uint8_t byCode, bool bUnicast = false) const {
    return {
        byCode, bUnicast, {m_buffer.begin(), m_buffer.begin() + static_cast<ptrdiff_t>(m_packet.Position())}};
  }

 private:
  std::array<uint8_t, OFF_PACKET_BUFFER - OFF_HEADER_SIZE> m_buffer{};
  CPacket m_packet;
};

OffRequest SerialOnly(uint8_t byCode, const char* szSerial, size_t nWidth) {
  CBodyWriter body;
  body.WriteSerial(szSerial, nWidth);
  return body.Finish(byCode);
}

}  // namespace

// The length word is written as zero and patched afterwards through a second 2-byte CPacket at
// offset 4, because the total is known only once the body is written. Example: a 164-byte 3G set
// body gives a total of 180.
std::vector<uint8_t> BuildOffPacket(uint8_t byCode, std::span<const uint8_t> body) {
  std::array<uint8_t, OFF_PACKET_BUFFER> buffer{};
  CPacket packet(buffer.data(), buffer.size());
  packet.WriteU8(OFF_GROUP_CODE);
  packet.WriteU8(byCode);
  packet.WriteU8(0);
  packet.WriteU8(0);
  packet.WriteU16(0);  // total length, written below
  packet.WriteU16(0);
  packet.WriteU32(0);
  packet.WriteU32(0);
  // An empty body, as for the query and SN-connect requests, leaves just the 16-byte header.
  if (!body.empty()) packet.WriteBytes(body.data(), body.size());
  const size_t nTotal = packet.Position();
  CPacket(buffer.data() + 4, 2).WriteU16(static_cast<uint16_t>(nTotal));
  return {buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(nTotal)};
}

OffRequest BuildSetNetParam(const NetParam& net) {
  CBodyWriter body;
  CPacket& p = body.Packet();
  // Fields follow wire order, not NetParam's layout; the presence bytes, obtained values and
  // padding are not sent. The body is 32 + 1 + 3 + 28 + 64 = 128 bytes.
  body.WriteSerial(net.szSerial, OFF_SERIAL_FIELD);
  p.WriteU8(net.ucConnType);
  p.WriteBytes(net.byCarried33, sizeof net.byCarried33);
  for (uint32_t v : {net.dwManualDns, net.dwIP, net.dwNetmask, net.dwGateway, net.dwPrimaryDns,
                     net.dwSecondaryDns, net.dwCarried80})
    p.WriteU32(v);
  p.WriteBytes(net.szPPPOEUser, sizeof net.szPPPOEUser);
  p.WriteBytes(net.szPPPOEPassword, sizeof net.szPPPOEPassword);
  return body.Finish(OFF_CMD_SET_NET_PARAM);
}

OffRequest BuildQueryNetParam() { return {OFF_CMD_QUERY_NET_PARAM, false, {}}; }

OffRequest BuildSNConnect() { return {OFF_CMD_SN_CONNECT, false, {}}; }

OffRequest BuildSetDServer(const char* szSerial, std::string_view szAddress,
                           std::span<const uint8_t, OFF_DSERVER_TEXT> serverBlock) {
  CBodyWriter body;
  CPacket& p = body.Packet();
  body.WriteSerial(szSerial, OFF_SERIAL_FIELD);
  // The address is cut to 31 bytes and zero-padded, followed by the caller's 31-byte block and two
  // zeros: 32 + 31 + 31 + 2 = 96 bytes.
  const size_t n = std::min(szAddress.size(), OFF_DSERVER_TEXT);
  p.WriteBytes(szAddress.data(), n);
  for (size_t i = n; i < OFF_DSERVER_TEXT; ++i) p.WriteU8(0);
  p.WriteBytes(serverBlock.data(), serverBlock.size());
  p.WriteU8(0);
  p.WriteU8(0);
  return body.Finish(OFF_CMD_SET_DSERVER);
}

OffRequest BuildWifiQuery(const char* szSerial) {
  return SerialOnly(OFF_CMD_WIFI_QUERY, szSerial, OFF_SERIAL_FIELD);
}

OffRequest BuildWifiSet(const char* szSerial, const WifiInfo& info) {
  CBodyWriter body;
  CPacket& p = body.Packet();
  body.WriteSerial(szSerial, OFF_SERIAL_FIELD);
  p.WriteBytes(info.stInterface.byHead, sizeof info.stInterface.byHead);
  for (uint32_t v : info.stInterface.dwValues) p.WriteU32(v);
  p.WriteBytes(&info.stSettings, sizeof info.stSettings);
  p.WriteU16(info.usSettings288);
  p.WriteU16(info.usSettings290);
  // The web-auth block is always sent as 54 bytes, whether or not the answer carried it, and its 2
  // bytes of in-memory padding are left out. The whole body is 32 + 24 + 228 + 4 + 54 = 342 bytes.
  const WifiWebAuthBlock& auth = info.stWebAuth;
  p.WriteU32(auth.dwACIP);
  p.WriteBytes(auth.szACName, sizeof auth.szACName);
  p.WriteBytes(auth.szAccount, sizeof auth.szAccount);
  p.WriteBytes(auth.szPassword, sizeof auth.szPassword);
  return body.Finish(OFF_CMD_WIFI_SET);
}

OffRequest BuildWifiQuery2(const char* szSerial) {
  return SerialOnly(OFF_CMD_WIFI_QUERY2, szSerial, OFF_SERIAL_FIELD);
}

OffRequest BuildSetWord2(const char* szSerial, uint16_t usA, uint16_t usB) {
  CBodyWriter body;
  body.WriteSerial(szSerial, OFF_SERIAL_FIELD);
  body.Packet().WriteU16(usA);
  body.Packet().WriteU16(usB);
  return body.Finish(OFF_CMD_SET_WORD2);
}

OffRequest BuildSetByte2(const char* szSerial, uint8_t byA, uint8_t byB) {
  CBodyWriter body;
  body.WriteSerial(szSerial, OFF_SERIAL_FIELD);
  body.Packet().WriteU8(byA);
  body.Packet().WriteU8(byB);
  return body.Finish(OFF_CMD_SET_BYTE2);
}

OffRequest Build3GSet(const char* szSerial, const ThreeGSetBlock& block) {
  CBodyWriter body;
  CPacket& p = body.Packet();
  body.WriteSerial(szSerial, OFF_SERIAL_FIELD);
  // Fields are written one by one in set-block order; with four full 32-byte texts the body is 32
  // + 4 + 128 = 164 bytes.
  for (uint8_t v : {block.bOperation, block.bConnectType, block.bUseDefaultDial, block.bIs3GCam})
    p.WriteU8(v);
  for (const char* pszText : {block.szAPN, block.szTelNum, block.szAccount, block.szPassword})
    p.WriteBytes(pszText, 32);
  return body.Finish(OFF_CMD_3G_SET);
}

OffRequest Build3GQuery(const char* szSerial) {
  return SerialOnly(OFF_CMD_3G_QUERY, szSerial, OFF_SERIAL_FIELD);
}

OffRequest BuildQuery3GStatus(const char* szSerial) {
  return SerialOnly(OFF_CMD_QUERY_3G_STATUS, szSerial, OFF_SERIAL_FIELD);
}

// Unlike most requests, this one uses the 20-byte serial width: 20 + 4 = 24 bytes.
OffRequest BuildFirmReq(const char* szSerial, uint32_t uLength) {
  CBodyWriter body;
  body.WriteSerial(szSerial, OFF_SERIAL_WIRE);
  body.Packet().WriteU32(uLength);
  return body.Finish(OFF_CMD_FIRM_REQ);
}

OffRequest BuildFirmSendReq(std::span<const uint8_t> block) {
  // Only the size is checked; 1280 bytes still pass.
  if (block.size() > OFF_FIRM_BLOCK_MAX) throw CParserException();
  return {OFF_CMD_FIRM_SEND_REQ, true, {block.begin(), block.end()}};
}

OffRequest BuildFirmWrite(const char* szSerial) {
  return SerialOnly(OFF_CMD_FIRM_WRITE, szSerial, OFF_SERIAL_WIRE);
}

// bSimType travels as bIs3GCam; the serial and byZero32 are not part of the block. The bOperation
// value the 3G applies set to 1 is carried across here.
ThreeGSetBlock ThreeGSetBlockOf(const ThreeGInfo& info) {
  ThreeGSetBlock block{};
  block.bOperation = info.bOperation;
  block.bConnectType = info.bConnectType;
  block.bUseDefaultDial = info.bUseDefaultDial;
  block.bIs3GCam = info.bSimType;
  std::memcpy(block.szAPN, info.szAPN, sizeof block.szAPN);
  std::memcpy(block.szTelNum, info.szTelNum, sizeof block.szTelNum);
  std::memcpy(block.szAccount, info.szAccount, sizeof block.szAccount);
  std::memcpy(block.szPassword, info.szPassword, sizeof block.szPassword);
  return block;
}
