#pragma once
// Grabs the main window and each of its dialogs in each language into PNG files, for a person to
// look at: DIR/<language>/<window>.png. Closes the main window when done.
#include <QString>
#include <functional>

class CDlgMain;

// Starts once ready() holds (polled, at most 20 s), then grabs and closes the main window.
void StartScreenshotTour(CDlgMain& main, const QString& szFolder, std::function<bool()> fnReady);
