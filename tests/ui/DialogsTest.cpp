// The main window's dialogs: the snapshot is saved once under a name that stays in the chosen
// folder; the network-card dialog stores the chosen index and its address; the command line.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../unit/FileSizeLimit.h"
#include "MainWindowFixture.h"
#include "config/ConfigFileManager.h"
#include "ui/VelmoraOptions.h"
#include "ui/main/DlgNetworkAdapter.h"
#include "ui/main/DlgShortcutKeySnapshot.h"

namespace uitest {
namespace {

// Each path separator in the camera name becomes '_' and a leading '.' gets a '_' in front, so
// "../../etc/x" turns into ".._.._etc_x" and then "_.._.._etc_x". Other characters, non-Latin ones
// included, pass through unchanged, and a '-' and the time as fourteen digits come before ".png".
TEST(SnapshotNameTest, CameraNameAndTimeInTheFolderWhateverTheName) {
  const QDateTime time(QDate(2026, 12, 16), QTime(23, 5, 9));
  struct Case {
    const char16_t* szCamera;
    const char* szFile;
  };
  const Case cases[] = {
      {u"Porch", "Porch-20261216230509.png"}, {u"../../etc/x", "_.._.._etc_x-20261216230509.png"},
      {u"a\\b", "a_b-20261216230509.png"},    {u".hidden", "_.hidden-20261216230509.png"},
      {u"门口", "门口-20261216230509.png"},
  };
  for (const Case& c : cases) {
    // The folder and the file name are joined with '/', and the whole path is compared.
    const QString szPath = CDlgShortcutKeySnapshot::ProposedFileName(c.szCamera, time, "/home/u/Pictures");
    EXPECT_EQ(szPath, QString("/home/u/Pictures/") + QString::fromUtf8(c.szFile));
  }
}

TEST_F(MainWindowTest, SnapshotIsSavedOnceToTheChosenFile) {
  // The proposed name is checked only for its "Porch-" start, which comes from the camera that
  // SelectedCamera picks.
  SelectedCamera();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString szTaken = dir.filePath("taken.png");
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(szTaken));
  const QString szChosen = dir.filePath("saved.png");
  // The empty file already exists under the chosen name, so the size check after the save shows
  // that the new picture replaced it.
  QFile(szChosen).open(QIODevice::WriteOnly);  // an older file of that name is replaced

  CDlgShortcutKeySnapshot dialog(m_main.get(), Devices(), szTaken);
  QString szProposed;
  dialog.SetFileNameAsker([&](const QString& szName) {
    szProposed = szName;
    return szChosen;
  });
  dialog.LoadPicture();
  EXPECT_EQ(dialog.Picture().size(), QSize(64, 48));
  // A successful save moves the picture out of the taken file into the chosen one and disables
  // Save, so it cannot be saved a second time.
  dialog.OnBtnSave();
  EXPECT_TRUE(QFileInfo(szProposed).fileName().startsWith("Porch-"));
  EXPECT_FALSE(QFile::exists(szTaken));
  EXPECT_EQ(QImage(szChosen).size(), QSize(64, 48));
  EXPECT_FALSE(dialog.SaveButton().isEnabled());
}

TEST_F(MainWindowTest, SnapshotThatCannotBeSavedKeepsTheOlderFileAndThePicture) {
  SelectedCamera();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString szTaken = dir.filePath("taken.png");
  QImage picture(64, 48, QImage::Format_RGB32);
  // Varied pixels keep the PNG from compressing into a few bytes, so it exceeds the 64-byte limit
  // set below.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
  ASSERT_TRUE(picture.save(szTaken));
  const QString szChosen = dir.filePath("saved.png");
  {
    QFile older(szChosen);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older picture");
  }
  CDlgShortcutKeySnapshot dialog(m_main.get(), Devices(), szTaken);
  dialog.SetFileNameAsker([&](const QString&) { return szChosen; });
  dialog.LoadPicture();
  {
    // The limit lasts only for this block, so the files are read back without it.
    const CFileSizeLimit fullDisk(64);  // the picture does not fit
    ASSERT_TRUE(fullDisk.IsSet());
    dialog.OnBtnSave();
  }
  QFile older(szChosen);
  ASSERT_TRUE(older.open(QIODevice::ReadOnly));
  EXPECT_EQ(older.readAll(), QByteArray("older picture"));
  EXPECT_TRUE(QFile::exists(szTaken));
  EXPECT_TRUE(dialog.SaveButton().isEnabled());
  // The two files are the taken picture and the older saved one.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no half-written file is left";
}

TEST_F(MainWindowTest, SnapshotWithoutPictureCannotBeSaved) {
  CDlgShortcutKeySnapshot dialog(m_main.get(), Devices(), QString());
  dialog.LoadPicture();
  EXPECT_TRUE(dialog.Picture().isNull());
  EXPECT_FALSE(dialog.SaveButton().isEnabled());
}

TEST_F(MainWindowTest, NetworkCardDialogStoresTheChosenIndexAndItsAddress) {
  const std::vector<uint32_t> addresses = {0x7F000001, 0x7F000002, 0x7F000003};
  struct Case {
    int nSelected, nStored;
    uint32_t ulStored;
  };
  // A selection of -1 picks no card; OnOK then stores index 0 and the first address.
  for (const Case& c : {Case{1, 1, 0x7F000002}, Case{2, 2, 0x7F000003}, Case{-1, 0, 0x7F000001}}) {
    SCOPED_TRACE(c.nSelected);
    CDlgNetworkAdapter dialog(m_main.get(), m_app->Config(), addresses);
    ASSERT_EQ(dialog.AdapterBox().count(), 3);
    // Index 1 is shown as the dotted form of the second address, 0x7F000002.
    EXPECT_EQ(dialog.AdapterBox().itemText(1), "127.0.0.2");
    dialog.AdapterBox().SetCurSel(c.nSelected);
    dialog.OnOK();
    EXPECT_EQ(dialog.ChosenIndex(), c.nStored);
    EXPECT_EQ(m_app->Config().GetNetworkCardIndex(), c.nStored);
    EXPECT_EQ(m_app->Config().GetLocalIp(), c.ulStored);
    // Written to the settings file, read back by a new reader.
    CConfigFileManager reread(m_configDir);
    EXPECT_EQ(reread.GetNetworkCardIndex(), c.nStored);
    EXPECT_EQ(reread.GetLocalIp(), c.ulStored);
  }
}

TEST(VelmoraOptionsTest, CommandLines) {
  struct Case {
    std::vector<const char*> args;
    bool bOk;
    uint16_t wLanguage;
    const char* szCamera;
    size_t nInterfaces;
  };
  // The failing lines have an unknown language, an option missing its value, an interface that is
  // not an address, and an unknown option.
  const Case cases[] = {
      {{}, true, 0, "", 0},
      {{"--language", "zh-TW", "--camera", "VM0012345"}, true, 0x404, "VM0012345", 0},
      {{"--interface", "127.0.0.1", "--interface", "127.0.0.2", "--language", "zh-CN"}, true, 0x804, "", 2},
      {{"--language", "de"}, false, 0, "", 0},
      {{"--camera"}, false, 0, "", 0},
      {{"--interface", "camera"}, false, 0, "", 0},
      {{"--unknown"}, false, 0, "", 0},
  };
  for (const Case& c : cases) {
    // The program name is put in front, as argv[0] holds it in a real start.
    std::vector<char*> argv = {const_cast<char*>("velmora")};
    for (const char* szArg : c.args) argv.push_back(const_cast<char*>(szArg));
    std::string szError;
    const auto options = ParseVelmoraOptions(static_cast<int>(argv.size()), argv.data(), szError);
    // On a mismatch, the first argument and the parser's error text say which case failed.
    ASSERT_EQ(options.has_value(), c.bOk) << (c.args.empty() ? "" : c.args[0]) << " " << szError;
    if (!options) {
      // Every refusal must come with an error text for the user.
      EXPECT_FALSE(szError.empty());
      continue;
    }
    EXPECT_EQ(options->wLanguageId, c.wLanguage);
    EXPECT_EQ(options->szCamera, c.szCamera);
    EXPECT_EQ(options->startup.localIpFilter.size(), c.nInterfaces);
  }
}
}  // namespace
}  // namespace uitest
