#pragma once
// The language dialog: English, Simplified or Traditional Chinese. OK with another language than the
// current one marks the dialog changed; the main window then switches (and stores) the language.
#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinComboBox.h"

class CConfigFileManager;

class CDlgLanguage final : public CDlgBasic {
 public:
  CDlgLanguage(QWidget* pParent, const CConfigFileManager& config);

  bool IsChanged() const { return m_bChanged; }
  uint16_t ChosenLanguage() const { return m_wChosen; }
  CSkinComboBox& LanguageBox() { return *m_pLanguage; }
  void OnOK();

  // The offered languages in list order.
  static constexpr uint16_t kLanguageIds[] = {9, 0x804, 0x404};

 private:
  CSkinComboBox* m_pLanguage;
  bool m_bChanged = false;
  uint16_t m_wChosen = 0;
};
