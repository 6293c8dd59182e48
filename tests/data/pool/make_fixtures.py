#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the question-text fixtures of the pool tests into this folder.

Texts are code page 932 unless a name says otherwise; the tests state what
each file must give. Run it again after changing a fixture.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASCII28 = b"abcdefghijklmnopqrstuvwxyz01"
WIDE = "あいうえおかきくけこさしすせそた"

FIXTURES = {
    # The 30-byte rule, counted on the joined text.
    "ascii28_crlf.txt": ASCII28 + b"\r\n",
    "ascii28_no_break.txt": ASCII28,
    "ascii28_lone_lf.txt": ASCII28 + b"\n",
    "ascii27_crlf.txt": ASCII28[:27] + b"\r\n",
    "ascii27_nul_then_more.txt": ASCII28[:27] + b"\0" + ASCII28 * 4,
    "nul_first.txt": b"\0" + ASCII28 * 4 + b"\r\n",
    "utf16le.txt": ("\ufeff" + "A text saved in UTF-16 (little-endian).\r\n" * 3).encode("utf-16-le"),
    "wide16_crlf.txt": WIDE.encode("cp932") + b"\r\n",
    "wide13_crlf.txt": WIDE[:13].encode("cp932") + b"\r\n",
    "utf8_kanji.txt": "日本語の文章を読みます。\r\n".encode("utf-8"),
    # Nothing to ask, though long enough.
    "blanks_only.txt": b" " * 20 + b"\t" * 5 + "\u3000".encode("cp932") * 3 + b"\r\n" * 4 + b"\x08",
    "a0_only.txt": b"\xa0" * 40 + b"\r\n",
    "emoji_only_utf8.txt": ("\U0001F600" * 10 + "\r\n").encode("utf-8"),
    "fd_only.txt": b"\xfd" * 40 + b"\r\n",
    # Blanks, separators, format characters and noncharacters of UTF-8 only.
    "invisible_only_utf8.txt": ("\u00a0\u2003\u2028\u2029\u202f\u205f\ufeff\u200b\u200d"
                                "\u2060\u00ad\ufdd0\ufdef\uffff \r\n").encode("utf-8"),
    # Texts to play with.
    "text_a.txt": b"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\r\n",
    "text_b.txt": b"abcdefghijklmnopqrstuvwxyz01234\r\n",
    "text_c.txt": b"The quick brown fox jumps over the lazy dog.\r\nPack my box with five dozen liquor jugs.\r\n",
    # Double-byte characters whose second byte is 0x5C, beside backslashes.
    "backslash.txt": ("表示の\\記号と表の\\予定\r\nソフトの機能\\表\r\n").encode("cp932"),
}

for name, data in FIXTURES.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
