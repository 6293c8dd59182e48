#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End-to-end: the game on a volume that holds the question texts of
pelorin-texts and nothing else, played through the screen.

First a whole game of ten questions on the whole set, each question on a
new text: the window names a text of the set every time, and the count it
judges by is the count of the asked character in that text, read from the
text as the game reads it (UTF-8 when valid, otherwise Shift_JIS). Then one
question on each grade alone (a volume with only that grade's texts), whose
screenshot is kept for a person to look at, and whose first line in the view
must read like the text's own first line, whatever its encoding.

Usage: pelorin_texts_e2e.py --game PATH --shots DIR
The texts are those of assets/texts beside this source tree.
Exit 0: passed; 1: failed; 77: cannot run here (the reason is printed).
"""

import difflib
import os
import re
import sys
import time
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pelorin_e2e as e2e  # noqa: E402
from pelorin_e2e import Failed, Skipped, check, log, wait_for  # noqa: E402

TEXTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "texts")
# Where pelorin-texts puts them, below the volume's root.
INSTALLED_TEXTS = os.path.join("usr", "share", "pelorin", "texts")
GRADES = ("1", "2", "3")
# An answer no text of at most 10000 bytes can come near: always ×, so the
# window shows the count it judged by.
ANSWER = 999999
# The path of the question text, on the window's top line.
REGION_FILE_NAME = (8, 0, 673, 33)
# What the game never asks.
NEVER_ASKED = set(" \u3000\t\r\n\b\uf8f0")


def set_texts(grade=None):
    """The set's texts by name (of one grade, or all), as the game reads
    them: UTF-8 when the bytes are valid UTF-8, otherwise Shift_JIS; a byte
    order mark is a character like any other."""
    texts = {}
    for name in sorted(os.listdir(TEXTS)):
        if not name.endswith(".txt") or (grade and not name.startswith(grade + "-")):
            continue
        with open(os.path.join(TEXTS, name), "rb") as f:
            data = f.read().split(b"\0")[0]
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            text = data.decode("cp932", "replace")
        texts[name] = text.replace("\r\n", "\n").replace("\r", "\n").replace("\n", "\r\n")
    return texts


def put_texts(drive, texts):
    for name in texts:
        with open(os.path.join(TEXTS, name), "rb") as f:
            drive.put_text(os.path.join(INSTALLED_TEXTS, name), f.read())


def counts_of(text):
    """How often each character that may be asked occurs in the text."""
    counts = {}
    for char in text:
        if char not in NEVER_ASKED:
            counts[char] = counts.get(char, 0) + 1
    return counts


def shown_text_name(game, texts):
    """The name of the set's text that the window's top line names: the one
    its last path component reads most like."""
    read = game.read_label(REGION_FILE_NAME, e2e.WHITE, psm=6)
    last = re.sub(r"\s+", "", read).split("/")[-1]
    scored = sorted(((difflib.SequenceMatcher(None, last, name).ratio(), name) for name in texts),
                    reverse=True)
    log("the top line reads %r" % read)
    check(scored[0][0] >= 0.8 and scored[0][0] - (scored[1][0] if len(scored) > 1 else 0) >= 0.05,
          "the window names a text of the set: %s (%.2f like it)" % (scored[0][1], scored[0][0]))
    # OCR takes an o for an a now and then: the folders before the name, as
    # far as the texts' folder reaches, may differ from it in a letter or two
    # but not in length or order.
    folder = INSTALLED_TEXTS.replace(os.sep, "/")
    shown = re.sub(r"\s+", "", read).rsplit("/", 1)[0][-len(folder):]
    misread = sum(a != b for a, b in zip(shown, folder)) + abs(len(shown) - len(folder))
    check(misread <= 2, "... in the texts' folder (%r, %d letters off)" % (shown, misread))
    return scored[0][1]


def judged_count(game):
    """The count in 「正解: N個」, read three ways: the reading most agree on."""
    image = game.client_image().crop(*e2e.REGION_SEIKAI)
    readings = []
    for scale in (100, 200, 300):
        read = unicodedata.normalize("NFKC", image.ocr(language="jpn", psm=7, ink=e2e.BLUE,
                                                      paper=(e2e.OLIVE,), scale=scale))
        found = re.search(r"([0-9]+)\s*個", read)
        readings.append(int(found.group(1)) if found else None)
    best = max(readings, key=readings.count)
    log("正解 reads %r" % readings)
    return best if best is not None and readings.count(best) >= 2 else None


# Tesseract reads a small kana and its full-size twin alike (っ as つ), so a
# reading stands for both.
KANA_TWINS = {}
for small, full in zip("ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ",
                       "あいうえおつやゆよわアイウエオツヤユヨワカケ"):
    KANA_TWINS[small], KANA_TWINS[full] = full, small


def asked_characters(game, text):
    """What the large yellow label may hold: every single character of the
    text that tesseract reads there in one of eight ways, with its kana
    twin. Told which characters to expect, tesseract reads a lone セ as も
    every time, and unhelped it reads へ as グN; a lone comma or full stop
    it reads in no way (an empty set)."""
    label = game.client_image().crop(*e2e.LBL_VESK)
    allowed = "".join(sorted(counts_of(text)))
    readings = []
    for whitelist in (allowed, None):
        for psm, scale in ((10, 50), (10, 100), (8, 100), (8, 300)):
            read = label.ocr(language="jpn", psm=psm, ink=e2e.GREEN, paper=(e2e.YELLOW,),
                             scale=scale, whitelist=whitelist)
            readings.append(re.sub(r"\s+", "", read))
    log("the asked character reads %r" % readings)
    read = {r for r in readings if len(r) == 1 and r in allowed}
    return sorted(read | {KANA_TWINS[c] for c in read if c in KANA_TWINS})


def question_with_wrong_answer(game, texts):
    """Draws a text, answers ANSWER and checks what the window judged by:
    the count, in the text it names, of a character read in the label.
    Where none can be read off the screen, the count must still be that of
    one of the text's characters. Gives the text's name and whether the
    character was read."""
    e2e.pose_question(game)
    name = shown_text_name(game, texts)
    counts = counts_of(texts[name])
    readings = asked_characters(game, texts[name])
    e2e.answer_question(game, ANSWER, "×")
    count = wait_for("the correct count", lambda: judged_count(game), timeout=10)
    if readings:
        check(any(counts.get(c) == count for c in readings),
              "%s holds %s %r times; the game judged by %d"
              % (name, " or ".join(readings), [counts.get(c) for c in readings], count))
    else:
        alike = sorted(c for c, n in counts.items() if n == count)
        check(alike, "%s holds one of %r %d times, as judged" % (name, "".join(alike[:10]), count))
    return name, bool(readings)


def after_question(game):
    """Acknowledges a box that follows the question, should the text have
    run out of characters."""
    time.sleep(0.3)
    if not game.no_box_open():
        game.dismiss(e2e.MSG_USED_UP_CHOOSE)
        wait_for("the box to close", game.no_box_open)


def scenario_full_game(screen, drive, args):
    drive.install(args.game)
    texts = set_texts()
    check(len(texts) >= 30, "the set holds %d texts" % len(texts))
    put_texts(drive, texts)
    game = e2e.Game(screen, drive)
    e2e.wait_ready(game)
    check(game.question_number() == 1, "question 1 is shown")
    drawn, read = [], 0
    for number in range(1, 11):
        name, was_read = question_with_wrong_answer(game, texts)
        read += was_read
        check(name not in drawn, "question %d has a text of its own" % number)
        drawn.append(name)
        check(game.question_number() == number, "the judged question is number %d" % number)
        screen.shot("question-%d-%s" % (number, name[:-4]))
        if number < 10:
            after_question(game)
    log("the ten texts: %s" % ", ".join(drawn))
    # Commas and full stops are a small part of any text: most asked
    # characters are read, and each read one counted exactly.
    check(read >= 6, "%d of the ten asked characters were read off the screen" % read)
    game.dismiss(e2e.MSG_TRY_HARDER, shot="rank")
    game.dismiss(e2e.MSG_RESTART)
    wait_for("the boxes to close", game.no_box_open)
    check(drive.record() == (1, 0, 500), "the record holds 1, 0, 500: %r" % (drive.record(),))
    game.close_window()
    check(game.wait_exit() == 0, "closing after the game ends without a box")


def first_line_shown(game):
    """The view's first line as tesseract reads it (the text is green on
    the view's paper before it is judged)."""
    image = game.client_image().crop(e2e.VIEW_TEXT[0], e2e.VIEW_TEXT[1], e2e.VIEW_TEXT[2], 24)
    return image.ocr(language="jpn", psm=7, ink=e2e.GREEN, paper=(e2e.VIEW_PAPER,), scale=200)


def scenario_one_grade(grade):
    def play(screen, drive, args):
        drive.install(args.game)
        texts = set_texts(grade)
        check(texts, "grade %s has texts" % grade)
        put_texts(drive, texts)
        game = e2e.Game(screen, drive)
        e2e.wait_ready(game)
        e2e.pose_question(game)
        name = shown_text_name(game, texts)
        screen.shot("question-%s" % name[:-4])
        first = next(line for line in texts[name].lstrip("\ufeff").split("\r\n") if line.strip())
        read = first_line_shown(game)
        likeness = difflib.SequenceMatcher(None, e2e.normalised(read),
                                               e2e.normalised(first)).ratio()
        check(likeness >= 0.5, "the view's first line reads like the text's %r (read %r: %.2f)"
              % (first[:30], e2e.normalised(read)[:30], likeness))
        game.close_window()
        check(game.wait_exit() == 0, "closing at the first question ends the game")
    return play


def play(args):
    e2e.require_tools("Xvfb", "xdotool", "tesseract", "convert")
    if e2e.X is None:
        raise Skipped("python3-xlib is not installed for " + sys.executable)
    if not os.path.isdir(TEXTS):
        raise Failed("no texts in " + TEXTS)
    e2e.enter_namespace()
    e2e.run_on_drive(args, "texts_full_game", lambda screen, drive: scenario_full_game(screen, drive, args))
    for grade in GRADES:
        e2e.run_on_drive(args, "texts_grade_" + grade,
                         lambda screen, drive, g=grade: scenario_one_grade(g)(screen, drive, args))


if __name__ == "__main__":
    sys.exit(e2e.run_script(play))
