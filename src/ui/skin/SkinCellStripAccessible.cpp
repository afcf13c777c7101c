/*
 * Exposes the cell strip as an accessible list. CSkinCellStripAccessible wraps the widget, and
 * each cell gets a CCellAccessible, which is registered with Qt the first time CellInterface asks
 * for it and deleted when the list interface is destroyed. A cell interface reads everything live
 * from the strip through a QPointer, so it reports itself invalid once the strip is destroyed. A
 * cell's actions call the strip's own ActivateCell and SetCursor, so presses from a screen reader
 * behave like presses from the keyboard.
 */
#include "ui/skin/SkinCellStripAccessible.h"

#include <QPointer>

#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinCellStrip.h"

namespace {
class CCellAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  CCellAccessible(CSkinCellStrip* pStrip, int nCell) : m_pStrip(pStrip), m_nCell(nCell) {}

  bool isValid() const override { return m_pStrip && m_nCell < m_pStrip->CellCount(); }
  // The cell has no QObject of its own; it is reached only through the strip's list interface by
  // its registered id.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_pStrip ? m_pStrip->window()->windowHandle() : nullptr; }
  // Only the action interface is offered; any other cast returns null.
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name) return m_pStrip->CellName(m_nCell);
    if (t == QAccessible::Description) return m_pStrip->MarkText(m_pStrip->Mark(m_nCell));
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.focusable = true;
    state.selectable = true;
    // These mirror the strip: a cell is focused only while the strip has the keyboard focus and
    // its cursor is on this cell.
    state.selected = m_pStrip->Selected() == m_nCell;
    state.focused = m_pStrip->hasFocus() && m_pStrip->Cursor() == m_nCell;
    state.disabled = !m_pStrip->isEnabled();
    state.invisible = !m_pStrip->isVisible();
    return state;
  }
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect cell = m_pStrip->CellRect(m_nCell);
    // Accessible rectangles are in screen coordinates, so the cell's top-left corner is mapped to
    // global coordinates.
    return {m_pStrip->mapToGlobal(cell.topLeft()), cell.size()};
  }

  QAccessibleInterface* parent() const override {
    // The parent is looked up through Qt on each call rather than stored.
    return m_pStrip ? QAccessible::queryAccessibleInterface(m_pStrip.data()) : nullptr;
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
  void doAction(const QString& szAction) override {
    // The lambda captures the strip and the cell, not this, because the cell interface may be gone
    // before the call runs. Passing pStrip as the context object drops the queued call if the
    // strip is destroyed first.
    if (!isValid() || !m_pStrip->isEnabled()) return;
    CSkinCellStrip* pStrip = m_pStrip;
    const int nCell = m_nCell;
    if (szAction == pressAction()) {
      // After the caller's request is answered, as a press of the kit's buttons.
      QMetaObject::invokeMethod(
          pStrip, [pStrip, nCell] { pStrip->ActivateCell(nCell); }, Qt::QueuedConnection);
    } else if (szAction == setFocusAction()) {
      // The focus is set first so that SetCursor sees hasFocus() and sends the Focus event for the
      // cell.
      pStrip->setFocus(Qt::OtherFocusReason);
      pStrip->SetCursor(nCell);
    }
  }
  QStringList keyBindingsForAction(const QString& szAction) const override {
    // Only Space is reported for the press, although Enter and Return activate a cell too.
    return szAction == pressAction() ? QStringList(QStringLiteral("Space")) : QStringList();
  }

 private:
  QPointer<CSkinCellStrip> m_pStrip;
  int m_nCell;
};
}  // namespace

CSkinCellStripAccessible::CSkinCellStripAccessible(CSkinCellStrip* pStrip)
    : QAccessibleWidget(pStrip, QAccessible::List) {}

// Ids still at 0 were never registered, so they are skipped.
CSkinCellStripAccessible::~CSkinCellStripAccessible() {
  for (QAccessible::Id id : m_cellIds)
    if (id != 0) QAccessible::deleteAccessibleInterface(id);
}

CSkinCellStripAccessible* CSkinCellStripAccessible::Of(CSkinCellStrip& strip) {
  // Callers get null while accessibility is off, so they build nothing. The static_cast relies on
  // the strip's interface being a CSkinCellStripAccessible.
  if (!QAccessible::isActive()) return nullptr;
  return static_cast<CSkinCellStripAccessible*>(QAccessible::queryAccessibleInterface(&strip));
}

CSkinCellStrip* CSkinCellStripAccessible::Strip() const { return static_cast<CSkinCellStrip*>(widget()); }

QAccessibleInterface* CSkinCellStripAccessible::CellInterface(int nCell) const {
  if (nCell < 0 || nCell >= Strip()->CellCount()) return nullptr;
  // The id table is grown to the cell count on first use. It is mutable so that const queries such
  // as child() can create cells on demand.
  if (m_cellIds.size() != size_t(Strip()->CellCount())) m_cellIds.resize(size_t(Strip()->CellCount()), 0);
  QAccessible::Id& id = m_cellIds[size_t(nCell)];
  // Each cell is registered once; later calls return the same interface through its id.
  if (id == 0) id = QAccessible::registerAccessibleInterface(new CCellAccessible(Strip(), nCell));
  return QAccessible::accessibleInterface(id);
}

int CSkinCellStripAccessible::childCount() const { return Strip()->CellCount(); }

QAccessibleInterface* CSkinCellStripAccessible::child(int nIndex) const { return CellInterface(nIndex); }

int CSkinCellStripAccessible::indexOfChild(const QAccessibleInterface* pChild) const {
  // Only cells already made can match; a cell that was never asked for gives -1.
  for (size_t n = 0; n < m_cellIds.size(); ++n)
    if (m_cellIds[n] != 0 && QAccessible::accessibleInterface(m_cellIds[n]) == pChild) return int(n);
  return -1;
}

QAccessibleInterface* CSkinCellStripAccessible::focusChild() const {
  // Without the focus, no cell claims to be the focus child.
  return Strip()->hasFocus() ? CellInterface(Strip()->Cursor()) : nullptr;
}

QAccessibleInterface* CSkinCellStripAccessible::childAt(int nX, int nY) const {
  // The screen point is mapped into strip coordinates and tested against each cell. A point
  // outside every cell gives null.
  const QPoint local = Strip()->mapFromGlobal(QPoint(nX, nY));
  for (int nCell = 0; nCell < Strip()->CellCount(); ++nCell)
    if (Strip()->CellRect(nCell).contains(local)) return CellInterface(nCell);
  return nullptr;
}

QString CSkinCellStripAccessible::text(QAccessible::Text t) const {
  // The name comes from the kit's SkinAccessible::NameOf with an empty second argument; every
  // other text comes from QAccessibleWidget.
  if (t == QAccessible::Name) return SkinAccessible::NameOf(*widget(), QString());
  return QAccessibleWidget::text(t);
}
