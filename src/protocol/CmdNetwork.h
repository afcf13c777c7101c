#pragma once
// Network-side settings: UPnP, camera port, network extension, RTMP addresses, frame-rate
// table, snapshot-server account, dome serial line. Request bodies and answer readers.
#include <cstdint>
#include <string_view>

#include "protocol/CmdBody.h"
#include "protocol/OnlineRecords.h"

constexpr uint8_t CMD_GET_UPNP_STATUS = 0x4B;
constexpr uint8_t CMD_SET_UPNP = 0x4A;
constexpr uint8_t CMD_CAMERA_PORT = 0x32;
constexpr uint8_t CMD_NETWORK_EXTEND = 0x2B;
constexpr uint8_t CMD_GET_FRAME_RANGE = 0x78;
constexpr uint8_t CMD_SNAPSHOT_ACCOUNT = 0x77;
constexpr uint8_t CMD_GET_RTMP = 0x5E;
constexpr uint8_t CMD_SET_RTMP = 0x5D;
constexpr uint8_t CMD_DOME = 0x6A;
constexpr uint8_t CMD_DSERVER_MODE = 0x10;
constexpr uint8_t CMD_DSERVER_MODE2 = 0x11;

constexpr uint16_t CAMERA_PORT_OP_QUERY = 0;
constexpr uint16_t CAMERA_PORT_OP_SET = 1;
constexpr uint8_t DOME_OP_QUERY = 1;
constexpr uint8_t DOME_OP_SET = 2;
constexpr size_t RTMP_BLOCK_BYTES = 256;

UpnpStatus ReadUpnpStatus(CPacket& body);

CmdBody BuildCameraPortBody(uint16_t usOperation, uint16_t usValue);
CameraPortInfo ReadCameraPort(CPacket& body);

NetworkExtendReport ReadNetworkExtend(CPacket& body);

// 0xDE: the 256-byte block (longer answers: the rest is ignored).
RtmpSettings ReadRtmpSettings(CPacket& body);
// 0x5D: the block, each URL cut to 126 bytes, the rest zero.
CmdBody BuildRtmpBody(const RtmpSettings& rtmp);
// A block from the page's two rows.
RtmpSettings MakeRtmpSettings(bool bEnabled1, std::string_view szUrl1, bool bEnabled2,
                              std::string_view szUrl2);
// A URL of the block: its length byte (at most 126) of text.
std::string_view RtmpUrlText(const RtmpUrl& url);

// 0xE8: count byte and as many frame rates (at most 127).
FrameRangeTable ReadFrameRange(CPacket& body);

// 0x77 (the FTP account of the snapshot-server page) and its answer 0xE7.
struct SnapshotAccountSettings {
  uint8_t byOperation = 0;  // 0 query, 1 set
  uint32_t ulFtpAddress = 0;
  uint16_t usFtpPort = 0;
  uint8_t byAlarmTarget = 0;  // 0 server, 1 FTP, 2 e-mail
  std::string_view szUser;
  std::string_view szPassword;
};
CmdBody BuildSnapshotAccountBody(const SnapshotAccountSettings& settings);
SnapshotAccountInfo ReadSnapshotAccount(CPacket& body);

// 0x6A and its answer 0xDA (at least 3 bytes).
CmdBody BuildDomeBody(uint8_t byOperation, uint8_t byAddress, uint16_t usBaudRate);
DomeInfo ReadDomeInfo(CPacket& body);
