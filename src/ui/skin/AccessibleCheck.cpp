/*
 * Walks a window's accessibility tree depth first and lists each visible control that has no name
 * or no real role. A child counts as a control when it can take the focus or has one of the roles
 * in IsControlRole; hidden children and children that are windows of their own are skipped along
 * with everything they contain.
 */
#include "ui/skin/AccessibleCheck.h"

#include <QAccessible>
#include <QWidget>

namespace {
bool IsControlRole(QAccessible::Role enRole) {
  switch (enRole) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ScrollBar:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Tree:
    case QAccessible::TreeItem:
    case QAccessible::Table:
    case QAccessible::MenuItem:
      return true;
    default:
      return false;
  }
}

bool HasRole(QAccessible::Role enRole) {
  // NoRole, Client and Grouping count as no role, so a control reporting one of them is listed
  // even when it has a name.
  return enRole != QAccessible::NoRole && enRole != QAccessible::Client && enRole != QAccessible::Grouping;
}

QString Describe(QAccessibleInterface& control) {
  QObject* pObject = control.object();
  const QString szClass =
      pObject ? QString::fromLatin1(pObject->metaObject()->className()) : QStringLiteral("row");
  const QString szName = pObject ? pObject->objectName() : control.text(QAccessible::Description);
  return QStringLiteral("%1 '%2' role %3").arg(szClass, szName).arg(int(control.role()));
}

void Walk(QAccessibleInterface& node, QStringList& nameless) {
  for (int i = 0; i < node.childCount(); ++i) {
    QAccessibleInterface* pChild = node.child(i);
    if (pChild == nullptr || !pChild->isValid()) continue;
    const QAccessible::State state = pChild->state();
    if (state.invisible) continue;
    // A window of its own (a pop-up list, a balloon) is checked as that window.
    if (pChild->object() && pChild->object()->isWidgetType() &&
        static_cast<QWidget*>(pChild->object())->isWindow())
      continue;
    const bool bControl = state.focusable || IsControlRole(pChild->role());
    // Whitespace-only names count as empty. A listed control's children are still walked.
    if (bControl && (pChild->text(QAccessible::Name).trimmed().isEmpty() || !HasRole(pChild->role())))
      nameless << Describe(*pChild);
    Walk(*pChild, nameless);
  }
}
}  // namespace

QStringList NamelessControls(QWidget& window) {
  QStringList nameless;
  if (QAccessibleInterface* pRoot = QAccessible::queryAccessibleInterface(&window)) Walk(*pRoot, nameless);
  return nameless;
}
