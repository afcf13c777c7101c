#pragma once
// The patrol schedule dialog: the enable box, the presets of each of the tour groups 1 to 9 and the
// time ranges, which never overlap. It edits a copy of the camera's schedule; OK sends it and keeps
// it in the camera's record.
#include <QTimeEdit>

#include "device/CameraSelection.h"
#include "device/PatrolEditor.h"
#include "device/PtzPresets.h"
#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinCheckBox.h"
#include "ui/skin/SkinComboBox.h"
#include "ui/skin/SkinListCtrl.h"

class IDeviceManager;
class CEngCmd;

class CDlgPTZScanSchedule final : public CDlgBasic {
 public:
  CDlgPTZScanSchedule(QWidget* pParent, IDeviceManager& devices, CEngCmd& engCmd, CameraKey camera);

  enum Command {
    CMD_ADD_PRESET,
    CMD_DELETE_PRESET,
    CMD_CLEAR_PRESETS,
    CMD_ADD_RANGE,
    CMD_DELETE_RANGE,
    CMD_OK,
    CMD_CANCEL,
    COMMAND_COUNT
  };
  CSkinCheckBox& EnableBox() { return *m_pEnable; }
  CSkinComboBox& PresetChoice() { return *m_pPresets; }
  CSkinListCtrl& GroupList() { return *m_pGroups; }
  CSkinListCtrl& GroupPresetList() { return *m_pGroupPresets; }
  CSkinListCtrl& RangeList() { return *m_pRanges; }
  QTimeEdit& StartTime() { return *m_pStart; }
  QTimeEdit& EndTime() { return *m_pEnd; }
  CSkinButton& Button(Command enCommand) { return *m_buttons[size_t(enCommand)]; }

  void OnGroupChanged();
  void OnAddPreset();
  void OnDeletePreset();
  void OnClearPresets();
  void OnAddRange();
  void OnDeleteRange();
  void OnOk();

 private:
  void CreateControls();
  void FillRanges();
  // The tour group of the selected row of the group list, or -1.
  int SelectedGroup() const;
  QString PresetText(uint8_t byPreset) const;

  IDeviceManager& m_devices;
  CEngCmd& m_engCmd;
  CameraKey m_camera;
  PresetNames m_names;
  bool m_bAutoPatrol360 = false;
  PatrolSchedule m_work;
  PatrolRanges m_ranges;
  CSkinCheckBox* m_pEnable = nullptr;
  CSkinComboBox* m_pPresets = nullptr;
  CSkinListCtrl* m_pGroups = nullptr;
  CSkinListCtrl* m_pGroupPresets = nullptr;
  CSkinListCtrl* m_pRanges = nullptr;
  QTimeEdit* m_pStart = nullptr;
  QTimeEdit* m_pEnd = nullptr;
  std::array<CSkinButton*, COMMAND_COUNT> m_buttons{};
};
