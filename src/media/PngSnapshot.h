#pragma once
// Writes a decoded picture as a PNG file through FFmpeg's PNG encoder.
#include <string>

#include "media/PictureAdjust.h"

extern "C" {
#include <libavutil/frame.h>
}

// The file appears whole or not at all: the picture is written beside it and renamed. False, with
// a log line, when the picture cannot be converted or encoded or the file cannot be written.
bool WritePngSnapshot(const AVFrame& frame, const PictureAdjust& adjust, const std::string& szPath);
