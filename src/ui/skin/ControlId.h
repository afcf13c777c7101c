#pragma once
// Control ids: every control of a window carries the number its window's description gives it, so
// that balloons, edit frames and command handlers can name controls by id.
#include <QWidget>

inline void SetDlgCtrlID(QWidget* pControl, int nId) { pControl->setProperty("velmoraCtrlId", nId); }
inline int GetDlgCtrlID(const QWidget* pControl) {
  const QVariant id = pControl->property("velmoraCtrlId");
  return id.isValid() ? id.toInt() : 0;
}
// The descendant of a window with that id, or null.
inline QWidget* GetDlgItem(const QWidget* pWindow, int nId) {
  for (QWidget* pChild : pWindow->findChildren<QWidget*>())
    if (GetDlgCtrlID(pChild) == nId) return pChild;
  return nullptr;
}
