// SPDX-License-Identifier: MIT
// Runs the fuzz target once on every file named, and on every file inside
// every folder named: a failing input aborts the run. Paths after
// --if-present may be missing (a target that never failed has no folder of
// saved failures); every other path must exist, and at least one input must
// be replayed.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return 1;
  }
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  std::cout << "replaying " << path.string() << " (" << bytes.size() << " bytes)\n";
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int failures = 0;
  int files = 0;
  bool optional = false;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (path == "--if-present") {
      optional = true;
      continue;
    }
    if (optional && !std::filesystem::exists(path)) continue;
    if (std::filesystem::is_directory(path)) {
      std::vector<std::filesystem::path> inside;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        if (entry.is_regular_file()) inside.push_back(entry.path());
      for (const auto& file : inside) {
        failures += RunFile(file);
        ++files;
      }
    } else {
      failures += RunFile(path);
      ++files;
    }
  }
  std::cout << files << " inputs replayed\n";
  return failures == 0 && files > 0 ? 0 : 1;
}
