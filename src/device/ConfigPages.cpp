/*
 * Decides whether a settings page may draw, using constant lists of query-done flags kept for each
 * camera kind. It also decides which configuration tabs and pages each kind gets. IsPageReady
 * picks the list by the record's kind. For a recorder channel, it reads the answers marked
 * Recorder from the parent record, which it gets through the device manager. The tab and page
 * tests depend only on the kind, so they work before any answer arrives.
 */
#include "device/ConfigPages.h"

#include <algorithm>

namespace {
constexpr PageAnswer kSystemSingle[] = {{&QueryDoneFlags::bCmdGetTimeFormat}, {&QueryDoneFlags::bCmdGetNTP}};
constexpr PageAnswer kSystemParent[] = {{&QueryDoneFlags::bCmdGetNTP}};
// A channel's time format comes from its own record, but its clock flag is read from the
// recorder's record.
constexpr PageAnswer kSystemChild[] = {{&QueryDoneFlags::bCmdGetTimeFormat},
                                       {&QueryDoneFlags::bCmdGetNTP, PageAnswer::Record::Recorder}};
}  // namespace

const PageReadiness kSystemPageReadiness{kSystemSingle, kSystemParent, kSystemChild};

bool IsPageReady(const PageReadiness& readiness, const IDeviceManager& devices, const DeviceInfo& device) {
  // Any kind other than PARENT or CHILD uses the single list.
  const std::span<const PageAnswer> answers = device.enCameraType == PARENT  ? readiness.parent
                                              : device.enCameraType == CHILD ? readiness.child
                                                                             : readiness.single;
  const DeviceInfo* pRecorder =
      device.enCameraType == CHILD ? devices.GetParentDevice(device.dwDVIPID) : nullptr;
  // An empty list is ready at once, because all_of over no answers is true.
  return std::all_of(answers.begin(), answers.end(), [&](const PageAnswer& answer) {
    const DeviceInfo* pRecord = answer.enRecord == PageAnswer::Record::Recorder ? pRecorder : &device;
    return pRecord != nullptr && pRecord->stQueryDone.*answer.pFlag != 0;
  });
}

bool IsConfigTabShown(uint32_t dwCameraType, ConfigPage enPage) {
  // Tabs and pages differ here: for a recorder the alarm and NAS tabs stay visible, but
  // IsConfigPageShown hides those pages.
  if (enPage == CONFIG_PAGE_NETWORK) return dwCameraType != CHILD;
  if (enPage == CONFIG_PAGE_SD) return dwCameraType != PARENT;
  return true;
}

bool IsConfigPageShown(uint32_t dwCameraType, ConfigPage enPage) {
  switch (enPage) {
    case CONFIG_PAGE_NETWORK:
      return dwCameraType != CHILD;
    case CONFIG_PAGE_SYSTEM:
      return true;
    default:
      return dwCameraType != PARENT;
  }
}

ConfigPage ConfigOpeningPage(uint32_t dwCameraType) {
  return dwCameraType == CHILD ? CONFIG_PAGE_SYSTEM : CONFIG_PAGE_NETWORK;
}

ConfigPage ConfigPageAfterSelect(uint32_t dwCameraType, ConfigPage enCurrent) {
  // Example: a recorder on the SD page (4) moves to the network page (0), while a recorder channel
  // on the alarm page (3) stays there.
  if (dwCameraType == CHILD && enCurrent == CONFIG_PAGE_NETWORK) return CONFIG_PAGE_SYSTEM;
  if (dwCameraType == PARENT && enCurrent != CONFIG_PAGE_NETWORK && enCurrent != CONFIG_PAGE_SYSTEM)
    return CONFIG_PAGE_NETWORK;
  return enCurrent;
}
