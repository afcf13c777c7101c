/*
 * Works out which seconds of a range are already in a camera's download folder. The AVI names in
 * the folder are parsed into start and end record times, read in name order and merged into a map
 * of spans. That map is then subtracted from a requested range to give the spans still to fetch.
 */
#include "record/RecordTimeMap.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "log/DebugLog.h"
#include "protocol/RecordTime.h"

namespace {

// The name is 12 digits, a hyphen at index 12, 12 digits from index 13, then ".avi", making 29
// characters.
constexpr size_t FILE_NAME_LENGTH = 29;
constexpr size_t HYPHEN_POSITION = 12;
constexpr size_t END_POSITION = 13;
constexpr std::string_view AVI_SUFFIX = ".avi";

// The decimal digits from nPosition on, up to the first other character.
uint64_t ReadDigits(std::string_view szText, size_t nPosition) {
  uint64_t uValue = 0;
  for (size_t i = nPosition; i < szText.size() && szText[i] >= '0' && szText[i] <= '9'; ++i)
    uValue = uValue * 10 + uint64_t(szText[i] - '0');
  return uValue;
}

// yymmddhhmmss as a date and time of this century; nAddSeconds is added to the seconds.
RecordDateTime NameTime(uint64_t uName, int nAddSeconds) {
  RecordDateTime time;
  // uName / 10^10 is the two-digit year, and each following pair of digits is cut out with a
  // modulo and a division.
  time.nYear = 2000 + int(uName / 10000000000ULL);
  time.nMonth = int(uName % 10000000000ULL / 100000000ULL);
  time.nDay = int(uName % 100000000ULL / 1000000ULL);
  time.nHour = int(uName % 1000000ULL / 10000ULL);
  time.nMinute = int(uName % 10000ULL / 100ULL);
  time.nSecond = int(uName % 100ULL) + nAddSeconds;
  return time;
}

bool IsAviName(const std::string& szName) {
  return szName.size() >= AVI_SUFFIX.size() &&
         szName.compare(szName.size() - AVI_SUFFIX.size(), AVI_SUFFIX.size(), AVI_SUFFIX) == 0;
}

}  // namespace

bool AddMapTime(TimeMap& mapHave, std::string_view szFile) {
  const std::string szName(szFile);
  VLOG(3, "CDownloadRecord::AddMapTime: beg { szFile:%s", szName.c_str());
  if (szFile.size() != FILE_NAME_LENGTH || szFile[HYPHEN_POSITION] != '-') {
    VLOG(4, "CDownloadRecord::AddMapTime: szFile name is not in right format");
    return false;
  }
  const uint64_t uStart = ReadDigits(szFile, 0);
  const uint64_t uEnd = ReadDigits(szFile, END_POSITION);
  // "T-T.avi" holds the frames of second T.
  if (uStart == 0 || uEnd == 0 || uStart > uEnd) {
    VLOG(4, "CDownloadRecord::AddMapTime: szFile timename is not in right format, start:%d, end:%d",
         int(uStart), int(uEnd));
    return false;
  }
  // The end gets one second added, so the span ends just past the last named second.
  const uint32_t dwStart = ToRecordTime(NameTime(uStart, 0));
  const uint32_t dwEnd = ToRecordTime(NameTime(uEnd, 1));
  // Digits that are no date (month 13, a year past 2105) can turn the span round.
  if (dwStart >= dwEnd) {
    VLOG(4, "CDownloadRecord::AddMapTime: szFile timename is not in right format, start:%d, end:%d",
         int(uStart), int(uEnd));
    return false;
  }
  VLOG(4, "CDownloadRecord::AddMapTime: file time, start:%d, end:%d", int(dwStart), int(dwEnd));
  if (mapHave.empty()) {
    mapHave.emplace(dwStart, dwEnd);
    return true;
  }
  auto last = std::prev(mapHave.end());
  // Only the last span is compared, which relies on the files arriving sorted. A start within one
  // second of the last end, or overlapping it, extends that span. With a last end of 100, a start
  // of 101 merges and a start of 102 opens a new span.
  if (last->second < dwStart && dwStart - last->second != 1)
    mapHave.emplace(dwStart, dwEnd);
  else
    last->second = std::max(last->second, dwEnd);
  return true;
}

TimeMap CalcHaveTime(const std::filesystem::path& folder) {
  TimeMap mapHave;
  const std::string szPattern = (folder / "*.avi").string();
  VLOG(3, "CDownloadRecord::CalcHaveTime: beg { pFile:%s", szPattern.c_str());
  DIR* pDir = opendir(folder.c_str());
  // An unreadable folder gives an empty map, so the whole range counts as needed.
  if (pDir == nullptr) {
    VLOG(1, "CDownloadRecord::CalcHaveTime: end } hFind == INVALID_HANDLE_VALUE: errid:%d", errno);
    return mapHave;
  }
  // The listing comes in no particular order; the merge needs name order.
  std::vector<std::string> names;
  while (const dirent* pEntry = readdir(pDir)) {
    std::string szName = pEntry->d_name;
    if (szName.empty() || szName.front() == '.' || !IsAviName(szName)) continue;
    struct stat st {};
    // Directories, and anything else that is not a regular file, are skipped.
    if (fstatat(dirfd(pDir), szName.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(std::move(szName));
  }
  closedir(pDir);
  std::sort(names.begin(), names.end());
  for (const std::string& szName : names) AddMapTime(mapHave, szName);
  VLOG(3, "CDownloadRecord::CalcHaveTime: end } Have size:%d", int(mapHave.size()));
  return mapHave;
}

TimeMap CalcNeedTime(const TimeMap& mapHave, uint32_t dwStartTime, uint32_t dwEndTime) {
  TimeMap mapNeed;
  VLOG(4, "CDownloadRecord::CalcNeedTime: need time, start:%d, end:%d", int(dwStartTime), int(dwEndTime));
  // c is the first second not yet accounted for. Spans wholly before c are passed over. With have
  // {100:200, 300:400} and a request of 150..350, c moves to 200, then {200:299} is needed and c
  // jumps to 400.
  uint32_t c = dwStartTime;
  for (const auto& [d, e] : mapHave) {
    if (c >= dwEndTime) break;
    if (c < d) {
      mapNeed.emplace(c, std::min(d - 1, dwEndTime));
      c = e;
    } else if (c <= e) {
      c = e;
    }
  }
  // Whatever is left after the last span up to the range's end is needed too.
  if (c < dwEndTime) mapNeed.emplace(c, dwEndTime);
  VLOG(3, "CDownloadRecord::AddMapTime: end } need size:%d", int(mapNeed.size()));
  return mapNeed;
}
