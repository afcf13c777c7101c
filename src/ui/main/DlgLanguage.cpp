/*
 * Offers the languages of kLanguageIds in a combo box with the current one selected. On OK it
 * records the chosen id and whether it differs from the current language, then accepts.
 */
#include "ui/main/DlgLanguage.h"

#include <iterator>

#include "config/ConfigFileManager.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "ui/UiText.h"
#include "ui/main/DialogFrame.h"

namespace {
// Same order as kLanguageIds; entry i's caption names language i.
constexpr uint32_t kLanguageTextIds[] = {IDS_LANGUAGE_ENGLISH, IDS_LANGUAGE_CHINESE_SIP,
                                         IDS_LANGUAGE_CHINESE_TRA};
}  // namespace

CDlgLanguage::CDlgLanguage(QWidget* pParent, const CConfigFileManager& config)
    : CDlgBasic(pParent, Kind::Dialog), m_pLanguage(new CSkinComboBox(this)) {
  const DialogFrame frame = MakeDialogFrame(*this, IDS_LANGUAGE_SELECT, /*bCloseButton=*/true);
  CSkinLabel* pLabel = MakeLabel(*this, {50, 90, 65, 18});
  pLabel->SetBuddy(m_pLanguage);
  pLabel->SetText(GetText(IDS_LANGUAGE));
  SetFirstFocus(m_pLanguage);
  m_pLanguage->setGeometry(125, 85, 165, 24);
  m_pLanguage->SetDropImage("PictureSkin\\Dropdown.jpg", 3, false);
  const uint16_t wCurrent = GetLanguageTable().GetLanguageId();
  for (size_t i = 0; i < std::size(kLanguageIds); ++i) {
    m_pLanguage->AddString(GetText(kLanguageTextIds[i]));
    if (kLanguageIds[i] == wCurrent) m_pLanguage->SetCurSel(static_cast<int>(i));
  }
  AddStartupCheckBox(*this, config);
  connect(frame.pOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
}

void CDlgLanguage::OnOK() {
  const int nIndex = m_pLanguage->GetCurSel();
  // With no selection (index -1), m_wChosen stays 0 and m_bChanged stays false, yet the dialog is
  // still accepted.
  if (nIndex >= 0 && static_cast<size_t>(nIndex) < std::size(kLanguageIds)) {
    m_wChosen = kLanguageIds[nIndex];
    m_bChanged = m_wChosen != GetLanguageTable().GetLanguageId();
    VLOG(3, "CDlgLanguage::OnOK: language %u, changed:%d", m_wChosen, m_bChanged ? 1 : 0);
  }
  accept();
}
