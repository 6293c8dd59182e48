#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes tests/data/cp932/cp932-golden.txt: code page 932 as an independent
reference for the code-page tests. Run once; the output is committed.

Decoding comes from Python's own cp932 codec, which maps every byte sequence
the way Windows' MultiByteToWideChar does (0x80, 0xA0, 0xFD..0xFF and the
user-defined area included).

Encoding is where Python and Windows part: for 373 kanji and symbols of the
NEC-selected IBM extensions (lead bytes 0xED, 0xEE), which also sit in the
IBM extensions (0xFA..0xFC), Python writes the 0xED/0xEE form and Windows'
WideCharToMultiByte writes the 0xFA..0xFC form (glibc's iconv agrees with
Windows). So the form written for a character with several forms is taken by
Windows' rule, as the WHATWG Encoding Standard also states it: the lowest code
outside 0xED40..0xEEFC.
Characters with a single form need no rule.

Format, one valid sequence a line, ordered by bytes:
    BYTES CODE            the bytes decode to the UTF-16 unit CODE, and
                          encoding CODE writes these bytes;
    BYTES CODE > WRITTEN  the bytes decode to CODE, but encoding CODE writes
                          the bytes WRITTEN.
All numbers are upper-case hex; BYTES has two or four digits.
"""

import pathlib
import sys

LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = [t for t in range(0x40, 0xFD) if t != 0x7F]


def decode(seq):
    try:
        text = seq.decode("cp932")
    except UnicodeDecodeError:
        return None
    if len(text) != 1 or ord(text) > 0xFFFF:
        sys.exit(f"unexpected decoding of {seq.hex()}: {text!r}")
    return ord(text)


def main():
    entries = []  # (bytes, code)
    for b in range(256):
        if b in LEADS:
            continue
        code = decode(bytes([b]))
        if code is None:
            sys.exit(f"single byte {b:02X} does not decode")
        entries.append((bytes([b]), code))
    for lead in LEADS:
        for trail in TRAILS:
            seq = bytes([lead, trail])
            code = decode(seq)
            if code is not None:
                entries.append((seq, code))

    forms = {}
    for seq, code in entries:
        forms.setdefault(code, []).append(seq)

    def windows_choice(code):
        candidates = forms[code]
        outside = [s for s in candidates if not (0xED40 <= int.from_bytes(s, "big") <= 0xEEFC)]
        return min(outside or candidates, key=lambda s: (len(s), int.from_bytes(s, "big")))

    python_differs = 0
    lines = []
    for seq, code in entries:
        written = windows_choice(code)
        line = f"{seq.hex().upper()} {code:04X}"
        if written != seq:
            line += f" > {written.hex().upper()}"
        lines.append(line)
    for code in forms:
        if chr(code).encode("cp932") != windows_choice(code):
            python_differs += 1

    out = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "cp932" / "cp932-golden.txt"
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text("\n".join(lines) + "\n", encoding="ascii")
    print(f"{len(entries)} sequences, {len(forms)} characters, "
          f"{sum(1 for f in forms.values() if len(f) > 1)} with several forms; "
          f"Python's encoder differs from Windows on {python_differs}", file=sys.stderr)


if __name__ == "__main__":
    main()
