#pragma once
// The live-view camera list: sorting by address or name (each press flips the direction), a new
// search, names in red while two listed cameras share an address, the stream menu on the selected
// camera's row, and a double click that selects the camera for live view.
#include "ui/DlgDeviceListBase.h"

class CSkinButton;
class QMenu;

class CDlgRealplayCamList final : public CDlgDeviceListBase {
  Q_OBJECT
 public:
  static constexpr int DUPLICATE_CHECK_MS = 2000;
  static constexpr int MENU_MAIN_STREAM = 10;
  static constexpr int MENU_SUB_STREAM = 11;

  CDlgRealplayCamList(IDeviceManager& devices, CNotifyManager& notify, QWidget* pParent = nullptr);

  void OnItemDoubleClicked(int nRow) override;
  // The stream menu for the row when it holds the selected camera; null otherwise.
  QMenu* StreamMenuFor(int nRow);
  // Menu item 10 (main stream) or 11 (sub stream).
  void ChooseStream(int nMenuItem);

  CSkinButton* SortAddressButton() const { return m_pSortAddress; }
  CSkinButton* SortNameButton() const { return m_pSortName; }
  CSkinButton* SearchButton() const { return m_pSearch; }

  void SortByAddress() { Sort(DeviceSortKey::Address); }
  void SortByName() { Sort(DeviceSortKey::Name); }
  void SearchAgain();
  void CheckDuplicateAddresses();

 protected:
  void RenewTexts() override;

 private:
  void Sort(DeviceSortKey enKey);
  void OnItemRightClicked(int nRow, QPoint globalPos);

  DeviceSortKey m_enSortKey = DeviceSortKey::Name;
  bool m_bAscending = false;  // flipped before each rebuild: the first press sorts ascending
  CSkinButton* m_pSortAddress = nullptr;
  CSkinButton* m_pSortName = nullptr;
  CSkinButton* m_pSearch = nullptr;
  QMenu* m_pStreamMenu = nullptr;
  QTimer m_duplicateTimer;
};
