#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "SkinTestSupport.h"
#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "platform/Paths.h"
#include "ui/skin/BalloonTip.h"
#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SkinLabel.h"

namespace {
constexpr int kEditId = 1417;

class CTestDialog final : public CDlgBasic {
 public:
  explicit CTestDialog(QWidget* pParent = nullptr, Kind enKind = Kind::Dialog) : CDlgBasic(pParent, enKind) {}
};

// Runs the balloon's 50 ms steps without waiting for them.
int TicksUntilClosed(CBalloonTip& balloon, int nLimit) {
  for (int nTicks = 1; nTicks <= nLimit; ++nTicks) {
    balloon.OnTick();
    if (!balloon.IsOpen()) return nTicks;
  }
  return -1;
}
}  // namespace

// Every built-in background exists in the artwork and gives the window its size.
TEST(DlgBasicTest, BuiltInBackgroundsFixTheWindowSize) {
  const struct {
    int nNumber;
    QSize size;
  } cases[] = {{443, {298, 231}}, {451, {724, 33}}, {456, {272, 183}}, {466, {668, 620}}, {484, {350, 410}}};
  for (const auto& c : cases) {
    CTestDialog dialog;
    ASSERT_TRUE(dialog.SetBackground(c.nNumber)) << c.nNumber;
    EXPECT_EQ(dialog.size(), c.size) << c.nNumber;
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  }
  for (int nNumber = 443; nNumber <= 484; ++nNumber) {
    const bool bUnused =
        nNumber == 444 || nNumber == 447 || nNumber == 448 || nNumber == 450 || nNumber == 471;
    EXPECT_EQ(SkinBackground(nNumber).isNull(), bUnused) << nNumber;
    if (!bUnused) {
      EXPECT_EQ(LogicalSize(SkinBackground(nNumber)), SkinBackgroundSize(nNumber)) << nNumber;
    }
  }
  // A missing picture changes nothing.
  CTestDialog dialog;
  ASSERT_TRUE(dialog.SetBackground(468));
  EXPECT_FALSE(dialog.SetBackground(444));
  EXPECT_FALSE(dialog.SetBackgroundFile("PictureSkin\\NoSuchPicture.jpg"));
  EXPECT_EQ(dialog.size(), QSize(350, 203));
  EXPECT_TRUE(dialog.SetBackgroundFile("PictureSkin\\Dlg_CameraMicSet.jpg"));
}

// A skin path is tried in the current folder first, then beside the program; '\' counts as '/'.
TEST(DlgBasicTest, SkinPathsResolveInTheCurrentFolderThenBesideTheProgram) {
  const QString szProgramDir = QString::fromStdString(Paths::ProgramDir().string());
  const QString szRelative = QString("SkinLookupTest%1/Pic.png").arg(getpid());
  CStripFiles files;
  const QString szCurrent = QDir::currentPath();
  QTemporaryDir otherFolder;
  ASSERT_TRUE(QDir::setCurrent(otherFolder.path()));

  const QString szSkinPath = QString(szRelative).replace('/', '\\');
  EXPECT_TRUE(ResolveSkinPath(szSkinPath).isEmpty());
  ASSERT_TRUE(QDir(szProgramDir).mkpath(szRelative.section('/', 0, 0)));
  ASSERT_TRUE(QFile::copy(files.Strip(1), szProgramDir + "/" + szRelative));
  EXPECT_EQ(ResolveSkinPath(szSkinPath), szProgramDir + "/" + szRelative);
  ASSERT_TRUE(QDir().mkpath(szRelative.section('/', 0, 0)));
  ASSERT_TRUE(QFile::copy(files.Strip(1), szRelative));
  EXPECT_EQ(ResolveSkinPath(szSkinPath), szRelative);
  EXPECT_FALSE(SkinImage(szSkinPath).isNull());

  QDir(szProgramDir + "/" + szRelative.section('/', 0, 0)).removeRecursively();
  QDir::setCurrent(szCurrent);
}

// Frameless dialogs move when their background is dragged, not when a control is; panes never move.
TEST(DlgBasicTest, DraggingTheBackgroundMovesTopLevelWindowsOnly) {
  const struct {
    const char* pszName;
    CDlgBasic::Kind enKind;
    QPoint press;
    bool bMoves;
  } cases[] = {
      {"background of a dialog", CDlgBasic::Kind::Dialog, {150, 100}, true},
      {"button on a dialog", CDlgBasic::Kind::Dialog, {45, 155}, false},
      {"background of a pane", CDlgBasic::Kind::ChildPane, {150, 100}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    QWidget host;
    host.resize(400, 300);
    CTestDialog dialog(c.enKind == CDlgBasic::Kind::ChildPane ? &host : nullptr, c.enKind);
    dialog.SetBackground(456);
    CSkinButton button(&dialog);
    button.SetImage("PictureSkin\\Btn_Apply_Gray.jpg", 3);
    button.move(40, 150);
    QWidget& window = c.enKind == CDlgBasic::Kind::ChildPane ? host : static_cast<QWidget&>(dialog);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint pressAt = dialog.mapTo(&window, c.press);
    const QPoint before = dialog.mapToGlobal(QPoint(0, 0));
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, pressAt);
    QTest::mouseMove(window.windowHandle(), pressAt + QPoint(30, 20));
    // The pointer stays where it went; a window that followed it has it back at the pressed point.
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {},
                        c.bMoves ? pressAt : pressAt + QPoint(30, 20));
    QApplication::processEvents();
    const QPoint moved = dialog.mapToGlobal(QPoint(0, 0)) - before;
    EXPECT_EQ(moved, c.bMoves ? QPoint(30, 20) : QPoint(0, 0));
  }
}

// A label shows the owner's background beneath it, or white when the owner has none.
TEST(SkinLabelTest, CopiesTheOwnersBackgroundBeneathItself) {
  CStripFiles files;
  const QPixmap background(files.Gradient({200, 100}));
  QWidget owner;
  owner.resize(200, 100);
  CSkinLabel withBackground(&owner), without(&owner);
  withBackground.setGeometry(30, 20, 60, 20);
  withBackground.SetFormat(QFont(), CSkinLabel::DT_SINGLELINE, &background);
  without.setGeometry(100, 60, 60, 20);
  without.SetFormat(QFont());
  const QImage image = withBackground.grab().toImage();
  for (const QPoint at : {QPoint(0, 0), QPoint(59, 19), QPoint(45, 3)})
    EXPECT_EQ(image.pixelColor(at), QColor((30 + at.x()) % 256, (20 + at.y()) % 256, 128))
        << at.x() << "," << at.y();
  EXPECT_EQ(without.grab().toImage().pixelColor(59, 19), QColor(Qt::white));

  withBackground.SetText(QString(300, 'x'));
  EXPECT_EQ(withBackground.Text().size(), CSkinLabel::kMaxText);
}

TEST(SkinLabelTest, FormatFlagsMapToAlignment) {
  const struct {
    unsigned uFormat;
    int nFlags;
  } cases[] = {
      {CSkinLabel::DT_BOTTOM, Qt::AlignLeft | Qt::AlignTop},
      {CSkinLabel::DT_CENTER | CSkinLabel::DT_VCENTER | CSkinLabel::DT_SINGLELINE,
       Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine},
      {CSkinLabel::DT_RIGHT | CSkinLabel::DT_SINGLELINE, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine},
      {CSkinLabel::DT_VCENTER, Qt::AlignLeft | Qt::AlignTop},  // vertical centring needs one line
      {CSkinLabel::DT_CENTER | CSkinLabel::DT_WORDBREAK, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap},
  };
  for (const auto& c : cases) EXPECT_EQ(CSkinLabel::QtFlags(c.uFormat), c.nFlags) << c.uFormat;
}

// Error balloons stay 3000 ms with the error icon, OK balloons 1000 ms; a new one replaces the old; a
// hidden control gets none; a click closes it at once.
TEST(BalloonTipTest, TimingsReplacementAndClosing) {
  GetLanguageTable().LoadLanguage(9);
  CTestDialog dialog;
  dialog.SetBackground(468);
  CSkinButton edit(&dialog, kEditId), hidden(&dialog, 1267);
  edit.move(100, 100);
  hidden.hide();
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  CBalloonTip& balloon = CBalloonTip::Instance();

  const struct {
    bool bError;
    int nTicks;
  } cases[] = {{true, 3000 / CBalloonTip::kTick_ms}, {false, 1000 / CBalloonTip::kTick_ms}};
  for (const auto& c : cases) {
    dialog.ShowBalloon(kEditId, IDS_HINT_INVALIDIP, c.bError);
    ASSERT_TRUE(balloon.IsOpen());
    EXPECT_EQ(balloon.Text(), "Invalid IP address!");
    EXPECT_EQ(TicksUntilClosed(balloon, 100), c.nTicks) << c.bError;
  }

  dialog.ShowBalloon(kEditId, IDS_HINT_INVALIDIP, true);
  dialog.ShowBalloon(&dialog, "Saved", true);  // ready texts stay 1000 ms, error or not
  EXPECT_EQ(balloon.Target(), &dialog);
  EXPECT_EQ(balloon.RemainingMs(), 1000);

  dialog.ShowBalloon(1267, IDS_HINT_INVALIDIP, true);
  EXPECT_EQ(balloon.Target(), &dialog) << "a hidden control must not take the balloon";

  QTest::mouseClick(&balloon, Qt::RightButton);
  EXPECT_FALSE(balloon.IsOpen());
}

TEST(BalloonTipTest, HidesWhileTheOwnerWindowIsHidden) {
  CTestDialog dialog;
  dialog.SetBackground(468);
  CSkinButton target(&dialog, kEditId);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  CBalloonTip& balloon = CBalloonTip::Instance();
  dialog.ShowBalloon(kEditId, IDS_HINT_INVALIDIP, true);
  ASSERT_TRUE(balloon.isVisible());
  dialog.hide();
  balloon.OnTick();
  EXPECT_FALSE(balloon.isVisible());
  EXPECT_TRUE(balloon.IsOpen());
  dialog.show();
  balloon.OnTick();
  EXPECT_TRUE(balloon.isVisible());
  balloon.Close();
}

// On a high-density screen (run with QT_SCALE_FACTOR=2) the @2x pictures are drawn at the same
// logical size, so windows keep their pixel sizes and render sharp; otherwise the 1x pictures.
TEST(HighDensityTest, PicturesKeepTheirLogicalSizeAtEveryScale) {
  if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") {
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
  }
  const qreal dExpectedRatio = qApp->devicePixelRatio() > 1.0 ? 2.0 : 1.0;
  const QPixmap strip = SkinImage("PictureSkin\\Btn_Close.jpg");
  ASSERT_FALSE(strip.isNull());
  EXPECT_EQ(strip.devicePixelRatio(), dExpectedRatio);
  EXPECT_EQ(LogicalSize(strip), QSize(84, 24));
  EXPECT_EQ(strip.size(), QSize(84, 24) * dExpectedRatio);

  CTestDialog dialog;
  ASSERT_TRUE(dialog.SetBackground(456));
  EXPECT_EQ(dialog.size(), QSize(272, 183));
  CSkinButton button(&dialog);
  button.SetImage("PictureSkin\\Btn_Close.jpg", 3);
  EXPECT_EQ(button.size(), QSize(28, 24));
}

// A title sits in the title band above the accent line, its text vertically centred on the band
// and at least the title row's margin away from the left edge; the width a window gives it stays.
TEST(DlgBasicTest, TitlesSitInTheTitleBandWithTheRowsMargin) {
  const struct {
    QRect given;
    QRect placed;
  } cases[] = {{{6, 9, 135, 20}, {12, 0, 135, 30}},
               {{6, 10, 135, 20}, {12, 0, 135, 30}},
               {{12, 10, 155, 20}, {12, 0, 155, 30}},
               {{40, 4, 100, 20}, {40, 0, 100, 30}}};
  for (const auto& c : cases) {
    CTestDialog dialog;
    ASSERT_TRUE(dialog.SetBackground(468));
    CSkinLabel* pTitle = dialog.AddTitle(c.given);
    EXPECT_EQ(pTitle->geometry(), c.placed) << c.given.x() << "," << c.given.y();
    EXPECT_EQ(pTitle->font(), dialog.NormalFont());
  }
  // The band is the artwork's: title-band colour above the accent line, the line itself below.
  CTestDialog dialog;
  ASSERT_TRUE(dialog.SetBackground(468));
  const QImage background = dialog.Background().toImage();
  const int nBandBottom = background.pixelColor(200, 28 * background.height() / 203).blue();
  const int nAccent = background.pixelColor(200, 31 * background.height() / 203).blue();
  EXPECT_LT(nBandBottom, 100);
  EXPECT_GT(nAccent, 180);
}
