/*
 * Lists the local IPv4 addresses in a combo box with the stored card index selected; OK writes the
 * chosen index and its address to the config. The two-argument constructor asks the socket layer
 * for the current addresses and hands them to the three-argument one, which works on any list it
 * is given.
 */
#include "ui/main/DlgNetworkAdapter.h"

#include "config/ConfigFileManager.h"
#include "lang/TextIds.h"
#include "net/IpText.h"
#include "net/LocalIp.h"
#include "net/SocketBase.h"
#include "platform/TextConv.h"
#include "ui/UiText.h"
#include "ui/main/DialogFrame.h"

CDlgNetworkAdapter::CDlgNetworkAdapter(QWidget* pParent, CConfigFileManager& config)
    : CDlgNetworkAdapter(pParent, config, CSocketBase::GetLocalIPs()) {}

CDlgNetworkAdapter::CDlgNetworkAdapter(QWidget* pParent, CConfigFileManager& config,
                                       std::vector<uint32_t> addresses)
    : CDlgBasic(pParent, Kind::Dialog),
      m_config(config),
      m_addresses(std::move(addresses)),
      m_pAdapter(new CSkinComboBox(this)) {
  const DialogFrame frame = MakeDialogFrame(*this, IDS_NETWORK_ADAPTER_TITLE, /*bCloseButton=*/false);
  frame.pCancel->hide();
  frame.pOk->move(140, 170);
  CSkinLabel* pLabel = MakeLabel(*this, {20, 50, 300, 25});
  pLabel->SetBuddy(m_pAdapter);
  pLabel->SetText(GetText(IDS_NETWORK_ADAPTER_LABEL));
  SetFirstFocus(m_pAdapter);
  m_pAdapter->setGeometry(23, 80, 300, 24);
  m_pAdapter->SetDropImage("PictureSkin\\Dropdown.jpg", 3, false);
  for (uint32_t ulAddress : m_addresses) m_pAdapter->AddString(Utf8ToUtf16(DottedIp(ulAddress)));
  // A stored index past the end of the list selects nothing (-1): with two addresses a stored 3
  // leaves the box empty.
  m_pAdapter->SetCurSel(m_config.GetNetworkCardIndex() < static_cast<int>(m_addresses.size())
                            ? m_config.GetNetworkCardIndex()
                            : -1);
  AddStartupCheckBox(*this, config);
  connect(frame.pOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
}

void CDlgNetworkAdapter::OnOK() {
  const int nIndex = m_pAdapter->GetCurSel();
  // With no selection or one out of range, index 0 is stored; with an empty list the stored
  // address is 0, so m_addresses is never indexed.
  m_nChosen = nIndex >= 0 && static_cast<size_t>(nIndex) < m_addresses.size() ? nIndex : 0;
  m_config.SetNetworkCardIndex(m_nChosen);
  m_config.SetLocalIp(m_addresses.empty() ? 0 : m_addresses[m_nChosen]);
  accept();
}
