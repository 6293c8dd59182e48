// SPDX-License-Identifier: MIT
// A save of the record into a data folder that also holds many names of the
// shape of a save's new files (fresh, of a live maker: none of them is
// removed, every one of them is a name the look for left-overs must weigh),
// against the same save into a data folder that holds the record alone, in
// turns, in the same run. Folders are not flushed, so the figure is the
// save's own work and the new file's flush.
//
//   build/save_bench [--names N] [--repetitions N]
//
// Prints the median time of one save in each folder and their ratio.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system/file_record_store.h"

namespace {

using pelorin::FileRecordStore;
using pelorin::GameRecord;

int NoFlush(int) { return 0; }

double SaveMilliseconds(FileRecordStore& store, const std::string& path, int value) {
  const auto start = std::chrono::steady_clock::now();
  store.Write(path, GameRecord{1, 0, value});
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void FillWithNewFileNames(const std::string& folder, int names) {
  for (int i = 0; i < names; ++i) {
    const std::string name = folder + "/.record.dat.1." + std::to_string(i) + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int names = 200000;
  int repetitions = 21;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--names") == 0) names = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--repetitions") == 0) repetitions = std::atoi(argv[i + 1]);
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelorin-save-bench-XXXXXX";
  if (::mkdtemp(base.data()) == nullptr) return 1;
  for (const char* folder : {"/alone", "/alone/data", "/crowded", "/crowded/data"})
    ::mkdir((base + folder).c_str(), 0755);
  FillWithNewFileNames(base + "/crowded/data", names);

  FileRecordStore alone(NoFlush);
  FileRecordStore crowded(NoFlush);
  std::vector<double> aloneTimes;
  std::vector<double> crowdedTimes;
  for (int i = 0; i < repetitions; ++i) {
    aloneTimes.push_back(SaveMilliseconds(alone, base + "/alone/data/record.dat", i));
    crowdedTimes.push_back(SaveMilliseconds(crowded, base + "/crowded/data/record.dat", i));
  }
  const double a = Median(aloneTimes);
  const double c = Median(crowdedTimes);
  std::printf("save, record alone:            %8.3f ms (median of %d)\n", a, repetitions);
  std::printf("save, beside %7d new names: %8.3f ms  ratio %.2f\n", names, c, c / a);
  return std::system(("rm -rf '" + base + "'").c_str()) == 0 ? 0 : 1;
}
