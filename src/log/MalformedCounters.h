#pragma once
// Counts the datagrams an engine drops because it cannot parse them, by reason, as protocol
// analysers do. A change is written to the log at level 2, at most once per LOG_INTERVAL_MS; a
// change not yet written is written when the counters go away.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

enum class MalformedReason : uint8_t {
  Envelope,        // not this protocol's header, or a header the cipher did not restore
  Short,           // ends before a field the command needs
  UnknownCommand,  // a command code the engine has no handler for
  BadSubPacket,    // a sub-command, sub-packet or media frame that does not parse
  Oversized,       // longer than the engine's receive buffer or segment bound
};
inline constexpr size_t MALFORMED_REASON_COUNT = 5;

class CMalformedCounters {
 public:
  static constexpr uint32_t LOG_INTERVAL_MS = 10000;

  explicit CMalformedCounters(const char* pszEngine) : m_pszEngine(pszEngine) {}
  ~CMalformedCounters();
  CMalformedCounters(const CMalformedCounters&) = delete;
  CMalformedCounters& operator=(const CMalformedCounters&) = delete;

  // dwNow_ms: the loop's tick count, for the log's rate limit.
  void Add(MalformedReason enReason, uint32_t dwNow_ms);
  uint64_t Count(MalformedReason enReason) const { return m_counts[static_cast<size_t>(enReason)]; }
  uint64_t Total() const;
  const char* Engine() const { return m_pszEngine; }
  // "envelope 2, short 1": the reasons with a count, or "none".
  std::string Text() const;
  static const char* ReasonName(MalformedReason enReason);

 private:
  void Write();

  const char* m_pszEngine;
  std::array<uint64_t, MALFORMED_REASON_COUNT> m_counts{};
  uint32_t m_dwLastWrite_ms = 0;
  bool m_bWritten = false;  // m_dwLastWrite_ms holds a time
  bool m_bPending = false;  // changed since the last write
};
