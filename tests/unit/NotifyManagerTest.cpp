/*
 * Tests the notify hub through two recording sinks that append to one shared call list, so the
 * order of entries in that list is the order in which the hub called them. Each test gets a fresh
 * hub and sinks from the fixture. The tests check call order and data passing, that removing
 * listeners keeps the id registered, the log lines written by Notify, and that each misuse throws
 * CMyExceptionExit with a logged report while leaving the registrations as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "device/NotifyManager.h"
#include "log/Exceptions.h"

namespace {

// One notification as a sink saw it: which sink took it, the id, and the data pointer exactly as
// passed to Notify.
struct Call {
  std::string szSink;
  uint32_t dwNotifyID;
  void* pData;
};

// Holds the call list by reference, so the list must outlive the sink; several sinks share one
// list to record the order across them.
class CRecordingSink final : public INotifySink {
 public:
  CRecordingSink(std::string szName, std::vector<Call>& calls)
      : m_szName(std::move(szName)), m_calls(calls) {}
  void NotifySink(uint32_t dwNotifyID, void* pData) override {
    m_calls.push_back({m_szName, dwNotifyID, pData});
  }

 private:
  std::string m_szName;
  std::vector<Call>& m_calls;
};

// m_calls is declared before the sinks because members are initialised in declaration order and
// each sink stores a reference to it.
class NotifyManagerTest : public ::testing::Test {
 protected:
  std::vector<Call> m_calls;
  CRecordingSink m_first{"first", m_calls};
  CRecordingSink m_second{"second", m_calls};
  CNotifyManager m_hub;
};

// Registration order decides call order, not declaration order: second is registered first and is
// called first. The SCAN_FINISH registration of first must not add a call for the online id.
TEST_F(NotifyManagerTest, ListenersAreCalledInRegistrationOrderWithTheData) {
  m_hub.RegisterNotify(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE, &m_second);
  m_hub.RegisterNotify(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE, &m_first);
  m_hub.RegisterNotify(DWORD_NOTIFYID_SCAN_FINISH, &m_first);
  int nCamera = 0;

  m_hub.Notify(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE, &nCamera);

  ASSERT_EQ(m_calls.size(), 2u);
  EXPECT_EQ(m_calls[0].szSink, "second");
  EXPECT_EQ(m_calls[1].szSink, "first");
  for (const Call& call : m_calls) {
    EXPECT_EQ(call.dwNotifyID, DWORD_NOTIFYID_CAMERA_EXIST_ONLINE);
    EXPECT_EQ(call.pData, &nCamera);
  }
}

// After its last listener is removed the id stays registered, so Notify on it neither throws nor
// calls anyone, unlike an id that was never registered (see the misuse test).
TEST_F(NotifyManagerTest, RemovedListenerIsNotCalledAndTheIdStaysRegistered) {
  EXPECT_FALSE(m_hub.IsRegistered(DWORD_NOTIFYID_VIDEO_STOP));
  m_hub.RegisterNotify(DWORD_NOTIFYID_VIDEO_STOP, &m_first);
  m_hub.RegisterNotify(DWORD_NOTIFYID_VIDEO_STOP, &m_second);
  m_hub.RemoveNotify(DWORD_NOTIFYID_VIDEO_STOP, &m_first);
  m_hub.Notify(DWORD_NOTIFYID_VIDEO_STOP, nullptr);
  ASSERT_EQ(m_calls.size(), 1u);
  EXPECT_EQ(m_calls[0].szSink, "second");

  m_hub.RemoveNotify(DWORD_NOTIFYID_VIDEO_STOP, &m_second);
  EXPECT_TRUE(m_hub.IsRegistered(DWORD_NOTIFYID_VIDEO_STOP));
  EXPECT_NO_THROW(m_hub.Notify(DWORD_NOTIFYID_VIDEO_STOP, nullptr));
  EXPECT_EQ(m_calls.size(), 1u);
}

// The capture at level 5 sees both lines; the begin line prints the id as 161 and the end line
// gives size 2, the number of listeners registered here.
TEST_F(NotifyManagerTest, NotifyLogsItsBeginAndListenerCount) {
  m_hub.RegisterNotify(DWORD_NOTIFYID_VIDEO_START, &m_first);
  m_hub.RegisterNotify(DWORD_NOTIFYID_VIDEO_START, &m_second);
  CLogCapture log(5);
  m_hub.Notify(DWORD_NOTIFYID_VIDEO_START, nullptr);
  EXPECT_TRUE(log.Contains("5CNotifyManager::Notify: beg { dwNotifyID:161 \r\n"));
  EXPECT_TRUE(log.Contains("5CNotifyManager::Notify: end } size:2 \r\n"));
}

// Each misuse is an assertion report naming the id; the hub is left as it was.
TEST_F(NotifyManagerTest, MisuseIsAnAssertionAndChangesNothing) {
  // The cases use the raw id 103 as the id registered here with first, and 104 and 105 as ids that
  // have no registration.
  m_hub.RegisterNotify(DWORD_NOTIFYID_CAMERA_VERSION, &m_first);
  struct Case {
    const char* szName;
    // Captureless lambdas convert to this plain function pointer; each gets the registered sink
    // (first) and an unregistered one (second) and ignores what it does not use.
    void (*pfnMisuse)(CNotifyManager& hub, INotifySink* pRegistered, INotifySink* pOther);
    const char* szReport;
  } const cases[] = {
      {"register twice",
       [](CNotifyManager& hub, INotifySink* p, INotifySink*) { hub.RegisterNotify(103, p); },
       "RegisterNotify 103"},
      {"remove from an unknown id",
       [](CNotifyManager& hub, INotifySink* p, INotifySink*) { hub.RemoveNotify(104, p); },
       "RemoveNotify 104"},
      {"remove a stranger",
       [](CNotifyManager& hub, INotifySink*, INotifySink* q) { hub.RemoveNotify(103, q); },
       "RemoveNotify 103"},
      {"notify an unknown id",
       [](CNotifyManager& hub, INotifySink*, INotifySink*) { hub.Notify(105, nullptr); }, "Notify 105"},
  };
  // A new capture per case, so each report is searched for only in the log written by its own
  // misuse.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    CLogCapture log(0);  // the report is written whatever the level
    EXPECT_THROW(c.pfnMisuse(m_hub, &m_first, &m_second), CMyExceptionExit);
    EXPECT_TRUE(log.Contains(c.szReport));
  }
  // These ids must still be unregistered after the failed calls.
  EXPECT_FALSE(m_hub.IsRegistered(DWORD_NOTIFYID_CAMERA_NETWORK_INFO));
  EXPECT_FALSE(m_hub.IsRegistered(DWORD_NOTIFYID_CAMERA_DSERVER_INFO));
  m_hub.Notify(DWORD_NOTIFYID_CAMERA_VERSION, nullptr);
  // A second registration would make first run twice; removing the stranger must not have removed
  // first, or it would not run at all.
  ASSERT_EQ(m_calls.size(), 1u);  // still registered exactly once
  EXPECT_EQ(m_calls[0].szSink, "first");
}

}  // namespace
