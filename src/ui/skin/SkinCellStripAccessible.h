#pragma once
// The cell strip for screen readers and UI automation: a list whose items are the cells. A cell is
// named by its number, described by the language text of its mark, reports whether it is the
// selected cell and (while the strip has the focus) the focused one, and offers the press (what a
// click does) and the focus (the keyboard moves to it).
#include <QAccessibleWidget>
#include <vector>

class CSkinCellStrip;

class CSkinCellStripAccessible final : public QAccessibleWidget {
 public:
  explicit CSkinCellStripAccessible(CSkinCellStrip* pStrip);
  ~CSkinCellStripAccessible() override;

  // The strip's interface when a screen reader or automation tool is listening; else null.
  static CSkinCellStripAccessible* Of(CSkinCellStrip& strip);
  // The cell's interface (made on first use, kept while the strip lives), null for no cell.
  QAccessibleInterface* CellInterface(int nCell) const;

  int childCount() const override;
  QAccessibleInterface* child(int nIndex) const override;
  int indexOfChild(const QAccessibleInterface* pChild) const override;
  QAccessibleInterface* focusChild() const override;
  QAccessibleInterface* childAt(int nX, int nY) const override;
  QString text(QAccessible::Text t) const override;

 private:
  CSkinCellStrip* Strip() const;

  mutable std::vector<QAccessible::Id> m_cellIds;  // by cell; 0: not made yet
};
