#pragma once
// Grabs the main window and each of its dialogs in each language into PNG files, for a person to
// look at: DIR/<language>/<window>.png. Closes the main window when done.
#include <QString>
#include <functional>

class QWidget;

class CDlgMain;

// Shows the main window and each of its dialogs in each language, one after the other, and hands each
// while it shows to the visitor with its language folder ("en", "zh-CN", "zh-TW") and window name.
// The main window comes back in the language it had.
using TourVisitor = std::function<void(QWidget& window, const char* szLanguage, const char* szWindow)>;
void VisitTourWindows(CDlgMain& main, const TourVisitor& fnVisit);

// Starts once ready() holds (polled, at most 20 s), then grabs and closes the main window.
void StartScreenshotTour(CDlgMain& main, const QString& szFolder, std::function<bool()> fnReady);
