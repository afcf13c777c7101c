#pragma once
// Stand-in for the panes this version does not have yet: an empty pane of the pane's size.
#include <QWidget>

class CDlgNotReadyPane final : public QWidget {
 public:
  CDlgNotReadyPane(QWidget* pParent, QSize size);
};
