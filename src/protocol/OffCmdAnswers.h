#pragma once
// Readers of the offline answers into their records. Every read goes through the bounded reader:
// a body that ends early throws CParserException.
#include <cstddef>
#include <string_view>

#include "net/Packet.h"
#include "protocol/OffCmdRecords.h"

// The default account and password of the 3G dial parameters when bUseDefaultDial is non-zero.
constexpr std::string_view THREEG_DEFAULT_CDMA_CREDENTIAL = "card";

// Network parameter answer (128 bytes); the serial is widened into the zero-filled 32-byte field.
void ReadNetParamAnswer(CPacket& body, NetParam& net);

// Wi-Fi answer into a zeroed record. Returns false, reading nothing, when body length + 64 passes
// 5120 bytes: such an answer is ignored.
bool ReadWifiAnswer(CPacket& body, WifiInfo& info);
// Survey entries that both the count byte announces and the stored survey section holds.
size_t WifiSurveyEntryCount(const WifiInfo& info);

// 3G answer: serial, three status bytes, the default dial parameters chosen by bUseDefaultDial,
// then the four texts when at least 32 more bytes follow.
void ReadThreeGAnswer(CPacket& body, std::string_view szCdmaCredential, ThreeGInfo& info);
void FillThreeGDefaultDial(ThreeGInfo& info, std::string_view szCdmaCredential);

DServerInfo ReadDServerAnswer(CPacket& body);
ThreeGStatus ReadThreeGStatusAnswer(CPacket& body);
OffPortAnswer ReadPortAnswer(CPacket& body);
OffResultAnswer ReadResultAnswer(CPacket& body);
