/*
 * An empty child widget fixed at the size it is given.
 */
#include "ui/main/DlgNotReady.h"

CDlgNotReadyPane::CDlgNotReadyPane(QWidget* pParent, QSize size) : QWidget(pParent) { setFixedSize(size); }
