#pragma once
// Owner-drawn list of the kit: fixed columns, rows of one height drawn over the dark list surface,
// with a skinned vertical scroll bar at the right edge. A row shows the pointer over it (hover), the
// row clicked last (current) and one row the owner marks active; rows of the second level are
// indented in the tree column under a connector. Cells carry their own text colour, an icon frame
// from one strip, and a tooltip. Double and right clicks reach the owner with the row (-1 outside),
// and so does every change of the current row to another line (-1: none).
// With the keyboard focus, Up/Down/Home/End/Page Up/Page Down move the current row (kept in view) and
// Enter does what a double click does; the current row then carries the kit's focus mark.
#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "ui/skin/FrameStrip.h"

class CSkinScrollBar;

struct SkinListColumn {
  int nWidth;
  int nAlign;               // Qt alignment of the cell's text
  uint32_t dwHeaderId = 0;  // language text naming the column for screen readers
};

struct SkinListCell {
  QString szText;
  QColor colour;        // invalid: the row's default colour
  int nIconFrame = -1;  // frame of the icon strip; -1: no icon
  QString szTip;
  bool operator==(const SkinListCell&) const = default;
};

struct SkinListRow {
  std::vector<SkinListCell> cells;
  int nLevel = 0;        // 1: drawn indented under the row above
  bool bActive = false;  // the row the owner marks (the camera in use)
  bool operator==(const SkinListRow&) const = default;
};

class CSkinListCtrl final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kIndent = 14;  // per level, in the tree column

  explicit CSkinListCtrl(QWidget* pParent = nullptr, int nId = 0);

  void SetColumns(std::vector<SkinListColumn> columns, int nTreeColumn);
  void SetRowHeight(int nHeight);
  void SetIconStrip(const QString& szPath, int nFrames);
  // Replaces the rows; the current row and the scroll position stay where they still fit.
  void SetRows(std::vector<SkinListRow> rows);
  // Replaces the nCount rows from nAt by the rows given, the first of them in place of the first
  // replaced: a row equal to the one it replaces is left alone, a changed row is repainted where it
  // shows and announced, and the rows beyond the shorter of the two runs are inserted or removed as
  // such. The current row follows its line.
  void ReplaceRows(int nAt, int nCount, std::vector<SkinListRow> rows);

  int RowCount() const { return int(m_rows.size()); }
  const SkinListRow& Row(int nRow) const { return m_rows[size_t(nRow)]; }
  int ColumnCount() const { return int(m_columns.size()); }
  int TreeColumn() const { return m_nTreeColumn; }
  // The column's header name in the current language (empty without one).
  QString ColumnHeader(int nColumn) const;
  // A cell's text and tooltip; empty for a cell the row does not have.
  QString CellText(int nRow, int nColumn) const;
  QString CellTip(int nRow, int nColumn) const;
  // The colour the cell's text is drawn in.
  QColor CellColour(int nRow, int nColumn) const;
  // The row at a point of the list, -1 outside the rows.
  int RowAt(QPoint point) const;
  QRect RowRect(int nRow) const;
  int CurrentRow() const { return m_nCurrent; }
  void SetCurrentRow(int nRow);
  int HoverRow() const { return m_nHover; }
  // What a double click on the row does: the row becomes current, scrolls into view and
  // ItemDoubleClicked goes to the owner.
  void DoubleClickRow(int nRow);
  // Scrolls the least needed to show the row whole.
  void EnsureVisible(int nRow);
  int TopRow() const { return m_nTop; }
  int VisibleRows() const;
  CSkinScrollBar* ScrollBar() const { return m_pScrollBar; }

 Q_SIGNALS:
  void ItemDoubleClicked(int nRow);
  void ItemRightClicked(int nRow, QPoint globalPos);
  // The current row is another line now: clicked, moved by a key or SetCurrentRow, or gone with its
  // row (-1). Rows inserted or removed above it move it without this signal.
  void CurrentRowChanged(int nRow);

 protected:
  bool event(QEvent* pEvent) override;
  void paintEvent(QPaintEvent* pEvent) override;
  void resizeEvent(QResizeEvent* pEvent) override;
  void mousePressEvent(QMouseEvent* pEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
  void mouseMoveEvent(QMouseEvent* pEvent) override;
  void leaveEvent(QEvent* pEvent) override;
  void wheelEvent(QWheelEvent* pEvent) override;
  void keyPressEvent(QKeyEvent* pEvent) override;
  void focusInEvent(QFocusEvent* pEvent) override;
  void focusOutEvent(QFocusEvent* pEvent) override;

 private:
  void PaintRow(QPainter& painter, int nRow) const;
  void ScrollTo(int nTop);
  void UpdateScrollRange();
  int ColumnAt(int nX) const;
  QRect CellRect(int nRow, int nColumn) const;
  // Makes the row current and shows it, as a key moves it.
  void MoveCurrentTo(int nRow);
  // Tells screen readers which row is current now.
  void AnnounceCurrentRow();
  // Tells screen readers what changed between the rows shown before and now.
  void AnnounceRowChanges(const std::vector<SkinListRow>& before);
  // Puts the row in place of the one at nRow; repaints and announces it when it differs.
  void ChangeRow(int nRow, SkinListRow row);
  void InsertRows(int nAt, std::vector<SkinListRow> rows);
  void RemoveRows(int nAt, int nCount);
  // Repaints the rows from nRow down to the bottom edge.
  void UpdateFrom(int nRow);

  std::vector<SkinListColumn> m_columns;
  int m_nTreeColumn = 0;
  int m_nRowHeight = 17;
  CFrameStrip m_icons;
  std::vector<SkinListRow> m_rows;
  int m_nTop = 0;
  int m_nCurrent = -1;
  int m_nHover = -1;
  CSkinScrollBar* m_pScrollBar = nullptr;
};
