#pragma once
// What the settings pages decide without drawing: when a page has the answers it shows (which
// query-done flags of which record, by camera kind), how long it waits for them, and which tabs and
// pages of the configuration window a camera kind gets.
#include <cstdint>
#include <span>

#include "device/IDeviceManager.h"

// One answer a page waits for: its query-done flag in the camera's own record or in its
// recorder's (a recorder channel shares some settings with its recorder).
struct PageAnswer {
  enum class Record { Own, Recorder };
  uint8_t QueryDoneFlags::*pFlag;
  Record enRecord = Record::Own;
};

// The answers a page needs, per camera kind.
struct PageReadiness {
  std::span<const PageAnswer> single;
  std::span<const PageAnswer> parent;
  std::span<const PageAnswer> child;
};

// True when every answer the page needs for this camera kind has arrived. A recorder channel whose
// recorder is gone is not ready.
bool IsPageReady(const PageReadiness& readiness, const IDeviceManager& devices, const DeviceInfo& device);

// The system page: the time format and the clock (a recorder channel's clock is its recorder's). A
// recorder shows neither format nor time display, so it waits only for its clock.
extern const PageReadiness kSystemPageReadiness;

// A page asks every 500 ms whether its answers are there, and gives up after 40 asks.
constexpr int PAGE_POLL_MS = 500;
constexpr int PAGE_POLL_TICKS = 40;

// The page indexes of the configuration window, and the tabs that choose some of them.
enum ConfigPage : int {
  CONFIG_PAGE_NETWORK = 0,
  CONFIG_PAGE_SYSTEM = 1,
  CONFIG_PAGE_ALARM = 3,
  CONFIG_PAGE_SD = 4,
  CONFIG_PAGE_NAS = 5,
};

// Whether the tab of the page shows for the camera kind (no camera: every tab).
bool IsConfigTabShown(uint32_t dwCameraType, ConfigPage enPage);
// Whether the page may show for the camera kind.
bool IsConfigPageShown(uint32_t dwCameraType, ConfigPage enPage);
// The page the window opens on for the camera kind.
ConfigPage ConfigOpeningPage(uint32_t dwCameraType);
// The page after a new camera is selected while enCurrent shows: a recorder channel leaves the
// network page for the system page, a recorder leaves every page but those two for the network page.
ConfigPage ConfigPageAfterSelect(uint32_t dwCameraType, ConfigPage enCurrent);

// The time-format byte: bits 0-6 the display format, bit 7 set while the time is not shown.
constexpr uint8_t TIME_HIDDEN_BIT = 0x80;
inline uint8_t TimeFormatIndexOf(uint8_t byTimeFormat) { return byTimeFormat & ~TIME_HIDDEN_BIT; }
inline bool IsTimeShown(uint8_t byTimeFormat) { return (byTimeFormat & TIME_HIDDEN_BIT) == 0; }
// The byte with the display switched on or off, its format kept.
inline uint8_t TimeShownByte(uint8_t byTimeFormat, bool bShown) {
  return static_cast<uint8_t>(bShown ? byTimeFormat & ~TIME_HIDDEN_BIT : byTimeFormat | TIME_HIDDEN_BIT);
}
