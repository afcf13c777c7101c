#pragma once
// What the small settings dialogs share: background 468, the title, the close button and the OK
// and Cancel buttons, the check box that shows the inverted "show at start" setting, and labels
// over the owner's background.
#include <QRect>

#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinCheckBox.h"
#include "ui/skin/SkinLabel.h"

class CConfigFileManager;

struct DialogFrame {
  CSkinButton* pOk;
  CSkinButton* pCancel;
  CSkinButton* pClose;
};

// Close and Cancel end the dialog with Cancel; the caller connects OK, which Enter presses.
DialogFrame MakeDialogFrame(CDlgBasic& dialog, uint32_t dwTitleId, bool bCloseButton);
// Shown, not stored: OK stores only the dialog's own choice.
CSkinCheckBox* AddStartupCheckBox(CDlgBasic& dialog, const CConfigFileManager& config);
// A label in the owner's normal font, transparent over its background (call after SetBackground).
CSkinLabel* MakeLabel(CDlgBasic& owner, const QRect& rect,
                      unsigned uFormat = CSkinLabel::DT_VCENTER | CSkinLabel::DT_SINGLELINE);
