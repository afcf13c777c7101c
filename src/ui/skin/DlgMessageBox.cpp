/*
 * Builds the skinned message dialog on CDlgBasic. The constructor lays out the title, message and
 * two buttons at fixed positions and wires OK and Cancel to end the modal loop with their result.
 * SetText repositions the label by text length, and Show runs the OK-only form.
 */
#include "ui/skin/DlgMessageBox.h"

#include "lang/TextIds.h"
#include "ui/UiText.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinPalette.h"

namespace {
constexpr const char* kButtonStrip = "PictureSkin\\Btn_Apply_Gray.jpg";
constexpr int kLongText = 20;  // longer texts start higher
}  // namespace

CDlgMessageBox::CDlgMessageBox(QWidget* pParent)
    : CDlgBasic(pParent, Kind::Dialog),
      m_pMessage(new CSkinLabel(this, IDC_MESSAGE)),
      m_pOk(new CSkinButton(this, IDOK)),
      m_pCancel(new CSkinButton(this, IDCANCEL)) {
  // Set first, as AddTitle requires. The picture also fixes the window size that the fixed
  // coordinates below assume.
  SetBackground(kBackground);
  m_pTitle = AddTitle({6, 10, 135, 20}, IDC_TITLE);
  m_pTitle->SetFormat(BoldFont(), CSkinLabel::DT_VCENTER | CSkinLabel::DT_SINGLELINE, &Background());
  m_pMessage->SetFormat(NormalFont(), CSkinLabel::DT_CENTER | CSkinLabel::DT_WORDBREAK, &Background());
  m_pMessage->SetTextColour(SkinPalette::kCardText);
  for (CSkinButton* pButton : {m_pOk, m_pCancel}) {
    pButton->SetImage(kButtonStrip, 3, 1);
    pButton->setFont(NormalFont());
  }
  SetDefaultButton(m_pOk);
  SetFirstFocus(m_pOk);
  connect(m_pOk, &CSkinButton::clicked, this, [this] { done(IDOK); });
  connect(m_pCancel, &CSkinButton::clicked, this, [this] { done(IDCANCEL); });
  SetTexts();
  PlaceMessage();
  ShowCancel(true);
}

void CDlgMessageBox::SetTexts() {
  m_pTitle->SetText(UiText(IDS_WIN_MSG));
  setWindowTitle(UiText(IDS_WIN_MSG));
  m_pOk->SetCaption(UiText(IDS_CTLTIP_OK));
  m_pCancel->SetCaption(UiText(IDS_CTLTIP_CANCEL));
}

void CDlgMessageBox::SetText(const QString& szText) {
  m_szText = szText;
  m_pMessage->SetText(m_szText);
  setAccessibleDescription(m_szText);
  PlaceMessage();
}

void CDlgMessageBox::SetText(const std::u16string& szText) { SetText(ToQString(szText)); }

void CDlgMessageBox::PlaceMessage() {
  // Example: a 25-character message starts at y 65 and a 20-character one at y 80; the label stays
  // 250 by 70.
  m_pMessage->setGeometry(10, m_szText.size() > kLongText ? 65 : 80, 250, 70);
}

void CDlgMessageBox::ShowCancel(bool bShow) {
  m_pCancel->setVisible(bShow);
  // Alone, OK moves from x 40 to x 95; Cancel keeps x 155 whether it is shown or not.
  m_pOk->move(bShow ? QPoint(40, 150) : QPoint(95, 150));
  m_pCancel->move(155, 150);
}

int CDlgMessageBox::DoModal() {
  const int nResult = exec();
  // Any other exec result, such as the 0 that Escape or closing gives, maps to IDCANCEL.
  return nResult == IDOK ? IDOK : IDCANCEL;
}

int CDlgMessageBox::Show(QWidget* pParent, const QString& szText) {
  CDlgMessageBox box(pParent);
  box.SetText(szText);
  box.ShowCancel(false);
  return box.DoModal();
}
