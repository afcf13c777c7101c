#pragma once
// Stand-ins for the windows this version does not have yet: a dialog that says so under the
// window's title, and an empty pane of the pane's size.
#include <QLabel>

#include "ui/main/KitStandIn.h"

class CDlgNotReady final : public CDlgBasic {
 public:
  CDlgNotReady(QWidget* pParent, uint32_t dwTitleId);
};

class CDlgNotReadyPane final : public QWidget {
 public:
  CDlgNotReadyPane(QWidget* pParent, QSize size);
};
