#pragma once
// The network-card dialog: the local IPv4 addresses, the stored one selected. OK stores the chosen
// index and its address; they take effect at the next start.
#include <cstdint>
#include <vector>

#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinComboBox.h"

class CConfigFileManager;

class CDlgNetworkAdapter final : public CDlgBasic {
 public:
  // addresses: the local address list in host order.
  CDlgNetworkAdapter(QWidget* pParent, CConfigFileManager& config, std::vector<uint32_t> addresses);
  // The current local address list.
  CDlgNetworkAdapter(QWidget* pParent, CConfigFileManager& config);

  CSkinComboBox& AdapterBox() { return *m_pAdapter; }
  // The index OK stored; 0 until then.
  int ChosenIndex() const { return m_nChosen; }
  void OnOK();

 private:
  CConfigFileManager& m_config;
  std::vector<uint32_t> m_addresses;
  CSkinComboBox* m_pAdapter;
  int m_nChosen = 0;
};
