#pragma once
// Base of the device lists: the skinned list of the cameras the device manager knows (number, name,
// recording-state icon) under the list title, kept current by the camera notifications, with the
// password prompt that every list runs before it selects a camera. Subclasses say what a double
// click selects.
#include <QTimer>

#include "device/IDeviceManager.h"
#include "device/NotifyIds.h"
#include "ui/DeviceListRows.h"
#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinListCtrl.h"

class CNotifyManager;
class CSkinLabel;

class CDlgDeviceListBase : public CDlgBasic, protected INotifySink {
  Q_OBJECT
 public:
  static constexpr int BACKGROUND = 449;
  static constexpr int ROW_HEIGHT = 17;
  static constexpr int COLUMN_WIDTHS[3] = {40, 175, 30};
  static constexpr int BLINK_MS = 500;
  static constexpr QColor kDuplicateColour{255, 0, 0};
  static constexpr const char* kStatusPicture = "PictureSkin\\Pic_CamStatus.jpg";
  static constexpr int STATUS_FRAMES = 9;

  CDlgDeviceListBase(IDeviceManager& devices, CNotifyManager& notify, bool bShowAddress, QWidget* pParent);
  ~CDlgDeviceListBase() override;

  const CDeviceListRows& Rows() const { return m_rows; }
  CSkinListCtrl* List() const { return m_pList; }
  CSkinLabel* Title() const { return m_pTitle; }
  // What a double click on the row does (nothing for a row index below 0).
  virtual void OnItemDoubleClicked(int nRow) = 0;
  // A double click on the camera's row, as the user makes it: the row becomes the current one and
  // scrolls into view, then the list's double-click handler runs. False when the camera has no row.
  bool DoubleClickCamera(uint32_t dwDVIPID);

 protected:
  static constexpr uint32_t kNotifyIds[] = {
      DWORD_NOTIFYID_MODE_PLAYBACK,          DWORD_NOTIFYID_LANGUAGE_CHANGED,
      DWORD_NOTIFYID_CAMERA_EXIST_ONLINE,    DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE,
      DWORD_NOTIFYID_CAMERA_LIST_INFO,       DWORD_NOTIFYID_SCAN_FINISH,
      DWORD_NOTIFYID_CAMERA_SELECT_REALTIME, DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME,
      DWORD_NOTIFYID_CAMERA_SELECT_PLAYBACK, DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_PLAYBACK,
  };
  void NotifySink(uint32_t dwNotifyID, void* pData) override;
  // Titles, tooltips and menu texts in the current language.
  virtual void RenewTexts();

  // The camera of the row; null (a program error, logged) when the record is gone.
  DeviceInfo* DeviceOfRow(int nRow) const;
  // The camera's record when it needs no password, the stored one passes, or the user gave one that
  // does; null otherwise. The record is looked up again after the password dialog, during which the
  // device manager may have forgotten the camera (then null too).
  DeviceInfo* ConfirmPassword(DeviceInfo& device);
  // Rebuilds the rows in the order and shows them.
  void Rebuild(DeviceSortKey enKey, bool bAscending);
  // Shows the rows of the span in place of the ones shown there before; the list repaints and
  // announces only the rows that differ.
  void ShowSpan(const DeviceRowSpan& span);
  // Shows the rows from nFrom again, as after a change of their texts or marks.
  void RefreshRows(size_t nFrom);
  void SetListGeometry(int nX, int nY, int nWidth, int nHeight);

  IDeviceManager& m_devices;
  CNotifyManager& m_notify;
  CDeviceListRows m_rows;
  CSkinLabel* m_pTitle = nullptr;
  CSkinListCtrl* m_pList = nullptr;

 private:
  // The list's line for the row: the selected camera's line is marked active.
  SkinListRow LineOf(const DeviceListRow& row, const DeviceInfo* pSelected) const;

  QTimer m_blinkTimer;
  bool m_bBlinkPhase = false;
  QTimer m_titleTimer;  // the search-finished title goes back to the list title
};
