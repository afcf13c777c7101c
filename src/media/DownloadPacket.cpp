/*
 * Walks an SD-download datagram one sub-packet at a time. For each it reads the 20-byte
 * sub-header, checks the length against what is left of the datagram, decodes the media frame
 * after it, and hands the callback a DownloadFrame that points into the datagram. The frame is
 * valid only as long as the datagram's buffer.
 */
#include "media/DownloadPacket.h"

#include "log/DebugLog.h"
#include "media/DecodeMedia.h"
#include "net/Packet.h"

namespace {
constexpr uint32_t kSubHeaderBytes = 20;
}  // namespace

bool ForEachDownloadFrame(uint8_t* pData, uint32_t nLength, uint16_t usMsVersion,
                          const std::function<void(DownloadFrame& frame, uint32_t uSendSeq)>& onFrame) {
  CPacket subPackets(static_cast<const uint8_t*>(pData), nLength);
  // A tail of 20 bytes or fewer cannot hold a sub-header and a frame, so it ends the walk with
  // true.
  while (subPackets.Remaining() > kSubHeaderBytes) {
    const size_t nStart = subPackets.Position();
    const size_t nRemaining = subPackets.Remaining();
    const uint16_t usTotalPacketLenLow = subPackets.ReadU16();
    const uint8_t byTotalPacketLenHigh = subPackets.ReadU8();
    subPackets.Skip(5);
    const uint32_t uSendSeq = subPackets.ReadU32();
    const uint32_t dwRecordTime = subPackets.ReadU32();
    const uint32_t dwRecordWord2 = subPackets.ReadU32();
    uint32_t unTotalPacketLen = usTotalPacketLenLow;
    // Example: low word 0x0010 and high byte 0x01 give 65552 bytes from version 4 on. Before
    // version 4 the high byte is ignored, and 16 bytes fail the check below.
    if (usMsVersion >= DOWNLOAD_LENGTH_HIGH_VERSION) unTotalPacketLen += uint32_t(byTotalPacketLenHigh) << 16;
    if (unTotalPacketLen <= kSubHeaderBytes || unTotalPacketLen > nRemaining) {
      VLOG(1,
           "CEngMedia::ReceiveData: end } SDDownload error unTotalPacketLen:%d, usTotalPacketLenLow:%d, "
           "byTotalPacketLenHigh:%d, usMsVersion:%d, uSendSeq:%d",
           unTotalPacketLen, usTotalPacketLenLow, byTotalPacketLenHigh, usMsVersion, uSendSeq);
      return false;
    }
    uint8_t* pMedia = pData + nStart + kSubHeaderBytes;
    const uint32_t ulRawLen = unTotalPacketLen - kSubHeaderBytes;
    DownloadFrame frame;
    if (!DecodeMedia(pMedia, ulRawLen, frame)) {
      VLOG(1, "CEngMedia::ReceiveData: end } SDDownload !DecodeMedia");
      return false;
    }
    frame.dwRecordTime = dwRecordTime;
    frame.dwRecordWord2 = dwRecordWord2;
    frame.byMediaType = DownloadMediaTypeOf(frame.byKind);
    frame.pRawData = pMedia;
    frame.ulRawLen = ulRawLen;
    onFrame(frame, uSendSeq);
    // The position is already past the sub-header, so skipping the frame lands on the next
    // sub-packet.
    subPackets.Skip(ulRawLen);
  }
  return true;
}
