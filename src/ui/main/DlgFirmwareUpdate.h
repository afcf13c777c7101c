#pragma once
// The firmware-update dialog: a view over CFirmwareUpdate. The image path with Browse and the
// image's version, the cameras not chosen and the update list with the four move buttons, Update
// and Exit. Each row shows the camera's version or its update status as the model words it; while
// an update runs only the lists and the rows change, and the dialog does not close.
#include <QString>
#include <functional>
#include <string>

#include "device/DeviceInfo.h"
#include "firmware/FirmwareUpdate.h"
#include "ui/skin/DlgBasic.h"

class IDeviceManager;
class CSkinButton;
class CSkinEdit;
class CSkinLabel;
class CSkinListCtrl;

class CDlgFirmwareUpdate final : public CDlgBasic {
  Q_OBJECT

 public:
  static constexpr int BACKGROUND = 446;
  static constexpr int IDC_PATH = 1002, IDC_BROWSE = 1003, IDC_UPDATE = 1004, IDC_TITLE = 1008,
                       IDC_CLOSE = 1017, IDC_UNSELECTED_LABEL = 1018, IDC_TO_UPDATE_LABEL = 1019,
                       IDC_VERSION = 1024, IDC_EXIT = 1025, IDC_UNSELECTED = 1036, IDC_TO_UPDATE = 1037,
                       IDC_MOVE_ONE = 1038, IDC_MOVE_BACK_ALL = 1039, IDC_MOVE_ALL = 1040,
                       IDC_MOVE_BACK_ONE = 1041;

  // The model is opened here and must outlive the dialog.
  CDlgFirmwareUpdate(QWidget* pParent, CFirmwareUpdate& model, IDeviceManager& devices);
  ~CDlgFirmwareUpdate() override;

  // The image chosen by Browse; empty when none was. By default the open-file dialog.
  void SetImageChooser(std::function<QString()> fnChoose) { m_fnChooseImage = std::move(fnChoose); }
  // Shows a message. By default the program's message box.
  void SetMessageSink(std::function<void(const std::u16string&)> fnShow) {
    m_fnShowMessage = std::move(fnShow);
  }

  // The actions, as the buttons and the lists' double clicks run them.
  void OnBrowse();
  void OnMoveOne();
  void OnMoveAll();
  void OnMoveBackOne();
  void OnMoveBackAll();
  void OnUpdate();
  // Exit, the close box and Escape: the dialog ends only while no update runs.
  void reject() override;

  CSkinEdit& PathEdit() { return *m_pPath; }
  CSkinLabel& VersionLabel() { return *m_pVersion; }
  CSkinListCtrl& UnselectedList() { return *m_pUnselected; }
  CSkinListCtrl& ToUpdateList() { return *m_pToUpdate; }
  CSkinButton& Button(int nId);

 protected:
  void PaintOverBackground(QPainter& painter) override;
  void closeEvent(QCloseEvent* pEvent) override;

 private:
  void CreateControls();
  void OnModelChanged(UpdateChange enChange, const UpdateTask* pTask);
  void FillLists();
  void ShowRow(const UpdateTask& task);
  void ShowControls();
  QString DefaultChooseImage();
  bool ConfirmPassword(const DeviceInfo& device);

  CFirmwareUpdate& m_model;
  IDeviceManager& m_devices;
  CSkinEdit* m_pPath = nullptr;
  CSkinLabel* m_pVersion = nullptr;
  CSkinListCtrl* m_pUnselected = nullptr;
  CSkinListCtrl* m_pToUpdate = nullptr;
  std::function<QString()> m_fnChooseImage;
  std::function<void(const std::u16string&)> m_fnShowMessage;
};
