#pragma once
// The program's modal message: a title, the message and OK (and, unless hidden, Cancel).
#include <string>

#include "ui/skin/DlgBasic.h"

class CSkinButton;
class CSkinLabel;

class CDlgMessageBox final : public CDlgBasic {
  Q_OBJECT

 public:
  enum Result { IDOK = 1, IDCANCEL = 2 };
  static constexpr int kBackground = 456;
  static constexpr int IDC_TITLE = 1000;
  static constexpr int IDC_MESSAGE = 1001;

  explicit CDlgMessageBox(QWidget* pParent = nullptr);

  // The dialog keeps its own copy.
  void SetText(const QString& szText);
  void SetText(const std::u16string& szText);
  void ShowCancel(bool bShow);
  // Runs modally: IDOK or IDCANCEL (Cancel, Escape or closing).
  int DoModal();

  CSkinButton* OkButton() const { return m_pOk; }
  CSkinButton* CancelButton() const { return m_pCancel; }
  CSkinLabel* MessageLabel() const { return m_pMessage; }

  // Shows a message with OK only.
  static int Show(QWidget* pParent, const QString& szText);

 private:
  void SetTexts();
  void PlaceMessage();

  CSkinLabel* m_pTitle;
  CSkinLabel* m_pMessage;
  CSkinButton* m_pOk;
  CSkinButton* m_pCancel;
  QString m_szText;
};
