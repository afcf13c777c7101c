#pragma once
// The rule every window of the program keeps: each control a user can reach (one that takes the
// focus, or has the role of a control) shows a screen reader a name and a role. Windows made
// from the kit keep it when every control has a text, a tooltip, a label (CSkinLabel::SetBuddy) or a
// name id (SkinAccessible::SetAccessibleNameId); debug builds check it whenever a kit window shows,
// and the UI tests check every window of the program in every language.
#include <QStringList>

class QWidget;

// One line ("class 'object name' role N") for each shown control of the window that breaks the rule.
QStringList NamelessControls(QWidget& window);
