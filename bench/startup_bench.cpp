// startup_bench: how long the game takes from its start to its first shown
// main window, and its peak memory then, against a bare Qt window of the same
// size measured the same way in the same run.
//
//   xvfb-run -a build/startup_bench [--runs N]
//
// Measured from outside, so the game needs no switch of its own: the
// benchmark starts each program, watches the X server for the map of its
// first top-level window (the window is painted when it is mapped), and
// reads the process's peak resident memory at that moment. The game's
// start-up search begins at its first timer tick, after the map.
//
// Two peers: the bare window, which draws no text and so never loads a font,
// and the same window with one line of Japanese in the game's face.

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  double milliseconds;
  long peakKiB;
};

long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

bool Measure(Display* display, const std::string& program, const char* argument, Sample& sample) {
  // Drain what earlier runs left behind.
  XSync(display, True);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  bool mapped = false;
  const auto deadline = start + std::chrono::seconds(30);
  while (!mapped && Clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) mapped = true;
    }
    if (!mapped) usleep(200);
  }
  const auto end = Clock::now();
  sample.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
  sample.peakKiB = PeakKiB(pid);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return mapped;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string Beside(const char* self, const char* name) {
  std::string path(self);
  const auto slash = path.rfind('/');
  return (slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1)) + name;
}

}  // namespace

int main(int argc, char* argv[]) {
  int runs = 15;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::atoi(argv[++i]);

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "startup_bench needs an X display: run it under xvfb-run -a\n");
    return 2;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

  const std::string game = Beside(argv[0], "pelorin");
  const std::string bare = Beside(argv[0], "bare_window");
  std::vector<Sample> gameSamples, bareSamples, textSamples;
  // Alternating the programs spreads any drift of the machine over all.
  for (int i = 0; i < runs + 1; ++i) {
    Sample g{}, b{}, t{};
    if (!Measure(display, game, nullptr, g) || !Measure(display, bare, nullptr, b) ||
        !Measure(display, bare, "--text", t)) {
      std::fprintf(stderr, "a window did not appear\n");
      return 1;
    }
    if (i == 0) continue;  // the first run warms the caches
    gameSamples.push_back(g);
    bareSamples.push_back(b);
    textSamples.push_back(t);
  }

  auto times = [](const std::vector<Sample>& s) {
    std::vector<double> v;
    for (const auto& x : s) v.push_back(x.milliseconds);
    return Median(v);
  };
  auto peaks = [](const std::vector<Sample>& s) {
    std::vector<long> v;
    for (const auto& x : s) v.push_back(x.peakKiB);
    return Median(v);
  };
  const double gameMs = times(gameSamples), bareMs = times(bareSamples), textMs = times(textSamples);
  const long gameKiB = peaks(gameSamples), bareKiB = peaks(bareSamples), textKiB = peaks(textSamples);
  std::printf("runs: %d each, medians\n", runs);
  std::printf("game:                  %8.1f ms to its window, peak %6.1f MiB\n", gameMs, gameKiB / 1024.0);
  std::printf("bare window:           %8.1f ms to its window, peak %6.1f MiB\n", bareMs, bareKiB / 1024.0);
  std::printf("bare window with text: %8.1f ms to its window, peak %6.1f MiB\n", textMs, textKiB / 1024.0);
  std::printf("ratio game/bare: time %.2f (target <= 1.5), peak memory %.2f; game peak %.1f MiB (target < 40)\n",
              gameMs / bareMs, static_cast<double>(gameKiB) / bareKiB, gameKiB / 1024.0);
  std::printf("ratio game/bare with text: time %.2f, peak memory %.2f\n", gameMs / textMs,
              static_cast<double>(gameKiB) / textKiB);
  XCloseDisplay(display);
  return 0;
}
