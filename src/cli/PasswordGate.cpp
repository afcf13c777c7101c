/*
 * Reads the password before the camera is tested, so the wipe guard made next covers every return.
 * An open camera passes whatever was read. A protected one needs a line from standard input that
 * TryPassword accepts, otherwise the result is EXIT_REFUSED with the reason printed.
 */
#include "cli/PasswordGate.h"

#include <cstdio>
#include <optional>
#include <string>

#include "cli/CameraSettings.h"
#include "cli/Commands.h"
#include "device/CameraSelection.h"
#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "platform/SecureWipe.h"
#include "platform/TextConv.h"

int PasswordGate(IDeviceManager& devices, const DeviceInfo& device, bool bPasswordStdin) {
  // Made in place, so no copy of the text is left behind.
  std::optional<std::string> szPassword = bPasswordStdin ? ReadSecretLine() : std::optional<std::string>();
  const CWipeOnExit wipe(szPassword);
  if (!NeedsPassword(devices, device)) return EXIT_OK;
  if (!szPassword) {
    std::fprintf(stderr,
                 "velmoractl: the camera has a password: give it on standard input with --password-stdin\n");
    return EXIT_REFUSED;
  }
  if (TryPassword(devices, device, *szPassword)) return EXIT_OK;
  std::fprintf(stderr, "velmoractl: %s\n", Utf16ToUtf8(GetText(IDS_HINT_PASSERR)).c_str());
  return EXIT_REFUSED;
}
