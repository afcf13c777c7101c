#pragma once
// What the kit's controls tell screen readers and UI automation: each control has the standard role
// of what it is (push button, page tab, check box, slider, scroll bar, label, tooltip, alert, a list
// of cells) and a
// name in the current language, found at the time it is asked for, so it follows a language switch:
// the name given to the control (setAccessibleName), else its visible text, else its tooltip, else
// the language text of the id given with SetAccessibleNameId. Check boxes and toggle buttons report
// checked, tabs selected, disabled controls disabled; buttons and boxes offer their press or toggle.
#include <QAccessible>
#include <QString>
#include <cstdint>

class QWidget;

namespace SkinAccessible {
// Makes the kit's interfaces known to Qt's accessibility; every kit control calls it when it is made.
void Install();
// A control without text or tooltip is named by this language text.
void SetAccessibleNameId(QWidget& control, uint32_t dwTextId);
// Gives a plain widget of the program (one not made from a kit class) its role.
void SetAccessibleRole(QWidget& widget, QAccessible::Role enRole);
// The control's name by the rule above, for the visible text given.
QString NameOf(const QWidget& control, const QString& szVisibleText);
}  // namespace SkinAccessible
