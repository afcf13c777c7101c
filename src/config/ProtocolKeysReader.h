#pragma once
// Reads the camera protocol constants from section [PROTOCOL] of the settings file.
#include "config/IniFile.h"
#include "config/ProtocolKeys.h"

// packetkey (16 hex digits), packetmask (up to 2) and proofaddend1/proofaddend2 (up to 8), each with an
// optional "0x". An absent key keeps its default; an invalid one also, with a log line that never shows
// the value.
ProtocolKeys ReadProtocolKeys(const CIniFile& ini);
