#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The game on Wayland: the real game on a throw-away drive (the harness of
pelorin_e2e.py) started with Qt's wayland platform under weston, and closed
as a player closes it.

Weston runs with its x11 backend as a window on a private Xvfb screen of the
harness, which gives the compositor a seat: the pointer that xdotool moves
on that screen is weston's pointer. Weston's protocol log shows what the
game asks of the compositor: the window maps as a toplevel titled Pelorin,
with the client size and a drawn buffer; and where the pointer is on the
game's surface, which places the window on the screen. The player then
presses the close button of the title bar the game draws itself, and the
game, at its first question, ends at once with status 0 and says nothing.

Usage: pelorin_wayland.py --game PATH --shots DIR
Exit 0: passed; 1: failed; 77: cannot run here (the reason is printed).
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pelorin_e2e as e2e  # noqa: E402
from pelorin_e2e import Failed, Skipped, check, wait_for  # noqa: E402

SCENARIO = "wayland"
SOCKET = "pelorin-e2e-wayland"
PLUGINS = "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"
# Less high than the screen: below weston's window the pointer can leave it.
OUTPUT_WIDTH, OUTPUT_HEIGHT = 1024, 720


class Compositor:
    """Weston of its own in a window on the screen, logging the Wayland
    protocol. Output coordinates are screen coordinates less the place of
    weston's window."""

    def __init__(self, screen):
        self.screen = screen
        self.pointer = None
        self.runtime = tempfile.mkdtemp(prefix="pelorin-e2e-xdg.")
        os.chmod(self.runtime, 0o700)
        self.log_path = os.path.join(screen.shots_dir, SCENARIO + "-weston.log")
        self.stderr_path = os.path.join(screen.shots_dir, SCENARIO + "-weston-stderr.log")
        if os.path.exists(self.log_path):
            os.remove(self.log_path)
        # No animations: the desktop fades in from black at its start, which
        # the screenshots and colour readings would catch half done.
        config = os.path.join(self.runtime, "weston.ini")
        with open(config, "w", encoding="utf-8") as f:
            f.write("[shell]\nstartup-animation=none\nanimation=none\nclose-animation=none\n")
        env = dict(screen.env(), XDG_RUNTIME_DIR=self.runtime)
        # The pixman renderer: no GL is needed to draw into an X window.
        with open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen(
                ["weston", "--backend=x11-backend.so", "--use-pixman", "--socket=" + SOCKET, "--config=" + config,
                 "--debug", "--logger-scopes=log,proto", "--log=" + self.log_path,
                 "--width=%d" % OUTPUT_WIDTH, "--height=%d" % OUTPUT_HEIGHT],
                env=env, stdout=subprocess.DEVNULL, stderr=stderr)
        socket = os.path.join(self.runtime, SOCKET)
        deadline = time.monotonic() + 20
        while not (os.path.exists(socket) and self.window()):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise Skipped("weston's x11 backend does not start on Xvfb: " + self.tail())
            time.sleep(0.05)

    def window(self):
        """Weston's output window on the screen: (x, y), or None."""
        for _, title, x, y, width, height in self.screen.windows():
            if title.startswith("Weston Compositor") and (width, height) == (OUTPUT_WIDTH, OUTPUT_HEIGHT):
                return x, y
        return None

    def place_pointer(self):
        """Puts weston's pointer where the screen's pointer is, in the
        middle of the output: the x11 backend takes its place from where
        the pointer enters weston's window and then follows the motions, so
        the pointer leaves the window below and comes back in, until the
        desktop's background, which spans the output, is told it is there.
        The game's window is larger than half the output, so wherever the
        shell places it, it covers the middle."""
        wx, wy = self.window()
        middle = (OUTPUT_WIDTH // 2, OUTPUT_HEIGHT // 2)
        self.pointer = (wx + middle[0], wy + middle[1])
        for _ in range(10):
            self.screen.move_pointer(self.pointer[0], wy + OUTPUT_HEIGHT + 16)
            since = len(self.protocol())
            self.screen.move_pointer(*self.pointer)
            deadline = time.monotonic() + 1
            while time.monotonic() < deadline:
                if any((x, y) == middle for _, _, x, y in pointer_reports(self.protocol(), since)):
                    return
                time.sleep(0.05)
        raise Failed("weston's pointer does not follow the screen's: " + self.tail())

    def tail(self):
        """The last lines weston logged, or else wrote on its error output."""
        for path in (self.log_path, self.stderr_path):
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    lines = f.read().strip().splitlines()
            except OSError:
                continue
            if lines:
                return " / ".join(lines[-3:])
        return "it says nothing"

    def protocol(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def env(self):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=SOCKET,
                   QT_QPA_PLATFORM="wayland", LANG="C.UTF-8")
        # The title bar with its close button is the one Qt draws itself.
        for name in ("DISPLAY", "QT_WAYLAND_DISABLE_WINDOWDECORATION", "QT_WAYLAND_DECORATION",
                     "QT_QPA_PLATFORMTHEME", "SESSION_MANAGER"):
            env.pop(name, None)
        return env

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        shutil.rmtree(self.runtime, ignore_errors=True)


class Toplevel:
    """The game's window as the protocol shows it: its client, its surface,
    its size (the fixed size the game asks for) and its window geometry on
    the surface (the client area with the title bar and frame the game
    draws around it)."""

    def __init__(self, client, surface, size, geometry):
        self.client, self.surface, self.size, self.geometry = client, surface, size, geometry


def mapped_toplevel(protocol):
    """The toplevel titled Pelorin once it has its fixed size and window
    geometry and a buffer attached after its title; else None."""
    titled = re.search(r"client (0x[0-9a-f]+) rq (xdg_toplevel@\d+)\.set_title\(\"Pelorin\"\)", protocol)
    if not titled:
        return None
    client, toplevel = titled.groups()
    xdg_surface = re.search(r"client %s rq (xdg_surface@\d+)\.get_toplevel\(new id %s\)" % (client, toplevel),
                            protocol)
    if not xdg_surface:
        return None
    surface = re.search(r"client %s rq xdg_wm_base@\d+\.get_xdg_surface\(new id %s, (wl_surface@\d+)\)"
                        % (client, xdg_surface.group(1)), protocol)
    if not surface:
        return None
    sized = re.search(r"client %s rq %s\.set_min_size\((\d+), (\d+)\)" % (client, toplevel), protocol)
    geometry = re.findall(r"client %s rq %s\.set_window_geometry\((-?\d+), (-?\d+), (\d+), (\d+)\)"
                          % (client, xdg_surface.group(1)), protocol)
    after = protocol[titled.end():]
    drawn = re.search(r"client %s rq %s\.attach\(wl_buffer@\d+" % (client, surface.group(1)), after)
    committed = re.search(r"client %s rq %s\.commit\(\)" % (client, surface.group(1)), after)
    if not (sized and geometry and drawn and committed):
        return None
    return Toplevel(client, surface.group(1), (int(sized.group(1)), int(sized.group(2))),
                    tuple(int(v) for v in geometry[-1]))


POINTER_REPORT = (r"client (0x[0-9a-f]+) ev wl_pointer@\d+\.(?:enter\(\d+, (wl_surface@\d+)|motion\(\d+)"
                  r", (-?[\d.]+), (-?[\d.]+)\)")


def pointer_reports(protocol, since=0):
    """What weston told its clients of the pointer after the offset since,
    in order: (client, surface, x, y) in surface coordinates. A motion
    carries no surface: it is on the one the client's pointer last
    entered."""
    entered = {}
    for m in re.finditer(POINTER_REPORT, protocol):
        client, surface, x, y = m.groups()
        if surface:
            entered[client] = surface
        if m.start() >= since:
            yield client, entered.get(client), round(float(x)), round(float(y))


def surface_origin(compositor, toplevel):
    """The screen position of the toplevel's surface, from where weston
    last told the game the pointer is on it, the pointer having stayed
    where the compositor put it before the game started; else None."""
    on_game = [(x, y) for client, surface, x, y in pointer_reports(compositor.protocol())
               if (client, surface) == (toplevel.client, toplevel.surface)]
    if not on_game:
        return None
    return compositor.pointer[0] - on_game[-1][0], compositor.pointer[1] - on_game[-1][1]


def find_close_button(screen, origin, toplevel):
    """The screen centre of the close button once it is drawn: the
    rightmost mark in the title bar the game draws above its client area,
    a small dark shape alone; else None."""
    gx, gy, gw, gh = toplevel.geometry
    title_height = gh - toplevel.size[1]
    x0, y0 = origin[0] + gx, origin[1] + gy
    strip = screen.grab(x0, y0, gw, title_height)

    def dark(x, y):
        return sum(strip.pixel(x, y)) < 200
    columns = [x for x in range(gw - 1, gw // 2, -1) if any(dark(x, y) for y in range(title_height))]
    if not columns:
        return None
    right = left = columns[0]
    while left - 1 in columns:
        left -= 1
    rows = [y for y in range(title_height) if any(dark(x, y) for x in range(left, right + 1))]
    if not (4 <= right - left <= 24 and 4 <= rows[-1] - rows[0] <= 24 and rows[0] > 0
            and rows[-1] < title_height - 1):
        return None
    return x0 + (left + right) // 2, y0 + (rows[0] + rows[-1]) // 2


class WaylandGame(e2e.Game):
    """One run of the game on weston, read and played as the X11 scenarios
    do, with its window found through weston's protocol log instead of
    the X server."""

    def __init__(self, screen, drive, compositor):
        self.compositor = compositor
        super().__init__(screen, drive, env=compositor.env())
        self.toplevel = None
        self.origin = None

    def running(self):
        if self.process.poll() is not None:
            raise Failed("the game ended unexpectedly (exit status %d): %s"
                         % (self.process.returncode, self.output()))
        return True

    def wait_mapped(self):
        self.toplevel = wait_for("the window to map",
                                 lambda: self.running() and mapped_toplevel(self.compositor.protocol()),
                                 timeout=30)
        return self.toplevel

    def locate(self):
        self.origin = wait_for("weston to tell the game where the pointer is",
                               lambda: self.running() and surface_origin(self.compositor, self.toplevel))
        e2e.log("the game's surface lies at %d,%d on the screen" % self.origin)

    def window_origin(self):
        """The screen position of the window geometry: the frame's corner."""
        self.running()
        gx, gy, _, _ = self.toplevel.geometry
        return self.origin[0] + gx, self.origin[1] + gy

    def client_origin(self):
        # The frame is as wide at the sides as at the bottom; the title bar
        # and the menu lie above the client area.
        x, y = self.window_origin()
        _, _, gw, gh = self.toplevel.geometry
        frame = (gw - self.toplevel.size[0]) // 2
        return x + frame, y + gh - frame - e2e.CLIENT_HEIGHT

    def close_button(self):
        return find_close_button(self.screen, self.origin, self.toplevel)


def where_it_waits(pid, shots_dir):
    """The innermost named calls of the process's main thread, read with
    gdb where it is installed; the whole backtrace is kept beside the
    screenshots."""
    if not shutil.which("gdb"):
        return "(gdb is not installed to tell)"
    result = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
                            capture_output=True, text=True, timeout=120)
    path = os.path.join(shots_dir, SCENARIO + "-hang-backtrace.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write(result.stdout)
    main_thread = result.stdout.split("\nThread 1 ", 1)[-1]
    calls = re.findall(r"^#\d+ +(?:0x[0-9a-f]+ in )?([\w:~]+::[\w~]+)", main_thread, re.MULTILINE)
    return " < ".join(calls[:4]) + " (" + path + ")"


def scenario(args, screen, drive, compositors):
    drive.install(args.game)
    e2e.put_one_character_texts(drive)
    compositor = Compositor(screen)
    compositors.append(compositor)
    compositor.place_pointer()
    game = WaylandGame(screen, drive, compositor)
    toplevel = game.wait_mapped()
    width, height = toplevel.size
    check(width == e2e.CLIENT_WIDTH and height > e2e.CLIENT_HEIGHT,
          "the toplevel Pelorin has the fixed client size and the menu (%dx%d)" % (width, height))
    app_id = re.search(r"client %s rq xdg_toplevel@\d+\.set_app_id\(\"([^\"]*)\"\)" % toplevel.client,
                       compositor.protocol())
    check(app_id and app_id.group(1) == "org.example.Pelorin", "it carries the menu entry's id")

    game.locate()
    wait_for("the ready game", lambda: game.button_enabled(e2e.BTN_MONDAIBUN))
    x, y = wait_for("the close button in the title bar", game.close_button)
    screen.shot("ready")
    check(game.output().strip() == "", "the game says nothing about its platform: %r" % game.output()[:300])

    screen.move_pointer(x, y)
    screen.xdotool("click", "1")
    try:
        status = game.process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        raise Failed("the game's window closed but the game did not end; it waits in "
                     + where_it_waits(game.process.pid, screen.shots_dir))
    check(status == 0, "the close button ends the game at its first question with status 0 (%d)" % status)
    check(game.output().strip() == "", "the game says nothing from start to end: %r" % game.output()[:300])


def play(args):
    e2e.require_tools("weston", "Xvfb", "xdotool", "convert")
    if e2e.X is None:
        raise Skipped("python3-xlib is not installed for " + sys.executable)
    if not glob.glob(PLUGINS):
        raise Skipped("Qt's wayland platform plugin (qt6-wayland) is not installed")
    e2e.enter_namespace()
    # Weston outlives the scenario, so that a failure's screenshot shows
    # the game in it.
    compositors = []
    try:
        e2e.run_on_drive(args, SCENARIO, lambda screen, drive: scenario(args, screen, drive, compositors))
    finally:
        for compositor in compositors:
            compositor.close()


if __name__ == "__main__":
    sys.exit(e2e.run_script(play))
