#include "ui/skin/ByteWidthLimit.h"

#include <QLineEdit>
#include <QValidator>

#include "protocol/Utf8Width.h"

namespace {
class CByteWidthValidator final : public QValidator {
 public:
  CByteWidthValidator(size_t nBytes, QObject* pParent) : QValidator(pParent), m_nBytes(nBytes) {}
  State validate(QString& szInput, int&) const override {
    return Utf8Length(szInput.toStdU16String()) <= m_nBytes ? Acceptable : Invalid;
  }

 private:
  size_t m_nBytes;
};
}  // namespace

void LimitToByteWidth(QLineEdit& edit, size_t nBytes) {
  edit.setValidator(new CByteWidthValidator(nBytes, &edit));
}

void MakePasswordEdit(QLineEdit& edit, size_t nBytes) {
  LimitToByteWidth(edit, nBytes);
  edit.setEchoMode(QLineEdit::Password);
}

void WipeEdit(QLineEdit& edit) {
  // Overwrite before clearing: the old buffer is released with the new text's content, not the secret.
  edit.setText(QString(edit.text().size(), QChar(u' ')));
  edit.clear();
}
