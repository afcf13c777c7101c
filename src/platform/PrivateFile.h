#pragma once
// Files written for the user (recordings, snapshots, sound, exports): readable by the user alone
// (mode 0600 before the umask), and never written through a symbolic link at their name, which
// another local user could have put in a shared folder such as /tmp.
#include <cstdio>
#include <string>

// Opens the file for writing, created or emptied; -1 on failure (errno tells why).
int OpenPrivateFd(const std::string& szPath);
// The same as a stream; null on failure (errno tells why).
FILE* OpenPrivateFile(const std::string& szPath);

// A new file under an unpredictable temporary name beside the final one. It takes the final name
// only through Keep, so a failed write leaves nothing behind and never touches an existing file of
// that name; otherwise it is removed with the object.
class CTemporaryFile {
 public:
  explicit CTemporaryFile(const std::string& szFinal);
  ~CTemporaryFile();
  CTemporaryFile(const CTemporaryFile&) = delete;
  CTemporaryFile& operator=(const CTemporaryFile&) = delete;

  // Empty when no temporary file could be made (Error tells why).
  const std::string& Path() const { return m_szPath; }
  int Error() const { return m_nError; }
  // Gives the complete file its final name.
  bool Keep();

 private:
  std::string m_szFinal;
  std::string m_szPath;
  int m_nError = 0;
};
