// Sections of the settings answers: clock, e-mail, DO, SD and NAS recording, recording times.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "cli/DeviceInfoPrinterTree.h"

namespace {

// BCD bytes of a clock word, byte 0 the least significant: each byte's hex digits are its decimal
// digits.
uint32_t BcdByte(uint32_t dwWord, int nByte) { return (dwWord >> (8 * nByte)) & 0xFFu; }

// Builds the date from the BCD bytes of the date word: byte 2 is prefixed with "20", byte 1
// follows and byte 0 comes last. %02X prints a BCD byte's digits as they are, so 0x09 reads "09".
std::string BcdDateText(uint32_t dwDate) {
  char text[16];
  std::snprintf(text, sizeof text, "20%02X-%02X-%02X", BcdByte(dwDate, 2), BcdByte(dwDate, 1),
                BcdByte(dwDate, 0));
  return text;
}

// The time is built the same way: 0x00123456 gives "12:34:56", and byte 3 is ignored.
std::string BcdTimeText(uint32_t dwTime) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X", BcdByte(dwTime, 2), BcdByte(dwTime, 1),
                BcdByte(dwTime, 0));
  return text;
}

// Unknown types fall back to their number as text; 0 gives "0".
std::string ScheduleTypeName(uint8_t byType) {
  switch (byType) {
    case 1:
      return "daily";
    case 2:
      return "monthly";
    case 3:
      return "weekly";
    default:
      return std::to_string(byType);
  }
}

// The numbers first + i of the set bits i of a little-endian mask of nBits bits.
void AddMaskList(InfoNode& node, const char* pszName, const uint8_t* pMask, int nBits, int nFirst) {
  InfoNode& list = node.Array(pszName);
  // Bit i is bit i % 8 of byte i / 8, so the hours mask {0x05, 0x00, 0x80} gives [0, 2, 23].
  // nFirst shifts the numbers, which makes dates count from 1.
  for (int i = 0; i < nBits; ++i)
    if (pMask[i / 8] & (1u << (i % 8))) list.Number(nullptr, nFirst + i);
}

// Flags byte: bit 0 overwrite, 1 event, 2 enabled, 3 audio, 4-7 event sources Area I, II, III, DI.
void AddRecordSettings(InfoNode& section, const RecordSettings& rec, bool bNas) {
  // The size limit is printed as stored.
  section.Number("sizeLimitMB", rec.dwSizeLimit);
  // bNas selects the NAS-only fields; the SD section gets the boot-up flag instead.
  if (bNas) {
    // The NAS password goes through Secret, so it only shows whether any of its bytes is non-zero.
    section.Address("nasAddress", rec.dwNasAddress)
        .Field("nasPath", rec.szNasPath)
        .Field("nasAccount", rec.szNasAccount)
        .Secret("nasPassword", rec.szNasPassword, sizeof rec.szNasPassword);
  } else {
    section.Flag("bootUpRecording", rec.bBootUpRecording != 0);
  }
  // Flag takes a bool, so each masked byte becomes true when its bit is set: 0x15 gives overwrite,
  // enabled and area1.
  section.Flag("overwrite", rec.byFlags & 0x01)
      .Flag("eventRecording", rec.byFlags & 0x02)
      .Flag("enabled", rec.byFlags & 0x04)
      .Flag("audio", rec.byFlags & 0x08);
  section.Object("eventSources")
      .Flag("area1", rec.byFlags & 0x10)
      .Flag("area2", rec.byFlags & 0x20)
      .Flag("area3", rec.byFlags & 0x40)
      .Flag("di", rec.byFlags & 0x80);
  section.Number("frameRate", rec.byFrameRate)
      .Number("resolution", rec.byResolution)
      .Number("bitrateKbps", rec.usBitrate)
      .Hex("sessionMode", rec.dwSessionMode);
  // Hour bit h is hour h; date bit d is date d + 1 (bits 0-15 dates 1-16, bits 16-30 dates 17-31).
  InfoNode& schedule = section.Object("schedule");
  schedule.Flag("enabled", rec.bScheduleEnabled != 0)
      .Text("type", ScheduleTypeName(rec.byScheduleType))
      .Flag("hoursDefined", rec.bHoursDefined != 0);
  // Three mask bytes cover the 24 hours.
  AddMaskList(schedule, "hours", rec.byHourMask, 24, 0);
  // The weekday mask is one byte, of which only bits 0-6 are read.
  AddMaskList(schedule, "weekdays", &rec.byWeekdayMask, 7, 0);
  // 31 date bits starting at date 1, so bit 30 is date 31.
  AddMaskList(schedule, "dates", rec.byDateMask, 31, 1);
  // The hour plan is listed whole, one number per array entry.
  schedule.Numbers("hourPlan", rec.byHourPlan, std::size(rec.byHourPlan));
}

}  // namespace

void BuildNtp(InfoNode& section, const DeviceInfo& device) {
  const NtpInfo& ntp = device.stNtpInfo;
  // The time zone is stored unsigned and read as signed, so 0xFE20 gives -480 minutes.
  section.Number("timeZoneMinutes", static_cast<int16_t>(ntp.usTimeZone))
      .Flag("ntpEnabled", ntp.usNtpEnable != 0)
      .Field("server", ntp.szNtpServer)
      .Flag("daylightSaving", ntp.bDaylightSaving != 0)
      .Number("updateIntervalHours", ntp.dwUpdateInterval)
      .Text("cameraDate", BcdDateText(ntp.dwCameraDate))
      .Text("cameraTime", BcdTimeText(ntp.dwCameraTime));
}

// The flags byte: bits 0-3 Area I, II, III, DI; the rest is the enable value.
void BuildMail(InfoNode& section, const DeviceInfo& device) {
  const MailInfo& mail = device.stMailInfo;
  // enabled is true when any of the top four bits is set, so 0x13 gives enabled with flags 19. The
  // area flags below come from their own fields, not from this byte.
  section.Field("server", mail.szServer)
      .Field("account", mail.szAccount)
      .Flag("authentication", mail.bAuthentication != 0)
      .Field("sender", mail.szSender)
      .Secret("password", mail.szPassword, sizeof mail.szPassword)
      .Flag("enabled", (mail.bEnable & 0xF0) != 0)
      .Number("flags", mail.bEnable);
  section.Object("areas")
      .Flag("area1", mail.bArea1 != 0)
      .Flag("area2", mail.bArea2 != 0)
      .Flag("area3", mail.bArea3 != 0)
      .Flag("di", mail.bAreaDI != 0);
  section.Field("subject", mail.szSubject).Field("body", mail.szBody);
  InfoNode& recipients = section.Array("recipients");
  // The recipient count is capped at MAIL_MAX_RECIPIENTS, so a larger stored count never reads
  // past szRecipients. Each recipient goes through Field with no key.
  for (size_t i = 0; i < std::min<size_t>(mail.byRecipientCount, MAIL_MAX_RECIPIENTS); ++i)
    recipients.Field(nullptr, mail.szRecipients[i]);
}

void BuildDo(InfoNode& section, const DeviceInfo& device) {
  const DoInfo& doInfo = device.stDoInfo;
  // The same four event sources are shown twice, once for the output and once for SMS.
  section.Object("output")
      .Flag("area1", doInfo.bDoArea1 != 0)
      .Flag("area2", doInfo.bDoArea2 != 0)
      .Flag("area3", doInfo.bDoArea3 != 0)
      .Flag("di", doInfo.bDoDI != 0);
  section.Object("sms")
      .Flag("area1", doInfo.bSmsArea1 != 0)
      .Flag("area2", doInfo.bSmsArea2 != 0)
      .Flag("area3", doInfo.bSmsArea3 != 0)
      .Flag("di", doInfo.bSmsDI != 0);
}

void BuildRecordSD(InfoNode& section, const DeviceInfo& device) {
  // Shares the recording layout with the NAS section; false leaves out the NAS address, path,
  // account and password.
  AddRecordSettings(section, device.stRecordSD, false);
}

void BuildSDInfo(InfoNode& section, const DeviceInfo& device) {
  const SDInfo& sd = device.stSDInfo;
  // Sizes and the duration are printed as stored.
  section.Number("capacityMB", sd.dwCapacityMB)
      .Number("recordDuration", sd.dwRecordDuration)
      .Number("usedMB", sd.dwUsedMB)
      .Flag("recordWithoutEnd", sd.bRecordWithoutEnd != 0);
}

void BuildRecordNas(InfoNode& section, const DeviceInfo& device) {
  // true adds the NAS fields and leaves out bootUpRecording.
  AddRecordSettings(section, device.stRecordNas, true);
}

// Record times: seconds since 1970 of the camera's wall clock.
void BuildRecordTimeRange(InfoNode& section, const DeviceInfo& device) {
  // Both times come from the record's getters as plain numbers, not formatted as dates.
  section.Number("start", device.stDownloadRecord.GetRecordStartTime())
      .Number("end", device.stDownloadRecord.GetRecordEndTime());
}
