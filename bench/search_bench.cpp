// SPDX-License-Identifier: MIT
// search_bench ROOT [--list] [--qt-pump] [--workers N]
//
// Runs the start-up search on ROOT once and prints how many texts it found
// and how long the search took. --workers 1 walks one folder at a time on
// the calling thread; by default the game's pool reads the folders.
// --workers N reads with a pool of N workers. --list also prints each path
// found, one a
// line in the search's order, on standard output (the count and time then go
// to standard error). --qt-pump shows the game's own main window and lets it
// handle its pending events once per folder, as the game does; without it
// the pump does nothing.
//
// Built twice: search_bench without Qt, so that timing the whole process
// does not time loading Qt's libraries, and search_bench_qt with the window,
// which search_bench runs in its place for --qt-pump.

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/text_file_search.h"
#include "system/posix_directory_lister.h"

#ifdef SEARCH_BENCH_QT
#include <QApplication>
#include <QTimer>

#include "engine/random_source.h"
#include "system/file_record_store.h"
#include "system/posix_file_reader.h"
#include "ui/document_opener.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#endif

namespace {

class NoPump : public pelorin::EventPump {
 public:
  void ProcessPendingEvents() override {}
  bool CloseAllowed() const override { return false; }
};

int Usage() {
  std::fprintf(stderr, "usage: search_bench ROOT [--list] [--qt-pump] [--workers N]\n");
  return 2;
}

#ifdef SEARCH_BENCH_QT
class NoOpener : public pelorin::ui::DocumentOpener {
 public:
  void OpenFile(const QByteArray&) override {}
  void OpenAddress(const QString&) override {}
};

// The game's main window with its timer stopped, so that only the search
// under test runs; its own pump is the one measured.
struct GameWindow {
  pelorin::SeededRandom random{1};
  pelorin::PosixDirectoryLister directories;
  pelorin::PosixFileReader files;
  pelorin::FileRecordStore records;
  NoOpener opener;
  pelorin::ui::MainWindow form{
      pelorin::GameServices{random, directories, files, records, "/nonexistent/pelorin"}, opener};
  GameWindow() {
    form.findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
    form.show();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
};
#else
// Replaces this process by search_bench_qt from the same folder.
int RunWithQt(char* argv[]) {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return Usage();
  std::string path(self, n);
  path.resize(path.rfind('/') + 1);
  path += "search_bench_qt";
  ::execv(path.c_str(), argv);
  std::perror(path.c_str());
  return 2;
}
#endif

}  // namespace

int main(int argc, char* argv[]) {
  std::string root;
  bool list = false;
  bool qtPump = false;
  int workers = pelorin::kSearchWorkers;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list") == 0)
      list = true;
    else if (std::strcmp(argv[i], "--workers") == 0 && i + 1 < argc)
      workers = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--qt-pump") == 0)
      qtPump = true;
    else if (root.empty())
      root = argv[i];
    else
      return Usage();
  }
  if (root.empty()) return Usage();

  NoPump noPump;
  pelorin::EventPump* pump = &noPump;
#ifdef SEARCH_BENCH_QT
  std::unique_ptr<QApplication> app;
  std::unique_ptr<GameWindow> window;
  if (qtPump) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM"))
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = std::make_unique<QApplication>(argc, argv);
    pelorin::ui::InstallFontSubstitutions();
    window = std::make_unique<GameWindow>();
    pump = &window->form;
  }
#else
  if (qtPump) return RunWithQt(argv);
#endif

  pelorin::PosixDirectoryLister lister;
  lister.SetSearchWorkers(workers);
  std::vector<std::string> found;
  const auto start = std::chrono::steady_clock::now();
  pelorin::FindQuestionTexts(lister, root, found, *pump);
  const auto stop = std::chrono::steady_clock::now();
  const double ms = std::chrono::duration<double, std::milli>(stop - start).count();

  if (list) {
    std::string out;
    for (const auto& path : found) out.append(path).push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  std::FILE* summary = list ? stderr : stdout;
  std::fprintf(summary, "count %zu\ntime_ms %.3f\n", found.size(), ms);
  return 0;
}
