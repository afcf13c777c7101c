#pragma once
// Record times as velmoractl and the download dialog print and read them: "YYYY-MM-DD HH:MM:SS" of
// the camera's clock.
#include <cstdint>
#include <optional>
#include <string>

std::string RecordTimeText(uint32_t dwTime);
// Nothing when the text is not a valid date and time of that form.
std::optional<uint32_t> ParseRecordTimeText(const std::string& szText);
