#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A whole game played by ear: the real Orca screen reader of the system, in
Japanese, in a D-Bus session of its own with the AT-SPI bus, and the game on
its own Xvfb and throw-away drive (the harness of pelorin_e2e.py), played by
keyboard alone (xdotool keys to the focused window, as a blind player types
them). Orca speaks to a stand-in speech server (Speech Synthesis Interface
Protocol on a Unix socket given to Orca as SPEECHD_ADDRESS), which keeps
every utterance that reaches it: that is what the player hears. Orca's own
debug log and the utterances are kept in the shots folder.

What is checked, from the speech alone:
- the start-up status, said once, once the search has ended;
- the offer to resume the game saved before (a record at question 4 with
  300 points), read as it opens and answered Yes by Return;
- a draw that fails (every text gone from the drive for a moment): its
  message read as the box opens, and the next draw poses question 4;
- every question, as it is posed, by its number, the character to count and
  its hint in one sentence, whether 「問題文」, 「スタート」 or a pass came
  before it, also after a judged question;
- in the text view, Down, Up, Ctrl+Home and Page Down answered with the text
  of the line the caret lands on, and Orca's say-all reading the text;
- each verdict (まる, さんかく, ばつ), with the correct count where the game
  shows it and the score, said exactly once; a pass said once;
- the question number, score and high score reached with Tab;
- the final score with the rank at the end of the resumed game;
- the About window: its title on opening, the address reached with Tab,
  Escape closing it;
- no verdict symbol, and no English name of one, ever reaching speech.

Usage: pelorin_orca.py --game PATH --shots DIR
Exit 0: passed; 1: failed; 77: cannot run here (the reason is printed).
"""

import importlib.util
import os
import random
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pelorin_e2e as e2e  # noqa: E402
import pelorin_a11y as a11y  # noqa: E402
from pelorin_e2e import Failed, Skipped, check, log, wait_for  # noqa: E402

# Three texts of five kana each, no kana shared: the asked character tells
# which text is shown. Each kana occurs a different number of times.
TEXT_KANA = ("あいうえお", "かきくけこ", "さしすせそ")
KANA_COUNTS = (130, 121, 112, 103, 94)
LINE_LENGTH = 40

# The game saved before: it goes on at question 4 with 300 points; the high
# score is the one a game starts with.
SAVED_QUESTION, SAVED_SCORE, HIGH_SCORE = 4, 300, 500

# What may never reach speech: the verdict marks, and the English names that
# Orca or a speech server gives them.
# Orca's echo of the keys the player presses.
KEY_ECHOES = {"tab", "left shift", "left control", "left alt", "space", "return", "escape"}

FORBIDDEN = ("○", "△", "×", "circle", "triangle", "multiplication", "cross", "ballot")


def question_texts():
    """Each text's lines: its kana shuffled (a fixed shuffle) and cut into
    lines of LINE_LENGTH."""
    texts = []
    for i, kana in enumerate(TEXT_KANA):
        units = [c for c, n in zip(kana, KANA_COUNTS) for _ in range(n)]
        random.Random(i + 7).shuffle(units)
        line_text = "".join(units)
        texts.append([line_text[j:j + LINE_LENGTH] for j in range(0, len(line_text), LINE_LENGTH)])
    return texts


class SpeechStandIn:
    """A speech server as Orca's speech-dispatcher client sees it: every
    command answered as Speech Dispatcher answers it, every message at once
    begun and ended (so say-all goes on), and every utterance kept."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "speechd.sock")
        self.utterances = []  # (time, text): what is spoken
        self.lock = threading.Lock()
        self.message_id = 0
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(self.path)
        self.server.listen(4)
        threading.Thread(target=self._accept, daemon=True).start()

    def address(self):
        return "unix_socket:" + self.path

    def _accept(self):
        while True:
            try:
                connection, _ = self.server.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(connection,), daemon=True).start()

    def _keep(self, text):
        with self.lock:
            self.utterances.append((time.monotonic(), text))

    def _next_id(self):
        with self.lock:
            self.message_id += 1
            return self.message_id

    def _serve(self, connection):
        buffer = b""
        data = None  # the lines of a message being received

        sending = threading.Lock()

        def send(*lines):
            with sending:
                connection.sendall("".join(line + "\r\n" for line in lines).encode("utf-8"))

        def spoken(number):
            # A little later, as a synthesizer would: the client registers
            # its callback for the message only once the queued reply is in.
            time.sleep(0.05)
            try:
                for code, event in (("701", "BEGIN"), ("702", "END")):
                    send("%s-%d" % (code, number), "%s-1" % code, "%s %s" % (code, event))
            except OSError:
                pass

        def queued(text):
            number = self._next_id()
            self._keep(text)
            send("225-%d" % number, "225 OK MESSAGE QUEUED")
            threading.Thread(target=spoken, args=(number,), daemon=True).start()

        try:
            while True:
                while b"\r\n" not in buffer:
                    chunk = connection.recv(4096)
                    if not chunk:
                        return
                    buffer += chunk
                raw, buffer = buffer.split(b"\r\n", 1)
                line = raw.decode("utf-8", "replace")
                if data is not None:
                    if line == ".":
                        queued(spoken_text("\n".join(data)))
                        data = None
                    else:
                        data.append(line[1:] if line.startswith("..") else line)
                    continue
                words = line.split(" ")
                command = words[0].upper()
                if command == "SPEAK":
                    data = []
                    send("230 OK RECEIVING DATA")
                elif command in ("CHAR", "KEY", "SOUND_ICON"):
                    queued("%s %s" % (command.lower(), " ".join(words[1:])))
                elif command == "HISTORY":
                    send("249-1", "249 OK CLIENT ID SENT")
                elif command == "LIST":
                    if len(words) > 1 and words[1].upper() == "SYNTHESIS_VOICES":
                        send("249-ja\tja\tnone", "249 OK VOICE LIST SENT")
                    else:
                        send("250-dummy", "250 OK MODULE LIST SENT")
                elif command == "GET":
                    send("251-none", "251 OK GET RETURNED")
                elif command in ("CANCEL", "STOP"):
                    send("210 OK CANCELED")
                elif command == "BLOCK":
                    send("260 OK INSIDE BLOCK")
                elif command == "QUIT":
                    send("231 HAPPY HACKING")
                    return
                else:
                    send("200 OK")
        except OSError:
            return
        finally:
            connection.close()

    def count(self):
        with self.lock:
            return len(self.utterances)

    def since(self, index):
        with self.lock:
            return [text for _, text in self.utterances[index:]]

    def wait(self, what, matches, since, timeout=20.0):
        """The first utterance from index since on that matches."""
        try:
            return wait_for(what, lambda: next((u for u in self.since(since) if matches(u)), None),
                            timeout=timeout)
        except Failed:
            for text in self.since(since):
                log("heard: %r" % text)
            raise

    def quiet(self, seconds=1.0, timeout=15.0):
        """Waits until nothing new has been said for a while."""
        deadline = time.monotonic() + timeout
        last = self.count()
        calm_since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.count()
            if now != last:
                last, calm_since = now, time.monotonic()
            elif time.monotonic() - calm_since >= seconds:
                return

    def close(self):
        self.server.close()


def spoken_text(ssml):
    """The words of Orca's SSML: tags and marks gone, entities decoded."""
    text = re.sub(r"<[^>]*>", "", ssml)
    for entity, char in (("&lt;", "<"), ("&gt;", ">"), ("&quot;", '"'), ("&apos;", "'"), ("&amp;", "&")):
        text = text.replace(entity, char)
    return text.strip()


def squeezed(text):
    """Without white space, and without the full stop Orca ends a spoken
    piece with."""
    return re.sub(r"\s+", "", text).rstrip(".")


class Orca:
    """The real Orca, with preferences and a home of its own, speaking
    Japanese to the stand-in."""

    def __init__(self, screen, folder, speech):
        self.home = os.path.join(folder, "home")
        prefs = os.path.join(folder, "orca-prefs")
        for path in (self.home, prefs):
            os.makedirs(path, exist_ok=True)
        self.debug_path = os.path.join(screen.shots_dir, "orca-debug.log")
        self.output_path = os.path.join(screen.shots_dir, "orca-output.log")
        env = dict(screen.env(), HOME=self.home, LANGUAGE="ja", SPEECHD_ADDRESS=speech.address(),
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"))
        with open(self.output_path, "wb") as output:
            self.process = subprocess.Popen(
                ["orca", "--replace", "--user-prefs", prefs, "--debug-file", self.debug_path],
                env=env, stdout=output, stderr=subprocess.STDOUT)

    def alive(self):
        return self.process.poll() is None

    def output(self):
        with open(self.output_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Player:
    """Plays by keyboard alone and listens."""

    def __init__(self, screen, game, speech):
        self.screen = screen
        self.game = game
        self.speech = speech
        self.transcript = []  # (what the player did, what was heard)
        self.box_since = 0  # where what Orca says of the next box begins

    def press(self, key, settle=1.0):
        """Presses the key and gives what was said in answer."""
        since = self.speech.count()
        self.game.key(key)
        self.speech.quiet(settle)
        heard = self.speech.since(since)
        self.transcript.append((key, heard))
        return heard

    def press_expecting(self, key, matches, what, timeout=15.0):
        """Presses the key and waits until Orca says what matches."""
        since = self.speech.count()
        self.game.key(key)
        self.speech.wait(what, matches, since, timeout=timeout)
        self.speech.quiet()
        heard = self.speech.since(since)
        self.transcript.append((key, heard))
        return heard

    def hold_and_press(self, modifier, key, echo):
        """A modifier held as a person holds it: down, heard, then the key.
        The accessibility bridge hands each key event to Orca and back
        before the window sees it, while the window's shortcuts fire at
        once; a chord typed faster than that round trip lets the late
        release of the modifier close the menu the shortcut opened."""
        since = self.speech.count()
        self.screen.xdotool("keydown", modifier)
        try:
            self.speech.wait("Orca to hear " + modifier, lambda t: echo in t, since, timeout=10)
            time.sleep(0.3)
            self.game.key(key)
        finally:
            self.screen.xdotool("keyup", modifier)
        self.speech.quiet()
        heard = self.speech.since(since)
        self.transcript.append(("%s+%s" % (modifier, key), heard))
        return heard

    def type(self, text):
        since = self.speech.count()
        self.game.type_text(text)
        self.speech.quiet()
        self.transcript.append(("type " + text, self.speech.since(since)))

    def note(self, what, heard):
        self.transcript.append((what, heard))

    def focus_window(self, window):
        """With no window manager, the window takes the keyboard as one
        would give it to a window that opens."""
        since = self.speech.count()
        self.screen.xdotool("windowfocus", window.id)
        self.speech.quiet()
        heard = self.speech.since(since)
        self.transcript.append(("(the window takes the focus)", heard))
        return heard

    def tab_to(self, name, key="Tab", limit=12):
        """Tabs until Orca names the focused control by the name (its first
        word); gives what it said there."""
        for _ in range(limit):
            # What Orca says of the new focus, after its echo of the key.
            heard = self.press_expecting(key, lambda t: t.strip(". ") not in KEY_ECHOES,
                                         "Orca to say where %s went" % key, timeout=10)
            for text in heard:
                words = text.split()
                if words and (words[0] == name or words[0].startswith(name + "：")):
                    return heard
        raise Failed("Tab never reached %s" % name)


def one_of(heard, pattern):
    found = [m for m in (re.search(pattern, t) for t in heard) if m]
    return found[0] if found else None


def kana_text(texts, char):
    for lines in texts:
        if any(char in line for line in lines):
            return lines
    raise Failed("the asked character %r is in no text" % char)


class Match:
    def __init__(self, number):
        self.number = number  # the question number heard last
        self.score = 0
        self.asked = None
        self.lines = None
        self.new_high_score = False
        self.judges = 0


QUESTION = r"第(\d+)問。かぞえる文字「(.)」"


def pose(player, key, number, texts, state):
    """Presses the key that poses a question: the question is heard, once,
    with the number expected."""
    since = player.speech.count()
    player.game.key(key)
    player.speech.wait("question %d to be said" % number, lambda t: re.search(QUESTION, t) is not None, since)
    player.speech.quiet()
    heard = player.speech.since(since)
    player.note("%s (question %d)" % (key, number), heard)
    said = [t for t in heard if re.search(QUESTION, t)]
    check(len(said) == 1, "question %d is said once: %r" % (number, said))
    m = re.search(QUESTION, said[0])
    check(int(m.group(1)) == number, "the question is heard as number %d: %r" % (number, said[0]))
    state.asked = m.group(2)
    state.lines = kana_text(texts, state.asked)
    log("heard question %d: %s" % (number, said[0]))


def count_of(lines, char):
    return sum(line.count(char) for line in lines)


def judge(player, state, number, kind):
    """Types an answer of the kind (exact, near, miss) and Return; the
    verdict is heard exactly once with what the screen shows."""
    count = count_of(state.lines, state.asked)
    answer = {"exact": count, "near": count - count // 20, "miss": count * 2}[kind]
    player.type(str(answer))
    since = player.speech.count()
    player.box_since = since
    player.game.key("Return")
    player.speech.wait("the verdict of question %d" % number, lambda t: "判定：" in t, since, timeout=30)
    player.speech.quiet(1.0)
    heard = player.speech.since(since)
    player.note("Return (judge %d: %s)" % (answer, kind), heard)
    state.judges += 1
    verdicts = [t for t in heard if "判定：" in t]
    check(len(verdicts) == 1, "one verdict heard for question %d: %r" % (number, verdicts))
    if kind == "exact":
        state.score += count + 100
        expected = "判定：まる、ぴったり。スコア：%d" % state.score
    elif kind == "near":
        state.score += count // 2 + 50
        expected = "判定：さんかく、おしい。正解: %d個。スコア：%d" % (count, state.score)
    else:
        expected = "判定：ばつ、はずれ。正解: %d個。スコア：%d" % (count, state.score)
    check(squeezed(verdicts[0]).endswith(squeezed(expected)),
          "the verdict is heard as %r (%r)" % (expected, verdicts[0]))
    return heard


def read_the_text(player, state):
    """In the view: lines by Down, Up, Ctrl+Home and Page Down; say-all."""
    lines = state.lines
    # The focus arrives at the start of the text, and Orca reads line 1.
    heard = player.tab_to("問題文の本文")
    check(any(squeezed(t) == squeezed(lines[0]) for t in heard), "the view's focus says line 1: %r" % heard)
    for key, line in (("Down", 1), ("Down", 2), ("Up", 1)):
        player.press_expecting(key, lambda t, line=line: squeezed(t) == squeezed(lines[line]),
                               "%s to say line %d %r" % (key, line + 1, lines[line]))
    # The whole text fits in the view: a page down lands on the empty line
    # after the last break, which Orca calls blank.
    player.press_expecting("Next", lambda t: squeezed(t) in list(map(squeezed, lines[2:])) + ["blank", "空白"],
                           "Page Down to say the line it lands on")
    # At the start of the text Orca says the line, or, when it takes the
    # key for a move by character, the character there.
    player.press_expecting("ctrl+Home", lambda t: squeezed(t) in (squeezed(lines[0]), "char" + lines[0][0]),
                           "Ctrl+Home to say line 1")
    player.press_expecting("shift+Down", lambda t: squeezed(lines[0]) in squeezed(t),
                           "Shift+Down to say the selected line")
    player.press_expecting("ctrl+Home", lambda t: "unselected" in t or squeezed(t) == squeezed(lines[0]),
                           "Ctrl+Home to leave the selection")
    # Say-all: the keypad's plus on the desktop layout.
    since = player.speech.count()
    player.game.key("KP_Add")
    player.speech.wait("say-all to reach the last line",
                       lambda t: squeezed(lines[-1]) in squeezed(t), since, timeout=30)
    player.speech.quiet()
    heard = player.speech.since(since)
    player.note("KP_Add (say all)", heard)
    said = squeezed("".join(heard))
    check(all(squeezed(line) in said for line in lines), "say-all reads every line")
    player.press("ctrl+Home")


def close_box(player, game):
    """Closes the one open box with Return once Orca has read it (its text
    and its button); gives what Orca said of the box."""
    box = wait_for("a box", lambda: game.boxes()[0] if len(game.boxes()) == 1 else None, timeout=30)
    since = player.box_since
    player.speech.wait("the box to be read", lambda t: t.startswith("OK"), since)
    player.focus_window(box[0])
    heard = player.speech.since(since)
    closing = player.speech.count()
    game.key("Return")
    wait_for("the box to close", lambda: all(b[0].id != box[0].id for b in game.boxes()), timeout=10)
    player.speech.quiet()
    player.note("Return (close the box)", player.speech.since(closing))
    player.box_since = closing
    return heard


def scenario(screen, drive, args):
    drive.install(args.game)
    texts = question_texts()
    for i, lines in enumerate(texts):
        drive.put_text("texts/%02d.txt" % i, ("\r\n".join(lines) + "\r\n").encode("cp932"))
    os.makedirs(os.path.dirname(drive.record_path()), exist_ok=True)
    with open(drive.record_path(), "wb") as f:
        f.write(struct.pack("<iii", SAVED_QUESTION, SAVED_SCORE, HIGH_SCORE))
    folder = tempfile.mkdtemp(prefix="pelorin-orca.")
    speech = SpeechStandIn(folder)
    orca = Orca(screen, folder, speech)
    try:
        try:
            wait_for("Orca to speak", lambda: speech.count() > 0 or not orca.alive(), timeout=60)
        except Failed:
            raise Skipped("Orca does not start: " + orca.output()[-400:])
        if not orca.alive():
            raise Skipped("Orca does not start: " + orca.output()[-400:])
        speech.quiet()
        play(screen, drive, speech, texts)
    finally:
        orca.stop()
        speech.close()
        shutil.rmtree(folder, ignore_errors=True)


def play(screen, drive, speech, texts):
    game = e2e.Game(screen, drive)
    player = Player(screen, game, speech)
    try:
        judges = play_game(screen, drive, game, player, speech, texts)
    finally:
        with open(os.path.join(screen.shots_dir, "orca-speech.txt"), "w", encoding="utf-8") as out:
            for what, heard in player.transcript:
                out.write("%s\n" % what)
                for text in heard:
                    out.write("    %s\n" % text)
    everything = speech.since(0)
    bad = [t for t in everything if any(word in t.lower() for word in FORBIDDEN)]
    check(not bad, "no verdict symbol nor its English name reaches speech: %r" % bad)
    # Nothing said again later: no verdict read as current after a box, a
    # new question or the end of the game.
    verdicts = [t for t in everything if "判定：" in t]
    check(len(verdicts) == judges, "%d verdicts heard in all for %d judges" % (len(verdicts), judges))
    check(len([t for t in everything if "パスしました" in t]) == 1, "the one pass heard once in all")


def start_resumed(game, player, speech):
    """The search ends with the ready status, said once, and the offer to
    go on with the saved game, read as it opens; Return answers Yes."""
    window = game.wait_started()[0]
    player.focus_window(window)
    ready = squeezed("「問題文」ボタンを押してください。")
    offer = squeezed(e2e.MSG_RESUME)
    box = wait_for("the resume offer", lambda: game.boxes()[0] if len(game.boxes()) == 1 else None,
                   timeout=60)
    heard = player.focus_window(box[0])
    speech.wait("the resume offer to be read", lambda t: offer in squeezed(t), 0)
    speech.quiet()
    player.note("(the resume offer)", heard)
    closing = speech.count()
    game.key("Return")
    wait_for("the offer to close", lambda: not game.boxes(), timeout=10)
    player.focus_window(game.main_window()[0])
    player.note("Return (go on with the saved game)", speech.since(closing))
    said = [t for t in speech.since(0) if ready in squeezed(t)]
    check(len(said) == 1, "the ready status is said once: %r" % said)


def failed_draw(player, game, drive):
    """問題文 while every text is gone: the failure is read as its box
    opens; the texts come back and the box closes."""
    paths = [os.path.join(drive.root, "texts/%02d.txt" % i) for i in range(len(TEXT_KANA))]
    kept = {}
    for path in paths:
        with open(path, "rb") as f:
            kept[path] = f.read()
        os.remove(path)
    player.box_since = player.speech.count()
    game.key("space")
    heard = close_box(player, game)
    player.note("space (the draw fails)", heard)
    check(any(squeezed("ファイルから読み込めません。") in squeezed(t) for t in heard),
          "the failed draw is read: %r" % heard)
    for path, data in kept.items():
        with open(path, "wb") as f:
            f.write(data)
    player.focus_window(game.main_window()[0])


def play_game(screen, drive, game, player, speech, texts):
    start_resumed(game, player, speech)
    state = Match(SAVED_QUESTION)
    state.score = SAVED_SCORE
    # The view holds the focus at the start; 問題文 is the next control.
    player.tab_to("問題文")
    failed_draw(player, game, drive)
    player.tab_to("問題文")
    number = SAVED_QUESTION
    pose(player, "space", number, texts, state)
    read_the_text(player, state)
    player.tab_to("答え", key="shift+Tab")
    judge(player, state, number, "exact")
    screen.shot("first-judged")

    plan = ["near", "miss", "pass", "exact", "near", "miss", "exact", "near", "exact", "miss"]
    number += 1
    for step, kind in enumerate(plan):
        # A used-up text shows its box; then only 問題文 poses.
        used_up = len(game.boxes()) == 1
        if used_up:
            close_box(player, game)
            game_window = game.main_window()[0]
            player.focus_window(game_window)
        if used_up:
            player.tab_to("問題文")
        else:
            player.tab_to("スタート", key="shift+Tab")
        pose(player, "space", number, texts, state)
        if kind == "pass":
            heard = player.tab_to("パス")
            since = speech.count()
            game.key("space")
            speech.wait("the pass", lambda t: "パスしました" in t, since)
            speech.quiet()
            heard = speech.since(since)
            player.note("space (pass)", heard)
            passes = [t for t in heard if "パスしました" in t]
            check(len(passes) == 1 and squeezed(passes[0]).endswith(squeezed("パスしました。スコア：%d" % state.score)),
                  "the pass is heard once with the score: %r" % passes)
            # Question number, score and high score by Tab, as one line.
            heard = player.tab_to("第%d問。スコア：%d。ハイスコア：%d" % (number, state.score, HIGH_SCORE))
            continue
        # The answer box holds the focus with each new question.
        judge(player, state, number, kind)
        if number == 10:
            break
        number += 1
    state.new_high_score = state.score > HIGH_SCORE
    screen.shot("last-judged")
    end_of_game(player, game, speech, state)
    about_window(screen, player, game, speech)
    game.close_window()
    check(game.wait_exit() == 0, "the game closes at once after a finished game")
    expected = 10 - SAVED_QUESTION + 1
    check(state.judges == expected, "the resumed game judged questions %d to 10 (%d judges)"
          % (SAVED_QUESTION, state.judges))
    return state.judges


def end_of_game(player, game, speech, state):
    """The boxes at the end of the game (the new high score, the rank, the
    restart hint), each read and closed; the final score is said right
    before the rank."""
    heard_boxes = []
    while True:
        try:
            wait_for("a box", lambda: len(game.boxes()) == 1, timeout=5)
        except Failed:
            break
        heard_boxes.append(close_box(player, game))
    final = squeezed("ゲーム終了。最終スコア：%d" % state.score)
    everything = speech.since(0)
    at_final = [i for i, t in enumerate(everything) if final in squeezed(t)]
    check(len(at_final) == 1, "the final score is heard once: %s" % final)
    rank = "名人！" if state.score >= 1000 else "上級者！" if state.score >= 700 else "並！"
    check(any(rank in t for t in everything[at_final[0]:at_final[0] + 4]),
          "the rank %s is heard right after the final score" % rank)
    said = [squeezed("".join(heard)) for heard in heard_boxes]
    expected = [rank, squeezed(e2e.MSG_RESTART)]
    if state.new_high_score:
        expected.insert(0, squeezed(e2e.MSG_HIGH_SCORE))
    check(len(said) == len(expected) and all(e in s for e, s in zip(expected, said)),
          "the boxes read %r: %r" % (expected, said))


def about_window(screen, player, game, speech):
    """バージョン情報 from the menu by keyboard; the window by keyboard."""
    window = game.main_window()[0]
    player.focus_window(window)
    heard = player.hold_and_press("alt", "h", echo="alt")
    check(any("ヘルプ" in t for t in heard), "Alt+H opens the help menu: %r" % heard)
    heard = player.press("v")
    dialog = wait_for("the About window", lambda: next(
        (w for w in screen.windows() if w[1] == "Pelorinのバージョン情報"), None), timeout=10)
    heard += player.focus_window(dialog[0])
    check(any("Pelorin" in t and "Ver 1.00" in t for t in heard), "the About window says its title: %r" % heard)
    screen.shot("about")
    heard = player.press("Tab")
    check(any("https://" in t for t in heard), "Tab reaches the web address, which is read: %r" % heard)
    player.press("Escape")
    wait_for("the About window to close",
             lambda: not any(w[1] == "Pelorinのバージョン情報" for w in screen.windows()), timeout=10)


def run(args):
    e2e.require_tools("Xvfb", "xdotool", "convert", "dbus-send")
    if not shutil.which("orca"):
        raise Skipped("orca is not installed")
    if not os.path.exists(a11y.BUS_LAUNCHER):
        raise Skipped("at-spi2-core is not installed (no %s)" % a11y.BUS_LAUNCHER)
    if importlib.util.find_spec("speechd") is None:
        raise Skipped("Orca's speech client (python3-speechd) is not installed for " + sys.executable)
    if e2e.X is None:
        raise Skipped("python3-xlib is not installed for " + sys.executable)
    e2e.enter_namespace()
    a11y.enter_session()
    a11y.start_accessibility_bus()
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    os.environ["QT_ACCESSIBILITY"] = "1"
    e2e.run_on_drive(args, "orca", lambda screen, drive: scenario(screen, drive, args))


if __name__ == "__main__":
    sys.exit(e2e.run_script(run))
