// SPDX-License-Identifier: MIT
// startup_bench: how long the game takes from its start to the first paint
// of its main window, and its peak memory then, against two bare Qt windows
// of the same size measured the same way in the same run.
//
//   dbus-run-session -- xvfb-run -a build/startup_bench [--runs N]
//       [--also LABEL=PATH]... [--shot FILE]
//
// --also adds a further program to the turns, measured as the game is (a
// build of the game with or without some start-up mechanism, for an A/B in
// one run); its ratio to the game is printed with the rest. --shot writes
// the game's window as it stands at its first paint, as a PPM picture.
//
// Measured from outside, so the game needs no switch of its own: the
// benchmark starts each program and watches the X server. It follows every
// top-level window the program creates with the DAMAGE extension, and the
// first damage to a mapped one is the first paint (Qt paints only once the
// window is mapped and exposed, and the window has no background of its
// own for the server to draw). The process's peak resident memory is read at
// that moment. The game's start-up search begins at its first timer tick,
// after the first paint.
//
// Two peers: the bare window, which draws no text and so never loads a font,
// and the same window with one line of Japanese in the game's face. All three
// set up accessibility before they show their window, as the game does.
//
// With a session bus the accessibility bus is started first, as a desktop
// session does, so every program asks it whether a screen reader runs, as
// on a desktop. Without one the figures say so.
//
// The three programs take turns, each round in a rotated order, so a drift
// of the machine spreads over all of them; the first round only warms the
// caches. Prints medians, the median of the rounds' own ratios, and the load
// average before and after.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  double toMap;    // ms from the start to the map of the first window
  double toPaint;  // ms from the start to the first paint in a mapped window
  long peakKiB;    // the process's peak resident memory at the first paint
};

struct Program {
  const char* label;
  std::string path;
  const char* argument;
  std::vector<Sample> samples;
};

long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

std::string LoadAverage() {
  std::ifstream load("/proc/loadavg");
  std::string one, five, fifteen;
  load >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// A damage object of a window that is gone by the time it would be
// destroyed is no error worth stopping for.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Whether the window carries an icon for the desktop (_NET_WM_ICON).
bool HasIcon(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  XGetWindowProperty(display, window, icon, 0, 2, False, AnyPropertyType, &type, &format, &items,
                     &after, &data);
  if (data) XFree(data);
  return items > 0;
}

// Writes the window's picture as a binary PPM.
void WriteShot(Display* display, Window window, const char* path) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return;
  std::FILE* out = std::fopen(path, "wb");
  if (out) {
    std::fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        const unsigned char rgb[3] = {static_cast<unsigned char>((pixel >> 16) & 0xff),
                                      static_cast<unsigned char>((pixel >> 8) & 0xff),
                                      static_cast<unsigned char>(pixel & 0xff)};
        std::fwrite(rgb, 1, 3, out);
      }
    std::fclose(out);
  }
  XDestroyImage(image);
}

bool Measure(Display* display, int damageEvent, const Program& program, Sample& sample,
             const char* shot = nullptr) {
  // Drain what earlier runs left behind.
  XSync(display, True);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(program.path.c_str(), program.path.c_str(), program.argument,
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::set<Window> mapped;
  bool sawMap = false, painted = false;
  const auto deadline = start + std::chrono::seconds(30);
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  while (!painted && Clock::now() < deadline) {
    while (!painted && XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) {
        // Followed from its creation, before the program can draw in it.
        XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
      } else if (event.type == MapNotify && !event.xmap.override_redirect) {
        mapped.insert(event.xmap.window);
        if (!sawMap) sample.toMap = Since(start);
        sawMap = true;
      } else if (event.type == damageEvent) {
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (mapped.count(damage.drawable)) {
          sample.toPaint = Since(start);
          sample.peakKiB = PeakKiB(pid);
          painted = true;
          if (shot) {
            // Stopped where it stands, so the picture is the first paint.
            kill(pid, SIGSTOP);
            WriteShot(display, damage.drawable, shot);
            std::printf("the game's first paint: %s; window icon: %s\n", shot,
                        HasIcon(display, damage.drawable) ? "set" : "none");
          }
        }
      }
    }
    if (!painted) poll(&connection, 1, 1);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // The windows, and with them their damage objects, are gone.
  XSync(display, True);
  return painted;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <typename F>
auto MedianOf(const std::vector<Sample>& samples, F field) {
  std::vector<decltype(field(samples.front()))> values;
  for (const Sample& s : samples) values.push_back(field(s));
  return Median(values);
}

std::string Beside(const char* self, const char* name) {
  std::string path(self);
  const auto slash = path.rfind('/');
  return (slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1)) + name;
}

// Starts the accessibility bus of the session (at-spi2-core), as a desktop
// session does before any program starts. Returns whether it answers.
bool StartAccessibilityBus() {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execlp("dbus-send", "dbus-send", "--session", "--print-reply", "--reply-timeout=10000",
           "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  int runs = 31;
  const char* shot = nullptr;
  std::vector<std::pair<std::string, std::string>> also;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));
    if (std::strcmp(argv[i], "--shot") == 0) shot = argv[++i];
    if (std::strcmp(argv[i], "--also") == 0) {
      const std::string given = argv[++i];
      const auto equals = given.find('=');
      if (equals != std::string::npos)
        also.emplace_back(given.substr(0, equals), given.substr(equals + 1));
    }
  }

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "startup_bench needs an X display: run it under xvfb-run -a\n");
    return 2;
  }
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "startup_bench needs the X server's DAMAGE extension\n");
    return 2;
  }
  damageEvent += XDamageNotify;
  XSetErrorHandler(IgnoreErrors);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

  const bool sessionBus = std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
  const bool accessibilityBus = sessionBus && StartAccessibilityBus();
  if (!sessionBus)
    std::printf("no session bus: run under dbus-run-session to measure as on a desktop\n");

  std::vector<Program> programs{
      {{"game", Beside(argv[0], "pelorin"), nullptr, {}},
       {"bare window", Beside(argv[0], "bare_window"), nullptr, {}},
       {"bare window with text", Beside(argv[0], "bare_window"), "--text", {}}}};
  for (const auto& [label, path] : also) programs.push_back({label.c_str(), path, nullptr, {}});
  if (shot) {
    Sample sample{};
    if (!Measure(display, damageEvent, programs[0], sample, shot)) return 1;
  }
  const std::string loadBefore = LoadAverage();
  for (int round = 0; round < runs + 1; ++round) {
    for (std::size_t k = 0; k < programs.size(); ++k) {
      Program& program = programs[(round + k) % programs.size()];
      Sample sample{};
      if (!Measure(display, damageEvent, program, sample)) {
        std::fprintf(stderr, "%s: no window was painted within 30 s\n", program.label);
        return 1;
      }
      if (round > 0) program.samples.push_back(sample);
    }
  }
  const std::string loadAfter = LoadAverage();

  std::printf("runs: %d each, medians; session bus: %s, accessibility bus: %s\n", runs,
              sessionBus ? "yes" : "no", accessibilityBus ? "running" : "not running");
  std::printf("load average before: %s, after: %s\n", loadBefore.c_str(), loadAfter.c_str());
  std::vector<double> paint(programs.size());
  std::vector<long> peak(programs.size());
  for (std::size_t k = 0; k < programs.size(); ++k) {
    const auto& s = programs[k].samples;
    paint[k] = MedianOf(s, [](const Sample& x) { return x.toPaint; });
    peak[k] = MedianOf(s, [](const Sample& x) { return x.peakKiB; });
    std::printf("%-22s %7.1f ms to its map, %7.1f ms to its first paint, peak %5.1f MiB\n",
                (std::string(programs[k].label) + ":").c_str(),
                MedianOf(s, [](const Sample& x) { return x.toMap; }), paint[k], peak[k] / 1024.0);
  }
  // Each round's programs ran back to back: the median of the rounds'
  // ratios follows the load of a shared machine less than the medians do.
  std::vector<double> roundRatios;
  for (std::size_t r = 0; r < programs[0].samples.size(); ++r)
    roundRatios.push_back(programs[0].samples[r].toPaint / programs[2].samples[r].toPaint);
  std::printf(
      "ratio game/bare window with text, to the first paint: %.2f (target <= 1.25); "
      "median of the rounds' ratios %.2f\n",
      paint[0] / paint[2], Median(roundRatios));
  std::printf("ratio game/bare window, to the first paint: %.2f; peak memory %.2f\n",
              paint[0] / paint[1], static_cast<double>(peak[0]) / peak[1]);
  std::printf("game peak memory %.1f MiB (target < 40)\n", peak[0] / 1024.0);
  for (std::size_t k = 3; k < programs.size(); ++k) {
    std::vector<double> ratios;
    for (std::size_t r = 0; r < programs[0].samples.size(); ++r)
      ratios.push_back(programs[k].samples[r].toPaint / programs[0].samples[r].toPaint);
    std::printf(
        "ratio %s/game, to the first paint: %.3f; median of the rounds' ratios %.3f; "
        "peak memory %.2f\n",
        programs[k].label, paint[k] / paint[0], Median(ratios),
        static_cast<double>(peak[k]) / peak[0]);
  }
  XCloseDisplay(display);
  return 0;
}
