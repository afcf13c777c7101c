/*
 * Plain Qt widgets with the skin kit's class names and calls: each kit call maps to the nearest Qt
 * call, picture and drop-image calls draw nothing, dialogs take a fixed size from a table of
 * background numbers, and balloons become Qt tool tips.
 */
#include "ui/main/KitStandIn.h"

#include <QToolTip>
#include <QVBoxLayout>

#include "lang/LanguageTable.h"

namespace {
struct BackgroundSize {
  int nPicture, nWidth, nHeight;
};
constexpr BackgroundSize kBackgrounds[] = {
    {451, 724, 33}, {452, 728, 113}, {454, 354, 204}, {456, 272, 183},
    {457, 554, 520}, {449, 275, 464}, {468, 350, 203},
};
}  // namespace

// With a parent the dialog becomes a plain child widget inside it; without one it stays a window
// of its own.
CDlgBasic::CDlgBasic(QWidget* pParent) : QDialog(pParent) {
  if (pParent != nullptr) setWindowFlags(Qt::Widget);
}

void CDlgBasic::SetBackground(int nPicture) {
  // A number not in kBackgrounds leaves the size unchanged.
  for (const BackgroundSize& size : kBackgrounds)
    if (size.nPicture == nPicture) setFixedSize(size.nWidth, size.nHeight);
}

void CDlgBasic::SetBackgroundFile(const char*, int nWidth, int nHeight) { setFixedSize(nWidth, nHeight); }

void CDlgBasic::ShowBalloon(QWidget* pControl, uint32_t dwTextId, bool bError) {
  // A missing or hidden control gets no tip; a shown one gets it at the control's centre.
  if (pControl == nullptr || !pControl->isVisible()) return;
  QToolTip::showText(pControl->mapToGlobal(pControl->rect().center()), QString::fromStdU16String(GetText(dwTextId)),
                     pControl, {}, bError ? 3000 : 1000);
}

CSkinButton::CSkinButton(QWidget* pParent) : QPushButton(pParent) {}

void CSkinButton::SetImage(const char* szPath, int nFrames, int) {
  m_szImage = QString::fromUtf8(szPath);
  m_nFrames = nFrames;
  // Pictures are not drawn, so a button without text is named from the picture path: the part
  // after the last backslash, cut at its first dot, with Btn_ removed, so skin\Btn_Close.png shows
  // Close.
  if (text().isEmpty()) setText(m_szImage.section('\\', -1).section('.', 0, 0).remove("Btn_"));
}

void CSkinButton::SetCaption(const std::u16string& szCaption) { setText(QString::fromStdU16String(szCaption)); }

void CSkinButton::SetTooltip(const std::u16string& szText, bool) { setToolTip(QString::fromStdU16String(szText)); }

int CSkinButton::SetColour(int nIndex, QColor, bool) { return nIndex > 5 ? 3 : 0; }

CSkinLabel::CSkinLabel(QWidget* pParent) : QLabel(pParent) {}

void CSkinLabel::SetText(const std::u16string& szText) { setText(QString::fromStdU16String(szText)); }

void CSkinLabel::SetTextColour(QColor colour) { setStyleSheet(QString("color: %1").arg(colour.name())); }

CSkinComboBox::CSkinComboBox(QWidget* pParent) : QComboBox(pParent) {}

void CSkinComboBox::SetDropImage(const char*, int, bool) {}

int CSkinComboBox::AddString(const std::u16string& szText) {
  addItem(QString::fromStdU16String(szText));
  return count() - 1;
}

// Any negative index becomes -1, which leaves the box with no current item.
void CSkinComboBox::SetCurSel(int nIndex) { setCurrentIndex(nIndex < 0 ? -1 : nIndex); }

CSkinCheckBox::CSkinCheckBox(QWidget* pParent) : QCheckBox(pParent) {}

void CSkinCheckBox::SetImages(const char*, const char*, int) {}

void CSkinCheckBox::SetText(const std::u16string& szText) { setText(QString::fromStdU16String(szText)); }

CSkinSlider::CSkinSlider(QWidget* pParent) : QSlider(Qt::Horizontal, pParent) {}

void CSkinSlider::Attach(int nMin, int nMax) { setRange(nMin, nMax); }

void CSkinSlider::SetPos(int nValue) { setValue(nValue); }

// The parent is ignored and nullptr passed on, so the box is always its own window. OK alone sits
// at x 95, its 80 pixels centred near the middle of the 272-pixel background 456; with Cancel the
// pair sits at 40 and 155.
CDlgMessageBox::CDlgMessageBox(QWidget* pParent, bool bCancel) : CDlgBasic(nullptr), m_pText(new QLabel(this)) {
  Q_UNUSED(pParent);
  SetBackground(456);
  m_pText->setGeometry(10, 65, 250, 70);
  m_pText->setWordWrap(true);
  auto* pOk = new QPushButton(QString::fromStdU16String(GetText(2173)), this);
  pOk->setGeometry(bCancel ? 40 : 95, 150, 80, 24);
  connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
  if (bCancel) {
    auto* pCancel = new QPushButton(QString::fromStdU16String(GetText(2174)), this);
    pCancel->setGeometry(155, 150, 80, 24);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
  }
}

void CDlgMessageBox::SetText(const std::u16string& szText) { m_pText->setText(QString::fromStdU16String(szText)); }
