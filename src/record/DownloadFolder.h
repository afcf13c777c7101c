#pragma once
// Where a camera's downloads go: the record folder followed by the camera's name. The name comes
// from the camera, so it is made safe to use as one folder name first.
#include <filesystem>
#include <string>

// The camera name as one folder name inside the record folder: path separators, control
// characters and leading dots become '_', an empty name becomes "_"; every other character,
// Chinese ones included, stays as it is (UTF-8).
std::string SafeFolderName(std::u16string_view szCameraName);

// The camera's download folder, ending in '/'.
std::string DownloadFolderOf(const std::filesystem::path& recordFolder, std::u16string_view szCameraName);
