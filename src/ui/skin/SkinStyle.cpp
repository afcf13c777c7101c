/*
 * Keeps the platform style but shortens the tooltip wake-up delay; QApplication takes ownership of
 * the style it is given.
 */
#include "ui/skin/SkinStyle.h"

#include <QApplication>

int CSkinStyle::styleHint(StyleHint hint, const QStyleOption* pOption, const QWidget* pWidget,
                          QStyleHintReturn* pReturn) const {
  if (hint == SH_ToolTip_WakeUpDelay) return kTooltipDelay_ms;
  return QProxyStyle::styleHint(hint, pOption, pWidget, pReturn);
}

void InstallSkinStyle() { QApplication::setStyle(new CSkinStyle); }
