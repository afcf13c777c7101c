#pragma once
// The about dialog: the program's name and version.
#include "ui/skin/DlgBasic.h"

class CDlgAbout final : public CDlgBasic {
 public:
  explicit CDlgAbout(QWidget* pParent);
};
