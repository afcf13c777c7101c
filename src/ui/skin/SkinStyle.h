#pragma once
// The application style of the desktop program: the platform's style with the kit's tooltip timing
// (a tooltip shows 400 ms after the pointer rests on a control). Installed once at start-up.
#include <QProxyStyle>

class CSkinStyle final : public QProxyStyle {
 public:
  static constexpr int kTooltipDelay_ms = 400;

  int styleHint(StyleHint hint, const QStyleOption* pOption, const QWidget* pWidget,
                QStyleHintReturn* pReturn) const override;
};

// Sets CSkinStyle as the application's style.
void InstallSkinStyle();
