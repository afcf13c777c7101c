#pragma once
// The camera password dialog: the old password, the new one and its confirmation. The change is
// stored only once the camera answers that it took it; until then the dialog stays open, and a
// refusal or silence is shown on OK with the old password kept.
#include "device/CameraSelection.h"
#include "device/PasswordChange.h"
#include "ui/skin/DlgBasic.h"

class CSkinEdit;

class CDlgSystemPassword final : public CDlgBasic {
  Q_OBJECT
 public:
  static constexpr int IDC_OLD = 1419;
  static constexpr int IDC_NEW = 1260;
  static constexpr int IDC_CONFIRM = 1026;
  static constexpr int IDC_OK = 1;

  CDlgSystemPassword(QWidget* pParent, IDeviceManager& devices, CEventLoop& loop, CEngCmd& engCmd,
                     CameraKey camera);
  ~CDlgSystemPassword() override;

  void OnBtnOk();
  const CPasswordChange& Change() const { return m_change; }

 private:
  void OnChangeDone(CPasswordChange::Outcome enOutcome);
  CSkinEdit* Edit(int nId) const;
  void WipeEdits();

  IDeviceManager& m_devices;
  CameraKey m_camera;
  CPasswordChange m_change;
};
