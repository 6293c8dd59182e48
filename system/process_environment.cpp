// SPDX-License-Identifier: MIT
#include "system/process_environment.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace pelorin {

// Answers from getenv, the account database and stat; an unset variable gives nullopt, one set to
// nothing an empty string.
std::optional<std::string> ProcessEnvironment::Variable(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string ProcessEnvironment::AccountHome() const {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // ERANGE means the entry did not fit: the buffer doubles and the lookup runs again, from 16384
  // bytes up to 1 MiB at most.
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (std::size_t{1} << 20))
    buffer.resize(buffer.size() * 2);
  if (found == nullptr || found->pw_dir == nullptr) return {};
  // pw_dir points into buffer, so the returned string copies it before buffer is freed.
  return found->pw_dir;
}

bool ProcessEnvironment::IsRegularFile(const std::string& path) const {
  // stat follows links, so a link to a regular file counts; a dangling one gives false.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

const ProcessEnvironment& ProcessEnvironment::Instance() {
  static const ProcessEnvironment environment;
  return environment;
}

}  // namespace pelorin
