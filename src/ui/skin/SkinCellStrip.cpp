/*
 * Implements the cell strip. Its state is a mark per cell, a selected cell and a keyboard cursor;
 * CellRect and CellAt convert between cells and pixels, and paintEvent draws all three. When a
 * mark, the selection or the cursor changes, the strip repaints and, while accessibility is
 * active, notifies the matching cell interface from CSkinCellStripAccessible. Clicks and keys both
 * go through ActivateCell, which moves the cursor and emits CellActivated with the control id. The
 * selection changes only when the owner calls SetSelected.
 */
#include "ui/skin/SkinCellStrip.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/UiText.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/FocusMark.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinCellStripAccessible.h"
#include "ui/skin/SkinPalette.h"

namespace {
// The colour of the 2-pixel frame around the selected cell, and the translucent white 1-pixel line
// drawn between cells.
const QColor SELECTED_FRAME(0x1E, 0x25, 0x30);
const QColor CELL_GAP(255, 255, 255, 90);
}  // namespace

// At least one cell is kept, so CellCount() never reaches zero, and the divisions in CellRect and
// CellAt and the clamp in SetCursor stay valid. Every mark starts at 0.
CSkinCellStrip::CSkinCellStrip(QWidget* pParent, int nId, int nCells)
    : QWidget(pParent), m_marks(static_cast<size_t>(std::max(nCells, 1)), 0) {
  SkinAccessible::Install();
  SetDlgCtrlID(this, nId);
  setFocusPolicy(Qt::StrongFocus);
}

void CSkinCellStrip::SetMarkColours(std::vector<QColor> colours) {
  m_colours = std::move(colours);
  update();
}

void CSkinCellStrip::SetMarkTextIds(std::vector<uint32_t> textIds) { m_textIds = std::move(textIds); }

QColor CSkinCellStrip::MarkColour(int nMark) const {
  if (nMark >= 0 && static_cast<size_t>(nMark) < m_colours.size())
    return m_colours[static_cast<size_t>(nMark)];
  // An unknown mark, such as 7 when only five colours are set, falls back to entry 0. With no
  // colours at all, the list background is used.
  return m_colours.empty() ? SkinPalette::kListBackground : m_colours.front();
}

QString CSkinCellStrip::MarkText(int nMark) const {
  if (nMark < 0 || static_cast<size_t>(nMark) >= m_textIds.size()) return {};
  return UiText(m_textIds[static_cast<size_t>(nMark)]);
}

void CSkinCellStrip::SetMark(int nCell, int nMark) {
  // Setting a mark a cell already has sends neither a repaint nor an accessibility event.
  if (nCell < 0 || nCell >= CellCount() || m_marks[static_cast<size_t>(nCell)] == nMark) return;
  m_marks[static_cast<size_t>(nCell)] = nMark;
  update(CellRect(nCell));
  TellCellChanged(nCell, true);
}

void CSkinCellStrip::SetSelected(int nCell) {
  // An out-of-range cell, such as 9 in a strip of 8, is taken as clearing the selection.
  if (nCell < 0 || nCell >= CellCount()) nCell = NO_CELL;
  if (nCell == m_nSelected) return;
  const int nOld = m_nSelected;
  m_nSelected = nCell;
  // Without the focus the keyboard's place follows the selection.
  if (!hasFocus() && nCell != NO_CELL) m_nCursor = nCell;
  update();
  if (nOld != NO_CELL) TellCellChanged(nOld, false);
  if (nCell != NO_CELL) TellCellChanged(nCell, false);
}

void CSkinCellStrip::SetCursor(int nCell) {
  // Clamping keeps the cursor at the ends. For example, Left at cell 0 gives -1, which clamps to
  // 0, equals the cursor, and returns early without events.
  nCell = std::clamp(nCell, 0, CellCount() - 1);
  if (nCell == m_nCursor) return;
  const int nOld = m_nCursor;
  m_nCursor = nCell;
  update();
  // Both the old and the new cell change their focused state. The Focus event itself is sent only
  // while the strip holds the keyboard focus.
  TellCellChanged(nOld, false);
  TellCellChanged(nCell, false);
  if (hasFocus() && QAccessible::isActive())
    if (auto* pStrip = CSkinCellStripAccessible::Of(*this)) {
      QAccessibleEvent event(pStrip->CellInterface(nCell), QAccessible::Focus);
      QAccessible::updateAccessibility(&event);
    }
}

void CSkinCellStrip::ActivateCell(int nCell) {
  // A disabled strip ignores activation from the mouse, the keyboard and accessibility actions
  // alike.
  if (!isEnabled() || nCell < 0 || nCell >= CellCount()) return;
  SetCursor(nCell);
  Q_EMIT CellActivated(GetDlgCtrlID(this), nCell);
}

// Cell n spans [n * width / count, (n + 1) * width / count): the cells fill the strip exactly.
QRect CSkinCellStrip::CellRect(int nCell) const {
  // With width 100 and 3 cells, the cells span 0 to 33, 33 to 66 and 66 to 100, which gives widths
  // 33, 33 and 34.
  const int nLeft = nCell * width() / CellCount();
  const int nRight = (nCell + 1) * width() / CellCount();
  return {nLeft, 0, nRight - nLeft, height()};
}

// The cell n whose left edge n * width / count is the last at or before x.
int CSkinCellStrip::CellAt(QPoint point) const {
  if (!rect().contains(point)) return NO_CELL;
  // This is ceil((x + 1) * count / width) - 1. With width 100 and 3 cells, x 32 gives ceil(0.99) -
  // 1 = 0, and x 33 gives ceil(1.02) - 1 = 1, which matches CellRect.
  return ((point.x() + 1) * CellCount() + width() - 1) / width() - 1;
}

void CSkinCellStrip::TellCellChanged(int nCell, bool bDescription) {
  // No interface is built while no screen reader is listening. A mark change is sent as a
  // description change; a selection or cursor change is sent as a selected and focused state
  // change.
  if (!QAccessible::isActive()) return;
  CSkinCellStripAccessible* pStrip = CSkinCellStripAccessible::Of(*this);
  QAccessibleInterface* pCell = pStrip ? pStrip->CellInterface(nCell) : nullptr;
  if (pCell == nullptr) return;
  if (bDescription) {
    QAccessibleEvent event(pCell, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    return;
  }
  QAccessible::State changed;
  changed.selected = true;
  changed.focused = true;
  QAccessibleStateChangeEvent event(pCell, changed);
  QAccessible::updateAccessibility(&event);
}

void CSkinCellStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The strip is first filled with mark 0's colour. A disabled strip paints every cell as mark 0,
  // which hides the marks. Cell 0 gets no gap line because it starts at the edge.
  painter.fillRect(rect(), MarkColour(0));
  for (int nCell = 0; nCell < CellCount(); ++nCell) {
    const QRect cell = CellRect(nCell);
    painter.fillRect(cell, MarkColour(isEnabled() ? Mark(nCell) : 0));
    if (nCell > 0) painter.fillRect(QRect(cell.left(), 0, 1, height()), CELL_GAP);
  }
  if (m_nSelected != NO_CELL) {
    painter.setPen(QPen(SELECTED_FRAME, 2));
    painter.setBrush(Qt::NoBrush);
    // The 2-pixel pen is centred on the rectangle's edges, so shrinking the rectangle by 1 keeps
    // the frame inside the cell.
    painter.drawRect(CellRect(m_nSelected).adjusted(1, 1, -1, -1));
  }
  if (hasFocus()) DrawFocusMark(painter, CellRect(m_nCursor));
}

void CSkinCellStrip::mousePressEvent(QMouseEvent* pEvent) {
  // Other mouse buttons go to the base class. A left click outside every cell does nothing.
  if (pEvent->button() != Qt::LeftButton) return QWidget::mousePressEvent(pEvent);
  const int nCell = CellAt(pEvent->position().toPoint());
  if (nCell != NO_CELL) ActivateCell(nCell);
}

void CSkinCellStrip::keyPressEvent(QKeyEvent* pEvent) {
  switch (pEvent->key()) {
    case Qt::Key_Left:
      SetCursor(m_nCursor - 1);
      break;
    case Qt::Key_Right:
      SetCursor(m_nCursor + 1);
      break;
    case Qt::Key_Home:
      SetCursor(0);
      break;
    case Qt::Key_End:
      SetCursor(CellCount() - 1);
      break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      ActivateCell(m_nCursor);
      break;
    default:
      // Keys not handled here go to QWidget, which ignores them so that the parent receives them.
      QWidget::keyPressEvent(pEvent);
  }
}
