#pragma once
// The kit's list as a tree for screen readers and UI automation: the list's children are its rows of
// the first level, and a row's children the rows of the second level drawn under it. A row is named
// by its tree-column text and described by its other cells, each after its column's header name; it
// reports the current row as selected (and focused while the list has the focus) and offers the
// press (what a double click does) and the focus (the row becomes current).
#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

class CSkinListCtrl;

class CSkinListAccessible final : public QAccessibleWidget {
 public:
  explicit CSkinListAccessible(CSkinListCtrl* pList);
  ~CSkinListAccessible() override;

  // The interface of a row (made on first use, kept while the list lives), null for no row.
  QAccessibleInterface* RowInterface(int nRow) const;
  // Rows nAt to nAt + nCount - 1 are new: the interfaces made for the rows after them move down with
  // their rows, and screen readers hear of each new row.
  void RowsInserted(int nAt, int nCount);
  // Rows nAt to nAt + nCount - 1 are about to leave the list: screen readers hear of each while it
  // can still be asked about, then its interface goes and the ones after it move up with their rows.
  void RowsRemoved(int nAt, int nCount);
  // The list's interface, when a screen reader or automation tool is listening; else null.
  static CSkinListAccessible* Of(CSkinListCtrl& list);
  // The list's interface when one was made (someone asked for it); else null.
  static CSkinListAccessible* Made(CSkinListCtrl& list);

  int childCount() const override;
  QAccessibleInterface* child(int nIndex) const override;
  int indexOfChild(const QAccessibleInterface* pChild) const override;
  QAccessibleInterface* focusChild() const override;
  QString text(QAccessible::Text t) const override;

 private:
  CSkinListCtrl* List() const;
  std::vector<int> TopLevelRows() const;
  // The interfaces made for rows from nFrom on learn their row numbers again.
  void RenumberRowInterfaces(size_t nFrom);

  mutable std::vector<QAccessible::Id> m_rowIds;  // by row; 0: not made yet
};
