// The stream-health table: one record per sender and role, bounded in number, with the senders heard
// from least recently giving way; short datagrams of unknown senders make no record.
#include <gtest/gtest.h>

#include <algorithm>

#include "media/StreamHealth.h"

namespace {

constexpr uint32_t kCamera = 0x7F000014;
constexpr uint32_t kFlooder = 0x7F000063;
constexpr uint16_t kLivePort = 8103;

MediaFrame VideoFrame(uint16_t usSeq) {
  MediaFrame frame;
  frame.byKind = MEDIA_VIDEO_H264;
  frame.usSeq = usSeq;
  frame.ucSubSeq = 1;
  return frame;
}

TEST(StreamHealthTest, ManySendersKeepTheTableBoundedAndTheWatchedStreamsRecord) {
  CStreamHealthTable table;
  uint16_t usSeq = 0;
  for (uint32_t nPort = 0; nPort < 20 * CStreamHealthTable::kMaxStreams; ++nPort) {
    if (nPort % 16 == 0)
      table.OnFrameDelivered(kCamera, 4000, StreamRole::Live, VideoFrame(usSeq++), 1000, 1000);
    table.OnMediaDropped(kFlooder, uint16_t(20000 + nPort), kLivePort, MediaDrop::Purged, 1);
    table.OnMediaDropped(kFlooder, uint16_t(20000 + nPort), kLivePort, MediaDrop::ShortDatagram, 1);
    ASSERT_LE(table.StreamCount(), CStreamHealthTable::kMaxStreams);
  }
  EXPECT_EQ(table.StreamCount(), CStreamHealthTable::kMaxStreams);
  const std::vector<StreamHealth> all = table.Snapshot(1000);
  const auto camera =
      std::find_if(all.begin(), all.end(), [](const StreamHealth& h) { return h.dwSenderIp == kCamera; });
  ASSERT_NE(camera, all.end());
  EXPECT_EQ(camera->ulFramesDelivered, usSeq);
  EXPECT_EQ(camera->ulSequenceGaps, 0u);
  // A short datagram counts on its sender's record when there is one, else only in the total.
  EXPECT_EQ(table.UnattributedShortDatagrams(), 0u);
  table.OnMediaDropped(0x7F0000AA, 1, kLivePort, MediaDrop::ShortDatagram, 3);
  table.OnMediaDropped(kCamera, 4000, kLivePort, MediaDrop::ShortDatagram, 2);
  EXPECT_EQ(table.UnattributedShortDatagrams(), 3u);
  EXPECT_EQ(table.StreamCount(), CStreamHealthTable::kMaxStreams);
  for (const StreamHealth& h : table.Snapshot(1000)) {
    if (h.dwSenderIp == kCamera) {
      EXPECT_EQ(h.ulFramesLost[size_t(MediaDrop::ShortDatagram)], 2u);
    }
  }
}

}  // namespace
