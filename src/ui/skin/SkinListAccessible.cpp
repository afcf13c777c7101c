/*
 * Exposes the list control as a two-level tree for screen readers. Level-0 rows are the list's
 * children, and each row with a level above 0 sits under the nearest level-0 row before it. Row
 * interfaces have no QObject of their own: the list's interface registers them on first request
 * and keeps their ids by row in m_rowIds. The list control calls RowsInserted and RowsRemoved so
 * each cached interface keeps pointing at its own row. The list's child widgets are reported after
 * the rows, and every row interface is deleted with the list's interface.
 */
#include "ui/skin/SkinListAccessible.h"

#include <QStringList>
#include <algorithm>

#include "ui/UiText.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinListCtrl.h"

namespace {
// One row's interface: a guarded pointer to the list and the row's index, which
// RenumberRowInterfaces keeps current as rows move.
class CSkinListRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  CSkinListRowAccessible(CSkinListCtrl* pList, int nRow) : m_pList(pList), m_nRow(nRow) {}
  // Rows inserted or removed above this one moved it.
  void MoveTo(int nRow) { m_nRow = nRow; }

  // The index is never negative, since RowInterface checks the range and RenumberRowInterfaces
  // passes vector indexes; it becomes invalid when the list is gone or has shrunk below it.
  bool isValid() const override { return m_pList && m_nRow < m_pList->RowCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_pList ? m_pList->window()->windowHandle() : nullptr; }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // Only the action interface is offered besides the base one.
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QAccessible::Role role() const override { return QAccessible::TreeItem; }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name) return m_pList->CellText(m_nRow, m_pList->TreeColumn());
    if (t == QAccessible::Description) return Description();
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    // The current row is the only one reported as selected.
    const bool bCurrent = m_pList->CurrentRow() == m_nRow;
    state.focusable = true;
    state.selectable = true;
    state.selected = bCurrent;
    state.focused = bCurrent && m_pList->hasFocus();
    // Active follows the row's bActive flag, the row drawn with the accent bar.
    state.active = m_pList->Row(m_nRow).bActive;
    state.disabled = !m_pList->isEnabled();
    // Rows outside the shown range are offscreen: with TopRow 10 and 5 visible rows, rows 10 to 14
    // are on screen.
    state.offscreen = m_nRow < m_pList->TopRow() || m_nRow >= m_pList->TopRow() + m_pList->VisibleRows();
    state.invisible = !m_pList->isVisible();
    // Rows are never collapsed, so a row with children is always reported expanded.
    if (childCount() > 0) {
      state.expandable = true;
      state.expanded = true;
    }
    return state;
  }
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect row = m_pList->RowRect(m_nRow);
    // The row rectangle is in list coordinates; only its top-left corner is mapped to screen
    // coordinates, and its size is kept.
    return {m_pList->mapToGlobal(row.topLeft()), row.size()};
  }

  QAccessibleInterface* parent() const override {
    if (!isValid()) return nullptr;
    if (m_pList->Row(m_nRow).nLevel == 0) return QAccessible::queryAccessibleInterface(m_pList);
    int nParent = m_nRow;
    while (nParent > 0 && m_pList->Row(nParent).nLevel > 0) --nParent;
    return ListInterface()->RowInterface(nParent);
  }
  int childCount() const override {
    // Rows of a level above 0 have no children.
    if (!isValid() || m_pList->Row(m_nRow).nLevel > 0) return 0;
    int nCount = 0;
    // The children are the run of deeper rows right after this one, ending at the next level-0 row
    // or the list's end: with levels 0,1,1,0, row 0 has two children and row 3 none.
    while (m_nRow + 1 + nCount < m_pList->RowCount() && m_pList->Row(m_nRow + 1 + nCount).nLevel > 0)
      ++nCount;
    return nCount;
  }
  QAccessibleInterface* child(int nIndex) const override {
    if (nIndex < 0 || nIndex >= childCount()) return nullptr;
    return ListInterface()->RowInterface(m_nRow + 1 + nIndex);
  }
  int indexOfChild(const QAccessibleInterface* pChild) const override {
    for (int i = 0; i < childCount(); ++i)
      if (child(i) == pChild) return i;
    return -1;
  }
  // Hit testing by point is not offered for rows.
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
  void doAction(const QString& szAction) override {
    if (!isValid() || !m_pList->isEnabled()) return;
    // Copies are taken so the queued call never reaches back into this interface, which
    // RowsRemoved may delete before it runs; with the list as context object, the call is dropped
    // if the list is destroyed first.
    const int nRow = m_nRow;
    CSkinListCtrl* pList = m_pList;
    if (szAction == pressAction()) {
      // After the caller's request is answered: the double click may open a modal window.
      QMetaObject::invokeMethod(
          pList, [pList, nRow] { pList->DoubleClickRow(nRow); }, Qt::QueuedConnection);
    } else if (szAction == setFocusAction()) {
      // Focus comes first, so SetCurrentRow's announcement sees the list focused and raises the
      // Focus event as well as Selection.
      pList->setFocus(Qt::OtherFocusReason);
      pList->SetCurrentRow(nRow);
      pList->EnsureVisible(nRow);
    }
  }
  QStringList keyBindingsForAction(const QString& szAction) const override {
    // Return matches the list's own key handling, where Return or Enter on the current row acts as
    // a double click.
    return szAction == pressAction() ? QStringList(QStringLiteral("Return")) : QStringList();
  }

 private:
  CSkinListAccessible* ListInterface() const {
    // The cast assumes the list's interface is a CSkinListAccessible.
    return static_cast<CSkinListAccessible*>(QAccessible::queryAccessibleInterface(m_pList));
  }
  // "Header: text" for each cell but the tree column that has a text or a tip.
  QString Description() const {
    QStringList parts;
    for (int nColumn = 0; nColumn < m_pList->ColumnCount(); ++nColumn) {
      if (nColumn == m_pList->TreeColumn()) continue;
      QString szValue = m_pList->CellText(m_nRow, nColumn);
      // A cell's tip stands in for empty text.
      if (szValue.isEmpty()) szValue = m_pList->CellTip(m_nRow, nColumn);
      if (szValue.isEmpty()) continue;
      const QString szHeader = m_pList->ColumnHeader(nColumn);
      // A column without a header name adds its value alone; a column headed "Size" whose text is
      // "12" adds "Size: 12".
      parts << (szHeader.isEmpty() ? szValue : szHeader + QStringLiteral(": ") + szValue);
    }
    return parts.join(QStringLiteral(", "));
  }

  QPointer<CSkinListCtrl> m_pList;
  int m_nRow;
};
// Set on a list once its interface is made; the interface lives as long as the list.
constexpr char kMadeProperty[] = "velmoraAccessibleMade";
}  // namespace

CSkinListAccessible::CSkinListAccessible(CSkinListCtrl* pList) : QAccessibleWidget(pList, QAccessible::Tree) {
  // Made checks this mark, because queryAccessibleInterface would otherwise create an interface
  // where none was wanted.
  pList->setProperty(kMadeProperty, true);
}

CSkinListAccessible::~CSkinListAccessible() {
  // A zero id is a placeholder for a row whose interface was never made.
  for (QAccessible::Id id : m_rowIds)
    if (id != 0) QAccessible::deleteAccessibleInterface(id);
}

CSkinListAccessible* CSkinListAccessible::Of(CSkinListCtrl& list) {
  // When no client listens, callers get null and raise no events, so no interface is created just
  // to report changes.
  if (!QAccessible::isActive()) return nullptr;
  return static_cast<CSkinListAccessible*>(QAccessible::queryAccessibleInterface(&list));
}

CSkinListAccessible* CSkinListAccessible::Made(CSkinListCtrl& list) {
  if (!list.property(kMadeProperty).toBool()) return nullptr;
  return static_cast<CSkinListAccessible*>(QAccessible::queryAccessibleInterface(&list));
}

CSkinListCtrl* CSkinListAccessible::List() const { return static_cast<CSkinListCtrl*>(widget()); }

QAccessibleInterface* CSkinListAccessible::RowInterface(int nRow) const {
  if (nRow < 0 || nRow >= List()->RowCount()) return nullptr;
  // The cache grows with zero placeholders up to the row asked for: asking for row 5 on an empty
  // cache makes 6 entries, of which only entry 5 gets an id.
  if (size_t(nRow) >= m_rowIds.size()) m_rowIds.resize(size_t(nRow) + 1, 0);
  QAccessible::Id& id = m_rowIds[size_t(nRow)];
  if (id == 0) id = QAccessible::registerAccessibleInterface(new CSkinListRowAccessible(List(), nRow));
  return QAccessible::accessibleInterface(id);
}

void CSkinListAccessible::RowsInserted(int nAt, int nCount) {
  // Insertions at or past the cache's end move no made interface, so only the placeholders inside
  // it need shifting: for a cache a,b,c, inserting 2 at 1 gives a,0,0,b,c, and b and c learn rows
  // 3 and 4.
  if (size_t(nAt) < m_rowIds.size()) {
    m_rowIds.insert(m_rowIds.begin() + nAt, size_t(nCount), 0);
    RenumberRowInterfaces(size_t(nAt + nCount));
  }
  // The cache is kept in step even with no client listening; events are raised only when one is.
  if (!QAccessible::isActive()) return;
  for (int nRow = nAt; nRow < nAt + nCount; ++nRow) {
    // The list already holds the new rows, so RowInterface passes its range check and makes an
    // interface for each event.
    QAccessibleEvent event(RowInterface(nRow), QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&event);
  }
}

void CSkinListAccessible::RowsRemoved(int nAt, int nCount) {
  // The list still holds these rows when this runs, so RowInterface can still make an interface
  // for each event.
  for (int nRow = nAt; nRow < nAt + nCount && QAccessible::isActive(); ++nRow) {
    QAccessibleEvent event(RowInterface(nRow), QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&event);
  }
  // Rows past the cache's end never had interfaces.
  if (size_t(nAt) >= m_rowIds.size()) return;
  const auto first = m_rowIds.begin() + nAt;
  // The range is cut at the cache's end: with 4 entries, removing 3 rows at 2 deletes only entries
  // 2 and 3.
  const auto last = m_rowIds.begin() + std::min(size_t(nAt + nCount), m_rowIds.size());
  for (auto it = first; it != last; ++it)
    if (*it != 0) QAccessible::deleteAccessibleInterface(*it);
  m_rowIds.erase(first, last);
  RenumberRowInterfaces(size_t(nAt));
}

void CSkinListAccessible::RenumberRowInterfaces(size_t nFrom) {
  // Each made interface from nFrom on takes its vector index as its row.
  for (size_t n = nFrom; n < m_rowIds.size(); ++n)
    if (m_rowIds[n] != 0)
      static_cast<CSkinListRowAccessible*>(QAccessible::accessibleInterface(m_rowIds[n]))->MoveTo(int(n));
}

std::vector<int> CSkinListAccessible::TopLevelRows() const {
  std::vector<int> rows;
  // Rebuilt on every call by scanning all rows.
  for (int nRow = 0; nRow < List()->RowCount(); ++nRow)
    if (List()->Row(nRow).nLevel == 0) rows.push_back(nRow);
  return rows;
}

int CSkinListAccessible::childCount() const {
  // The rows come first, then the list's child widgets such as its scroll bar.
  return int(TopLevelRows().size()) + QAccessibleWidget::childCount();
}

QAccessibleInterface* CSkinListAccessible::child(int nIndex) const {
  const std::vector<int> rows = TopLevelRows();
  if (nIndex < 0) return nullptr;
  if (size_t(nIndex) < rows.size()) return RowInterface(rows[size_t(nIndex)]);
  // Indexes past the rows go to the child widgets, shifted down by the row count.
  return QAccessibleWidget::child(nIndex - int(rows.size()));
}

int CSkinListAccessible::indexOfChild(const QAccessibleInterface* pChild) const {
  const std::vector<int> rows = TopLevelRows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (size_t(rows[i]) < m_rowIds.size() && m_rowIds[size_t(rows[i])] != 0 &&
        QAccessible::accessibleInterface(m_rowIds[size_t(rows[i])]) == pChild)
      return int(i);
  const int nWidgetIndex = QAccessibleWidget::indexOfChild(pChild);
  return nWidgetIndex < 0 ? -1 : nWidgetIndex + int(rows.size());
}

QAccessibleInterface* CSkinListAccessible::focusChild() const {
  // With no current row, RowInterface(-1) gives null.
  return List()->hasFocus() ? RowInterface(List()->CurrentRow()) : nullptr;
}

QString CSkinListAccessible::text(QAccessible::Text t) const {
  // The name comes from SkinAccessible::NameOf with an empty fallback; all other texts come from
  // the base class.
  if (t == QAccessible::Name) return SkinAccessible::NameOf(*widget(), QString());
  return QAccessibleWidget::text(t);
}
