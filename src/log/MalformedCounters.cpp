/*
 * Keeps one count per drop reason and writes the reasons with a count as a single log line at
 * level 2. The first Add writes at once, and later Adds write at most once per LOG_INTERVAL_MS.
 * The destructor writes whatever changed since the last line.
 */
#include "log/MalformedCounters.h"

#include <numeric>

#include "log/DebugLog.h"

CMalformedCounters::~CMalformedCounters() {
  if (m_bPending) Write();
}

void CMalformedCounters::Add(MalformedReason enReason, uint32_t dwNow_ms) {
  ++m_counts[static_cast<size_t>(enReason)];
  m_bPending = true;
  // Differences of the tick counter stay right across its wrap.
  if (m_bWritten && dwNow_ms - m_dwLastWrite_ms < LOG_INTERVAL_MS) return;
  m_dwLastWrite_ms = dwNow_ms;
  m_bWritten = true;
  Write();
}

uint64_t CMalformedCounters::Total() const {
  return std::accumulate(m_counts.begin(), m_counts.end(), uint64_t{0});
}

const char* CMalformedCounters::ReasonName(MalformedReason enReason) {
  switch (enReason) {
    case MalformedReason::Envelope:
      return "envelope";
    case MalformedReason::Short:
      return "short";
    case MalformedReason::UnknownCommand:
      return "unknown command";
    case MalformedReason::BadSubPacket:
      return "bad sub-packet";
    case MalformedReason::Oversized:
      return "oversized";
  }
  return "?";
}

std::string CMalformedCounters::Text() const {
  std::string szText;
  for (size_t i = 0; i < MALFORMED_REASON_COUNT; ++i) {
    if (m_counts[i] == 0) continue;
    if (!szText.empty()) szText += ", ";
    szText += ReasonName(static_cast<MalformedReason>(i));
    szText += ' ';
    szText += std::to_string(m_counts[i]);
  }
  return szText.empty() ? "none" : szText;
}

void CMalformedCounters::Write() {
  m_bPending = false;
  VLOG(2, "%s: malformed datagrams dropped: %s", m_pszEngine, Text().c_str());
}
