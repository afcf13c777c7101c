/*
 * Passes each answer through the faults in a fixed order: drop, truncation, a junk datagram sent
 * before the answer, duplication, then reordering. Reordering holds the answer in the camera's
 * FaultState until its next answer goes out, or until Release finds the hold over. One seeded
 * generator serves every draw.
 */
#include "FaultInjector.h"

#include <utility>

#include "CommandHeader.h"

namespace camsim {
namespace {

constexpr size_t kMaxGarbageBytes = 120;

}  // namespace

std::vector<OutgoingDatagram> CFaultInjector::Apply(OutgoingDatagram answer, const FaultConfig& faults,
                                                    FaultState& state, CameraStats& stats, uint64_t uNow_ms) {
  std::vector<OutgoingDatagram> out;
  if (Chance(faults.dDrop)) {
    ++stats.uDropped;
    return out;
  }
  // Only answers longer than the limit are cut: with a limit of 64, a 200-byte answer goes out as
  // 64 bytes.
  if (faults.uTruncateBytes > 0 && answer.bytes.size() > faults.uTruncateBytes) {
    answer.bytes.resize(faults.uTruncateBytes);
    ++stats.uTruncated;
  }
  if (Chance(faults.dGarbage)) {
    out.push_back(Garbage(answer));
    ++stats.uGarbage;
  }
  bool bDuplicate = Chance(faults.dDuplicate);
  if (bDuplicate) ++stats.uDuplicated;
  if (!state.held && Chance(faults.dReorder)) {
    ++stats.uReordered;
    state.held = std::move(answer);
    state.uHeldSince_ms = uNow_ms;
    // The duplicate of a held answer goes out now, and the original goes out later.
    if (bDuplicate) out.push_back(*state.held);
    return out;
  }
  out.push_back(answer);
  if (bDuplicate) out.push_back(std::move(answer));
  if (state.held) {
    out.push_back(std::move(*state.held));
    state.held.reset();
  }
  return out;
}

std::optional<OutgoingDatagram> CFaultInjector::Release(FaultState& state, uint64_t uNow_ms) {
  // An answer held at 5000 ms is released by a call at 6000 ms or later.
  if (!state.held || uNow_ms - state.uHeldSince_ms < kReorderHold_ms) return std::nullopt;
  std::optional<OutgoingDatagram> released = std::move(state.held);
  state.held.reset();
  return released;
}

bool CFaultInjector::Chance(double dProbability) {
  // Probabilities of 0 or 1 take no draw from the generator.
  if (dProbability <= 0) return false;
  if (dProbability >= 1) return true;
  return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng) < dProbability;
}

// Random bytes, the answer with a wrong magic byte, or a '[' datagram the client ignores silently.
OutgoingDatagram CFaultInjector::Garbage(const OutgoingDatagram& answer) {
  OutgoingDatagram junk{{}, answer.dwAddress, answer.usPort};
  auto byte = [this] { return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(m_rng)); };
  switch (std::uniform_int_distribution<int>(0, 2)(m_rng)) {
    case 0: {
      size_t n = std::uniform_int_distribution<size_t>(1, kMaxGarbageBytes)(m_rng);
      for (size_t i = 0; i < n; ++i) junk.bytes.push_back(byte());
      break;
    }
    case 1: {
      junk.bytes = answer.bytes;
      uint8_t magic = kCommandMagic;
      while (magic == kCommandMagic || magic == kIgnoredMagic) magic = byte();
      junk.bytes[0] = magic;
      break;
    }
    default: {
      junk.bytes = {kIgnoredMagic};
      size_t n = std::uniform_int_distribution<size_t>(1, kMaxGarbageBytes)(m_rng);
      for (size_t i = 0; i < n; ++i) junk.bytes.push_back(byte());
      break;
    }
  }
  return junk;
}

}  // namespace camsim
