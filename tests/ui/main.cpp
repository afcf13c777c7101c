// The UI tests run Qt on the offscreen platform unless another is set, in English.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "lang/LanguageTable.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  GetLanguageTable().LoadLanguage(9);  // the windows show the English texts
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
