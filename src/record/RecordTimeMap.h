#pragma once
// What a camera's download folder holds and what of a requested range is still missing, as maps
// of record times start -> end. The folder's AVI files are named yymmddhhmmss-yymmddhhmmss.avi
// after their first and last frame.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string_view>

using TimeMap = std::map<uint32_t, uint32_t>;

// Adds the span a file name stands for to the have map: the end is the named last second plus
// one. It joins the last entry when it starts at most one second after that entry's end, else it
// becomes a new entry; names must come in name order, which is time order. A name of another form
// is ignored (logged); returns whether the name was taken.
bool AddMapTime(TimeMap& mapHave, std::string_view szFile);

// The have map of the folder's AVI files (regular files, not hidden), taken in name order. An
// unreadable or missing folder gives an empty map (logged).
TimeMap CalcHaveTime(const std::filesystem::path& folder);

// The parts of [dwStartTime, dwEndTime] the have map does not cover; a part ends one second
// before the next have entry begins.
TimeMap CalcNeedTime(const TimeMap& mapHave, uint32_t dwStartTime, uint32_t dwEndTime);
