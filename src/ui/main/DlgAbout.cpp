#include "ui/main/DlgAbout.h"

#include "lang/TextIds.h"
#include "platform/TextConv.h"
#include "ui/UiText.h"

namespace {
constexpr int ABOUT_BACKGROUND = 454;

struct AboutLabel {
  QRect rect;
  uint32_t dwTextId;  // 0: the version text
};
constexpr AboutLabel kLabels[] = {
    {{9, 10, 212, 21}, IDS_WIN_ABOUT},        {{140, 75, 60, 20}, IDS_VER_NAME},
    {{200, 75, 100, 20}, IDS_VER_NAME_VALUE}, {{140, 110, 60, 20}, IDS_ST_VERSION},
    {{200, 110, 100, 20}, 0},
};
}  // namespace

CDlgAbout::CDlgAbout(QWidget* pParent) : CDlgBasic(pParent) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  SetBackground(ABOUT_BACKGROUND);
  for (const AboutLabel& label : kLabels) {
    auto* pLabel = new CSkinLabel(this);
    pLabel->setGeometry(label.rect);
    pLabel->SetText(label.dwTextId != 0 ? GetText(label.dwTextId) : Utf8ToUtf16(VELMORA_VERSION "-ZN"));
  }
  auto* pClose = new CSkinButton(this);
  pClose->SetImage("PictureSkin\\Btn_Close.jpg", 3, 0);
  pClose->SetTooltip(GetText(IDS_CTLTIP_CLOSE));
  pClose->move(310, 4);
  connect(pClose, &QAbstractButton::clicked, this, &QDialog::reject);
}
