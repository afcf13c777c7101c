#pragma once
// Network faults on a camera's answers: loss, duplicates, reordering, truncation and junk
// datagrams, drawn from one seeded generator so that a run can be repeated.
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "Scenario.h"
#include "SimCamera.h"
#include "Stats.h"

namespace camsim {

// An answer held back for reordering goes out after the camera's next answer, or after this wait.
constexpr uint64_t kReorderHold_ms = 1000;

struct FaultState {
  std::optional<OutgoingDatagram> held;
  uint64_t uHeldSince_ms = 0;
};

class CFaultInjector {
 public:
  explicit CFaultInjector(uint32_t uSeed) : m_rng(uSeed) {}

  // The datagrams to send now for one answer, in order.
  std::vector<OutgoingDatagram> Apply(OutgoingDatagram answer, const FaultConfig& faults, FaultState& state,
                                      CameraStats& stats, uint64_t uNow_ms);
  // The held answer once its wait has ended.
  std::optional<OutgoingDatagram> Release(FaultState& state, uint64_t uNow_ms);

 private:
  bool Chance(double dProbability);
  OutgoingDatagram Garbage(const OutgoingDatagram& answer);

  std::mt19937 m_rng;
};

}  // namespace camsim
