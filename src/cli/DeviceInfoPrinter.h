#pragma once
// What `velmoractl info` shows of a camera record: the camera's identity, then one section per
// stored answer (absent while its answer is missing), the queries still missing and the child
// devices. Secrets are never shown, only whether they are set. Keys: docs/velmoractl-info.md.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/JsonWriter.h"
#include "device/DeviceInfo.h"
#include "protocol/CameraItem.h"

// One JSON object; a child's object lists the queries missing for it by MissingQueries.
void WriteDeviceInfo(CJsonWriter& json, const DeviceInfo& device, const std::vector<std::string>& missing);
// The same content as text: one "section: key=value ..." line per section, children indented.
void PrintDeviceInfo(FILE* out, const DeviceInfo& device, const std::vector<std::string>& missing);
// One section of the record by its key ("rtsp", "netParam", ...), whether stored or not: as the
// JSON member pszMemberKey, or as one text line. False when no section has that key.
bool WriteDeviceSection(CJsonWriter& json, const char* pszMemberKey, const DeviceInfo& device,
                        std::string_view szSection);
bool PrintDeviceSection(FILE* out, const DeviceInfo& device, std::string_view szSection);

// The requests of the query plan whose answers the record still lacks, in plan order. pParent is
// the recorder of a child record.
std::vector<std::string> MissingQueries(const DeviceInfo& device, const DeviceInfo* pParent);

// The camera identity shared with `velmoractl discover`: id, name, serial, address, port, kind and
// channel as members of the open JSON object; then its discovery flags as the "flags" object.
void WriteCameraIdentity(CJsonWriter& json, const CameraItem& item);
void WriteCameraFlags(CJsonWriter& json, const CameraItem& item);
// "single", "parent" or "child".
const char* CameraKindName(const CameraItem& item);
std::string CameraSerial(const CameraItem& item);
// A text from a camera made safe for a terminal: control characters (DEL too) as \xHH and a
// backslash doubled, so that no escape sequence reaches the terminal.
std::string TerminalText(std::string_view szText);
// TerminalText in double quotes, with quotes escaped by a backslash too.
std::string QuotedText(std::string_view szText);
