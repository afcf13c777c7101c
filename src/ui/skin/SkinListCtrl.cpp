/*
 * An owner-drawn, scrolling list of rows split into columns, with a current row, a hover row and a
 * two-level tree drawn in one column. m_nTop, the first row shown, is kept in step with the child
 * scroll bar in both directions. SetRows replaces all rows, and ReplaceRows splits a change into
 * ChangeRow, RemoveRows and InsertRows, which fix up the current and hover rows, the scroll range
 * and the area to repaint, then tell the accessibility interface. Keyboard, mouse and accessible
 * actions all move the current row through SetCurrentRow, which emits CurrentRowChanged and
 * announces the row.
 */
#include "ui/skin/SkinListCtrl.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "ui/UiText.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/FocusMark.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SkinListAccessible.h"
#include "ui/skin/SkinPalette.h"
#include "ui/skin/SkinScrollBar.h"

namespace {
constexpr int kWheelRows = 3;    // rows per wheel notch
constexpr int kTextPadding = 3;  // between a cell's edge and its text
constexpr int kActiveBar = 3;    // width of the active row's bar at the left edge

QString TextOf(const SkinListRow& row, int nColumn) {
  // An out-of-range column, such as a tree column of -1, gives empty text.
  return nColumn >= 0 && size_t(nColumn) < row.cells.size() ? row.cells[size_t(nColumn)].szText : QString();
}

QString TipOf(const SkinListRow& row, int nColumn) {
  return nColumn >= 0 && size_t(nColumn) < row.cells.size() ? row.cells[size_t(nColumn)].szTip : QString();
}
}  // namespace

CSkinListCtrl::CSkinListCtrl(QWidget* pParent, int nId)
    : QWidget(pParent), m_pScrollBar(new CSkinScrollBar(this)) {
  SkinAccessible::Install();
  SetDlgCtrlID(this, nId);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // If SetPos signals again, ScrollTo's early return on an unchanged top ends the round trip.
  connect(m_pScrollBar, &CSkinScrollBar::ValueChanged, this, [this](int nTop) { ScrollTo(nTop); });
}

void CSkinListCtrl::SetColumns(std::vector<SkinListColumn> columns, int nTreeColumn) {
  m_columns = std::move(columns);
  m_nTreeColumn = nTreeColumn;
  update();
}

void CSkinListCtrl::SetRowHeight(int nHeight) {
  // At least 1, so VisibleRows and RowAt never divide by zero.
  m_nRowHeight = std::max(1, nHeight);
  UpdateScrollRange();
  update();
}

void CSkinListCtrl::SetIconStrip(const QString& szPath, int nFrames) {
  m_icons = CFrameStrip(SkinImage(szPath), nFrames);
  update();
}

void CSkinListCtrl::SetRows(std::vector<SkinListRow> rows) {
  // The old rows are kept so AnnounceRowChanges can compare them with the new ones.
  std::vector<SkinListRow> before = std::exchange(m_rows, std::move(rows));
  // A current index still in range is kept even though that row's content may now differ;
  // CurrentRowChanged fires only when the index is dropped.
  const bool bCurrentGone = m_nCurrent >= RowCount();
  if (bCurrentGone) m_nCurrent = -1;
  if (m_nHover >= RowCount()) m_nHover = -1;
  UpdateScrollRange();
  update();
  // Announced after the indexes and scroll range are fixed, so interfaces read the new rows.
  AnnounceRowChanges(before);
  if (bCurrentGone) Q_EMIT CurrentRowChanged(-1);
}

void CSkinListCtrl::AnnounceRowChanges(const std::vector<SkinListRow>& before) {
  CSkinListAccessible* pAccessible = CSkinListAccessible::Of(*this);
  if (pAccessible == nullptr) return;
  // A change in row count or in any row's level becomes one ObjectReorder. Otherwise each row
  // whose tree-column text changed gets NameChanged. The loop stops at the first level mismatch,
  // since the reorder covers the rest.
  bool bReordered = before.size() != m_rows.size();
  for (size_t n = 0; n < m_rows.size() && !bReordered; ++n) {
    if (m_rows[n].nLevel != before[n].nLevel) bReordered = true;
    const int nRow = int(n);
    if (CellText(nRow, m_nTreeColumn) != TextOf(before[n], m_nTreeColumn)) {
      QAccessibleEvent event(pAccessible->RowInterface(nRow), QAccessible::NameChanged);
      QAccessible::updateAccessibility(&event);
    }
  }
  if (bReordered) {
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
  }
}

void CSkinListCtrl::ReplaceRows(int nAt, int nCount, std::vector<SkinListRow> rows) {
  // Both values are clamped to the list: with 10 rows, ReplaceRows(8, 5, three rows) changes rows
  // 8 and 9 in place, removes none and inserts one row at 10.
  nAt = std::clamp(nAt, 0, RowCount());
  nCount = std::clamp(nCount, 0, RowCount() - nAt);
  const int nKept = std::min(nCount, int(rows.size()));
  for (int n = 0; n < nKept; ++n) ChangeRow(nAt + n, std::move(rows[size_t(n)]));
  if (nCount > nKept) RemoveRows(nAt + nKept, nCount - nKept);
  if (int(rows.size()) > nKept) {
    rows.erase(rows.begin(), rows.begin() + nKept);
    InsertRows(nAt + nKept, std::move(rows));
  }
}

void CSkinListCtrl::ChangeRow(int nRow, SkinListRow row) {
  // An unchanged row costs nothing: no repaint and no events.
  if (row == m_rows[size_t(nRow)]) return;
  const SkinListRow before = std::exchange(m_rows[size_t(nRow)], std::move(row));
  // The bound includes one row past the visible count, the partly shown row that paintEvent also
  // draws.
  if (nRow >= m_nTop && nRow <= m_nTop + VisibleRows()) update(RowRect(nRow));
  CSkinListAccessible* pAccessible = CSkinListAccessible::Of(*this);
  if (pAccessible == nullptr) return;
  const SkinListRow& after = m_rows[size_t(nRow)];
  if (after.nLevel != before.nLevel) {  // the row went under another parent
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
    return;
  }
  // The name is the tree column's text; the description reads the other columns.
  bool bRedescribed = false;
  for (int nColumn = 0; nColumn < ColumnCount(); ++nColumn)
    if (nColumn != m_nTreeColumn)
      bRedescribed |= TextOf(after, nColumn) != TextOf(before, nColumn) ||
                      TipOf(after, nColumn) != TipOf(before, nColumn);
  QAccessibleInterface* pRow = pAccessible->RowInterface(nRow);
  if (TextOf(after, m_nTreeColumn) != TextOf(before, m_nTreeColumn)) {
    QAccessibleEvent event(pRow, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
  if (bRedescribed) {
    QAccessibleEvent event(pRow, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
  }
  // The event's state carries only the flag that changed.
  if (after.bActive != before.bActive) {
    QAccessible::State changed;
    changed.active = true;
    QAccessibleStateChangeEvent event(pRow, changed);
    QAccessible::updateAccessibility(&event);
  }
}

void CSkinListCtrl::InsertRows(int nAt, std::vector<SkinListRow> rows) {
  const int nCount = int(rows.size());
  m_rows.insert(m_rows.begin() + nAt, std::make_move_iterator(rows.begin()),
                std::make_move_iterator(rows.end()));
  // The current index moves with its row; an insertion at the current index pushes it down too.
  // The hover index is not shifted.
  if (m_nCurrent >= nAt) m_nCurrent += nCount;
  UpdateScrollRange();
  // Every row from nAt down has moved, so all of them are repainted.
  UpdateFrom(nAt);
  // Made rather than Of: a made interface's cache must follow the rows even while no client
  // listens.
  if (CSkinListAccessible* pAccessible = CSkinListAccessible::Made(*this))
    pAccessible->RowsInserted(nAt, nCount);
}

void CSkinListCtrl::RemoveRows(int nAt, int nCount) {
  // Screen readers hear of the rows while they can still be asked about them.
  if (CSkinListAccessible* pAccessible = CSkinListAccessible::Made(*this))
    pAccessible->RowsRemoved(nAt, nCount);
  m_rows.erase(m_rows.begin() + nAt, m_rows.begin() + nAt + nCount);
  // Removing 2 rows at 3: a current row 4 is dropped, 6 becomes 4, and 2 stays.
  const bool bCurrentGone = m_nCurrent >= nAt && m_nCurrent < nAt + nCount;
  if (m_nCurrent >= nAt + nCount)
    m_nCurrent -= nCount;
  else if (bCurrentGone)
    m_nCurrent = -1;
  // The hover index is only cleared when past the end; otherwise it is not shifted.
  if (m_nHover >= RowCount()) m_nHover = -1;
  UpdateScrollRange();
  UpdateFrom(nAt);
  if (bCurrentGone) Q_EMIT CurrentRowChanged(-1);
}

void CSkinListCtrl::UpdateFrom(int nRow) {
  // Rows below the shown area need no repaint; a row above the top repaints from the widget's top.
  if (nRow > m_nTop + VisibleRows()) return;
  update(QRect(0, std::max(0, RowRect(nRow).top()), width(), height()));
}

QString CSkinListCtrl::ColumnHeader(int nColumn) const {
  // A header id of 0 means no header text.
  if (nColumn < 0 || nColumn >= ColumnCount() || m_columns[size_t(nColumn)].dwHeaderId == 0) return {};
  return UiText(m_columns[size_t(nColumn)].dwHeaderId);
}

QString CSkinListCtrl::CellText(int nRow, int nColumn) const { return TextOf(Row(nRow), nColumn); }

QString CSkinListCtrl::CellTip(int nRow, int nColumn) const { return TipOf(Row(nRow), nColumn); }

QColor CSkinListCtrl::CellColour(int nRow, int nColumn) const {
  const SkinListRow& row = Row(nRow);
  // A cell without a valid colour of its own takes the row's default, which differs for active
  // rows.
  if (size_t(nColumn) < row.cells.size() && row.cells[size_t(nColumn)].colour.isValid())
    return row.cells[size_t(nColumn)].colour;
  return row.bActive ? SkinPalette::kListActiveText : SkinPalette::kListText;
}

// Only whole rows count: height 50 with rows of 16 gives 3.
int CSkinListCtrl::VisibleRows() const { return std::max(1, height() / m_nRowHeight); }

int CSkinListCtrl::RowAt(QPoint point) const {
  // Points over the scroll bar, left of the list or above it give -1, as do points below the last
  // row.
  if (point.x() < 0 || point.x() >= width() - m_pScrollBar->width() || point.y() < 0) return -1;
  // With m_nTop 10 and rows of 16, y 40 falls in row 12.
  const int nRow = m_nTop + point.y() / m_nRowHeight;
  return nRow < RowCount() ? nRow : -1;
}

QRect CSkinListCtrl::RowRect(int nRow) const {
  // Rows above the top get a negative y; the width leaves out the scroll bar.
  return {0, (nRow - m_nTop) * m_nRowHeight, width() - m_pScrollBar->width(), m_nRowHeight};
}

QRect CSkinListCtrl::CellRect(int nRow, int nColumn) const {
  int nX = 0;
  // The cell starts after the widths of all earlier columns; nColumn must be a valid column index.
  for (int n = 0; n < nColumn; ++n) nX += m_columns[size_t(n)].nWidth;
  const QRect row = RowRect(nRow);
  return {nX, row.y(), m_columns[size_t(nColumn)].nWidth, row.height()};
}

// Past the last column's right edge the answer is -1.
int CSkinListCtrl::ColumnAt(int nX) const {
  int nRight = 0;
  for (size_t n = 0; n < m_columns.size(); ++n) {
    nRight += m_columns[n].nWidth;
    if (nX < nRight) return int(n);
  }
  return -1;
}

void CSkinListCtrl::SetCurrentRow(int nRow) {
  const int nBefore = m_nCurrent;
  // An out-of-range row clears the current row; the repaint happens every time, but the
  // announcement and signal only on a change.
  m_nCurrent = nRow >= 0 && nRow < RowCount() ? nRow : -1;
  update();
  if (m_nCurrent == nBefore) return;
  AnnounceCurrentRow();
  Q_EMIT CurrentRowChanged(m_nCurrent);
}

void CSkinListCtrl::AnnounceCurrentRow() {
  CSkinListAccessible* pAccessible = CSkinListAccessible::Of(*this);
  // RowInterface gives null for -1, so having no current row raises no events.
  QAccessibleInterface* pRow = pAccessible ? pAccessible->RowInterface(m_nCurrent) : nullptr;
  if (pRow == nullptr) return;
  QAccessibleEvent selection(pRow, QAccessible::Selection);
  QAccessible::updateAccessibility(&selection);
  // The Focus event is raised only while the list holds keyboard focus.
  if (!hasFocus()) return;
  QAccessibleEvent focus(pRow, QAccessible::Focus);
  QAccessible::updateAccessibility(&focus);
}

void CSkinListCtrl::EnsureVisible(int nRow) {
  if (nRow < 0 || nRow >= RowCount()) return;
  // Scrolls as little as needed: a row above the top becomes the top row, a row below becomes the
  // bottom one. With top 0 and 5 visible, row 7 makes the top 3.
  if (nRow < m_nTop)
    ScrollTo(nRow);
  else if (nRow >= m_nTop + VisibleRows())
    ScrollTo(nRow - VisibleRows() + 1);
}

void CSkinListCtrl::ScrollTo(int nTop) {
  // With 20 rows and 5 visible, the top is clamped to 0 through 15.
  const int nClamped = std::clamp(nTop, 0, std::max(0, RowCount() - VisibleRows()));
  // The bar is set even when the top is unchanged, so it shows the clamped value after an
  // out-of-range request.
  m_pScrollBar->SetPos(nClamped);
  if (nClamped == m_nTop) return;
  m_nTop = nClamped;
  update();
}

void CSkinListCtrl::UpdateScrollRange() {
  const int nMaxTop = std::max(0, RowCount() - VisibleRows());
  m_pScrollBar->SetRange(0, nMaxTop);
  m_pScrollBar->SetPageSize(VisibleRows());
  // A shorter list or a taller widget pulls the top back so the last page stays full.
  if (m_nTop > nMaxTop) {
    m_nTop = nMaxTop;
    update();
  }
  m_pScrollBar->SetPos(m_nTop);
}

void CSkinListCtrl::resizeEvent(QResizeEvent*) {
  // The scroll bar fills the right edge; the range is recomputed because VisibleRows depends on
  // the height.
  m_pScrollBar->setGeometry(width() - CSkinScrollBar::kWidth, 0, CSkinScrollBar::kWidth, height());
  UpdateScrollRange();
}

void CSkinListCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), SkinPalette::kListBackground);
  painter.setFont(font());
  // One extra row covers the partly shown row at the bottom.
  const int nEnd = std::min(RowCount(), m_nTop + VisibleRows() + 1);
  for (int nRow = m_nTop; nRow < nEnd; ++nRow) PaintRow(painter, nRow);
  if (hasFocus()) {
    const QRect list(0, 0, width() - m_pScrollBar->width(), height());
    // The focus mark goes around the current row, clipped to the list area, or around the whole
    // list when no row is current.
    DrawFocusMark(painter, m_nCurrent >= 0 ? RowRect(m_nCurrent).intersected(list) : list);
  }
}

void CSkinListCtrl::PaintRow(QPainter& painter, int nRow) const {
  const SkinListRow& row = Row(nRow);
  const QRect rowRect = RowRect(nRow);
  // The current row's colour wins over the hover colour.
  if (nRow == m_nCurrent)
    painter.fillRect(rowRect, SkinPalette::kListCurrent);
  else if (nRow == m_nHover)
    painter.fillRect(rowRect, SkinPalette::kListHover);
  if (row.bActive)
    painter.fillRect(QRect(rowRect.topLeft(), QSize(kActiveBar, rowRect.height())), SkinPalette::kAccent);
  // Cells past the last column and columns past the row's last cell are skipped.
  for (int nColumn = 0; nColumn < int(m_columns.size()) && nColumn < int(row.cells.size()); ++nColumn) {
    const SkinListCell& cell = row.cells[size_t(nColumn)];
    QRect cellRect = CellRect(nRow, nColumn);
    if (nColumn == m_nTreeColumn && row.nLevel > 0) {
      // A connector from the row above into this row's text.
      const int nIndent = row.nLevel * kIndent;
      // For each level the cell is indented by kIndent; the connector runs down from the cell's
      // top to its middle, then right to 2 pixels before the indented text.
      const int nX = cellRect.x() + nIndent - kIndent / 2 - 1;
      painter.setPen(SkinPalette::kListTreeLine);
      painter.drawLine(nX, cellRect.top(), nX, cellRect.center().y());
      painter.drawLine(nX, cellRect.center().y(), cellRect.x() + nIndent - 2, cellRect.center().y());
      cellRect.setLeft(cellRect.left() + nIndent);
    }
    if (cell.nIconFrame >= 0 && !m_icons.IsNull()) {
      const QSize icon = m_icons.FrameSize();
      // The icon is centred in the cell after any indent, shifted one pixel right and down.
      m_icons.Draw(painter, cellRect.center() - QPoint(icon.width() / 2, icon.height() / 2) + QPoint(1, 1),
                   cell.nIconFrame);
    }
    if (cell.szText.isEmpty()) continue;
    const QRect textRect = cellRect.adjusted(kTextPadding, 0, -kTextPadding, 0);
    painter.setPen(CellColour(nRow, nColumn));
    // Text wider than its padded cell is cut at the right with an ellipsis.
    const QString szShown = painter.fontMetrics().elidedText(cell.szText, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, m_columns[size_t(nColumn)].nAlign | Qt::AlignVCenter | Qt::TextSingleLine,
                     szShown);
  }
}

bool CSkinListCtrl::event(QEvent* pEvent) {
  // Only tooltip events are handled here; all others go to the base class.
  if (pEvent->type() != QEvent::ToolTip) return QWidget::event(pEvent);
  auto* pHelp = static_cast<QHelpEvent*>(pEvent);
  const int nRow = RowAt(pHelp->pos());
  const int nColumn = ColumnAt(pHelp->pos().x());
  const QString szTip = nRow >= 0 && nColumn >= 0 && size_t(nColumn) < Row(nRow).cells.size()
                            ? Row(nRow).cells[size_t(nColumn)].szTip
                            : QString();
  if (szTip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(pHelp->globalPos(), szTip, this, CellRect(nRow, nColumn));
  // The event counts as handled even when there is no tip, so no other tooltip appears.
  return true;
}

void CSkinListCtrl::mousePressEvent(QMouseEvent* pEvent) {
  const QPoint point = pEvent->position().toPoint();
  const int nRow = RowAt(point);
  // A right click also makes the clicked row current before ItemRightClicked, and a click on empty
  // space clears the current row.
  if (pEvent->button() == Qt::LeftButton || pEvent->button() == Qt::RightButton) SetCurrentRow(nRow);
  if (pEvent->button() == Qt::RightButton) Q_EMIT ItemRightClicked(nRow, pEvent->globalPosition().toPoint());
}

void CSkinListCtrl::mouseDoubleClickEvent(QMouseEvent* pEvent) {
  if (pEvent->button() == Qt::LeftButton) DoubleClickRow(RowAt(pEvent->position().toPoint()));
}

void CSkinListCtrl::DoubleClickRow(int nRow) {
  SetCurrentRow(nRow);
  EnsureVisible(nRow);
  // The current index is emitted, so a double click below the last row emits -1.
  Q_EMIT ItemDoubleClicked(m_nCurrent);
}

void CSkinListCtrl::mouseMoveEvent(QMouseEvent* pEvent) {
  const int nRow = RowAt(pEvent->position().toPoint());
  // A repaint happens only when the hover row changes.
  if (nRow == m_nHover) return;
  m_nHover = nRow;
  update();
}

void CSkinListCtrl::leaveEvent(QEvent*) {
  m_nHover = -1;
  update();
}

void CSkinListCtrl::wheelEvent(QWheelEvent* pEvent) {
  // One notch is 120 units, so a notch up moves the top up 3 rows; smaller deltas round to 0 and
  // are dropped.
  const int nNotches = pEvent->angleDelta().y() / 120;
  if (nNotches != 0) ScrollTo(m_nTop - nNotches * kWheelRows);
}

void CSkinListCtrl::keyPressEvent(QKeyEvent* pEvent) {
  // In an empty list every key goes to the base class.
  if (RowCount() == 0) return QWidget::keyPressEvent(pEvent);
  // Without a current row the first step lands on the top row shown.
  const int nFrom = m_nCurrent >= 0 ? m_nCurrent : m_nTop;
  const int nStep = m_nCurrent >= 0 ? 1 : 0;
  // A page step is one row less than the visible count, so one row stays in view, and it is never
  // less than 1.
  const int nPage = std::max(1, VisibleRows() - 1);
  switch (pEvent->key()) {
    case Qt::Key_Up:
      return MoveCurrentTo(nFrom - nStep);
    case Qt::Key_Down:
      return MoveCurrentTo(nFrom + nStep);
    case Qt::Key_PageUp:
      return MoveCurrentTo(nFrom - nPage);
    case Qt::Key_PageDown:
      return MoveCurrentTo(nFrom + nPage);
    case Qt::Key_Home:
      return MoveCurrentTo(0);
    case Qt::Key_End:
      return MoveCurrentTo(RowCount() - 1);
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return or Enter without a current row falls through to the base class.
      if (m_nCurrent >= 0) return DoubleClickRow(m_nCurrent);
      break;
    default:
      break;
  }
  QWidget::keyPressEvent(pEvent);
}

void CSkinListCtrl::MoveCurrentTo(int nRow) {
  // keyPressEvent only calls this with rows present, so the upper bound is never below 0.
  const int nClamped = std::clamp(nRow, 0, RowCount() - 1);
  SetCurrentRow(nClamped);
  EnsureVisible(nClamped);
}

void CSkinListCtrl::focusInEvent(QFocusEvent* pEvent) {
  update();
  // Gaining focus reads the current row to screen readers with both Selection and Focus.
  AnnounceCurrentRow();
  QWidget::focusInEvent(pEvent);
}

void CSkinListCtrl::focusOutEvent(QFocusEvent* pEvent) {
  // The repaint removes the focus mark.
  update();
  QWidget::focusOutEvent(pEvent);
}
