#pragma once
// The configuration window's camera list: a double click selects the camera for the settings pages,
// after the password prompt.
#include "ui/DlgDeviceListBase.h"

class CDlgConfigCamList final : public CDlgDeviceListBase {
  Q_OBJECT
 public:
  static constexpr int BACKGROUND = 446;

  CDlgConfigCamList(IDeviceManager& devices, CNotifyManager& notify, QWidget* pParent = nullptr);

  void OnItemDoubleClicked(int nRow) override;
};
