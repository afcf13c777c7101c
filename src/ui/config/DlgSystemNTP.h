#pragma once
// The camera clock dialog: the computer's local time, running on, and the button that sets the
// camera's clock to the time shown.
#include <QDateTime>
#include <QTimer>

#include "device/CameraSelection.h"
#include "ui/skin/DlgBasic.h"

class CEngCmd;
class QDateTimeEdit;

class CDlgSystemNTP final : public CDlgBasic {
  Q_OBJECT
 public:
  static constexpr int BACKGROUND = 469;
  static constexpr int IDC_TIME = 1031;
  static constexpr int IDC_SET = 1038;
  static constexpr int REFRESH_MS = 1000;

  CDlgSystemNTP(QWidget* pParent, IDeviceManager& devices, CEngCmd& engCmd, CameraKey camera);

  // Shows the time (the timer shows the computer's local time).
  void ShowTime(const QDateTime& time);
  void OnBtnSet();

 private:
  IDeviceManager& m_devices;
  CEngCmd& m_engCmd;
  CameraKey m_camera;
  QDateTimeEdit* m_pTime;
  QTimer m_timer;
};
