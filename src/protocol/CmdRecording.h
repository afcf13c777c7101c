#pragma once
// SD and NAS recording settings, SD card information: request bodies and answer readers.
#include <cstdint>

#include "protocol/CmdBody.h"
#include "protocol/OnlineRecords.h"

constexpr uint8_t CMD_GET_RECORD_INFO = 0x24;
constexpr uint8_t CMD_SET_RECORD_INFO = 0x23;
constexpr uint8_t CMD_GET_RECORD_NAS_INFO = 0x13;
constexpr uint8_t CMD_SET_RECORD_NAS_INFO = 0x12;
constexpr uint8_t CMD_GET_SD_INFO = 0x45;
constexpr uint8_t CMD_SD_CARD = 0x49;
constexpr uint8_t CMD_SD_RECORD_SWITCH = 0x27;

// Fields packed in dwSessionMode.
uint32_t PackSessionMode(uint32_t dwReceived, uint8_t byFrameRate, uint8_t byResolution, uint16_t usBitrate);

// 0xA4 (and 0xA7): the SD layout.
RecordSettings ReadSdRecordSettings(CPacket& body);
// 0x93: the NAS layout.
RecordSettings ReadNasRecordSettings(CPacket& body);
// 0x23 and 0x12: the proof, then the fields of the matching answer; dwSessionMode is rebuilt from
// the frame rate, resolution and bit rate.
CmdBody BuildSdRecordSettingsBody(const RecordSettings& settings);
CmdBody BuildNasRecordSettingsBody(const RecordSettings& settings);

// 0xC5: three words and an optional flag byte.
SDInfo ReadSDInfo(CPacket& body);
