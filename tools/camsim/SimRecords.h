#pragma once
// The camera's side of the record-query reliable layer, per client: every numbered request is
// acknowledged (repeats too) and answered once; the camera's own answers are numbered from 1,
// one in flight at a time, sent again every 800 ms until acknowledged, at most 4 times.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommandHeader.h"
#include "RecordQuery.h"
#include "Scenario.h"
#include "Wire.h"

namespace camsim {

// Where a client's record answers go: its latest request decides.
struct RecordClientRoute {
  CommandHeader header;
  bool bMulticast = false;
  uint32_t dwSourceAddress = 0;
  uint16_t usSourcePort = 0;
  RecordPeer peer;  // the client and the camera id its request named
};

// A stream control from a client, for the camera's media side.
struct PlaybackOrder {
  PlaybackRequest request;
  RecordClientRoute route;
};

// A reliable envelope body (code 0x59) due to a client.
struct DueRecordAnswer {
  std::vector<uint8_t> body;
  RecordClientRoute route;
};

class CSimRecords {
 public:
  static constexpr uint64_t kResend_ms = 800;
  static constexpr int kMaxSends = 4;
  // A request with the client's last transfer sequence is a repeat when it comes within this time;
  // later it is a new client run that started numbering again.
  static constexpr uint64_t kRepeatWindow_ms = 5000;

  explicit CSimRecords(const CameraConfig& config);

  // A 0x59 envelope body: returns the acknowledgement body (the transfer sequence) and queues the
  // answer of a request that is not a repeat. Throws CWireError when the body is too short.
  std::vector<uint8_t> OnReliable(CWireReader& body, const RecordClientRoute& route, uint64_t uNow_ms);
  // A 0xD9 envelope body from a client: its acknowledgement of the answer in flight.
  void OnAck(CWireReader& body, const RecordPeer& peer);
  // The answers to send now, first sends and repeats.
  std::vector<DueRecordAnswer> TakeDue(uint64_t uNow_ms);
  // The stream controls received since the last call, in order.
  std::vector<PlaybackOrder> TakePlaybackOrders() { return std::exchange(m_orders, {}); }
  // Tells the client that its record stream has ended.
  void QueueFinished(const RecordPeer& peer);

 private:
  struct PendingAnswer {
    uint32_t dwSeq = 0;
    std::vector<uint8_t> packet;
    int nSends = 0;
    uint64_t uLastSend_ms = 0;
  };
  struct Client {
    RecordClientRoute route;
    std::optional<uint32_t> lastRecvSeq;
    uint64_t uLastRecv_ms = 0;
    uint32_t dwNextSendSeq = 1;
    std::deque<PendingAnswer> queue;
  };

  std::string m_szLabel;
  RecordSide m_side;
  std::map<RecordPeer, Client> m_clients;
  std::vector<PlaybackOrder> m_orders;
};

}  // namespace camsim
