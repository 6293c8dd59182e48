#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End-to-end scenarios: the real game on a throw-away drive, played through
the screen.

Each scenario runs in a private mount namespace on a fresh tmpfs holding a
copy of the game and the question texts the scenario needs, so the start-up
search walks that volume alone. The game runs on its own Xvfb display and is
played as a player plays it: clicks at window positions, typed keys, Return
and Escape in the boxes, and the window manager's close request
(WM_DELETE_WINDOW). What the player sees is read back from screenshots:
box texts and labels through tesseract (Japanese data), the rest from pixel
colours; what the game keeps is read from data/record.dat.

Usage: pelorin_e2e.py SCENARIO --game PATH --shots DIR
Exit 0: passed; 1: failed; 77: cannot run here (the reason is printed).
"""

import argparse
import difflib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unicodedata

try:
    from Xlib import X, display as xdisplay, error as xerror
    from Xlib.protocol import event as xevent
except ImportError:  # reported as the reason to skip
    X = None

SKIP = 77
NAMESPACE_FLAG = "PELORIN_E2E_IN_NAMESPACE"

CLIENT_WIDTH = 688
CLIENT_HEIGHT = 512
OLIVE = (128, 128, 0)
YELLOW = (255, 255, 0)

# Controls at client coordinates: (left, top, width, height).
BTN_MONDAIBUN = (416, 368, 65, 33)
BTN_START = (416, 408, 65, 33)
BTN_PASS = (416, 448, 65, 33)
MEMO_ANSWER = (160, 384, 105, 33)
LBL_VESK = (32, 368, 105, 105)
# The first lines of the text view, inside its frame.
VIEW_TEXT = (12, 36, 640, 120)
VIEW_PAPER = (166, 202, 240)
# Regions that hold the labels whatever their auto-sized width.
REGION_MONDAINO = (560, 352, 122, 40)
REGION_TOTALSCORE = (490, 384, 190, 48)
REGION_HIGHSCORE = (490, 450, 190, 46)
REGION_HANTEI = (300, 376, 112, 112)
REGION_SEIKAI = (150, 428, 148, 60)

LIME = (0, 255, 0)
MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)
GREEN = (0, 128, 0)
RED = (255, 0, 0)
BLUE = (0, 0, 255)

# What the player reads in the boxes.
MSG_NO_TEXTS_AT_STARTUP = (
    "「問題文」にできるテキストファイルがありません。\n「Pelorin」を一度終了して\n"
    "1キロバイト以上10キロバイト以下のテキストファイルを\n"
    "このソフトをインストールしてあるドライブに置いてから\nもう一度「Pelorin」を起動してください。")
MSG_RESUME = "前回の続きからゲームを始めますか？"
MSG_CANNOT_READ = "ファイルから読み込めません。\nもう一度「問題文」ボタンをクリックしてください。"
MSG_CANNOT_LOAD_VIEW = "ファイルから読み込めません。\n「問題文」ボタンをクリックしてください。"
MSG_HIGH_SCORE = "ハイスコア更新！！\nおめでとうございます！！"
MSG_RESTART = "「問題文」ボタンを押すとゲームを再開します。"
MSG_SAVE = "ゲームを保存しますか？\n以前のデータは破棄されます。"
MSG_USED_UP_CHOOSE = "これ以上、この問題文では出題できません。\n別の問題文を選んでください。"
MSG_USED_UP_END = ("これ以上、この問題文では出題できません。\nまた、他に出題できる問題文もありません。\n"
                   "ゲームを終了します。")
MSG_ONLY_THIS = "この問題文しか出題できるものはありません。\n他の問題文は選択できません。"
MSG_ENTER_NUMBER = "数値を入力してください。"
MSG_NO_TEXTS_TO_DRAW = (
    "「問題文」にできるテキストファイルがありません。\n"
    "1キロバイト以上10キロバイト以下のテキストファイルを\n"
    "このソフトをインストールしてあるドライブに置いてください。")
MSG_MASTER = "名人！"
MSG_ADVANCED = "上級者！"
MSG_AVERAGE = "並！"
MSG_TRY_HARDER = "要努力！"

ALL_MESSAGES = [
    MSG_NO_TEXTS_AT_STARTUP, MSG_RESUME, MSG_CANNOT_READ, MSG_CANNOT_LOAD_VIEW, MSG_HIGH_SCORE,
    MSG_RESTART, MSG_SAVE, MSG_USED_UP_CHOOSE, MSG_USED_UP_END, MSG_ONLY_THIS, MSG_ENTER_NUMBER,
    MSG_NO_TEXTS_TO_DRAW, MSG_MASTER, MSG_ADVANCED, MSG_AVERAGE, MSG_TRY_HARDER,
]

# The asked characters of the one-character texts: shapes far apart that
# tesseract reads without doubt, alone and in a line.
KANA = "山川日月木本水火なや"


class Skipped(Exception):
    pass


class Failed(Exception):
    pass


STARTED = time.monotonic()


def log(message):
    print("%6.1f %s" % (time.monotonic() - STARTED, message), flush=True)


def check(condition, message):
    if not condition:
        raise Failed(message)
    log("ok: " + message)


def wait_for(what, probe, timeout=20.0, interval=0.05):
    """Polls probe until it gives something true; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failed("timed out waiting for " + what)
        time.sleep(interval)


# ---------------------------------------------------------------- the drive

def enter_namespace():
    """Re-runs this script inside a private mount namespace, or skips. Root
    gets a plain mount namespace; anyone else (or root without the right to
    mount) one inside a user namespace, where the kernel allows that."""
    if os.environ.get(NAMESPACE_FLAG):
        return
    unshare = shutil.which("unshare")
    if not unshare:
        raise Skipped("unshare (util-linux) is not installed")
    ways = [["--mount", "--propagation", "private"]] if os.geteuid() == 0 else []
    ways.append(["--user", "--map-root-user", "--mount", "--propagation", "private"])
    reasons = []
    for way in ways:
        probe = subprocess.run([unshare] + way + ["true"], capture_output=True, text=True)
        if probe.returncode == 0:
            env = dict(os.environ, **{NAMESPACE_FLAG: "1"})
            result = subprocess.run([unshare] + way + [sys.executable] + sys.argv, env=env)
            sys.exit(result.returncode)
        reasons.append("unshare %s: %s" % (" ".join(way), probe.stderr.strip()))
    raise Skipped("no private mount namespace here (uid %d): %s" % (os.geteuid(), "; ".join(reasons)))


class Drive:
    """A fresh tmpfs: the volume the game is installed on."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="pelorin-e2e-drive.")
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64m,mode=755",
                                 "pelorin-e2e", self.root], capture_output=True, text=True)
        if result.returncode != 0:
            os.rmdir(self.root)
            raise Skipped("cannot mount a tmpfs: " + result.stderr.strip())
        self.program_dir = os.path.join(self.root, "Pelorin")
        os.mkdir(self.program_dir)
        self.exe = os.path.join(self.program_dir, "pelorin")

    def install(self, game):
        """The executable alone: the help document beside it in the build
        folder is a text of question size, which the scenarios leave out."""
        shutil.copy2(game, self.exe)

    def put_text(self, relative, data):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def record_path(self):
        return os.path.join(self.program_dir, "data", "record.dat")

    def record(self):
        """The record file as three int32 LE, or None when there is none."""
        try:
            with open(self.record_path(), "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return None
        if len(data) != 12:
            raise Failed("the record file holds %d bytes, not 12" % len(data))
        return struct.unpack("<iii", data)

    def close(self):
        subprocess.run(["umount", "--lazy", self.root], check=False)
        try:
            os.rmdir(self.root)
        except OSError:
            pass


def one_character_text(char, count, per_line=50):
    """A cp932 text of count times char, per_line to a line, CR LF breaks."""
    lines = [char * min(per_line, count - i) for i in range(0, count, per_line)]
    data = ("\r\n".join(lines) + "\r\n").encode("cp932")
    assert 1000 <= len(data) <= 10000, len(data)
    # What is left once the character has been asked: the line breaks, fewer
    # than 30 code units, so every text serves exactly one question.
    assert 2 * len(lines) < 30
    return data


# ---------------------------------------------------------------- the screen

class Screen:
    """An Xvfb display of its own, and the X connection that reads it."""

    def __init__(self, shots_dir, scenario):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise Failed("Xvfb did not start")
                number += chunk
        self.name = ":" + number.decode().strip()
        self.display = xdisplay.Display(self.name)
        self.root = self.display.screen().root
        self.shots_dir = shots_dir
        self.scenario = scenario
        self.shot_number = 0
        self.games = []
        os.makedirs(shots_dir, exist_ok=True)
        for old in os.listdir(shots_dir):
            if old.startswith(scenario + "-"):
                os.remove(os.path.join(shots_dir, old))

    def env(self):
        env = dict(os.environ, DISPLAY=self.name, QT_QPA_PLATFORM="xcb", LANG="C.UTF-8")
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "SESSION_MANAGER"):
            env.pop(name, None)
        return env

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env(), check=True)

    def move_pointer(self, x, y):
        # Not xdotool's --sync: it waits for a motion that never comes when
        # the pointer is already there.
        self.xdotool("mousemove", x, y)

        def arrived():
            pointer = self.root.query_pointer()
            return (pointer.root_x, pointer.root_y) == (x, y)
        wait_for("the pointer", arrived, timeout=5, interval=0.01)

    # Windows -------------------------------------------------------------

    def windows(self):
        """Viewable top-level windows as (id, title, x, y, width, height)."""
        found = []
        self.display.sync()
        for w in self.root.query_tree().children:
            try:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                g = w.get_geometry()
                name = w.get_full_text_property(self.display.intern_atom("_NET_WM_NAME"),
                                                self.display.intern_atom("UTF8_STRING"))
                if name is None:
                    name = w.get_wm_name()
                found.append((w, name or "", g.x, g.y, g.width, g.height))
            except xerror.XError:
                continue
        return found

    def close_request(self, window):
        """The window manager's close: WM_DELETE_WINDOW in WM_PROTOCOLS."""
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        message = xevent.ClientMessage(window=window, client_type=protocols,
                                      data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.display.flush()

    # Pixels --------------------------------------------------------------

    def grab(self, x, y, w, h):
        """An Image of the screen rectangle."""
        raw = self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data
        return Image(w, h, raw)

    def shot(self, label):
        """Keeps a screenshot of the whole screen for a person to look at."""
        self.shot_number += 1
        path = os.path.join(self.shots_dir, "%s-%02d-%s.png" % (self.scenario, self.shot_number, label))
        self.grab(0, 0, 1024, 768).save_png(path)
        log("screenshot: " + path)
        return path

    def close(self):
        try:
            self.display.close()
        except Exception:  # noqa: the server may be gone already
            pass
        self.xvfb.terminate()
        try:
            self.xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()


class Image:
    """A screen rectangle: 32-bit BGRX pixels as the X server gives them."""

    def __init__(self, width, height, raw):
        self.width, self.height, self.raw = width, height, bytes(raw)

    def pixel(self, x, y):
        i = 4 * (y * self.width + x)
        b, g, r = self.raw[i], self.raw[i + 1], self.raw[i + 2]
        return (r, g, b)

    def crop(self, x, y, w, h):
        rows = [self.raw[4 * ((y + r) * self.width + x):4 * ((y + r) * self.width + x + w)]
                for r in range(h)]
        return Image(w, h, b"".join(rows))

    def near(self, x, y, colour, tolerance):
        r, g, b = self.pixel(x, y)
        return abs(r - colour[0]) + abs(g - colour[1]) + abs(b - colour[2]) <= tolerance

    def count(self, colour, tolerance=40):
        n = 0
        for i in range(0, len(self.raw), 4):
            b, g, r = self.raw[i], self.raw[i + 1], self.raw[i + 2]
            if abs(r - colour[0]) + abs(g - colour[1]) + abs(b - colour[2]) <= tolerance:
                n += 1
        return n

    def ppm(self, ink=None, paper=None):
        """P6 bytes; with ink, a black-on-white picture of the pixels nearer
        the ink colour than the paper colour."""
        out = bytearray()
        for i in range(0, len(self.raw), 4):
            b, g, r = self.raw[i], self.raw[i + 1], self.raw[i + 2]
            if ink is None:
                out += bytes((r, g, b))
                continue
            near_ink = (r - ink[0]) ** 2 + (g - ink[1]) ** 2 + (b - ink[2]) ** 2
            near_paper = min((r - p[0]) ** 2 + (g - p[1]) ** 2 + (b - p[2]) ** 2 for p in paper)
            out += b"\0\0\0" if near_ink < near_paper else b"\xff\xff\xff"
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + bytes(out)

    def save_png(self, path):
        subprocess.run(["convert", "ppm:-", path], input=self.ppm(), check=True)

    def ocr(self, language="jpn", psm=6, ink=None, paper=None, scale=300, whitelist=None, shear=0):
        """The text tesseract reads, after scaling up (and keying the ink, and
        shearing a slanted text upright)."""
        upright = ["-background", "white", "-shear", "%dx0" % shear] if shear else []
        picture = subprocess.run(
            ["convert", "ppm:-", "-filter", "Lanczos", "-resize", "%d%%" % scale,
             "-bordercolor", "white", "-border", "20"] + upright + ["-colorspace", "Gray", "png:-"],
            input=self.ppm(ink, paper), capture_output=True, check=True).stdout
        command = ["tesseract", "stdin", "stdout", "-l", language, "--psm", str(psm)]
        if whitelist:
            command += ["-c", "tessedit_char_whitelist=" + whitelist]
        result = subprocess.run(command, input=picture, capture_output=True, check=True)
        return result.stdout.decode("utf-8", "replace")


def normalised(text):
    """Text for comparison: NFKC, no white space, no characters that
    tesseract confuses among themselves."""
    text = unicodedata.normalize("NFKC", text)
    text = re.sub(r"\s+", "", text)
    for a, b in (("『", "「"), ("』", "」"), ("[", "「"), ("]", "」"), ("|", "1"), ("!", "！")):
        text = text.replace(a, b)
    return unicodedata.normalize("NFKC", text)


def similarity(a, b):
    return difflib.SequenceMatcher(None, normalised(a), normalised(b)).ratio()


def classify(read, candidates=ALL_MESSAGES):
    """The known message the read text is most like, and how much."""
    scored = sorted(((similarity(read, c), c) for c in candidates), reverse=True)
    return scored[0]


# ---------------------------------------------------------------- the game

class Game:
    """One run of the game on the screen."""

    def __init__(self, screen, drive, env=None):
        """Starts the game; env is its environment, the screen's by default."""
        self.screen = screen
        self.drive = drive
        screen.games.append(self)
        self.log_path = os.path.join(screen.shots_dir, "%s-game-%d.log" % (screen.scenario, len(screen.games)))
        with open(self.log_path, "wb") as output:
            self.process = subprocess.Popen([drive.exe], cwd="/", env=env or screen.env(),
                                            stdout=output, stderr=subprocess.STDOUT)
        self.main = None

    def main_window(self):
        if self.process.poll() is not None:
            raise Failed("the game ended unexpectedly (exit status %d): %s"
                         % (self.process.returncode, self.output()))
        return self.find_main_window()

    def find_main_window(self):
        for w, title, x, y, width, height in self.screen.windows():
            if title == "Pelorin" and width == CLIENT_WIDTH and height > CLIENT_HEIGHT:
                return (w, x, y, width, height)
        return None

    def wait_started(self):
        self.main = wait_for("the main window", self.main_window)
        return self.main

    def output(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def client_origin(self):
        _, x, y, _, height = self.main_window()
        return x, y + height - CLIENT_HEIGHT

    def boxes(self):
        """Every viewable window except the main window."""
        main = self.find_main_window()
        main_id = main[0].id if main else None
        return [b for b in self.screen.windows() if b[0].id != main_id]

    def client_image(self):
        ox, oy = self.client_origin()
        return self.screen.grab(ox, oy, CLIENT_WIDTH, CLIENT_HEIGHT)

    # Acting as the player ------------------------------------------------

    def click(self, control):
        ox, oy = self.client_origin()
        left, top, width, height = control
        self.screen.move_pointer(ox + left + width // 2, oy + top + height // 2)
        self.screen.xdotool("click", "1")

    def type_text(self, text):
        # The pointer stays on the window being typed into: with no window
        # manager, keys go where the pointer is.
        self.screen.xdotool("type", "--delay", "30", text)

    def key(self, name):
        self.screen.xdotool("key", name)

    def close_window(self):
        w = self.main_window()[0]
        self.screen.close_request(w)

    def wait_exit(self, timeout=20):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failed("the game did not end after closing")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    # Boxes ---------------------------------------------------------------

    def wait_box(self, timeout=30):
        """The one open box, once it has been drawn: (window, title, image)."""
        def probe():
            found = self.boxes()
            if len(found) != 1:
                return None
            w, title, x, y, width, height = found[0]
            if width < 50 or height < 30:
                return None
            image = self.screen.grab(x, y, width, height)
            # Drawn: something other than one flat colour inside.
            if image.count(image.pixel(width // 2, height // 2), tolerance=0) == width * height:
                return None
            return found[0], image
        (w, title, x, y, width, height), _ = wait_for("a box", probe, timeout)
        time.sleep(0.2)  # let it finish painting, then read it
        image = self.screen.grab(x, y, width, height)
        return w, title, (x, y, width, height), image

    def read_box(self, expected, timeout=30, shot=None):
        """Waits for the box, checks its caption and text, and returns the
        box: its window and geometry. The text must be more like the expected
        message than like any other message of the game."""
        w, title, geometry, image = self.wait_box(timeout)
        read = image.ocr()
        score, best = classify(read)
        if shot:
            self.screen.shot(shot)
        caption = "確認" if expected in (MSG_RESUME, MSG_SAVE) else "Pelorin"
        check(title == caption, "the box is captioned %s (it is %r)" % (caption, title))
        check(best == expected and score >= 0.6,
              "the box reads %r (read %r: %.2f like %r)"
              % (first_line(expected), normalised(read), score, first_line(best)))
        return w, geometry

    def answer_box(self, key, box):
        window, (x, y, width, height) = box
        # The player's pointer rests on the box while pressing the key.
        self.screen.move_pointer(x + width // 2, y + 8)
        self.key(key)
        wait_for("the box to close",
                 lambda: all(b[0].id != window.id for b in self.boxes()), timeout=10)

    def dismiss(self, expected, key="Return", shot=None):
        self.answer_box(key, self.read_box(expected, shot=shot))

    def no_box_open(self):
        return not self.boxes()

    # Reading the window --------------------------------------------------

    def read_label(self, region, ink, paper=(OLIVE,), psm=7, language="eng", whitelist=None):
        image = self.client_image().crop(*region)
        return image.ocr(language=language, psm=psm, ink=ink, paper=paper, whitelist=whitelist).strip()

    def read_number(self, region, ink):
        """The number on a score label, one of whose digits tesseract takes
        for another while they lean: sheared upright (the slant is the
        font's synthetic oblique, about 12 degrees) and read three ways, the
        reading most agree on."""
        image = self.client_image().crop(*region)
        readings = []
        for scale, shear in ((100, -12), (100, -10), (200, -12)):
            text = image.ocr(language="eng", psm=7, ink=ink, paper=(OLIVE,), scale=scale,
                             whitelist="-0123456789", shear=shear)
            digits = re.sub(r"[^-0-9]", "", text)
            readings.append(int(digits) if re.fullmatch(r"-?[0-9]+", digits) else None)
        best = max(readings, key=readings.count)
        return best if readings.count(best) >= 2 else None

    def question_number(self):
        text = self.read_label(REGION_MONDAINO, LIME, language="jpn")
        m = re.search(r"([0-9]+)", unicodedata.normalize("NFKC", text))
        return int(m.group(1)) if m else None

    def total_score(self):
        return self.read_number(REGION_TOTALSCORE, MAGENTA)

    def high_score(self):
        return self.read_number(REGION_HIGHSCORE, WHITE)

    def asked_character(self):
        """The character in the large yellow label, one of KANA, when the
        text in the view agrees: its characters are the asked one. A single
        large glyph is hard for tesseract, so the label is read in several
        ways until one gives a character of KANA."""
        client = self.client_image()
        view = normalised(client.crop(*VIEW_TEXT).ocr(
            language="jpn", psm=6, ink=GREEN, paper=(VIEW_PAPER, RED, BLUE), scale=200, whitelist=KANA))
        in_view = sorted(((view.count(c), c) for c in KANA), reverse=True)
        if in_view[0][0] <= 2 * in_view[1][0]:
            log("the view reads %r" % view[:40])
            return None
        label = client.crop(*LBL_VESK)
        readings = []
        for psm, scale, whitelist in ((10, 100, KANA), (10, 50, KANA), (8, 100, KANA), (10, 100, None),
                                      (7, 50, None)):
            read = normalised(label.ocr(language="jpn", psm=psm, ink=GREEN, paper=(YELLOW,),
                                        scale=scale, whitelist=whitelist))
            readings.append(read)
            if len(read) == 1 and read in KANA:
                if read != in_view[0][1]:
                    log("the label reads %r, the view %r" % (read, in_view[0][1]))
                    return None
                return read
        log("the label reads none of the characters: %r" % readings)
        return None

    def question_shown(self):
        """The large label is up, yellow, with a green character on it."""
        image = self.client_image().crop(*LBL_VESK)
        return image.count(YELLOW, 30) > 2000 and image.count(GREEN, 60) > 200

    def verdict_mark(self):
        """The verdict label's mark, told by the shape of its red pixels, or
        None while it is hidden."""
        image = self.client_image().crop(*REGION_HANTEI)
        return mark_shape(image)

    def button_enabled(self, button):
        """An enabled button draws its caption in its colour; a disabled one
        in grey."""
        colours = {BTN_MONDAIBUN: (0, 128, 128), BTN_START: (128, 0, 128), BTN_PASS: (128, 0, 0)}
        image = self.client_image().crop(*button)
        return image.count(colours[button], 50) > 15


def mark_shape(image):
    """○, △ or × from the red pixels: a cross is red where its strokes
    meet; of the hollow two, the circle is as wide near its top as near its
    bottom, the triangle narrow at its top and widest at its base."""
    red = [[image.near(x, y, RED, 150) for x in range(image.width)] for y in range(image.height)]
    rows = [y for y in range(image.height) if any(red[y])]
    columns = [x for x in range(image.width) if any(red[y][x] for y in rows)]
    if len(rows) < 40 or len(columns) < 40:
        return None
    top, bottom, left, right = rows[0], rows[-1], columns[0], columns[-1]
    cx, cy = (left + right) // 2, (top + bottom) // 2
    centre = sum(red[y][x] for y in range(cy - 3, cy + 4) for x in range(cx - 3, cx + 4))
    if centre > 25:
        return "×"

    def width(y):
        xs = [x for x in range(image.width) if red[y][x]]
        return xs[-1] - xs[0] + 1

    near_top = width(top + (bottom - top) // 8)
    near_bottom = width(bottom - (bottom - top) // 8)
    if abs(near_top - near_bottom) < (right - left) // 6:
        return "○"
    if near_top < near_bottom:
        return "△"
    return "?"


def first_line(text):
    return text.split("\n")[0]


# ---------------------------------------------------------------- playing

def pose_question(game):
    """Presses 問題文 and waits until a question is posed."""
    game.click(BTN_MONDAIBUN)
    wait_for("the question", game.question_shown)


def answer_question(game, answer, expected_mark):
    """Types the answer and Enter; waits for the verdict."""
    game.click(MEMO_ANSWER)
    game.type_text(str(answer))
    game.key("Return")
    mark = wait_for("the verdict", game.verdict_mark, timeout=60)
    check(mark == expected_mark, "the verdict is %s (it is %s)" % (expected_mark, mark))


def play_known_question(game, counts, score_before):
    """Poses a question from the one-character texts, answers it exactly
    and checks the points. Gives the asked character and the new score."""
    pose_question(game)
    char = wait_for("a readable asked character", game.asked_character, timeout=10)
    check(char in counts, "the asked character %s is one of the texts' characters" % char)
    count = counts[char]
    answer_question(game, count, "○")
    score = score_before + count + 100
    wait_for("the score %d" % score, lambda: game.total_score() == score, timeout=10)
    log("ok: %s x %d judged exact, score %d" % (char, count, score))
    return char, score


# ---------------------------------------------------------------- scenarios

def scenario_no_texts(screen, drive, args):
    """A drive without a question text: the long message, then every
    command stays off and only closing ends the game."""
    drive.install(args.game)
    # Files that do not qualify: too small, too large, a capital extension.
    drive.put_text("docs/small.txt", "あ".encode("cp932") * 499 + b"\r")
    drive.put_text("docs/large.txt", b"a" * 10001)
    drive.put_text("docs/upper.TXT", b"a" * 2000)
    game = Game(screen, drive)
    game.wait_started()
    game.dismiss(MSG_NO_TEXTS_AT_STARTUP, shot="no-texts-message")
    wait_for("the box to close", game.no_box_open)
    screen.shot("after-message")
    for name, button in (("問題文", BTN_MONDAIBUN), ("スタート", BTN_START), ("パス", BTN_PASS)):
        check(not game.button_enabled(button), name + " is disabled")
    game.click(BTN_MONDAIBUN)
    game.click(BTN_START)
    time.sleep(0.5)
    check(game.no_box_open() and not game.question_shown(), "clicks on the buttons do nothing")
    game.close_window()
    check(game.wait_exit() == 0, "closing ends the game at once, without a box")
    check(drive.record() is None, "nothing was saved")


def put_one_character_texts(drive, kana=KANA, first_count=505, step=21):
    """One text per character, each with a count of its own."""
    counts = {}
    for i, char in enumerate(kana):
        count = first_count + step * i
        counts[char] = count
        drive.put_text("texts/%02d.txt" % i, one_character_text(char, count))
    return counts


def wait_ready(game):
    game.wait_started()
    wait_for("the ready game", lambda: game.button_enabled(BTN_MONDAIBUN))


def finish_question(game, box):
    """Acknowledges the box that follows a judged question."""
    game.dismiss(box)
    wait_for("the box to close", game.no_box_open)


def scenario_full_game(screen, drive, args):
    """Ten questions on one-character texts, all answered exactly: a new high
    score, the rank, and the record file holding it."""
    drive.install(args.game)
    counts = put_one_character_texts(drive)
    game = Game(screen, drive)
    wait_ready(game)
    check(game.high_score() == 500, "the first run shows the high score 500")
    check(game.question_number() == 1, "question 1 is shown")
    screen.shot("ready")
    score = 0
    asked = []
    for number in range(1, 11):
        char, score = play_known_question(game, counts, score)
        check(char not in asked, "a text serves one question only (%s)" % char)
        asked.append(char)
        check(game.question_number() == number, "the judged question is number %d" % number)
        if number in (1, 10):
            screen.shot("question-%d-judged" % number)
        if number < 10:
            finish_question(game, MSG_USED_UP_CHOOSE)
    check(score > 500, "the final score %d beats 500" % score)
    game.dismiss(MSG_HIGH_SCORE, shot="high-score")
    wait_for("the new high score in the record", lambda: drive.record() == (0, 0, score), timeout=10)
    log("ok: the new high score is saved before the rank is shown")
    game.dismiss(MSG_MASTER)
    game.dismiss(MSG_RESTART)
    wait_for("the boxes to close", game.no_box_open)
    screen.shot("game-over")
    check(drive.record() == (1, 0, score), "the record holds 1, 0, %d: %r" % (score, drive.record()))
    check(game.high_score() == 500, "the high-score label keeps 500 until the next game")
    score_ink = lambda: game.client_image().crop(*REGION_TOTALSCORE).count(MAGENTA, 60)
    wait_for("the score label to blink off", lambda: score_ink() == 0, timeout=5, interval=0.02)
    wait_for("the score label to blink on", lambda: score_ink() > 200, timeout=5, interval=0.02)
    log("ok: the score label blinks after the new high score")
    game.close_window()
    check(game.wait_exit() == 0, "closing after the game ends without a box")

    again = Game(screen, drive)
    wait_ready(again)
    check(again.no_box_open(), "no resume is offered after a finished game")
    check(again.high_score() == score, "the next start shows the high score %d" % score)
    screen.shot("next-start")
    again.close_window()
    check(again.wait_exit() == 0, "the next start closes at once")


def scenario_save_and_resume(screen, drive, args):
    """Closing after three questions: Escape keeps the game, Yes saves it;
    the next start offers it, and Yes goes on at question 4 with the saved
    score."""
    drive.install(args.game)
    counts = put_one_character_texts(drive)
    game = Game(screen, drive)
    wait_ready(game)
    score = 0
    for _ in range(3):
        _, score = play_known_question(game, counts, score)
        finish_question(game, MSG_USED_UP_CHOOSE)
    game.close_window()
    box = game.read_box(MSG_SAVE, shot="save-question")
    game.answer_box("Escape", box)
    time.sleep(0.3)
    check(game.main_window() is not None and game.no_box_open(), "Escape keeps the window open")
    check(drive.record() is None, "Escape saves nothing")
    game.close_window()
    game.dismiss(MSG_SAVE, key="Return")
    check(game.wait_exit() == 0, "Yes closes the window")
    check(drive.record() == (4, score, 500), "the record holds 4, %d, 500: %r" % (score, drive.record()))

    game = Game(screen, drive)
    game.wait_started()
    game.dismiss(MSG_RESUME, key="Return", shot="resume-offer")
    wait_for("the box to close", game.no_box_open)
    wait_for("question 4", lambda: game.question_number() == 4)
    check(game.total_score() == score, "the saved score %d is shown" % score)
    screen.shot("resumed")
    _, score = play_known_question(game, counts, score)
    check(game.question_number() == 4, "the resumed game judged question 4")
    screen.shot("question-4-judged")
    finish_question(game, MSG_USED_UP_CHOOSE)
    game.close_window()
    game.dismiss(MSG_SAVE, key="Return")
    check(game.wait_exit() == 0, "Yes closes the window")
    check(drive.record() == (5, score, 500), "the record holds 5, %d, 500: %r" % (score, drive.record()))


def end_with_no_text_left(game):
    """The boxes of a game that ends because its last text is used up, with
    a new high score of the master rank."""
    game.dismiss(MSG_USED_UP_END, shot="no-text-left")
    game.dismiss(MSG_HIGH_SCORE)
    game.dismiss(MSG_MASTER)
    game.dismiss(MSG_RESTART)
    wait_for("the boxes to close", game.no_box_open)


def play_both_texts_to_the_end(game, counts):
    """A game on a drive of two one-character texts: each text serves one
    question, and the game ends when the second is used up."""
    first, score = play_known_question(game, counts, 0)
    finish_question(game, MSG_USED_UP_CHOOSE)
    second, score = play_known_question(game, counts, score)
    check(second != first, "the second text is the drive's other text")
    end_with_no_text_left(game)


def unreadable_text(screen, drive, args, spoil, how):
    """A text spoilt after the search (spoil(path) makes it unreadable):
    drawing it brings the read-failure message at once and the game stays
    playable; the text stays in the game, so once the file is back the next
    press poses its question."""
    drive.install(args.game)
    kana = KANA[:2]
    counts = put_one_character_texts(drive, kana=kana)
    paths = {char: os.path.join(drive.root, "texts/%02d.txt" % i) for i, char in enumerate(kana)}
    game = Game(screen, drive)
    wait_ready(game)
    first, score = play_known_question(game, counts, 0)
    finish_question(game, MSG_USED_UP_CHOOSE)
    # The first text has left the game's list: the other is the only one.
    other = [c for c in kana if c != first][0]
    with open(paths[other], "rb") as f:
        kept = f.read()
    spoil(paths[other])
    log("%s %s" % (paths[other], how))
    for attempt in (1, 2):
        game.click(BTN_MONDAIBUN)
        game.dismiss(MSG_CANNOT_READ, shot="read-failure-%d" % attempt)
        wait_for("the box to close", game.no_box_open)
        check(game.button_enabled(BTN_MONDAIBUN), "問題文 stays enabled after the failure")
        check(game.question_number() == 1 and game.verdict_mark() == "○",
              "no question is posed: question 1 and its verdict stay shown")
    with open(paths[other], "wb") as f:
        f.write(kept)
    log("put it back")
    char, score = play_known_question(game, counts, score)
    check(char == other, "the text that failed is drawn once it is back")
    screen.shot("question-after-failure")
    end_with_no_text_left(game)
    check(drive.record() == (1, 0, score), "the record holds 1, 0, %d: %r" % (score, drive.record()))
    game.close_window()
    check(game.wait_exit() == 0, "closing ends the game")


def scenario_deleted_text(screen, drive, args):
    """A text deleted after the search."""
    unreadable_text(screen, drive, args, os.remove, "deleted")


def scenario_grown_text(screen, drive, args):
    """A text that has grown into a sparse file of several GiB since the
    search: refused at once, never read whole."""
    unreadable_text(screen, drive, args, lambda path: os.truncate(path, 6 << 30),
                    "is now a sparse file of 6 GiB")


class OpenWatch:
    """Counts the opens of one folder through inotify (IN_OPEN)."""

    IN_OPEN = 0x20
    IN_NONBLOCK = 0o4000

    def __init__(self, path):
        import ctypes
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(self.IN_NONBLOCK)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, os.fsencode(path), self.IN_OPEN) < 0:
            raise Skipped("inotify: " + os.strerror(ctypes.get_errno()))

    def opens(self):
        count = 0
        while True:
            try:
                data = os.read(self.fd, 4096)
            except BlockingIOError:
                return count
            offset = 0
            while offset < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, offset)
                if mask & self.IN_OPEN:
                    count += 1
                offset += 16 + length


class HangingMount:
    """A FUSE file system at path whose every request waits forever; killing
    its server ends the waits. With as_file, path is a file (made empty, as
    FUSE wants) and the file system's root is a file mounted over it."""

    def __init__(self, path, log_path, as_file=False):
        if not os.path.exists("/dev/fuse"):
            raise Skipped("no /dev/fuse here")
        try:
            import fuse  # noqa: F401  (python3-fuse), only to skip with a reason
        except ImportError:
            raise Skipped("python3-fuse is not installed for " + sys.executable)
        if as_file:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "wb").close()
        else:
            os.makedirs(path, exist_ok=True)
        self.path = path
        self.log_path = log_path
        open(log_path, "w").close()
        server = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hanging_fs.py")
        self.output = open(log_path + ".out", "wb")
        self.process = subprocess.Popen([sys.executable, server, path, log_path],
                                        stdout=self.output, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 10
        while not self.mounted():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                with open(log_path + ".out", "rb") as f:
                    why = f.read().decode("utf-8", "replace").strip()
                raise Skipped("cannot mount a FUSE file system: " + (why or "no mount"))
            time.sleep(0.05)

    def mounted(self):
        # Read from the table, never from the mount point: that would hang.
        with open("/proc/self/mountinfo") as table:
            return any(line.split()[4] == self.path for line in table)

    def requests(self):
        with open(self.log_path) as f:
            return [line.strip() for line in f if line.strip()]

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        subprocess.run(["umount", "--lazy", self.path], check=False, capture_output=True)
        self.output.close()


def scenario_foreign_mounts(screen, drive, args):
    """Another volume mounted inside the drive (a tmpfs with a text of its
    own), a network share whose server is gone (a FUSE file system that
    never answers) and a file of such a share mounted over texts/trap.txt:
    the search opens and asks none of them and ends, the game plays with the
    drive's texts alone, and the window closes as usual."""
    drive.install(args.game)
    kana = KANA[:2]
    counts = put_one_character_texts(drive, kana=kana)
    usb = os.path.join(drive.root, "media", "usb stick")
    os.makedirs(usb)
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "pelorin-e2e-usb", usb],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise Skipped("cannot mount a second tmpfs: " + result.stderr.strip())
    with open(os.path.join(usb, "other.txt"), "wb") as f:
        f.write(one_character_text(KANA[5], 600))
    watch = OpenWatch(usb)
    share = HangingMount(os.path.join(drive.root, "net", "share"),
                         os.path.join(screen.shots_dir, "foreign_mounts-fuse.log"))
    trap = None
    try:
        trap = HangingMount(os.path.join(drive.root, "texts", "trap.txt"),
                            os.path.join(screen.shots_dir, "foreign_mounts-fuse-file.log"),
                            as_file=True)
        log("mounted a tmpfs at %s, a hanging FUSE file system at %s and a hanging FUSE file at %s"
            % (usb, share.path, trap.path))
        game = Game(screen, drive)
        wait_ready(game)
        log("ok: the search ended and enabled 問題文")
        check(watch.opens() == 0, "the search never opened the tmpfs mounted inside the drive")
        check(share.requests() == [],
              "the hanging file system got no request (it got %r)" % share.requests())
        check(trap.requests() == [],
              "the hanging file mounted over texts/trap.txt got no request (it got %r)"
              % trap.requests())
        screen.shot("ready")
        # Two texts used up and none left: the tmpfs's text was never found.
        play_both_texts_to_the_end(game, counts)
        game.close_window()
        check(game.wait_exit() == 0, "closing ends the game normally")
        check(watch.opens() == 0 and share.requests() == [] and trap.requests() == [],
              "no mount was touched in the whole game")
    finally:
        # The servers first: a game waiting on one cannot even be killed.
        share.close()
        if trap:
            trap.close()
        for g in screen.games:
            g.kill()
        subprocess.run(["umount", "--lazy", usb], check=False)


def scenario_close_during_search(screen, drive, args):
    """A drive whose folders the search meets thousands of times over (a
    folder bound into itself again and again, as careless bind mounts do):
    while the search still runs and 問題文 is still off, the player closes
    the window; the search and the game end at once, with status 0."""
    drive.install(args.game)
    put_one_character_texts(drive, kana=KANA[:1])
    tree = os.path.join(drive.root, "tree")
    for i in range(1000):
        os.makedirs(os.path.join(tree, "f%d" % i))
    # Each bind copies the binds made before it: 2^12 views of 1000 folders.
    for i in range(12):
        point = os.path.join(tree, "m%d" % i)
        os.mkdir(point)
        result = subprocess.run(["mount", "--rbind", tree, point], capture_output=True, text=True)
        if result.returncode != 0:
            raise Skipped("cannot bind a folder into itself: " + result.stderr.strip())
    log("bound %s into itself 12 times" % tree)
    game = Game(screen, drive)
    game.wait_started()
    # The first tick of the timer starts the search; a second later it is
    # far from done.
    time.sleep(1.0)
    check(not game.button_enabled(BTN_MONDAIBUN), "問題文 is still off: the search runs")
    screen.shot("searching")
    game.close_window()
    check(game.wait_exit(timeout=10) == 0, "closing during the search ends the game at once")
    check(game.find_main_window() is None, "the window is gone")
    check(drive.record() is None, "nothing was saved")


def scenario_link_at_draw(screen, drive, args):
    """A text replaced, after the search, by a link into a network share
    whose server is gone (a FUSE file system that never answers): drawing it
    brings the read-failure message at once, nothing is asked of the share,
    the window stays responsive, and closing saves the game as usual."""
    drive.install(args.game)
    kana = KANA[:2]
    counts = put_one_character_texts(drive, kana=kana)
    paths = {char: os.path.join(drive.root, "texts/%02d.txt" % i) for i, char in enumerate(kana)}
    share = HangingMount(os.path.join(drive.root, "net", "share"),
                         os.path.join(screen.shots_dir, "link_at_draw-fuse.log"))
    try:
        game = Game(screen, drive)
        wait_ready(game)
        first, score = play_known_question(game, counts, 0)
        finish_question(game, MSG_USED_UP_CHOOSE)
        # The first text has left the game's list: the other is the only one.
        other = [c for c in kana if c != first][0]
        os.remove(paths[other])
        os.symlink(os.path.join(share.path, "text.txt"), paths[other])
        log("%s is now a link into %s" % (paths[other], share.path))
        for attempt in (1, 2):
            game.click(BTN_MONDAIBUN)
            game.dismiss(MSG_CANNOT_READ, shot="link-at-draw-%d" % attempt)
            wait_for("the box to close", game.no_box_open)
            check(game.button_enabled(BTN_MONDAIBUN), "問題文 stays enabled after the failure")
        check(share.requests() == [],
              "the hanging file system got no request (it got %r)" % share.requests())
        game.close_window()
        game.dismiss(MSG_SAVE, key="Return")
        check(game.wait_exit() == 0, "Yes closes the window")
        check(drive.record() == (2, score, 500),
              "the record holds 2, %d, 500: %r" % (score, drive.record()))
    finally:
        # The server first: a game waiting on it cannot even be killed.
        share.close()
        for g in screen.games:
            g.kill()


class MoveOnOpen:
    """Moves the mount at staging to target the moment a folder is opened
    (inotify IN_OPEN on the folder itself), from a thread of its own, and
    tells whether a second folder was opened only after the move."""

    IN_OPEN = 0x20
    IN_ISDIR = 0x40000000
    MS_MOVE = 8192

    def __init__(self, trigger, later, staging, target):
        import ctypes
        import threading
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.ctypes = ctypes
        self.fd = self.libc.inotify_init1(0)
        self.trigger_wd = self.libc.inotify_add_watch(self.fd, os.fsencode(trigger), self.IN_OPEN)
        self.later_wd = self.libc.inotify_add_watch(self.fd, os.fsencode(later), self.IN_OPEN)
        if self.fd < 0 or self.trigger_wd < 0 or self.later_wd < 0:
            raise Skipped("inotify: " + os.strerror(ctypes.get_errno()))
        self.staging, self.target = staging, target
        self.moved = None  # the error of the move, or "" once moved
        self.later_after_move = None
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def folder_opens(self, blocking):
        """The watch descriptors of the folders opened, as far as read."""
        import select
        if not blocking and not select.select([self.fd], [], [], 0)[0]:
            return []
        data = os.read(self.fd, 65536)
        opened, offset = [], 0
        while offset < len(data):
            wd, mask, _, length = struct.unpack_from("iIII", data, offset)
            if mask & self.IN_OPEN and mask & self.IN_ISDIR and length == 0:
                opened.append(wd)
            offset += 16 + length
        return opened

    def run(self):
        while True:
            opened = self.folder_opens(True)
            if self.later_wd in opened:
                self.later_after_move = False
                return
            if self.trigger_wd in opened:
                break
        if self.libc.mount(os.fsencode(self.staging), os.fsencode(self.target), None,
                           self.MS_MOVE, None) != 0:
            self.moved = os.strerror(self.ctypes.get_errno())
            return
        self.moved = ""
        if self.later_wd in self.folder_opens(False):
            self.later_after_move = False  # perhaps before the move: cannot tell
            return
        while self.later_wd not in self.folder_opens(True):
            pass
        self.later_after_move = True


def scenario_mount_during_search(screen, drive, args):
    """A network share whose server is gone (a FUSE file system that never
    answers) is mounted inside the drive while the search runs: after the
    search has read the table of mounts and started on the folder above,
    before it opens the folder that holds the new mount point. The search
    never opens the share and ends, and the window closes as usual."""
    drive.install(args.game)
    counts = put_one_character_texts(drive, kana=KANA[:2])
    big = os.path.join(drive.root, "big")
    sub = os.path.join(big, "sub")
    target = os.path.join(sub, "share")
    os.makedirs(target)
    # Reading a folder of many names like texts takes the search a while
    # before it opens the folders inside: time enough to mount the share.
    for i in range(100000):
        open(os.path.join(big, "n%d.txt" % i), "wb").close()
    staging = tempfile.mkdtemp(prefix="pelorin-e2e-staging.")
    share = HangingMount(staging, os.path.join(screen.shots_dir, "mount_during_search-fuse.log"))
    try:
        mover = MoveOnOpen(big, sub, staging, target)
        game = Game(screen, drive)
        wait_ready(game)
        log("ok: the search ended and enabled 問題文")
        mover.thread.join(timeout=5)
        check(mover.moved == "", "the share was moved into the drive during the search (%r)"
              % mover.moved)
        share.path = target
        check(mover.later_after_move is True,
              "the folder holding the share was opened after the share was mounted")
        check(share.requests() == [],
              "the hanging file system got no request (it got %r)" % share.requests())
        screen.shot("ready")
        play_both_texts_to_the_end(game, counts)
        game.close_window()
        check(game.wait_exit() == 0, "closing ends the game normally")
        check(share.requests() == [], "the share was never touched in the whole game")
    finally:
        # The server first: a game waiting on it cannot even be killed.
        share.close()
        for g in screen.games:
            g.kill()


SCENARIOS = {
    "close_during_search": scenario_close_during_search,
    "no_texts": scenario_no_texts,
    "full_game": scenario_full_game,
    "save_and_resume": scenario_save_and_resume,
    "deleted_text": scenario_deleted_text,
    "foreign_mounts": scenario_foreign_mounts,
    "grown_text": scenario_grown_text,
    "link_at_draw": scenario_link_at_draw,
    "mount_during_search": scenario_mount_during_search,
}


def run_on_drive(args, name, play):
    """Plays a scenario on a fresh drive and screen of its own, keeps a
    screenshot of a failure, and leaves neither game nor drive behind."""
    drive = Drive()
    screen = None
    passed = False
    try:
        screen = Screen(args.shots, name)
        play(screen, drive)
        passed = True
    finally:
        if screen:
            if not passed:
                try:
                    screen.shot("failure")
                except Exception:  # noqa: the screen may be gone
                    pass
            for game in screen.games:
                game.kill()
            screen.close()
        drive.close()


def run_script(play, scenarios=None):
    """The entry of every end-to-end script: --game and --shots (and the
    scenario, where there are several), then play(args); exit 0 when it
    passes, 1 when it fails, SKIP with the reason when it cannot run here."""
    parser = argparse.ArgumentParser()
    if scenarios:
        parser.add_argument("scenario", choices=sorted(scenarios))
    parser.add_argument("--game", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    args.game = os.path.abspath(args.game)
    args.shots = os.path.abspath(args.shots)
    try:
        play(args)
    except Skipped as reason:
        print("SKIPPED: " + str(reason), flush=True)
        return SKIP
    except Failed as failure:
        print("FAILED: " + str(failure), flush=True)
        return 1
    print("PASSED: " + getattr(args, "scenario", os.path.basename(sys.argv[0])), flush=True)
    return 0


def require_tools(*tools):
    for tool in tools:
        if not shutil.which(tool):
            raise Skipped(tool + " is not installed")


def play_scenario(args):
    require_tools("Xvfb", "xdotool", "tesseract", "convert")
    if X is None:
        raise Skipped("python3-xlib is not installed for " + sys.executable)
    enter_namespace()
    run_on_drive(args, args.scenario, lambda screen, drive: SCENARIOS[args.scenario](screen, drive, args))


if __name__ == "__main__":
    sys.exit(run_script(play_scenario, SCENARIOS))
