#!/usr/bin/python3
"""The game on Wayland: the real game on a throw-away drive (the harness of
pelorin_e2e.py) started with Qt's wayland platform under weston's headless
backend. Weston's protocol log shows what the game asks of the compositor:
the window maps as a toplevel titled Pelorin, the client size and a drawn
buffer, and the game says nothing about Wayland on its output.

Weston's headless backend has no seat, so nothing there can press the
window's close button or ask the window to close: the run ends by stopping
the game, and the clean close is the business of the X11 scenarios.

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

SOCKET = "pelorin-e2e-wayland"
PLUGINS = "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"


class Compositor:
    """A headless weston of its own, logging the Wayland protocol."""

    def __init__(self, shots):
        self.runtime = tempfile.mkdtemp(prefix="pelorin-e2e-xdg.")
        os.chmod(self.runtime, 0o700)
        self.log_path = os.path.join(shots, "wayland-weston.log")
        os.makedirs(shots, exist_ok=True)
        if os.path.exists(self.log_path):
            os.remove(self.log_path)
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=" + SOCKET, "--no-config", "--debug",
             "--logger-scopes=log,proto", "--log=" + self.log_path, "--width=1024", "--height=768"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = os.path.join(self.runtime, SOCKET)
        deadline = time.monotonic() + 20
        while not os.path.exists(socket):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise Skipped("weston's headless backend does not start: " + self.tail())
            time.sleep(0.05)

    def tail(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return " / ".join(f.read().strip().splitlines()[-3:])
        except OSError:
            return "no log"

    def protocol(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def env(self):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=SOCKET,
                   QT_QPA_PLATFORM="wayland", LANG="C.UTF-8")
        env.pop("DISPLAY", None)
        return env

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        shutil.rmtree(self.runtime, ignore_errors=True)


def mapped_toplevel(protocol):
    """The client of the toplevel titled Pelorin once it has given the
    window its fixed size and attached a buffer after that; else None."""
    titled = re.search(r"client (0x[0-9a-f]+) rq (xdg_toplevel@\d+)\.set_title\(\"Pelorin\"\)", protocol)
    if not titled:
        return None
    client, toplevel = titled.groups()
    after = protocol[titled.end():]
    sized = re.search(r"client %s rq %s\.set_min_size\((\d+), (\d+)\)" % (client, toplevel), protocol)
    drawn = re.search(r"client %s rq wl_surface@\d+\.attach\(wl_buffer@\d+" % client, after)
    committed = re.search(r"client %s rq wl_surface@\d+\.commit\(\)" % client, after)
    if not (sized and drawn and committed):
        return None
    return client, int(sized.group(1)), int(sized.group(2))


def scenario(args, drive):
    drive.install(args.game)
    e2e.put_one_character_texts(drive)
    compositor = Compositor(args.shots)
    game = None
    try:
        output_path = os.path.join(args.shots, "wayland-game.log")
        with open(output_path, "wb") as output:
            game = subprocess.Popen([drive.exe], cwd="/", env=compositor.env(), stdout=output,
                                    stderr=subprocess.STDOUT)

        def mapped():
            if game.poll() is not None:
                raise Failed("the game ended (exit status %d)" % game.returncode)
            return mapped_toplevel(compositor.protocol())
        client, width, height = wait_for("the window to map", mapped, timeout=30)
        check(width == e2e.CLIENT_WIDTH and height > e2e.CLIENT_HEIGHT,
              "the toplevel Pelorin has the fixed client size and the menu (%dx%d)" % (width, height))
        app_id = re.search(r"client %s rq xdg_toplevel@\d+\.set_app_id\(\"([^\"]*)\"\)" % client,
                           compositor.protocol())
        check(app_id and app_id.group(1) == "org.example.Pelorin", "it carries the menu entry's id")
        time.sleep(1.0)  # the start-up search and the first repaints
        check(game.poll() is None, "the game keeps running on Wayland")
        with open(output_path, "rb") as f:
            said = f.read().decode("utf-8", "replace")
        check(not re.search(r"wayland|qt\.qpa|xcb", said, re.IGNORECASE),
              "the game says nothing about its platform: %r" % said[:200])
    finally:
        if game and game.poll() is None:
            game.terminate()
            game.wait(timeout=10)
        compositor.close()


def play(args):
    e2e.require_tools("weston")
    if not glob.glob(PLUGINS):
        raise Skipped("Qt's wayland platform plugin (qt6-wayland) is not installed")
    e2e.enter_namespace()
    drive = e2e.Drive()
    try:
        scenario(args, drive)
    finally:
        drive.close()


if __name__ == "__main__":
    sys.exit(e2e.run_script(play))
