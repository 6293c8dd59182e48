#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The game as a screen reader meets it: the real game on a throw-away drive
and its own Xvfb (the harness of pelorin_e2e.py), inside a D-Bus session of
its own with the AT-SPI bus, read and driven through AT-SPI with pyatspi as
Orca reads it: the tree's names, roles and states, buttons pressed through
their accessible actions, and the events a reader speaks from (focus,
notifications showing, boxes).

Usage: pelorin_a11y.py --game PATH --shots DIR
Exit 0: passed; 1: failed; 77: cannot run here (the reason is printed).
"""

import importlib.util
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pelorin_e2e as e2e  # noqa: E402
from pelorin_e2e import Failed, Skipped, check, log  # noqa: E402

SESSION_FLAG = "PELORIN_A11Y_IN_SESSION"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
MSG_USED_UP_CHOOSE = e2e.MSG_USED_UP_CHOOSE.replace("\n", "")
MSG_SAVE = e2e.MSG_SAVE.replace("\n", "")


def enter_session():
    """Re-runs this script inside a D-Bus session bus of its own."""
    if os.environ.get(SESSION_FLAG):
        return
    tool = shutil.which("dbus-run-session")
    if not tool:
        raise Skipped("dbus-run-session (dbus-daemon) is not installed")
    env = dict(os.environ, **{SESSION_FLAG: "1"})
    sys.exit(subprocess.run([tool, "--", sys.executable] + sys.argv, env=env).returncode)


def start_accessibility_bus():
    """Asks the session for the AT-SPI bus, which starts it; skips when it
    does not come up."""
    result = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--reply-timeout=10000", "--dest=org.a11y.Bus",
         "/org/a11y/bus", "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
    if result.returncode != 0 or "unix:" not in result.stdout:
        raise Skipped("the AT-SPI bus does not start: " + (result.stderr.strip() or result.stdout.strip()))


class Reader:
    """What a screen reader sees: the AT-SPI tree, and the events it gets."""

    TYPES = ["focus:", "object:state-changed:focused", "object:state-changed:showing",
             "object:property-change:accessible-name", "object:property-change:accessible-description",
             "window:activate"]

    def __init__(self):
        import pyatspi
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.events = []
        for kind in self.TYPES:
            pyatspi.Registry.registerEventListener(self._heard, kind)

    def _heard(self, event):
        """Keeps each event with what its source said at that moment."""
        try:
            source = event.source
            self.events.append({
                "type": event.type, "detail1": event.detail1, "role": source.getRoleName(),
                "name": source.name or "", "description": source.description or ""})
        except Exception as error:  # noqa: a source gone meanwhile
            self.events.append({"type": event.type, "error": str(error)})

    def pump(self, seconds=0.0):
        deadline = time.monotonic() + seconds
        while True:
            while self.context.pending():
                self.context.iteration(False)
            if time.monotonic() >= deadline:
                return
            time.sleep(0.01)

    def wait(self, what, probe, timeout=20.0):
        deadline = time.monotonic() + timeout
        while True:
            self.pump(0.02)
            value = probe()
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failed("timed out waiting for " + what)

    def heard(self, what, matches, since=0, timeout=20.0):
        """The first event from index since on that matches."""
        try:
            return self.wait(what, lambda: next((e for e in self.events[since:] if matches(e)), None), timeout)
        except Failed:
            for event in self.events[since:]:
                log("heard: %r" % event)
            raise

    def application(self, name="pelorin"):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        return None

    def walk(self, root):
        stack = [root]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            yield node
            stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))

    def find(self, root, role, name=None, test=None):
        for node in self.walk(root):
            if node.getRoleName() == role and (name is None or node.name == name) and (test is None or test(node)):
                return node
        return None

    def has(self, node, state):
        return node.getState().contains(state)

    def press(self, node):
        """Its press action, as a reader's 'activate' does; gives the time
        the call took to return."""
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            raise Failed("%s offers no press action: %r" % (node.name, names))
        started = time.monotonic()
        action.doAction(names.index("Press"))
        return time.monotonic() - started


def read_box(reader, app, expected):
    """The box that is open, read as an alert: its text must be the expected
    message. Gives the box."""
    def open_box():
        return reader.find(app, "alert", test=lambda n: reader.has(n, reader.pyatspi.STATE_SHOWING))
    box = reader.wait("a box", open_box)
    text = "".join(n.name for n in reader.walk(box) if n.getRoleName() == "label")
    check(expected in "".join(text.split()), "the box says %r (it says %r)" % (expected[:20], text[:60]))
    return box


def press_box_button(reader, box, prefix):
    button = reader.find(box, "push button", test=lambda n: n.name.startswith(prefix))
    check(button is not None, "the box has a %s button" % prefix)
    reader.press(button)
    reader.wait("the box to close", lambda: not reader.has(box, reader.pyatspi.STATE_SHOWING)
                if box.getState() else True, timeout=10)


def check_tree(reader, app):
    """Names and roles a listener can tell apart."""
    frame = reader.find(app, "frame", "Pelorin")
    check(frame is not None, "the main window is a frame named Pelorin")
    for role, name in (("push button", "スタート"), ("push button", "問題文"), ("push button", "パス"),
                       ("text", "答え"), ("text", "問題文の本文"), ("menu bar", "メニューバー")):
        check(reader.find(frame, role, name) is not None, "a %s named %s" % (role, name))
    items = [n.name for n in reader.walk(frame) if n.getRoleName() == "menu item"]
    check(items == ["ヘルプ", "ヘルプ", "バージョン情報"],
          "the menu entries are named without access keys: %r" % items)
    focusable = [n.name for n in reader.walk(frame)
                 if reader.has(n, reader.pyatspi.STATE_FOCUSABLE) and n.getRoleName() != "menu item"]
    check(len(focusable) == len(set(focusable)), "no two controls share a name: %r" % focusable)
    for name in ("かぞえる文字", "読み"):
        label = reader.find(frame, "label", name)
        check(label is not None and not reader.has(label, reader.pyatspi.STATE_SHOWING),
              "the empty label %s is not offered as showing" % name)
    showing = [n.name for n in reader.walk(frame)
               if n.getRoleName() == "label" and reader.has(n, reader.pyatspi.STATE_SHOWING)]
    check(showing and all(name.strip() for name in showing), "every showing label has a name: %r" % showing)
    return frame


def pose_by_reader(reader, frame, counts):
    """Presses 問題文 through its accessible action; the answer box takes
    the focus named for the asked character. Gives the character."""
    since = len(reader.events)
    took = reader.press(reader.find(frame, "push button", "問題文"))
    check(took < 2.0, "the press returns at once (%.2f s)" % took)
    focus = reader.heard("the focus in the answer box",
                         lambda e: e.get("type", "").startswith("focus") and e.get("role") == "text"
                         and e["name"].startswith("答え"), since)
    name = focus["name"]
    prefix = "答え：かぞえる文字「"
    char = name[len(prefix):len(prefix) + 1]
    check(name.startswith(prefix) and char in counts, "the focused answer box says the asked character: %s" % name)
    hint = reader.find(frame, "label", test=lambda n: n.name.startswith("読み"))
    shown_hint = hint.name[len("読み："):] if reader.has(hint, reader.pyatspi.STATE_SHOWING) else ""
    check(name == "答え：かぞえる文字「%s」%s" % (char, shown_hint), "and the hint %r" % shown_hint)
    return char


def scenario(screen, drive, args):
    drive.install(args.game)
    counts = e2e.put_one_character_texts(drive)
    reader = Reader()
    game = e2e.Game(screen, drive)
    app = reader.wait("the game on the accessibility bus", reader.application)
    frame = reader.wait("the main window in the tree", lambda: reader.find(app, "frame", "Pelorin"))
    start = reader.find(frame, "push button", "問題文")
    reader.wait("問題文 to be enabled", lambda: reader.has(start, reader.pyatspi.STATE_ENABLED), timeout=30)
    check_tree(reader, app)
    # The window takes the keyboard, as a window manager gives it to a
    # window that opens (this display has none).
    window = game.wait_started()[0]
    screen.xdotool("windowfocus", window.id)
    reader.wait("the window to be active", lambda: reader.has(frame, reader.pyatspi.STATE_ACTIVE))

    char = pose_by_reader(reader, frame, counts)
    # The answer typed and Return, as a player types them.
    ox, oy = game.client_origin()
    screen.move_pointer(ox + 200, oy + 400)
    since = len(reader.events)
    game.type_text(str(counts[char]))
    game.key("Return")
    score = counts[char] + 100
    verdict = "判定：まる、ぴったり。スコア：%d" % score
    said = reader.heard("the verdict spoken",
                        lambda e: e.get("type", "") == "object:state-changed:showing" and e.get("detail1") == 1
                        and e.get("role") == "notification", since, timeout=60)
    check(said["name"] == verdict, "the reader is told %r (%r)" % (verdict, said["name"]))
    screen.shot("judged")
    box = read_box(reader, app, MSG_USED_UP_CHOOSE)
    since = len(reader.events)
    press_box_button(reader, box, "OK")
    # A window manager gives the keyboard back to the window once its box
    # has closed; the reader then presents the focused view, with its own
    # description: the verdict is not read again as if it were current.
    screen.xdotool("windowfocus", window.id)
    back = reader.heard("the focus back on the view",
                        lambda e: e.get("type", "").startswith("focus") and e.get("name") == "問題文の本文", since)
    check(back["description"].startswith("出題された文章") and "判定：" not in back["description"],
          "the view keeps its own description: %r" % back["description"])

    pose_by_reader(reader, frame, counts)
    since = len(reader.events)
    reader.press(reader.find(frame, "push button", "パス"))
    box = read_box(reader, app, MSG_USED_UP_CHOOSE)
    press_box_button(reader, box, "OK")
    screen.xdotool("windowfocus", window.id)
    said = reader.heard("the pass spoken",
                        lambda e: e.get("type", "") == "object:state-changed:showing" and e.get("detail1") == 1
                        and e.get("role") == "notification", since)
    check(said["name"] == "パスしました。スコア：%d" % score, "the reader is told of the pass: %r" % said["name"])

    about = reader.find(frame, "menu item", "バージョン情報")
    took = reader.press(about)
    check(took < 2.0, "pressing バージョン情報 returns at once (%.2f s)" % took)
    dialog = reader.wait("the About window", lambda: next(
        (w for w in screen.windows() if w[1] == "Pelorinのバージョン情報"), None))
    screen.shot("about")
    screen.close_request(dialog[0])
    reader.wait("the About window to close", lambda: not any(
        w[1] == "Pelorinのバージョン情報" for w in screen.windows()))

    game.close_window()
    box = read_box(reader, app, MSG_SAVE)
    press_box_button(reader, box, "いいえ")
    check(game.wait_exit() == 0, "No closes the game")


def play(args):
    e2e.require_tools("Xvfb", "xdotool", "convert", "dbus-send")
    if not os.path.exists(BUS_LAUNCHER):
        raise Skipped("at-spi2-core is not installed (no %s)" % BUS_LAUNCHER)
    # Only looked for here: imported, it would connect before the bus runs.
    if importlib.util.find_spec("pyatspi") is None:
        raise Skipped("python3-pyatspi is not installed for " + sys.executable)
    if e2e.X is None:
        raise Skipped("python3-xlib is not installed for " + sys.executable)
    e2e.enter_namespace()
    enter_session()
    start_accessibility_bus()
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    os.environ["QT_ACCESSIBILITY"] = "1"
    e2e.run_on_drive(args, "accessibility", lambda screen, drive: scenario(screen, drive, args))


if __name__ == "__main__":
    sys.exit(e2e.run_script(play))
