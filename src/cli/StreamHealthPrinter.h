#pragma once
// The media engine's stream health as velmoractl prints it: one text line per stream, or JSON.
#include <optional>
#include <string>
#include <vector>

#include "cli/JsonWriter.h"
#include "media/StreamHealth.h"

class CElementaryStreamWriter;

// "live 127.0.0.20:40000 frames 250 lost 0 gaps 0 25 fps 812 kbit/s key every 25 decode errors 0 delay 3 ms"
std::string StreamHealthLine(const StreamHealth& health);
// The JSON object of one stream (keys in README.md).
void WriteStreamHealth(CJsonWriter& json, const StreamHealth& health);
uint64_t FramesLost(const StreamHealth& health);

// What the watching commands (watch, playback) report of the stream they received: the "pictures"
// count, the written video file (when one was asked for) and the stream's health, as JSON members...
void WriteReceivedStream(CJsonWriter& json, const std::optional<StreamHealth>& stream, uint32_t dwPictures,
                         const std::string& szVideo, const CElementaryStreamWriter& video);
// ...or as text lines on standard output.
void PrintReceivedStream(const std::optional<StreamHealth>& stream, uint32_t dwDVIPID, uint32_t dwPictures,
                         const std::string& szVideo, const CElementaryStreamWriter& video);
