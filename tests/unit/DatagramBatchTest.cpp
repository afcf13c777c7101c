// Socket reads hand on whole datagrams only, and sockets never take a standard stream's number.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "NetTestSupport.h"
#include "net/DatagramBatch.h"
#include "net/SocketUdp.h"
#include "platform/VirtualEventLoop.h"

namespace {
constexpr uint32_t LOCAL_IP = Ip(127, 0, 0, 1);
constexpr uint16_t PORT = 47001;
}  // namespace

// Sends one datagram one byte past the slot, one that exactly fits, a 100-byte one, and "short".
// Reads return the fitting datagram, then skip the 100-byte one for the 50-byte buffer and return
// "short", then -1. Oversized datagrams are dropped, never cut.
TEST(DatagramBatchTest, DatagramsLongerThanTheSlotOrTheBufferAreDroppedNotCut) {
  REQUIRE_NETNS();
  CPeerSocket receiver(LOCAL_IP, PORT);
  CPeerSocket sender(LOCAL_IP, 0);
  ASSERT_TRUE(receiver.IsBound());
  const std::string szFits(CDatagramBatch::kSlotSize, 'a');
  ASSERT_TRUE(sender.Send(std::string(CDatagramBatch::kSlotSize + 1, 'x'), LOCAL_IP, PORT));
  ASSERT_TRUE(sender.Send(szFits, LOCAL_IP, PORT));
  ASSERT_TRUE(sender.Send(std::string(100, 'y'), LOCAL_IP, PORT));  // longer than the reader's buffer
  ASSERT_TRUE(sender.Send("short", LOCAL_IP, PORT));

  CDatagramBatch batch;
  std::string szBuffer(CDatagramBatch::kSlotSize, '\0');
  auto* pBuffer = reinterpret_cast<uint8_t*>(szBuffer.data());
  uint32_t dwFrom = 0;
  uint16_t usFrom = 0;
  ASSERT_EQ(batch.Read(receiver.Handle(), pBuffer, CDatagramBatch::kSlotSize, &dwFrom, &usFrom),
            CDatagramBatch::kSlotSize);
  EXPECT_EQ(szBuffer, szFits);
  EXPECT_EQ(dwFrom, LOCAL_IP);
  ASSERT_EQ(batch.Read(receiver.Handle(), pBuffer, 50, nullptr, nullptr), 5);
  EXPECT_EQ(szBuffer.substr(0, 5), "short");
  EXPECT_EQ(batch.Read(receiver.Handle(), pBuffer, 50, nullptr, nullptr), -1);
}

TEST(DatagramBatchTest, SocketNeverTakesAStandardStreamNumber) {
  // Standard input closed: the next descriptor the process gets would be 0.
  const int hSavedStdin = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 10);
  ASSERT_GE(hSavedStdin, 0);
  close(STDIN_FILENO);
  int hSocket;
  {
    CNetSettingsScope settings({LOCAL_IP}, false);
    CVirtualEventLoop loop;
    CSocketUdp socket(loop);
    hSocket = socket.GetSocket();
  }
  dup2(hSavedStdin, STDIN_FILENO);
  close(hSavedStdin);
  // The socket landed above 2 even though 0 was free.
  EXPECT_GT(hSocket, STDERR_FILENO);
}
