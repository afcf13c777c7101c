/*
 * Builds the about dialog from a table of fixed labels and a single close button. The last label
 * shows the build's version macro with a suffix instead of a translated text.
 */
#include "ui/main/DlgAbout.h"

#include "lang/TextIds.h"
#include "platform/TextConv.h"
#include "ui/UiText.h"
#include "ui/main/DialogFrame.h"

namespace {
constexpr int ABOUT_BACKGROUND = 454;
constexpr int IDC_CLOSE = 1025;

struct AboutLabel {
  QRect rect;
  uint32_t dwTextId;  // 0: the version text
};
// Entries with text id 0 show the version text instead of a translated string.
constexpr AboutLabel kLabels[] = {
    {{9, 10, 212, 21}, IDS_WIN_ABOUT},
    {{140, 75, 60, 20}, IDS_VER_NAME},
    {{200, 75, 100, 20}, IDS_VER_NAME_VALUE},
    {{140, 110, 60, 20}, IDS_ST_VERSION},
    {{200, 110, 100, 20}, 0},
};
}  // namespace

// There is no OK or Cancel; the close button rejects, and that is the only way out besides the
// window frame.
CDlgAbout::CDlgAbout(QWidget* pParent) : CDlgBasic(pParent, Kind::Dialog) {
  SetBackground(ABOUT_BACKGROUND);
  setWindowTitle(UiText(IDS_WIN_ABOUT));
  for (const AboutLabel& label : kLabels)
    MakeLabel(*this, label.rect)
        ->SetText(label.dwTextId != 0 ? GetText(label.dwTextId) : Utf8ToUtf16(VELMORA_VERSION "-ZN"));
  auto* pClose = new CSkinButton(this, IDC_CLOSE);
  pClose->SetImage("PictureSkin\\Btn_Close.jpg", 3, 0);
  pClose->SetTooltip(UiText(IDS_CTLTIP_CLOSE));
  pClose->move(310, 4);
  SetFirstFocus(pClose);
  connect(pClose, &QAbstractButton::clicked, this, &QDialog::reject);
}
