#pragma once
// The PTZ page of the camera-setting pane: fourteen press-and-hold buttons (a press sends the move
// with the two speeds, the release the stop), the horizontal and vertical speed boxes (0-255), start
// and stop of the automatic scan, the preset list that turns the camera to a preset, and the buttons
// that open the preset manager and the patrol schedule.
#include <array>
#include <functional>

#include "device/NotifyIds.h"
#include "protocol/CmdViewer.h"
#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinComboBox.h"
#include "ui/skin/SkinEdit.h"
#include "ui/skin/SkinLabel.h"

class IDeviceManager;
class CNotifyManager;
class CEngCmd;
class QDialog;

class CDlgCamSetPTZ final : public CDlgBasic, private INotifySink {
 public:
  static constexpr int MOVE_BUTTON_COUNT = 14;

  CDlgCamSetPTZ(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify, CEngCmd& engCmd);
  ~CDlgCamSetPTZ() override;

  // Runs the preset manager and the patrol dialog modally; the owner's runner (tests answer them).
  void SetDialogRunner(std::function<int(QDialog&)> fnRun) { m_fnRunDialog = std::move(fnRun); }

  CSkinButton& MoveButton(int nIndex) { return *m_moves[size_t(nIndex)]; }
  PtzAction MoveAction(int nIndex) const;
  CSkinEdit& HorizontalSpeed() { return *m_pHorizontalSpeed; }
  CSkinEdit& VerticalSpeed() { return *m_pVerticalSpeed; }
  CSkinButton& StartScanButton() { return *m_pStartScan; }
  CSkinButton& StopScanButton() { return *m_pStopScan; }
  CSkinButton& PresetManagerButton() { return *m_pPresetManager; }
  CSkinButton& PatrolButton() { return *m_pPatrol; }
  CSkinComboBox& PresetChoice() { return *m_pPresets; }

  // Fills the preset list and the scan buttons from the selected camera.
  void Refresh();

  static constexpr uint32_t kNotifyIds[] = {DWORD_NOTIFYID_LANGUAGE_CHANGED,
                                            DWORD_NOTIFYID_CAMERA_SELECT_REALTIME,
                                            DWORD_NOTIFYID_CAMERA_INFO_COMMON};

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;
  void PaintOverBackground(QPainter& painter) override;
  void CreateControls();
  void SetTexts();
  void OnMovePressed(PtzAction enAction);
  void OnMoveReleased();
  void OnScan(bool bStart);
  void OnGotoPreset(int nIndex);
  void OnPresetManager();
  void OnPatrol();
  int RunDialog(QDialog& dialog);

  IDeviceManager& m_devices;
  CNotifyManager& m_notify;
  CEngCmd& m_engCmd;
  std::function<int(QDialog&)> m_fnRunDialog;
  std::array<CSkinButton*, MOVE_BUTTON_COUNT> m_moves{};
  std::array<CSkinLabel*, 3> m_labels{};
  CSkinEdit* m_pHorizontalSpeed = nullptr;
  CSkinEdit* m_pVerticalSpeed = nullptr;
  CSkinButton* m_pStartScan = nullptr;
  CSkinButton* m_pStopScan = nullptr;
  CSkinButton* m_pPresetManager = nullptr;
  CSkinButton* m_pPatrol = nullptr;
  CSkinComboBox* m_pPresets = nullptr;
};
