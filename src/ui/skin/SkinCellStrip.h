#pragma once
// A row of equal cells, each filled with the colour of its mark (mark 0 is the strip's own colour),
// one of them marked as selected. A click on a cell, or Space or Enter on the cell the keyboard is
// at (Left, Right, Home and End move it), reports the cell; the owner decides what becomes
// selected. Screen readers see a list whose items are the cells, named by their numbers and
// described by the language text of their mark.
#include <QColor>
#include <QWidget>
#include <cstdint>
#include <vector>

class CSkinCellStrip final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int NO_CELL = -1;

  CSkinCellStrip(QWidget* pParent, int nId, int nCells);

  int CellCount() const { return static_cast<int>(m_marks.size()); }
  // Colours and language texts by mark; entry 0 is the strip's own colour and the empty cell's text.
  void SetMarkColours(std::vector<QColor> colours);
  void SetMarkTextIds(std::vector<uint32_t> textIds);
  void SetMark(int nCell, int nMark);
  int Mark(int nCell) const { return m_marks[static_cast<size_t>(nCell)]; }
  // NO_CELL for none.
  void SetSelected(int nCell);
  int Selected() const { return m_nSelected; }
  // The cell the keyboard is at.
  int Cursor() const { return m_nCursor; }
  void SetCursor(int nCell);

  QRect CellRect(int nCell) const;
  QString CellName(int nCell) const { return QString::number(nCell); }
  QString MarkText(int nMark) const;
  QColor MarkColour(int nMark) const;
  // What a click on the cell does.
  void ActivateCell(int nCell);

 Q_SIGNALS:
  void CellActivated(int nId, int nCell);

 protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void mousePressEvent(QMouseEvent* pEvent) override;
  void keyPressEvent(QKeyEvent* pEvent) override;

 private:
  int CellAt(QPoint point) const;
  // Screen readers hear that the cell's description or state changed.
  void TellCellChanged(int nCell, bool bDescription);

  std::vector<int> m_marks;
  std::vector<QColor> m_colours;
  std::vector<uint32_t> m_textIds;
  int m_nSelected = NO_CELL;
  int m_nCursor = 0;
};
