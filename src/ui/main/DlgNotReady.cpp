#include "ui/main/DlgNotReady.h"

#include "lang/TextIds.h"
#include "ui/UiText.h"

namespace {
constexpr int MESSAGE_BACKGROUND = 456;
}  // namespace

CDlgNotReady::CDlgNotReady(QWidget* pParent, uint32_t dwTitleId) : CDlgBasic(pParent) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  SetBackground(MESSAGE_BACKGROUND);
  auto* pTitle = new CSkinLabel(this);
  pTitle->setGeometry(6, 10, 200, 20);
  pTitle->SetText(GetText(dwTitleId));
  auto* pText = new CSkinLabel(this);
  pText->setGeometry(10, 65, 250, 70);
  pText->setWordWrap(true);
  pText->setAlignment(Qt::AlignCenter);
  pText->SetText(GetText(IDS_HINT_WINDOW_NOT_READY));
  auto* pOk = new CSkinButton(this);
  pOk->SetImage("PictureSkin\\Btn_Apply_Gray.jpg", 3, 1);
  pOk->SetCaption(GetText(IDS_CTLTIP_OK));
  pOk->move(95, 150);
  connect(pOk, &QAbstractButton::clicked, this, &QDialog::accept);
}

CDlgNotReadyPane::CDlgNotReadyPane(QWidget* pParent, QSize size) : QWidget(pParent) { setFixedSize(size); }
