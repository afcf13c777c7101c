/*
 * Opens user files with mode 0600 without following a link at the name, and makes temporary files
 * that take their final name by rename.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include "platform/PrivateFile.h"

int OpenPrivateFd(const std::string& szPath) {
  return ::open(szPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
}

FILE* OpenPrivateFile(const std::string& szPath) {
  const int hFile = OpenPrivateFd(szPath);
  if (hFile < 0) return nullptr;
  FILE* pFile = ::fdopen(hFile, "wb");
  if (pFile == nullptr) {
    // close may change errno, so the fdopen error is saved and restored for the caller.
    const int nError = errno;
    ::close(hFile);
    errno = nError;
  }
  return pFile;
}

CTemporaryFile::CTemporaryFile(const std::string& szFinal)
    : m_szFinal(szFinal), m_szPath(szFinal + ".XXXXXX") {
  // mkstemp makes the file with mode 0600 and O_EXCL, so no link at the name is followed.
  const int hFile = ::mkostemp(m_szPath.data(), O_CLOEXEC);
  if (hFile < 0) {
    m_nError = errno;
    m_szPath.clear();
    return;
  }
  ::close(hFile);
}

CTemporaryFile::~CTemporaryFile() {
  if (!m_szPath.empty()) ::unlink(m_szPath.c_str());
}

bool CTemporaryFile::Keep() {
  if (::rename(m_szPath.c_str(), m_szFinal.c_str()) != 0) {
    m_nError = errno;
    return false;
  }
  // Cleared so the destructor does not unlink the file now under its final name.
  m_szPath.clear();
  return true;
}
