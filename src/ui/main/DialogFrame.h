#pragma once
// What the small settings dialogs share: background 468, the title, the close button and the OK
// and Cancel buttons, and the check box that shows the inverted "show at start" setting.
#include "ui/main/KitStandIn.h"

class CConfigFileManager;

struct DialogFrame {
  CSkinButton* pOk;
  CSkinButton* pCancel;
  CSkinButton* pClose;
};

// Close and Cancel end the dialog with Cancel; the caller connects OK.
DialogFrame MakeDialogFrame(CDlgBasic& dialog, uint32_t dwTitleId, bool bCloseButton);
// Shown, not stored: OK stores only the dialog's own choice.
CSkinCheckBox* AddStartupCheckBox(CDlgBasic& dialog, const CConfigFileManager& config);
