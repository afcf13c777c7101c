/*
 * Exercises CCaptureQueue as a bounded first-in-first-out store of datagrams, each kept with its
 * source address and port. Push takes the address and port in network order and returns false when
 * the queue is full or the datagram is larger than a slot. Pop copies the oldest datagram into the
 * caller's buffer and returns the number of bytes copied, or 0 when the queue is empty. It hands
 * back the address and port in host order.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/CaptureQueue.h"

namespace {

constexpr uint32_t kSourceIp = 0x0A000001;  // 10.0.0.1

// Byte i is (i*7 + seed) truncated to 8 bits, so seeds stay distinguishable; for example, seed 2
// and length 3 give 2, 9, 16.
std::vector<uint8_t> Pattern(int nLength, int nSeed) {
  std::vector<uint8_t> data(static_cast<size_t>(nLength));
  for (int i = 0; i < nLength; ++i) data[size_t(i)] = uint8_t(i * 7 + nSeed);
  return data;
}

}  // namespace

// Capacity is 499 at every moment: after one Pop exactly one more Push fits.
TEST(CaptureQueue, HoldsAtMost499DatagramsInArrivalOrder) {
  auto queue = std::make_unique<CCaptureQueue>();
  for (int i = 0; i < 499; ++i) {
    std::vector<uint8_t> data = Pattern(3, i);
    ASSERT_TRUE(queue->Push(data.data(), 3, htonl(kSourceIp), htons(uint16_t(1000 + i)))) << i;
  }
  uint8_t byExtra = 0xEE;
  EXPECT_FALSE(queue->Push(&byExtra, 1, 0, 0)) << "the 500th datagram before any read is dropped";

  uint8_t buffer[16];
  uint32_t dwIp = 0;
  uint16_t usPort = 0;
  ASSERT_EQ(queue->Pop(buffer, sizeof buffer, &dwIp, &usPort), 3);
  EXPECT_EQ(dwIp, kSourceIp);
  EXPECT_EQ(usPort, 1000);
  // One read frees one slot, across the end of the ring.
  EXPECT_TRUE(queue->Push(&byExtra, 1, htonl(kSourceIp), htons(9)));
  EXPECT_FALSE(queue->Push(&byExtra, 1, 0, 0));

  // The remaining 498 datagrams come out in push order, each with its own contents and port.
  for (int i = 1; i < 499; ++i) {
    ASSERT_EQ(queue->Pop(buffer, sizeof buffer, &dwIp, &usPort), 3) << i;
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 3), Pattern(3, i));
    EXPECT_EQ(usPort, 1000 + i);
  }
  ASSERT_EQ(queue->Pop(buffer, sizeof buffer, &dwIp, &usPort), 1);
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_EQ(usPort, 9);
  EXPECT_EQ(queue->Pop(buffer, sizeof buffer, &dwIp, &usPort), 0) << "empty";
}

TEST(CaptureQueue, DatagramSizes) {
  struct Case {
    int nLength;
    int nReadSize;
    bool bAccepted;
    int nRead;
  };
  // A slot holds 1500 bytes. A read into a smaller buffer is cut to that buffer's size.
  const Case cases[] = {
      {1492, 2560, true, 1492},  // the capture receiver's largest payload
      {1500, 2560, true, 1500},  // one full slot
      {1501, 2560, false, 0},    // larger than a slot: dropped, the queue stays sound
      {100, 40, true, 40},       // the reader's buffer bounds the copy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nLength);
    // Each case uses a fresh queue, so a rejected push leaves it empty, the Pop returns 0, and
    // std::equal then compares no bytes.
    auto queue = std::make_unique<CCaptureQueue>();
    std::vector<uint8_t> data = Pattern(c.nLength, 1);
    EXPECT_EQ(queue->Push(data.data(), c.nLength, htonl(kSourceIp), htons(8101)), c.bAccepted);
    std::vector<uint8_t> buffer(size_t(c.nReadSize));
    uint32_t dwIp = 0;
    uint16_t usPort = 0;
    ASSERT_EQ(queue->Pop(buffer.data(), c.nReadSize, &dwIp, &usPort), c.nRead);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + c.nRead, data.begin()));
    // Even a cut read removes the whole datagram.
    EXPECT_EQ(queue->Pop(buffer.data(), c.nReadSize, &dwIp, &usPort), 0);
  }
}
