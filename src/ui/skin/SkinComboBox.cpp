/*
 * Implements the skinned combo box on top of QComboBox. The base class keeps the items, the popup
 * and the current index. paintEvent draws the face itself: the face colour, then the current
 * item's icon or text unless an edit part is kept, then the arrow frame chosen from the hover,
 * pressed and enabled state. QComboBox emits activated only when the user chooses an item, and it
 * is forwarded as SelChange with the index.
 */
#include "ui/skin/SkinComboBox.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "lang/LanguageTable.h"
#include "ui/UiText.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/FocusMark.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SkinPalette.h"

namespace {
constexpr int kTextIndent = 3;
constexpr const char* kPictureItemText = "pic";
}  // namespace

CSkinComboBox::CSkinComboBox(QWidget* pParent, int nId) : QComboBox(pParent) {
  SkinAccessible::Install();
  SetDlgCtrlID(this, nId);
  connect(this, &QComboBox::activated, this, [this](int nIndex) { Q_EMIT SelChange(nIndex); });
}

bool CSkinComboBox::SetDropImage(const QString& szPath, int nFrames, bool bKeepEdit) {
  m_arrow = CFrameStrip(SkinImage(szPath), nFrames);
  m_bKeepEdit = bKeepEdit;
  // Editable mode is set before PlaceEdit so that the line edit exists and can be narrowed.
  setEditable(bKeepEdit);
  PlaceEdit();
  update();
  return !m_arrow.IsNull();
}

int CSkinComboBox::AddString(const QString& szText) {
  addItem(szText);
  // The new item is the last one, so its index is count() - 1.
  return count() - 1;
}

int CSkinComboBox::AddString(const std::u16string& szText) { return AddString(ToQString(szText)); }

int CSkinComboBox::AddString(const char* pszText) {
  return AddString(ToQString(CameraTextToWide(pszText ? pszText : "")));
}

int CSkinComboBox::AddImageItem(const QPixmap& picture) {
  addItem(QIcon(picture), kPictureItemText);
  // The combo has a single icon size, so each picture added resets it for every item.
  setIconSize(LogicalSize(picture));
  return count() - 1;
}

int CSkinComboBox::SetCurSel(int nIndex) {
  if (nIndex < 0 || nIndex >= count()) {
    // Out-of-range input, such as 5 with 3 items, clears the face and returns CB_ERR.
    setCurrentIndex(-1);
    return CB_ERR;
  }
  setCurrentIndex(nIndex);
  return nIndex;
}

QRect CSkinComboBox::ArrowRect() const {
  const QSize frame = m_arrow.IsNull() ? QSize(0, 0) : m_arrow.FrameSize();
  // With no arrow picture, the rect is empty at the right edge, so the text and the edit part use
  // the full width.
  return {QPoint(width() - frame.width(), (height() - frame.height()) / 2), frame};
}

void CSkinComboBox::PlaceEdit() {
  if (QLineEdit* pEdit = lineEdit())
    pEdit->setGeometry(1, 1, width() - ArrowRect().width() - 2, height() - 2);
}

void CSkinComboBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), SkinPalette::kFaceBackground);
  if (!m_bKeepEdit && currentIndex() >= 0) {
    // The item is drawn only when no edit part is kept. A picture item draws its icon instead of
    // its text.
    const QRect textRect(kTextIndent, 0, width() - ArrowRect().width() - kTextIndent, height());
    const QIcon icon = itemIcon(currentIndex());
    if (!icon.isNull()) {
      icon.paint(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter);
    } else {
      painter.setPen(Qt::black);
      painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, currentText());
    }
  }
  m_arrow.Draw(painter, ArrowRect().topLeft(), ArrowFrameIndex());
  // The focus mark is skipped while an edit part is kept.
  if (hasFocus() && !m_bKeepEdit) DrawFocusMark(painter, rect());
}

void CSkinComboBox::resizeEvent(QResizeEvent* pEvent) {
  QComboBox::resizeEvent(pEvent);
  // The base class resizes first; then the edit part is placed again so it stays clear of the
  // arrow.
  PlaceEdit();
}

void CSkinComboBox::mousePressEvent(QMouseEvent* pEvent) {
  // The pressed flag is set before the base class handles the press, so the arrow shows its
  // pressed frame.
  m_bPressed = true;
  update();
  QComboBox::mousePressEvent(pEvent);
}

void CSkinComboBox::mouseReleaseEvent(QMouseEvent* pEvent) {
  m_bPressed = false;
  update();
  QComboBox::mouseReleaseEvent(pEvent);
}

void CSkinComboBox::enterEvent(QEnterEvent* pEvent) {
  m_bHover = true;
  update();
  QComboBox::enterEvent(pEvent);
}

void CSkinComboBox::leaveEvent(QEvent* pEvent) {
  m_bHover = false;
  update();
  QComboBox::leaveEvent(pEvent);
}

// The list takes the mouse while it is open, so the release may never reach the face.
void CSkinComboBox::hidePopup() {
  QComboBox::hidePopup();
  m_bPressed = false;
  update();
}
