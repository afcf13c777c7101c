// Media reassembly: segments filed per sender into slots and delivered as whole frames, fed with
// datagrams directly; the socket path on loopback and through the capture queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "MediaTestSupport.h"
#include "NetTestSupport.h"
#include "net/MediaReassembly.h"
#include "net/SocketManager.h"
#include "platform/VirtualEventLoop.h"

using namespace mediatest;

namespace {

// Two loopback senders. kCamA's smaller address makes it the sender that delivers first.
constexpr uint32_t kCamA = Ip(127, 0, 0, 20);
constexpr uint32_t kCamB = Ip(127, 0, 0, 30);
// Passed to SetHooks, and checked by CDropRecorder on every drop report.
constexpr uint16_t kLocalPort = 8103;

// One queued datagram and the address and port it claims to come from.
struct Input {
  std::string szDatagram;
  uint32_t dwIp = kCamA;
  uint16_t usPort = 4000;
};

struct Frame {
  std::string szData;
  uint32_t dwIp;
  uint16_t usPort;
  // The defaulted comparison lets whole vectors of frames be checked at once.
  bool operator==(const Frame&) const = default;
};

// Tallies drop reports per cause for the checks.
class CDropRecorder final : public IMediaDropSink {
 public:
  void OnMediaDropped(uint32_t, uint16_t, uint16_t usLocalPort, MediaDrop enCause,
                      uint32_t nFrames) override {
    EXPECT_EQ(usLocalPort, kLocalPort);
    // Adds nFrames to its cause, so a report covering several frames counts each one.
    counts[size_t(enCause)] += nFrames;
  }
  uint32_t Of(MediaDrop enCause) const { return counts[size_t(enCause)]; }
  MediaDropTally counts{};
};

// Wants media while bNeed is set; refuses frames starting with 'X'.
class CTestFilter final : public IMediaFilter {
 public:
  bool IsNeedMediaData() const override { return bNeed; }
  bool IsValidMediaData(const uint8_t* pFrame, int nLength) const override {
    // An empty frame is refused, as well as one starting with 'X'.
    return nLength > 0 && pFrame[0] != 'X';
  }
  bool bNeed = true;
};

class MediaReassemblyTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // Empty tables and counters.
  void Reset() {
    // Builds a fresh reassembly with zeroed counters, so each table case starts on its own.
    // filter.bNeed is not reset and stays as the last code left it.
    hooks = MediaSocketHooks{&filter, &drops};
    drops.counts = {};
    pReassembly = std::make_unique<CMediaReassembly>();
    pReassembly->SetHooks(&hooks, kLocalPort);
  }
  // Queues the datagrams and receives until nothing is left; the frames in delivery order.
  std::vector<Frame> Run(const std::vector<Input>& inputs) {
    // Appends, so datagrams left over from an earlier call are read first.
    queue.insert(queue.end(), inputs.begin(), inputs.end());
    std::vector<Frame> frames;
    // Feeds one queued datagram per call, cut to nSize bytes, and returns 0 once the queue is
    // empty.
    auto read = [this](uint8_t* pBuffer, int nSize, uint32_t* pdwIp, uint16_t* pusPort) {
      if (queue.empty()) return 0;
      const Input in = queue.front();
      queue.pop_front();
      const int n = std::min(int(in.szDatagram.size()), nSize);
      std::copy_n(in.szDatagram.data(), n, pBuffer);
      *pdwIp = in.dwIp;
      *pusPort = in.usPort;
      return n;
    };
    // The 5000-round bound stops a run that keeps returning frames. A round with no frame ends the
    // run only when the queue is also empty, because Receive may read datagrams without completing
    // a frame.
    for (int i = 0; i < 5000; ++i) {
      uint32_t dwIp = 0;
      uint16_t usPort = 0;
      // uNow stands for the current tick; tests move it by hand to reach purge times.
      const int n = pReassembly->Receive(read, uNow, buffer.data(), int(buffer.size()), &dwIp, &usPort);
      if (n > 0)
        frames.push_back(
            {std::string(reinterpret_cast<const char*>(buffer.data()), size_t(n)), dwIp, usPort});
      else if (queue.empty())
        break;
    }
    return frames;
  }
  // Every datagram gets the same sender unless one is given.
  static std::vector<Input> From(const std::vector<std::string>& datagrams, uint32_t dwIp = kCamA,
                                 uint16_t usPort = 4000) {
    std::vector<Input> inputs;
    for (const std::string& d : datagrams) inputs.push_back({d, dwIp, usPort});
    return inputs;
  }
  static std::vector<std::string> DataOf(const std::vector<Frame>& frames) {
    std::vector<std::string> data;
    for (const Frame& f : frames) data.push_back(f.szData);
    return data;
  }
  // Every slot of sender A busy with an incomplete frame, sequences counting up from usFirstSeq.
  void FillSlots(uint16_t usFirstSeq) {
    std::vector<std::string> datagrams;
    for (int i = 0; i < LINKITEM::kSlotCount; ++i)
      datagrams.push_back(Segment(2, uint16_t(usFirstSeq + i), 0, Payload(1280, 1)));
    EXPECT_TRUE(Run(From(datagrams)).empty());
  }

  std::unique_ptr<CMediaReassembly> pReassembly;
  MediaSocketHooks hooks;
  CTestFilter filter;
  CDropRecorder drops;
  std::deque<Input> queue;
  // Sized to the largest frame, so any frame the reassembly may deliver fits.
  std::vector<uint8_t> buffer = std::vector<uint8_t>(CMediaReassembly::kMaxFrameLength);
  uint32_t uNow = 1'000'000;
};

}  // namespace

// Each case lists the datagrams one sender sends, in arrival order, the frames expected, the
// single drop cause expected, and a log line to look for.
TEST_F(MediaReassemblyTest, SegmentsBecomeFrames) {
  // a and b each fill one segment exactly, c is a short last piece, and x is one byte over the
  // segment limit. Segment offsets count 256-byte units: a 1280-byte piece at offset 0 is followed
  // by offset 5, so a + b + c sit at 0, 5 and 10.
  const std::string a = Payload(1280, 1), b = Payload(1280, 2), c = Payload(100, 3), x = Payload(1281, 4);
  const struct {
    const char* pszName;
    std::vector<std::string> datagrams;
    std::vector<std::string> frames;
    MediaDrop enDrop;  // MediaDrop::Count: nothing dropped
    const char* pszLog;
  } cases[] = {
      {"8 bytes are refused",
       {std::string(8, '\0')},
       {},
       MediaDrop::ShortDatagram,
       "CSocketUdp::ReceiveMediaPacket: end } nLen < 9 return 0"},
      {"9 bytes carry one payload byte", {Segment(0, 1, 0, "z")}, {"z"}, MediaDrop::Count, ""},
      {"1280 payload bytes fit", {Segment(0, 1, 0, a)}, {a}, MediaDrop::Count, ""},
      {"1281 payload bytes are refused",
       {Segment(0, 1, 0, x)},
       {},
       MediaDrop::OversizeSegment,
       "CSocketUdp::LINKITEM::Insert: Invalid seg lenth usSegLen:1281"},
      {"segments in any order",
       {Segment(2, 7, 5, b), Segment(2, 7, 0, a), Segment(1, 7, 10, c)},
       {a + b + c},
       MediaDrop::Count,
       ""},
      {"final segment first",
       {Segment(1, 7, 10, c), Segment(2, 7, 5, b), Segment(2, 7, 0, a)},
       {a + b + c},
       MediaDrop::Count,
       ""},
      {"a repeated segment keeps the first copy",
       {Segment(2, 7, 0, a), Segment(2, 7, 0, b), Segment(1, 7, 5, c)},
       {a + c},
       MediaDrop::Count,
       "CSocketUdp::LINKITEM::Insert: Receive repeat packet! uOffsetFact:0"},
      {"a gap is never delivered", {Segment(2, 7, 0, a), Segment(1, 7, 10, c)}, {}, MediaDrop::Count, ""},
      {"a short piece before the final one is never delivered",
       {Segment(2, 7, 0, c), Segment(1, 7, 5, c)},
       {},
       MediaDrop::Count,
       ""},
      {"a final segment before the last offset is never delivered",
       {Segment(1, 7, 0, c), Segment(2, 7, 5, b)},
       {},
       MediaDrop::Count,
       ""},
      {"a segment kind 0 ignores its offset", {Segment(0, 7, 99, c)}, {c}, MediaDrop::Count, ""},
      {"frames of one sender, interleaved",
       {Segment(2, 8, 0, a), Segment(2, 9, 0, b), Segment(1, 9, 5, c), Segment(1, 8, 5, c)},
       {a + c, b + c},
       MediaDrop::Count,
       ""},
      {"an offset past the largest frame is refused",
       {Segment(2, 7, 4001, a)},
       {},
       MediaDrop::OversizeFrame,
       "frame too long"},
      {"a refused frame takes its sender's other frames along",
       {Segment(2, 8, 0, a), Segment(0, 9, 0, "X-ray")},
       {},
       MediaDrop::RefusedByFilter,
       ""},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.pszName);
    Reset();
    // A level-5 capture, so the lines named in pszLog can be found.
    CLogCapture log(5);
    const std::vector<Frame> frames = Run(From(tc.datagrams));
    EXPECT_EQ(DataOf(frames), tc.frames);
    // The expected cause counts once, with one exception: a filter refusal counts twice, because
    // in its case the refused frame takes the sender's pending frame 8 along with it.
    for (size_t i = 0; i < size_t(MediaDrop::Count); ++i)
      EXPECT_EQ(drops.counts[i],
                MediaDrop(i) == tc.enDrop ? 1u + (tc.enDrop == MediaDrop::RefusedByFilter) : 0u)
          << "cause " << i;
    // An empty pszLog asks for no log check.
    if (*tc.pszLog != '\0') {
      EXPECT_TRUE(log.Contains(tc.pszLog)) << log.Text();
    }
  }
}

TEST_F(MediaReassemblyTest, IncompleteFramesArePurgedWhenASlotIsNeededAfterThreeIdleSeconds) {
  // Sequences 1 to 500 now hold every slot from the starting tick.
  FillSlots(1);
  const std::string whole = Payload(50, 9);
  // All 500 slots busy, none idle long enough: the new frame displaces the oldest sequence.
  uNow += 3000;
  // Exactly 3000 ms idle is not enough for a purge, so the new whole frame takes the slot of the
  // oldest sequence, 1, and is delivered at once.
  EXPECT_EQ(DataOf(Run(From({Segment(0, 600, 0, whole)}))), std::vector<std::string>{whole});
  EXPECT_EQ(drops.Of(MediaDrop::DiscardedOldest), 1u);
  EXPECT_EQ(drops.Of(MediaDrop::Purged), 0u);
  // Sequence 700 begins at the later tick, so it will not be idle when the others are.
  EXPECT_TRUE(Run(From({Segment(2, 700, 0, Payload(1280, 2))})).empty());  // fills the freed slot anew
  // One millisecond later the 499 remaining ones have idled more than 3000 ms.
  uNow += 1;
  // The other 499 have now idled 3001 ms, more than 3000, so the slot search purges them all and
  // counts each one.
  EXPECT_EQ(DataOf(Run(From({Segment(0, 601, 0, whole)}))), std::vector<std::string>{whole});
  EXPECT_EQ(drops.Of(MediaDrop::Purged), 499u);
  // The purged frames are gone: their final segments make nothing.
  EXPECT_TRUE(Run(From({Segment(1, 2, 5, "end")})).empty());
}

TEST_F(MediaReassemblyTest, TheOldestSequenceIsDiscardedAcrossTheWrap) {
  // Sequences run past 65535 back to 0, so the oldest held sequence is 65530 even though it is the
  // largest number.
  FillSlots(65530);  // 65530 ... 65535, 0 ... 493
  const std::string whole = Payload(20, 5);
  // Counted across the wrap, 10 is newer than every held sequence, so it displaces 65530.
  EXPECT_EQ(DataOf(Run(From({Segment(0, 10, 0, whole)}))), std::vector<std::string>{whole});
  EXPECT_EQ(drops.Of(MediaDrop::DiscardedOldest), 1u);
  // 65530 was displaced: its final segment alone completes nothing (and takes the freed slot).
  EXPECT_TRUE(Run(From({Segment(1, 65530, 5, "tail")})).empty());
  // 5000 ahead of every held sequence: nothing to displace, the datagram is dropped.
  EXPECT_TRUE(Run(From({Segment(0, 493 + 5000, 0, whole)})).empty());
  // NoSlot is counted instead of DiscardedOldest, whose count stays at 1.
  EXPECT_EQ(drops.Of(MediaDrop::NoSlot), 1u);
}

TEST_F(MediaReassemblyTest, FramesUpToTheLimitAreDelivered) {
  // kMaxFrameLength is the longest frame delivered whole; one byte more drops the frame as
  // OversizeFrame.
  for (const uint32_t nLength : {CMediaReassembly::kMaxFrameLength, CMediaReassembly::kMaxFrameLength + 1}) {
    SCOPED_TRACE(nLength);
    Reset();
    const std::string frame = Payload(nLength, 3);
    const std::vector<Frame> frames = Run(From(Segments(4, frame)));
    if (nLength <= CMediaReassembly::kMaxFrameLength) {
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_TRUE(frames[0].szData == frame);
    } else {
      EXPECT_TRUE(frames.empty());
      EXPECT_EQ(drops.Of(MediaDrop::OversizeFrame), 1u);
    }
  }
}

TEST_F(MediaReassemblyTest, ASlotHoldsNoMoreSegmentsThanTheLargestFrame) {
  std::vector<std::string> datagrams;
  // Each 256-byte piece covers one offset unit and leaves the next unit empty, so the frame never
  // completes. One piece more than kMaxSegmentsPerFrame is sent.
  for (uint32_t i = 0; i <= CMediaReassembly::kMaxSegmentsPerFrame; ++i)
    datagrams.push_back(Segment(2, 3, i * 2, Payload(256, 1)));  // 256-byte steps: never gap-free
  EXPECT_TRUE(Run(From(datagrams)).empty());
  // The piece over the limit drops the frame, so the pool does not keep growing with it.
  EXPECT_EQ(drops.Of(MediaDrop::OversizeFrame), 1u);
  EXPECT_LE(pReassembly->Pool().ChunkCount(), 9u);
}

TEST_F(MediaReassemblyTest, TheSenderWithTheSmallerKeyDeliversFirst) {
  const std::string a = Payload(30, 1), b = Payload(30, 2), c = Payload(30, 3);
  // The arrival order is kCamB, then kCamA port 4001, then kCamA port 4000.
  std::vector<Input> inputs = From({Segment(0, 1, 0, b)}, kCamB, 4000);
  inputs.push_back({Segment(0, 1, 0, c), kCamA, 4001});
  inputs.push_back({Segment(0, 1, 0, a), kCamA, 4000});
  // Frames come out ordered by sender, address first and then port, not in arrival order.
  EXPECT_EQ(Run(inputs), (std::vector<Frame>{{a, kCamA, 4000}, {c, kCamA, 4001}, {b, kCamB, 4000}}));
}

TEST_F(MediaReassemblyTest, TheLongestWaitingFrameOfASenderGoesFirst) {
  const std::string a = Payload(1280, 1), b = Payload(1280, 2);
  auto insert = [&](const std::string& d, uint32_t uTick) {
    // Insert and Deliver are called directly, so each segment can be given its own tick.
    pReassembly->Insert(reinterpret_cast<const uint8_t*>(d.data()), int(d.size()), kCamA, 4000, uTick);
  };
  insert(Segment(2, 5, 0, a), 100);  // slot 0
  insert(Segment(2, 6, 0, b), 100);  // slot 1
  // Frame 6 completes at tick 110 and frame 5 at 120.
  insert(Segment(1, 6, 5, "6"), 110);
  insert(Segment(1, 5, 5, "5"), 120);
  std::vector<std::string> order;
  for (int i = 0; i < 3; ++i) {
    // Deliver hands out one frame per call; the third call finds none, and the loop skips it.
    const int n = pReassembly->Deliver(buffer.data(), int(buffer.size()), nullptr, nullptr);
    if (n <= 0) continue;
    order.emplace_back(reinterpret_cast<const char*>(buffer.data()), size_t(n));
    // LastFrameTick reports the tick at which the delivered frame completed: 110 for frame 6, then
    // 120.
    EXPECT_EQ(pReassembly->LastFrameTick(), order.size() == 1 ? 110u : 120u);
  }
  EXPECT_EQ(order, (std::vector<std::string>{b + "6", a + "5"}));
}

TEST_F(MediaReassemblyTest, FrameWithSequenceZeroStaysInOneSlotWhenALowerSlotFreesUp) {
  const std::string a = Payload(1280, 1), whole = "w";
  // Frame 5 takes slot 0, the first segment of frame 0 slot 1; frame 5 leaves, slot 0 is free.
  EXPECT_EQ(Run(From({Segment(0, 5, 0, whole), Segment(2, 0, 0, a)})).size(), 1u);
  // The final segment joins frame 0's slot rather than starting anew in the freed slot 0.
  EXPECT_EQ(DataOf(Run(From({Segment(1, 0, 5, "end")}))), std::vector<std::string>{a + "end"});
}

TEST_F(MediaReassemblyTest, UnwantedMediaEmptiesTheTablesOnce) {
  CLogCapture log(5);
  const std::string a = Payload(1280, 1);
  // Frame 5 begins while media is wanted.
  EXPECT_TRUE(Run(From({Segment(2, 5, 0, a)})).empty());
  filter.bNeed = false;
  // Both segments arrive while media is unwanted. The tables are emptied once, and the log line
  // below is checked.
  EXPECT_TRUE(Run(From({Segment(1, 5, 5, "x"), Segment(1, 5, 5, "y")})).empty());
  EXPECT_TRUE(pReassembly->IsMediaDropped());
  EXPECT_TRUE(log.Contains("CSocketUdp::ReceiveMediaPacket: !GetMediaDataValid().IsNeedMediaData()"));
  // Wanted again: the flag goes, and the frame begun before is gone.
  filter.bNeed = true;
  // Frame 5's first segment was dropped along with the tables, so its final one completes nothing.
  EXPECT_TRUE(Run(From({Segment(1, 5, 5, "z")})).empty());
  EXPECT_FALSE(pReassembly->IsMediaDropped());
}

TEST_F(MediaReassemblyTest, EverySocketEmptiesItsOwnTablesWhenMediaIsNoLongerWanted) {
  // A second socket sharing the hooks holds a frame begun before media stopped being wanted.
  CMediaReassembly other;
  // Shares the hooks, so both sockets see the same filter.
  other.SetHooks(&hooks, kLocalPort);
  const std::string begun = Segment(2, 5, 0, Payload(1280, 1));
  // Both sockets now hold the first segment of frame 5.
  for (CMediaReassembly* p : {pReassembly.get(), &other})
    p->Insert(reinterpret_cast<const uint8_t*>(begun.data()), int(begun.size()), kCamA, 4000, uNow);
  filter.bNeed = false;
  EXPECT_TRUE(Run(From({Segment(1, 5, 5, "x")})).empty());
  // The socket that read while media was unwanted has emptied its pool; the other has not read
  // yet.
  EXPECT_EQ(pReassembly->Pool().UsedCount(), 0u);
  // The other socket reads later: its own frame goes too, not spared by the first socket's flag.
  const std::string tail = Segment(1, 5, 5, "y");
  // bDone lives in the lambda, so the tail is given once and nothing after that.
  auto readTail = [&, bDone = false](uint8_t* pBuffer, int, uint32_t* pdwIp, uint16_t* pusPort) mutable {
    if (bDone) return 0;
    bDone = true;
    std::copy(tail.begin(), tail.end(), pBuffer);
    *pdwIp = kCamA;
    *pusPort = 4000;
    return int(tail.size());
  };
  // No frame comes out: the tail arrives while media is unwanted, so this socket empties its own
  // tables too.
  EXPECT_EQ(other.Receive(readTail, uNow, buffer.data(), int(buffer.size()), nullptr, nullptr), 0);
  EXPECT_EQ(other.Pool().UsedCount(), 0u);
  EXPECT_TRUE(other.IsMediaDropped());
}

// One receive reads every datagram waiting: a short one is counted and the frames completed around
// it are delivered at once; once media is not wanted the rest is read and dropped in the same turn.
TEST_F(MediaReassemblyTest, AShortOrUnwantedDatagramDoesNotEndTheDrain) {
  const std::string whole = Payload(40, 3);
  for (const bool bWanted : {true, false}) {
    SCOPED_TRACE(bWanted ? "short datagram" : "unwanted datagram");
    Reset();
    // A 3-byte datagram, too short for a segment, ahead of two single-segment frames.
    queue = {{std::string(3, 'z')}, {Segment(0, 1, 0, whole)}, {Segment(0, 2, 0, whole)}};
    // Media stops being wanted after the first datagram in the second case.
    auto read = [this, bWanted](uint8_t* pBuffer, int, uint32_t* pdwIp, uint16_t* pusPort) {
      if (queue.empty()) return 0;
      const Input in = queue.front();
      queue.pop_front();
      // Set at each read, so in the second case every datagram is read while media is unwanted.
      filter.bNeed = bWanted;
      std::copy(in.szDatagram.begin(), in.szDatagram.end(), pBuffer);
      *pdwIp = in.dwIp;
      *pusPort = in.usPort;
      return int(in.szDatagram.size());
    };
    // When media is wanted, one frame is returned even though both whole frames were read in this
    // call.
    EXPECT_EQ(pReassembly->Receive(read, uNow, buffer.data(), int(buffer.size()), nullptr, nullptr),
              bWanted ? int(whole.size()) : 0);
    EXPECT_TRUE(queue.empty()) << "the whole queue is read in one turn";
    EXPECT_EQ(drops.Of(MediaDrop::ShortDatagram), 1u);
    // Reset leaves the filter alone, so the want is restored here for the next round.
    filter.bNeed = true;
  }
}

// Each round sends 1024 flood segments from 256 ports of kCamB and interleaves the watched frame
// from kCamA; uNow moves 50 ms per round.
TEST_F(MediaReassemblyTest, AFloodOfUnfinishableFramesStaysInBudgetAndAWatchedSenderStaysIntact) {
  constexpr int kFloodPorts = 256;
  constexpr int kRounds = 20;
  // Thirty full segments and a 77-byte last piece.
  const std::string watched = Payload(30 * 1280 + 77, 9);
  const std::vector<std::string> watchedSegments = Segments(0, watched);
  std::vector<std::string> delivered;
  size_t nPeakBlocks = 0, nPeakSenders = 0;
  for (int nRound = 0; nRound < kRounds; ++nRound) {
    // Every flood port begins a new frame of four segments that never gets its final one; the
    // watched camera's frame comes in between, a segment about every 34 flood datagrams.
    std::vector<Input> inputs;
    size_t nNext = 0;
    for (int nPort = 0; nPort < kFloodPorts; ++nPort) {
      // Four non-final segments per port, at offsets 0, 5, 10 and 15, with the round as sequence,
      // so no flood frame ever completes.
      for (uint32_t k = 0; k < 4; ++k)
        inputs.push_back({Segment(2, uint16_t(nRound), k * 5, Payload(1280, uint8_t(nPort))), kCamB,
                          uint16_t(20000 + nPort)});
      // Ports 0, 8, and so on up to 248 give 32 places for the watched frame's segments.
      if (nPort % 8 == 0 && nNext < watchedSegments.size()) {
        std::string segment = watchedSegments[nNext++];
        // Bytes 2 and 3 carry the sequence. Setting them to the round makes each round send the
        // watched frame anew.
        segment[2] = char(nRound >> 8);
        segment[3] = char(nRound & 0xFF);
        inputs.push_back({segment, kCamA, 4000});
      }
    }
    // Confirms that every watched segment went out this round.
    ASSERT_EQ(nNext, watchedSegments.size());
    for (const Frame& f : Run(inputs)) {
      EXPECT_EQ(f.dwIp, kCamA);
      delivered.push_back(f.szData);
    }
    // Peaks are taken after each round, once the queue has been drained.
    nPeakBlocks = std::max(nPeakBlocks, pReassembly->Pool().UsedCount());
    nPeakSenders = std::max(nPeakSenders, pReassembly->SenderCount());
    uNow += 50;
  }
  // The watched frame arrives whole each round, even though flood frames were dropped for budget.
  EXPECT_EQ(delivered, std::vector<std::string>(kRounds, watched));
  EXPECT_LE(nPeakBlocks, CMediaReassembly::kSocketBudgetBlocks);
  // The pool may hold at most one chunk beyond the socket budget.
  EXPECT_LE(pReassembly->Pool().ChunkCount() * SegmentPool::kChunkBlocks,
            CMediaReassembly::kSocketBudgetBlocks + SegmentPool::kChunkBlocks);
  EXPECT_LE(nPeakSenders, CMediaReassembly::kMaxSenders);
  EXPECT_GT(drops.Of(MediaDrop::OverBudget), 0u);
  // Idle for the purge time: every frame goes and the pool gives its memory back; later the
  // senders are forgotten.
  uNow += LINKITEM::kPurgeAfter_ms + 1;
  // PurgeIdle is called directly: the frames go and the chunks are freed, while the senders are
  // still known.
  pReassembly->PurgeIdle(uNow);
  EXPECT_EQ(pReassembly->Pool().ChunkCount(), 0u);
  EXPECT_GT(pReassembly->SenderCount(), 0u);
  uNow += CMediaReassembly::kForgetSenderAfter_ms;
  // kForgetSenderAfter_ms later the senders are forgotten too.
  pReassembly->PurgeIdle(uNow);
  EXPECT_EQ(pReassembly->SenderCount(), 0u);
}

TEST_F(MediaReassemblyTest, OneSenderHoldsAtMostItsBudget) {
  // Frames of 700 segments without their final one: the third displaces the first.
  for (uint16_t usSeq = 1; usSeq <= 3; ++usSeq) {
    std::vector<std::string> datagrams;
    // 700 full segments at consecutive offsets, with no final one.
    for (uint32_t i = 0; i < 700; ++i) datagrams.push_back(Segment(2, usSeq, i * 5, Payload(1280, 1)));
    EXPECT_TRUE(Run(From(datagrams)).empty());
    EXPECT_LE(pReassembly->Pool().UsedCount(), CMediaReassembly::kSenderBudgetBlocks);
  }
  // Over the three rounds only one frame, the first, was displaced.
  EXPECT_EQ(drops.Of(MediaDrop::OverBudget), 1u);
  // The frame displaced is the oldest: frame 3 and frame 2 still complete.
  for (const uint16_t usSeq : {uint16_t(3), uint16_t(2)})
    EXPECT_EQ(Run(From({Segment(1, usSeq, 700 * 5, "end")})).size(), 1u) << usSeq;
  // Frame 1 was displaced, so its final segment completes nothing.
  EXPECT_TRUE(Run(From({Segment(1, 1, 700 * 5, "end")})).empty());
}

TEST_F(MediaReassemblyTest, PoolGivesBackChunksNoBlockOfWhichIsInUse) {
  SegmentPool pool;
  std::vector<uint8_t*> blocks;
  // Three chunks' worth of blocks need exactly three chunks.
  for (size_t i = 0; i < 3 * SegmentPool::kChunkBlocks; ++i) blocks.push_back(pool.GetSpace());
  EXPECT_EQ(pool.ChunkCount(), 3u);
  // Every block but one of the first chunk back: two chunks are unused.
  for (size_t i = 0; i + 1 < blocks.size(); ++i) pool.ReleaseSpace(blocks[i]);
  // Only chunks with all their blocks back are freed; the one block still out keeps its chunk.
  pool.ReleaseUnusedChunks();
  EXPECT_EQ(pool.ChunkCount(), 1u);
  EXPECT_EQ(pool.UsedCount(), 1u);
  // Free blocks are counted only for chunks that are still held.
  EXPECT_EQ(pool.FreeCount(), SegmentPool::kChunkBlocks - 1);
  // The blocks handed out now are the remaining chunk's.
  for (size_t i = 0; i + 1 < SegmentPool::kChunkBlocks; ++i) pool.GetSpace();
  // Taking the remaining chunk's free blocks needs no new chunk.
  EXPECT_EQ(pool.ChunkCount(), 1u);
  pool.ReleaseSpace(blocks.back());
  // Returning the last held block leaves only the blocks just taken in use.
  EXPECT_EQ(pool.UsedCount(), SegmentPool::kChunkBlocks - 1);
}

TEST_F(MediaReassemblyTest, PoolBlocksComeBackLastInFirstOut) {
  SegmentPool pool;
  uint8_t* pFirst = pool.GetSpace();
  uint8_t* pSecond = pool.GetSpace();
  EXPECT_EQ(pool.ChunkCount(), 1u);
  // Consecutive gets step down by one block.
  EXPECT_EQ(pFirst - pSecond, ptrdiff_t(SegmentPool::kBlockSize));  // the chunk's last block first
  pool.ReleaseSpace(pFirst);
  // A release off a block boundary or outside the pool changes nothing: the free count rises by
  // one only, for pFirst.
  pool.ReleaseSpace(pFirst + 1);  // not at a block boundary
  uint8_t foreign[SegmentPool::kBlockSize];
  pool.ReleaseSpace(foreign);  // not the pool's
  EXPECT_EQ(pool.FreeCount(), SegmentPool::kChunkBlocks - 1);
  // The block released last is handed out first.
  EXPECT_EQ(pool.GetSpace(), pFirst);
  // The chunk has kChunkBlocks - 2 free blocks left, so kChunkBlocks more gets need a second
  // chunk.
  for (size_t i = 0; i < SegmentPool::kChunkBlocks; ++i) pool.GetSpace();
  EXPECT_EQ(pool.ChunkCount(), 2u);
}

// ---- through a media socket ----

namespace {
// Each test gets a fresh socket manager with one socket group on port 18501 that feeds receiver.
class MediaSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_NETNS();
    pManager = std::make_unique<CSocketManager>(loop);
    pGroup = pManager->RegisterSocket(0, 18501, false, &receiver);
    ASSERT_NE(pGroup, nullptr);
  }
  CNetSettingsScope settings{{Ip(127, 0, 0, 1)}, false};
  CVirtualEventLoop loop;
  CRecordingReceiver receiver;
  std::unique_ptr<CSocketManager> pManager;
  SocketGroup* pGroup = nullptr;
};
}  // namespace

TEST_F(MediaSocketTest, SegmentsOnLoopbackArriveAsFrames) {
  CPeerSocket camera(Ip(127, 0, 0, 1), 18502);
  const std::string first = Payload(3000, 1), second = Payload(1280 * 2, 2);
  std::vector<std::string> datagrams = Segments(9, second);
  // Each segment of first is put at the front, so first's segments come in reverse order, ahead of
  // second's.
  for (const std::string& d : Segments(8, first)) datagrams.insert(datagrams.begin(), d);  // reversed
  for (const std::string& d : datagrams) ASSERT_TRUE(camera.Send(d, Ip(127, 0, 0, 1), 18501));
  // Datagrams are not read before the socket reaches RECV_SOCKET, and even then only after
  // kReceivePathDelay_ms.
  ASSERT_TRUE(
      loop.RunUntil([&] { return pGroup->pSockets[0]->GetReceiveState() == CSocketUdp::RECV_SOCKET; }, 5000));
  loop.Advance(CSocketUdp::kReceivePathDelay_ms);
  ASSERT_TRUE(loop.RunUntil([&] { return receiver.received.size() >= 2; }, 5000));
  ASSERT_EQ(receiver.received.size(), 2u);
  std::vector<std::string> got = {receiver.received[0].szData, receiver.received[1].szData};
  // Sorted, because the order of the two frames is not checked.
  std::sort(got.begin(), got.end());
  std::vector<std::string> want = {first, second};
  std::sort(want.begin(), want.end());
  EXPECT_TRUE(got == want);
  // usPort is the port the camera socket sent from.
  EXPECT_EQ(receiver.received[0].usPort, 18502);
}

TEST_F(MediaSocketTest, IncompleteFramesArePurgedOnATimer) {
  CSocketUdp& socket = *pGroup->pSockets[0];
  const std::string begun = Segment(2, 4, 0, Payload(1280, 7));
  // The address and port go in network byte order.
  socket.QueueCapturedPacket(reinterpret_cast<const uint8_t*>(begun.data()), int(begun.size()),
                             htonl(Ip(127, 0, 0, 9)), htons(6000));
  // One block in use: the segment is held in a slot.
  ASSERT_TRUE(loop.RunUntil([&] { return socket.Reassembly().Pool().UsedCount() == 1; }, 5000));
  // No datagram follows; the timer alone purges the frame and gives the memory back.
  loop.Advance(LINKITEM::kPurgeAfter_ms + CMediaReassembly::kPurgeInterval_ms);
  // The purge time plus one purge interval lets the timer run at least once after the frame's
  // deadline.
  EXPECT_EQ(socket.Reassembly().Pool().ChunkCount(), 0u);
}

TEST_F(MediaSocketTest, CapturedSegmentsArriveAsFrames) {
  const std::string frame = Payload(4000, 7);
  CSocketUdp& socket = *pGroup->pSockets[0];
  for (const std::string& d : Segments(1, frame))
    socket.QueueCapturedPacket(reinterpret_cast<const uint8_t*>(d.data()), int(d.size()),
                               htonl(Ip(127, 0, 0, 9)), htons(6000));
  ASSERT_TRUE(loop.RunUntil([&] { return !receiver.received.empty(); }, 5000));
  ASSERT_EQ(receiver.received.size(), 1u);
  EXPECT_TRUE(receiver.received[0].szData == frame);
  // Queued through htonl, the address is reported back in host order.
  EXPECT_EQ(receiver.received[0].dwAddress, Ip(127, 0, 0, 9));
  // Captured packets leave the socket in RECV_CAPTURE.
  EXPECT_EQ(socket.GetReceiveState(), CSocketUdp::RECV_CAPTURE);
}
