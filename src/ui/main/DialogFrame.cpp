/*
 * Provides helpers that give the small settings dialogs a common look. MakeDialogFrame sets the
 * background and title and creates the OK, Cancel and close buttons at fixed places, wiring Cancel
 * and close to reject. AddStartupCheckBox and MakeLabel add pre-styled controls.
 */
#include "ui/main/DialogFrame.h"

#include "config/ConfigFileManager.h"
#include "lang/TextIds.h"
#include "ui/UiText.h"

namespace {
constexpr int SMALL_DIALOG_BACKGROUND = 468;
constexpr const char* APPLY_PICTURE = "PictureSkin\\Btn_Apply_Gray.jpg";
constexpr int IDOK = 1, IDCANCEL = 2, IDC_CLOSE = 1025;
}  // namespace

DialogFrame MakeDialogFrame(CDlgBasic& dialog, uint32_t dwTitleId, bool bCloseButton) {
  dialog.SetBackground(SMALL_DIALOG_BACKGROUND);
  dialog.setWindowTitle(UiText(dwTitleId));
  dialog.AddTitle({6, 9, 135, 20})->SetText(GetText(dwTitleId));
  // All three buttons are created even when the close button is not wanted; it is only hidden, and
  // its reject connection stays.
  DialogFrame frame{new CSkinButton(&dialog, IDOK), new CSkinButton(&dialog, IDCANCEL),
                    new CSkinButton(&dialog, IDC_CLOSE)};
  frame.pClose->SetImage("PictureSkin\\Btn_Close.jpg", 3, 0);
  frame.pClose->SetTooltip(UiText(IDS_CTLTIP_CLOSE));
  frame.pClose->move(305, 4);
  frame.pClose->setVisible(bCloseButton);
  // OK and Cancel share one button picture and differ only by their caption text.
  frame.pOk->SetImage(APPLY_PICTURE, 3, 1);
  frame.pOk->SetCaption(GetText(IDS_CTLTIP_OK));
  frame.pOk->move(70, 170);
  frame.pCancel->SetImage(APPLY_PICTURE, 3, 1);
  frame.pCancel->SetCaption(GetText(IDS_CTLTIP_CANCEL));
  frame.pCancel->move(190, 170);
  // OK is made the default button here, but it is not connected; each dialog wires its own
  // handler.
  dialog.SetDefaultButton(frame.pOk);
  QObject::connect(frame.pClose, &QAbstractButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(frame.pCancel, &QAbstractButton::clicked, &dialog, &QDialog::reject);
  return frame;
}

CSkinCheckBox* AddStartupCheckBox(CDlgBasic& dialog, const CConfigFileManager& config) {
  auto* pCheck = new CSkinCheckBox(&dialog);
  pCheck->setGeometry(50, 115, 300, 20);
  pCheck->SetImages(CSkinCheckBox::kBoxSelect, CSkinCheckBox::kBoxUnselect, 1);
  pCheck->SetText(GetText(IDS_HIDEDIALOGUE_WHENSTRAT));
  // The box shows the setting inverted: when the configuration says to show the dialogue, the box
  // is unchecked.
  pCheck->SetCheck(!config.IsShowDialogue());
  return pCheck;
}

CSkinLabel* MakeLabel(CDlgBasic& owner, const QRect& rect, unsigned uFormat) {
  auto* pLabel = new CSkinLabel(&owner);
  pLabel->setGeometry(rect);
  // The label draws over the owner's background image as it is at this moment.
  pLabel->SetFormat(owner.NormalFont(), uFormat, &owner.Background());
  return pLabel;
}
