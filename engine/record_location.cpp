// SPDX-License-Identifier: MIT
#include "engine/record_location.h"

#include "engine/text_helpers.h"

namespace pelorin {
namespace {

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace

const EmptyEnvironment& EmptyEnvironment::Instance() {
  static const EmptyEnvironment environment;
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

bool IsInstalledCopy(const std::string& appDir, const Environment& environment) {
  return environment.IsRegularFile(appDir + kInstallMarkName);
}

RecordLocation LocateRecord(const std::string& appDir, const Environment& environment) {
  RecordLocation location;
  location.installed = IsInstalledCopy(appDir, environment);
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
