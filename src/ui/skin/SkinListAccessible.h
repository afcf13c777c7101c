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
  // The list's interface, when a screen reader or automation tool is listening; else null.
  static CSkinListAccessible* Of(CSkinListCtrl& list);

  int childCount() const override;
  QAccessibleInterface* child(int nIndex) const override;
  int indexOfChild(const QAccessibleInterface* pChild) const override;
  QAccessibleInterface* focusChild() const override;
  QString text(QAccessible::Text t) const override;

 private:
  CSkinListCtrl* List() const;
  std::vector<int> TopLevelRows() const;

  mutable std::vector<QAccessible::Id> m_rowIds;  // by row; 0: not made yet
};
