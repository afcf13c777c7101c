#pragma once
// Requests of the offline protocol: the plain 16-byte header (group code 0x80) and the body of
// every request, addressed to a camera by its serial number inside the body.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "protocol/OffCmdRecords.h"

constexpr uint8_t OFF_GROUP_CODE = 0x80;
constexpr size_t OFF_HEADER_SIZE = 16;
constexpr size_t OFF_PACKET_BUFFER = 2058;  // largest request datagram
constexpr size_t OFF_FIRM_BLOCK_MAX = 1280;
constexpr size_t OFF_DSERVER_TEXT = 31;

// Request codes; an answer carries the request code + 0x80.
enum OffCmdCode : uint8_t {
  OFF_CMD_SET_NET_PARAM = 0x01,
  OFF_CMD_QUERY_NET_PARAM = 0x02,
  OFF_CMD_SN_CONNECT = 0x05,
  OFF_CMD_SET_DSERVER = 0x08,
  OFF_CMD_WIFI_QUERY = 0x29,
  OFF_CMD_WIFI_SET = 0x2a,
  OFF_CMD_WIFI_QUERY2 = 0x2b,
  OFF_CMD_SET_WORD2 = 0x2c,
  OFF_CMD_SET_BYTE2 = 0x2d,
  OFF_CMD_3G_SET = 0x30,
  OFF_CMD_3G_QUERY = 0x31,
  OFF_CMD_FIRM_REQ = 0x36,
  OFF_CMD_FIRM_SEND_REQ = 0x37,
  OFF_CMD_FIRM_WRITE = 0x38,
  OFF_CMD_QUERY_3G_STATUS = 0x42,
};
constexpr uint8_t OFF_ANSWER_FLAG = 0x80;

// A request before it is sent.
struct OffRequest {
  uint8_t byCode = 0;
  bool bUnicast = false;  // may go by unicast to a camera that answered by unicast
  std::vector<uint8_t> body;
};

// Header and body as one datagram, the total length at offset 4. Throws CParserException when it
// does not fit the packet buffer.
std::vector<uint8_t> BuildOffPacket(uint8_t byCode, std::span<const uint8_t> body);

// Serial numbers are read up to their first NUL, at most 20 bytes.
OffRequest BuildSetNetParam(const NetParam& net);
OffRequest BuildQueryNetParam();
OffRequest BuildSNConnect();
OffRequest BuildSetDServer(const char* szSerial, std::string_view szAddress,
                           std::span<const uint8_t, OFF_DSERVER_TEXT> serverBlock);
OffRequest BuildWifiQuery(const char* szSerial);
// Interface block, settings block with its two trailing values and web-auth block of the record.
OffRequest BuildWifiSet(const char* szSerial, const WifiInfo& info);
OffRequest BuildWifiQuery2(const char* szSerial);
OffRequest BuildSetWord2(const char* szSerial, uint16_t usA, uint16_t usB);
OffRequest BuildSetByte2(const char* szSerial, uint8_t byA, uint8_t byB);
OffRequest Build3GSet(const char* szSerial, const ThreeGSetBlock& block);
OffRequest Build3GQuery(const char* szSerial);
OffRequest BuildQuery3GStatus(const char* szSerial);
OffRequest BuildFirmReq(const char* szSerial, uint32_t uLength);
// The caller's block unchanged; throws CParserException above 1280 bytes.
OffRequest BuildFirmSendReq(std::span<const uint8_t> block);
OffRequest BuildFirmWrite(const char* szSerial);

// The set block of a kept 3G record (bSimType travels as bIs3GCam).
ThreeGSetBlock ThreeGSetBlockOf(const ThreeGInfo& info);
