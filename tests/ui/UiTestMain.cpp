// Runs the UI tests inside one QApplication on the offscreen platform (unless another is asked for,
// e.g. xcb under Xvfb for screenshots), in the build folder where the skin artwork lies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  if (chdir(VELMORA_BUILD_DIR) != 0) return 1;
  return RUN_ALL_TESTS();
}
