#pragma once
// FFmpeg's messages go to the diagnostic log: errors at level 2, warnings at 3, information at
// 5, verbose at 6; debug output is dropped.

// Installs the route once; later calls do nothing.
void InstallFfmpegLog();
