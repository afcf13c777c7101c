#pragma once
// The preset manager: one row for each preset number from 0 to the camera's count with its name;
// names are added, changed, deleted and cleared in a working copy, and Save sends the camera only
// what changed (sets, then deletes) and asks it for its presets again.
#include "device/CameraSelection.h"
#include "device/PtzPresets.h"
#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinEdit.h"
#include "ui/skin/SkinListCtrl.h"

class IDeviceManager;
class CEngCmd;

class CDlgPTZPreset final : public CDlgBasic {
 public:
  CDlgPTZPreset(QWidget* pParent, IDeviceManager& devices, CEngCmd& engCmd, CameraKey camera);

  enum Command { CMD_ADD, CMD_CHANGE, CMD_DELETE, CMD_CLEAR, CMD_SAVE, CMD_CANCEL, COMMAND_COUNT };
  CSkinListCtrl& List() { return *m_pList; }
  CSkinEdit& NameEdit() { return *m_pName; }
  CSkinButton& Button(Command enCommand) { return *m_buttons[size_t(enCommand)]; }
  const PresetNames& Edited() const { return m_edited; }

  void OnRowChanged();
  void OnAddOrChange();
  void OnDelete();
  void OnClear();
  void OnSave();

 private:
  void CreateControls();
  void SetRowName(int nRow, const QString& szName);

  IDeviceManager& m_devices;
  CEngCmd& m_engCmd;
  CameraKey m_camera;
  uint8_t m_byNameLength = 0;
  PresetNames m_original;  // the camera's names when the dialog opened
  PresetNames m_edited;
  CSkinListCtrl* m_pList = nullptr;
  CSkinEdit* m_pName = nullptr;
  std::array<CSkinButton*, COMMAND_COUNT> m_buttons{};
};
