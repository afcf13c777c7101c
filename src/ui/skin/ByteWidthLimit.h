#pragma once
// Edits of text fields that the camera keeps in a fixed number of UTF-8 bytes: typing or pasting
// that would make the text longer is refused, so nothing is cut later, and never half a character.
#include <cstddef>

class QLineEdit;

void LimitToByteWidth(QLineEdit& edit, size_t nBytes);
// A password edit: limited like any other, shown masked.
void MakePasswordEdit(QLineEdit& edit, size_t nBytes);
// Empties the edit so no copy of a secret stays in the control after use.
void WipeEdit(QLineEdit& edit);
