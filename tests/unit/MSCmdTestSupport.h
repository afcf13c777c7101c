/*
 * Test doubles for CMSCmd. CEnvelopeRecorder stands in as its IEnvelopeSender and appends every
 * envelope, stamped with the loop's current time, to the public sent vector that tests read
 * afterwards. ReliableSends narrows that list to one camera's 0x59 envelopes and decodes the
 * transfer sequence at the start of each. CMSEventSink opens a window on the loop, subscribes it
 * to the record events, and turns each message back into an MSEvent that holds its own copy of the
 * record. Both classes keep references, so the loop and the engine must outlive them.
 */
#pragma once
// Shared by the record-query engine tests: an envelope recorder in place of the online engine, an
// event sink that copies each event's record, and hex helpers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/VirtualEventLoop.h"
#include "protocol/MSCmd.h"
#include "protocol/MSCmdEvents.h"

// "B0 12 0001" -> bytes; spaces are ignored.
inline std::vector<uint8_t> Hex(const std::string& szText) {
  // Only hex digits are kept, so any other character is skipped just as spaces are. A trailing odd
  // digit is dropped: "B0 1" yields the single byte B0.
  std::vector<uint8_t> bytes;
  std::string digits;
  for (char c : szText)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return bytes;
}

// a is taken by value, so the caller's vector is left unchanged.
inline std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One recorded envelope: its code, the camera it was sent to, its own copy of the body, and the
// loop time of the send.
struct SentEnvelope {
  uint8_t byCode;
  uint32_t dwDVIPID;
  std::vector<uint8_t> body;
  uint64_t uAt_ms;
};

class CEnvelopeRecorder final : public IEnvelopeSender {
 public:
  // The loop is held by reference and must outlive the recorder.
  explicit CEnvelopeRecorder(const CEventLoop& loop) : m_loop(loop) {}
  void SendEnvelope(uint8_t byCode, const uint8_t* pBody, size_t nLength, uint32_t dwDVIPID) override {
    // The body is copied from pBody, so the caller may reuse its buffer at once.
    sent.push_back({byCode, dwDVIPID, {pBody, pBody + nLength}, m_loop.NowMs()});
  }
  // Reliable envelopes (0x59) only, as (transfer sequence, send time).
  std::vector<std::pair<uint32_t, uint64_t>> ReliableSends(uint32_t dwDVIPID) const {
    // Bodies shorter than four bytes are skipped. The sequence is read most significant byte
    // first, so 00 00 00 07 gives 7.
    std::vector<std::pair<uint32_t, uint64_t>> out;
    for (const SentEnvelope& e : sent)
      if (e.byCode == 0x59 && e.dwDVIPID == dwDVIPID && e.body.size() >= 4)
        out.push_back({uint32_t{e.body[0]} << 24 | e.body[1] << 16 | e.body[2] << 8 | e.body[3], e.uAt_ms});
    return out;
  }
  std::vector<SentEnvelope> sent;

 private:
  const CEventLoop& m_loop;
};

// One delivered event with a copy of its record.
struct MSEvent {
  // Fields that an event does not fill keep these empty defaults.
  uint8_t byEvent = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  uint32_t dwDVIPID = 0;
  std::vector<uint32_t> dates;
  RecHourMap hours{};
  RecMinuteMap minutes{};
  std::vector<RecTimeRange> ranges;
};

class CMSEventSink final : public IMessageTarget {
 public:
  static constexpr UINT BASE_MESSAGE = 0x8051;

  CMSEventSink(CEventLoop& loop, CMSCmd& engine) : m_hWnd(loop.CreateWindow(this)) {
    // The range is walked as numbers, so every event id from MS_EVT_REC_DATE to
    // MS_EVT_REC_TIME_RANGE is subscribed, each at BASE_MESSAGE plus its id.
    for (uint8_t byEvent = MS_EVT_REC_DATE; byEvent <= MS_EVT_REC_TIME_RANGE; ++byEvent)
      engine.Subscribe(byEvent, m_hWnd, BASE_MESSAGE + byEvent, false);
  }
  LRESULT OnMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    MSEvent e;
    // Undoes the offset given at subscription: BASE_MESSAGE plus an id gives that id back.
    e.byEvent = static_cast<uint8_t>(uMsg - BASE_MESSAGE);
    e.wParam = wParam;
    e.lParam = lParam;
    switch (e.byEvent) {
      case MS_EVT_REC_DATE: {
        const RecDateList& list = EventRecordOf<MS_EVT_REC_DATE>(wParam, lParam);
        e.dwDVIPID = list.dwDVIPID;
        // The dwCount dates are copied out so the test can still read them after the handler
        // returns.
        e.dates.assign(list.pDates, list.pDates + list.dwCount);
        break;
      }
      case MS_EVT_REC_HOUR:
        e.hours = EventRecordOf<MS_EVT_REC_HOUR>(wParam, lParam);
        e.dwDVIPID = e.hours.dwDVIPID;
        break;
      case MS_EVT_REC_MINUTE:
        e.minutes = EventRecordOf<MS_EVT_REC_MINUTE>(wParam, lParam);
        e.dwDVIPID = e.minutes.dwDVIPID;
        break;
      case MS_EVT_RECORD_FINISH:
        // This event carries no record; the camera id arrives in lParam.
        e.dwDVIPID = static_cast<uint32_t>(lParam);
        break;
      case MS_EVT_REC_TIME_RANGE: {
        const RecTimeRangeList& list = EventRecordOf<MS_EVT_REC_TIME_RANGE>(wParam, lParam);
        // dwDVIPID stays 0 for this event, because it is not taken from this record.
        e.ranges.assign(list.pRanges, list.pRanges + list.dwCount);
        break;
      }
      default:
        // A message like this still lands in events, with only its raw parameters set.
        ADD_FAILURE() << "unexpected message " << uMsg;
    }
    events.push_back(std::move(e));
    return 0;
  }
  std::vector<MSEvent> events;

 private:
  HWND m_hWnd;
};
