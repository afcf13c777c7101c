#pragma once
// Plain edit box with a one-pixel frame one pixel outside its text area; the gap is white.
#include <QLineEdit>
#include <string>

class CSkinEdit final : public QLineEdit {
  Q_OBJECT

 public:
  explicit CSkinEdit(QWidget* pParent = nullptr, int nId = 0);
  std::u16string GetText() const { return text().toStdU16String(); }

 protected:
  void paintEvent(QPaintEvent* pEvent) override;
};
