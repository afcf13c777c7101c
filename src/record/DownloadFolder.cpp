/*
 * Turns a camera name into one folder name and joins it onto the record folder.
 */
#include "record/DownloadFolder.h"

#include "platform/TextConv.h"

namespace {
constexpr char REPLACEMENT = '_';

bool IsUnsafe(char c) {
  const auto uc = static_cast<unsigned char>(c);
  // Bytes of multibyte UTF-8 characters are all 0x80 or above, so they are never replaced.
  return c == '/' || c == '\\' || uc < 0x20 || uc == 0x7F;
}
}  // namespace

std::string SafeFolderName(std::u16string_view szCameraName) {
  std::string szName = Utf16ToUtf8(szCameraName);
  for (char& c : szName)
    if (IsUnsafe(c)) c = REPLACEMENT;
  // Only the leading run of dots is replaced: "..cam" becomes "__cam", while "a.b" is kept.
  for (char& c : szName) {
    if (c != '.') break;
    c = REPLACEMENT;
  }
  return szName.empty() ? std::string(1, REPLACEMENT) : szName;
}

std::string DownloadFolderOf(const std::filesystem::path& recordFolder, std::u16string_view szCameraName) {
  // The trailing '/' is appended to the path text.
  return (recordFolder / SafeFolderName(szCameraName)).string() + "/";
}
