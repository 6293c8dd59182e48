#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Re-encodes question texts in place: encode-texts.py ENCODING FILE...

ENCODING is one of
    utf8      UTF-8 without a byte-order mark
    utf8-bom  UTF-8 with a byte-order mark
    cp932     Shift_JIS as Windows writes it (code page 932)

Each file is read the way the game reads it: UTF-8 when its bytes are valid
UTF-8 holding a non-ASCII byte (a leading byte-order mark dropped), code page
932 otherwise. So a Shift_JIS text is edited by turning it into UTF-8, editing
it, and turning it back:
    scripts/encode-texts.py utf8 assets/texts/2-kanji-shokyu-02-yama-to-kawa.txt
    (edit)
    scripts/encode-texts.py cp932 assets/texts/2-kanji-shokyu-02-yama-to-kawa.txt
A character that code page 932 cannot hold stops the script before the file
is written, naming the character and the file. For a few NEC and IBM
extension kanji Python writes another of their code-page forms than Windows
does; tests/engine/question_texts_test.cpp points such a character out.
"""

import pathlib
import sys

BOM = b"\xef\xbb\xbf"


def read_text(raw: bytes) -> str:
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp932")
    if not raw.isascii():
        return text.removeprefix("\ufeff")
    return raw.decode("cp932")


def encoded(text: str, encoding: str) -> bytes:
    if encoding == "utf8":
        return text.encode("utf-8")
    if encoding == "utf8-bom":
        return BOM + text.encode("utf-8")
    if encoding == "cp932":
        return text.encode("cp932")
    raise SystemExit(f"unknown encoding {encoding!r}: utf8, utf8-bom or cp932")


def main(args: list[str]) -> int:
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    encoding, files = args[0], [pathlib.Path(name) for name in args[1:]]
    for path in files:
        text = read_text(path.read_bytes())
        try:
            data = encoded(text, encoding)
        except UnicodeEncodeError as e:
            bad = text[e.start : e.end]
            raise SystemExit(f"{path}: {bad!r} (U+{ord(bad[0]):04X}) has no {encoding} form")
        path.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
