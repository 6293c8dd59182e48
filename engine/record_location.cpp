#include "engine/record_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "engine/text_helpers.h"

namespace pelorin {
namespace {

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace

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
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (std::size_t{1} << 20))
    buffer.resize(buffer.size() * 2);
  if (found == nullptr || found->pw_dir == nullptr) return {};
  return found->pw_dir;
}

const ProcessEnvironment& ProcessEnvironment::Instance() {
  static const ProcessEnvironment environment;
  return environment;
}

std::string HomeFolder(const Environment& environment) {
  // A relative home would put the record wherever the game was started
  // from, so it counts as none and the account's home stands in.
  if (const auto home = environment.Variable("HOME"); home && IsAbsolute(*home))
    return WithOneSlash(*home);
  const std::string account = environment.AccountHome();
  return IsAbsolute(account) ? WithOneSlash(account) : std::string();
}

bool IsInstalledCopy(const std::string& appDir) {
  struct stat info {};
  const std::string mark = appDir + kInstallMarkName;
  return ::stat(mark.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

RecordLocation LocateRecord(const std::string& appDir, const Environment& environment) {
  RecordLocation location;
  location.installed = IsInstalledCopy(appDir);
  if (!location.installed) {
    location.recordPath = appDir + "data/record.dat";
    return location;
  }
  location.home = HomeFolder(environment);
  std::string dataHome;
  if (const auto xdg = environment.Variable("XDG_DATA_HOME"); xdg && IsAbsolute(*xdg))
    dataHome = WithOneSlash(*xdg);
  else if (!location.home.empty())
    dataHome = location.home + ".local/share/";
  if (!dataHome.empty()) location.recordPath = dataHome + "pelorin/data/record.dat";
  return location;
}

}  // namespace pelorin
