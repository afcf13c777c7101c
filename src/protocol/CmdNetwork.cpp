/*
 * Reads and builds the bodies of network-related commands: UPnP state, camera ports, link and
 * address report, two RTMP URLs, frame-rate table, snapshot FTP account and dome settings. Readers
 * take fields in wire order through CPacket. The port, snapshot and dome builders size the
 * WriteBody buffer to exactly the bytes they write.
 */
#include "protocol/CmdNetwork.h"

#include <algorithm>

namespace {
constexpr size_t SNAPSHOT_ACCOUNT_TEXT = 32;
}  // namespace

UpnpStatus ReadUpnpStatus(CPacket& body) {
  UpnpStatus s;
  s.bUpnpEnable = body.ReadU8();
  s.byUpnpState = body.ReadU8();
  s.byMapResult = body.ReadU8();
  const uint8_t bySplit = body.ReadU8();
  // One byte carries two values: 0x5A gives low nibble 0xA and high nibble 5.
  s.byLowNibble = bySplit & 0x0F;
  s.byHighNibble = bySplit >> 4;
  s.usExternalPort = body.ReadU16();
  s.usExternalAppPort = body.ReadU16();
  return s;
}

CmdBody BuildCameraPortBody(uint16_t usOperation, uint16_t usValue) {
  return WriteBody(4, [&](CPacket& p) {
    p.WriteU16(usOperation);
    p.WriteU16(usValue);
  });
}

CameraPortInfo ReadCameraPort(CPacket& body) {
  CameraPortInfo info;
  info.dwFlag = body.ReadU32();
  info.usPort = body.ReadU16();
  info.usAppPort = body.ReadU16();
  info.usStreamPort = body.ReadU16();
  return info;
}

NetworkExtendReport ReadNetworkExtend(CPacket& body) {
  NetworkExtendReport r;
  r.byConnType = body.ReadU8();
  r.byLinkState = body.ReadU8();
  r.usLinkSpeed = body.ReadU16();
  body.ReadBytes(r.byMac, sizeof r.byMac);
  r.dwIP = body.ReadU32();
  r.dwNetmask = body.ReadU32();
  r.dwGateway = body.ReadU32();
  r.dwDns1 = body.ReadU32();
  r.dwDns2 = body.ReadU32();
  return r;
}

RtmpSettings ReadRtmpSettings(CPacket& body) {
  RtmpSettings rtmp;
  for (RtmpUrl& url : rtmp.url) {
    url.bEnabled = body.ReadU8();
    url.byLength = body.ReadU8();
    // The whole fixed URL field is read; byLength, not a NUL, marks where the text ends.
    body.ReadBytes(url.szUrl, sizeof url.szUrl);
  }
  return rtmp;
}

CmdBody BuildRtmpBody(const RtmpSettings& rtmp) {
  return WriteBody(RTMP_BLOCK_BYTES, [&](CPacket& p) {
    for (const RtmpUrl& url : rtmp.url) {
      const std::string_view text = RtmpUrlText(url);
      p.WriteU8(url.bEnabled);
      // The length byte and the text come from the same clamped view, so they agree; the text
      // field is NUL-padded to RTMP_URL_MAX.
      p.WriteU8(static_cast<uint8_t>(text.size()));
      WriteTextField(p, text, RTMP_URL_MAX);
    }
  });
}

RtmpSettings MakeRtmpSettings(bool bEnabled1, std::string_view szUrl1, bool bEnabled2,
                              std::string_view szUrl2) {
  RtmpSettings rtmp;
  const std::string_view texts[] = {szUrl1, szUrl2};
  const bool enabled[] = {bEnabled1, bEnabled2};
  for (size_t i = 0; i < 2; ++i) {
    // A longer text is cut to RTMP_URL_MAX and byLength records the cut length; bytes after n are
    // not written here.
    const size_t n = std::min(texts[i].size(), RTMP_URL_MAX);
    rtmp.url[i].bEnabled = enabled[i] ? 1 : 0;
    rtmp.url[i].byLength = static_cast<uint8_t>(n);
    std::copy_n(texts[i].begin(), n, rtmp.url[i].szUrl);
  }
  return rtmp;
}

std::string_view RtmpUrlText(const RtmpUrl& url) {
  // A stored length above RTMP_URL_MAX, as a camera answer may carry, is clamped to it.
  return {url.szUrl, std::min<size_t>(url.byLength, RTMP_URL_MAX)};
}

FrameRangeTable ReadFrameRange(CPacket& body) {
  FrameRangeTable table;
  // The count byte is signed: values 0x80 and above read as negative and, like 0, read no rates; a
  // count of 3 reads three rate bytes.
  table.nCount = static_cast<int8_t>(body.ReadU8());
  const size_t n = table.nCount > 0 ? static_cast<size_t>(table.nCount) : 0;
  body.ReadBytes(table.nFrameRates, n);
  return table;
}

CmdBody BuildSnapshotAccountBody(const SnapshotAccountSettings& s) {
  return WriteBody(8 + 2 * SNAPSHOT_ACCOUNT_TEXT, [&](CPacket& p) {
    p.WriteU8(s.byOperation);
    p.WriteU32(s.ulFtpAddress);
    p.WriteU16(s.usFtpPort);
    p.WriteU8(s.byAlarmTarget);
    // User and password each take a 32-byte NUL-padded field and are cut when longer.
    WriteTextField(p, s.szUser, SNAPSHOT_ACCOUNT_TEXT);
    WriteTextField(p, s.szPassword, SNAPSHOT_ACCOUNT_TEXT);
  });
}

SnapshotAccountInfo ReadSnapshotAccount(CPacket& body) {
  SnapshotAccountInfo info;
  // Only the four numeric values are read, in the order the set body writes them.
  info.byOperation = body.ReadU8();
  info.ulFtpAddress = body.ReadU32();
  info.usFtpPort = body.ReadU16();
  info.byAlarmTarget = body.ReadU8();
  return info;
}

CmdBody BuildDomeBody(uint8_t byOperation, uint8_t byAddress, uint16_t usBaudRate) {
  return WriteBody(4, [&](CPacket& p) {
    p.WriteU8(byOperation);
    p.WriteU8(byAddress);
    p.WriteU16(usBaudRate);
  });
}

DomeInfo ReadDomeInfo(CPacket& body) {
  DomeInfo info;
  // Unlike the dome set body, this answer starts with the address and has no operation byte.
  info.byAddress = body.ReadU8();
  info.usBaudRate = body.ReadU16();
  return info;
}
