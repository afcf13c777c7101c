// Files written for the user are the user's alone and are never written through a symbolic link
// at their name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ScratchDir.h"
#include "audio/WavWriter.h"
#include "avi/AVIWriter.h"
#include "media/ElementaryStreamWriter.h"
#include "platform/PrivateFile.h"

namespace fs = std::filesystem;

namespace {
// open opens at the path, writes what its writer writes first, closes, and returns whether all of
// that succeeded.
struct Writer {
  const char* pszName;
  std::function<bool(const std::string&)> open;  // opens, writes what it writes first, closes
};

const Writer kWriters[] = {
    {"avi",
     [](const std::string& szPath) {
       AVIWriter writer;
       // AVIWriter::Open returns 0 on success.
       return writer.Open(szPath, 352, 288, 15.0f, 1, 8000, AVI_CODEC_TSHD) == 0;
     }},
    {"wav",
     [](const std::string& szPath) {
       CWavWriter writer;
       return writer.Open(szPath, PcmFormat{8000, 16, 1}) && writer.Close();
     }},
    {"es",
     [](const std::string& szPath) {
       CElementaryStreamWriter writer;
       return writer.Open(szPath) && writer.Close();
     }},
    {"plain",
     [](const std::string& szPath) {
       FILE* pFile = OpenPrivateFile(szPath);
       return pFile != nullptr && std::fclose(pFile) == 0;
     }},
};

std::string Text(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// lstat reports a link itself rather than its target. Only the permission bits are kept, and a
// failed lstat gives 0, so a missing file fails the 0600 check.
mode_t Mode(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Every mode bit the umask allows, so that only the program's own choice limits the result.
class OpenUmask {
 public:
  // umask(0) returns the old mask, which the destructor restores.
  OpenUmask() : m_old(::umask(0)) {}
  ~OpenUmask() { ::umask(m_old); }

 private:
  mode_t m_old;
};
}  // namespace

TEST(PrivateFileTest, WritersMakeFilesOnlyTheUserReads) {
  const CScratchDir dir;
  const OpenUmask umask;
  for (const Writer& w : kWriters) {
    const fs::path path = dir.Path(std::string(w.pszName) + ".out");
    ASSERT_TRUE(w.open(path.string())) << w.pszName;
    // 0600: read and write for the owner only.
    EXPECT_EQ(Mode(path), 0600u) << w.pszName;
  }
}

TEST(PrivateFileTest, WritersDoNotFollowALinkAtTheirName) {
  const CScratchDir dir;
  const fs::path victim = dir.Path("victim.txt");
  std::ofstream(victim) << "keep me";
  for (const Writer& w : kWriters) {
    const fs::path link = dir.Path(std::string(w.pszName) + ".link");
    // Each writer gets its own link to the same victim. Its open must fail, and the victim's text
    // must stay as it was.
    fs::create_symlink(victim, link);
    EXPECT_FALSE(w.open(link.string())) << w.pszName;
    EXPECT_EQ(Text(victim), "keep me") << w.pszName;
  }
}

TEST(PrivateFileTest, TemporaryFileTakesItsNameOnlyWhenKept) {
  const CScratchDir dir;
  const OpenUmask umask;
  const fs::path victim = dir.Path("victim.txt");
  std::ofstream(victim) << "keep me";
  const fs::path final = dir.Path("out.png");
  fs::create_symlink(victim, final);  // a link at the final name is replaced, never written through
  {
    // The temporary file gets a name with a random suffix in place of ".XXXXXX", is created 0600,
    // and is removed when dropped without Keep, which leaves only the victim and the link: 2
    // entries.
    CTemporaryFile dropped(final.string());
    ASSERT_FALSE(dropped.Path().empty());
    EXPECT_NE(dropped.Path(), final.string() + ".XXXXXX");
    EXPECT_EQ(Mode(dropped.Path()), 0600u);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
  {
    CTemporaryFile kept(final.string());
    std::ofstream(kept.Path()) << "picture";
    // Keep puts the temporary file at the final name and replaces the link there, so out.png holds
    // the picture, the victim is untouched and the count stays at 2.
    ASSERT_TRUE(kept.Keep());
  }
  EXPECT_FALSE(fs::is_symlink(final));
  EXPECT_EQ(Text(final), "picture");
  EXPECT_EQ(Text(victim), "keep me");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);

  // When the directory does not exist, no file is made: Path is empty and Error reports ENOENT.
  CTemporaryFile missing((dir.Path("no") / "such.png").string());
  EXPECT_TRUE(missing.Path().empty());
  EXPECT_EQ(missing.Error(), ENOENT);
}
