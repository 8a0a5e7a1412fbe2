#!/usr/bin/env python3
"""Writes the bundled sample files, byte for byte, in code page 437.

    python3 samples/make-samples.py           # rewrite the samples beside this script
    python3 samples/make-samples.py --check   # exit 1 when a committed sample differs
"""

import pathlib
import struct
import sys

ESC = "\x1b"
CRLF = "\r\n"
CTRL_Z = "\x1a"

# Code page 437 bytes the art uses, written as their byte values so the script is plain ASCII.
LIGHT, MEDIUM, DARK, FULL = "\xb0", "\xb1", "\xb2", "\xdb"
LOWER_HALF, UPPER_HALF = "\xdc", "\xdf"
H, V = "\xcd", "\xba"  # double lines
TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT = "\xc9", "\xbb", "\xc8", "\xbc"
THIN_H, THIN_V = "\xc4", "\xb3"
THIN_TOP_LEFT, THIN_TOP_RIGHT, THIN_BOTTOM_LEFT, THIN_BOTTOM_RIGHT = "\xda", "\xbf", "\xc0", "\xd9"
TEE_LEFT, TEE_RIGHT = "\xcc", "\xb9"

BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)


def sgr(*parameters):
    return ESC + "[" + ";".join(str(p) for p in parameters) + "m"


def colour(foreground, background=None):
    """SGR for a PC colour 0-15 on a background 0-7 (ANSI numbers run in another order)."""
    ansi = [0, 4, 2, 6, 1, 5, 3, 7]
    parameters = [0]
    if foreground >= 8:
        parameters.append(1)
    parameters.append(30 + ansi[foreground % 8])
    if background is not None:
        parameters.append(40 + ansi[background])
    return sgr(*parameters)


def at(row, column):
    return f"{ESC}[{row};{column}H"


def sauce(title, author, group, size, columns, rows):
    """A 128-byte SAUCE record: the viewer stops at the Ctrl-Z before it and never shows it."""

    def field(text, width):
        return text.encode("ascii").ljust(width, b" ")[:width]

    record = b"SAUCE00" + field(title, 35) + field(author, 20) + field(group, 20)
    record += b"20240101" + struct.pack("<IBBHHHHBB", size, 1, 1, columns, rows, 0, 0, 0, 0)
    record += b"IBM VGA".ljust(22, b"\x00")
    assert len(record) == 128
    return record


# A five-row block font for the banner, just the letters it needs.
FONT = {
    "V": ["#   #", "#   #", "#   #", " # # ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", " ### "],
    "E": ["#####", "#    ", "#### ", "#    ", "#####"],
    "P": ["#### ", "#   #", "#### ", "#    ", "#    "],
    "A": [" ### ", "#   #", "#####", "#   #", "#   #"],
    "G": [" ####", "#    ", "#  ##", "#   #", " ####"],
}


def banner(word):
    rows = []
    for line in range(5):
        glyphs = "  ".join(FONT[letter][line] for letter in word)
        rows.append(glyphs.replace("#", FULL))
    return rows


def welcome():
    width = 76
    out = [sgr(0)]

    def framed(text, foreground=GREY, background=BLUE):
        out.append(colour(CYAN + 8, BLUE) + V + colour(foreground, background))
        out.append(text.ljust(width)[:width])
        out.append(colour(CYAN + 8, BLUE) + V + sgr(0) + CRLF)

    out.append(colour(CYAN + 8, BLUE) + TOP_LEFT + H * width + TOP_RIGHT + sgr(0) + CRLF)
    shades = [RED + 8, BROWN + 8, GREEN + 8, CYAN + 8, BLUE + 8]
    for line, glyphs in enumerate(banner("VUEPAGE")):
        framed("   " + glyphs, shades[line], BLUE)
    framed("")
    framed("   a pager for DOS text files and ANSI art", GREY + 8)
    out.append(colour(CYAN + 8, BLUE) + TEE_LEFT + H * width + TEE_RIGHT + sgr(0) + CRLF)
    framed("   Space or any key shows the next page;  Esc leaves the file.", BROWN + 8)
    out.append(colour(CYAN + 8, BLUE) + BOTTOM_LEFT + H * width + BOTTOM_RIGHT + sgr(0) + CRLF)

    out.append(CRLF)
    ramp = LIGHT * 4 + MEDIUM * 4 + DARK * 4 + FULL * 4
    for foreground in (RED, BROWN, GREEN, CYAN, BLUE, MAGENTA, GREY):
        out.append(" " + colour(foreground) + ramp + colour(foreground + 8) + ramp[::-1])
        out.append(colour(foreground + 8, foreground) + " " + LOWER_HALF * 10 + UPPER_HALF * 10)
        out.append(sgr(0) + CRLF)

    # Line 22 ends the first page, so the prompt follows a blank line.
    out.append(CRLF + colour(GREY + 8) + " More below: press a key at the prompt." + sgr(0) + CRLF)
    out.append(CRLF)
    out.append(colour(GREEN + 8) + " " + THIN_TOP_LEFT + THIN_H * 40 + THIN_TOP_RIGHT + CRLF)
    notes = [
        "This page pauses after 22 lines.",
        "Keys typed ahead answer later pauses.",
        "The record after Ctrl-Z is never shown.",
        "Ctrl-C or Ctrl-Break ends the program.",
    ]
    for note in notes:
        out.append(" " + THIN_V + colour(GREY + 8) + " " + note.ljust(39) + colour(GREEN + 8))
        out.append(THIN_V + CRLF)
    out.append(" " + THIN_BOTTOM_LEFT + THIN_H * 40 + THIN_BOTTOM_RIGHT + sgr(0) + CRLF)

    out.append(CRLF)
    for step in range(8):
        out.append(" " * (2 + step * 3) + colour(MAGENTA + 8) + FULL + LOWER_HALF * 3)
        out.append(colour(CYAN) + MEDIUM * (12 - step) + sgr(0) + CRLF)
    out.append(colour(GREY + 8) + " The end of the welcome page." + sgr(0) + CRLF)

    body = "".join(out).encode("latin-1")
    lines = body.count(b"\r")
    return body + CTRL_Z.encode() + sauce("Welcome to vuepage", "vuepage", "vuepage", len(body), 80, lines)


def cursor():
    out = [sgr(0), ESC + "[2J"]
    top, left, height, width = 4, 10, 11, 60
    out.append(colour(BROWN + 8))
    out.append(at(top, left) + TOP_LEFT + H * (width - 2) + TOP_RIGHT)
    for row in range(top + 1, top + height - 1):
        # The right edge is reached by moving forward over the inside, which stays as it is.
        out.append(at(row, left) + V + f"{ESC}[{width - 2}C" + V)
    out.append(at(top + height - 1, left) + BOTTOM_LEFT + H * (width - 2) + BOTTOM_RIGHT)

    out.append(at(top + 2, left + 4) + colour(GREY + 8) + "Cursor moves")
    out.append(ESC + "[s")
    out.append(at(top + 8, left + 4) + colour(GREEN + 8) + "drawn from the bottom up:")
    for step in range(4):
        out.append(f"{ESC}[A{ESC}[2C" + colour(GREEN + (8 if step % 2 else 0)) + FULL * 2)
    out.append(ESC + "[u" + colour(CYAN + 8) + " came back after the title.")
    out.append(at(top + 4, left + 4) + colour(MAGENTA + 8) + LIGHT + MEDIUM + DARK + FULL)
    out.append(f"{ESC}[3C" + colour(RED + 8) + FULL + DARK + MEDIUM + LIGHT)
    out.append(at(2, 1) + colour(GREY) + "positioned at row 2, column 1")
    out.append(at(top + height + 2, 1) + sgr(0) + "The cursor ends below the box." + CRLF)
    return "".join(out).encode("latin-1")


def palette():
    out = [sgr(0), colour(GREY + 8) + " 16 foregrounds on 8 backgrounds, then blinking" + CRLF + CRLF]
    for background in range(8):
        out.append(colour(GREY) + f" bg {background} ")
        for foreground in range(16):
            out.append(colour(foreground, background) + f" {foreground:X}" + FULL)
        out.append(sgr(0) + CRLF)
    out.append(CRLF)
    for background in range(8):
        out.append(colour(GREY) + f" bg {background} ")
        for foreground in range(16):
            out.append(colour(foreground, background) + sgr(5) + f" {foreground:X}" + FULL)
        out.append(sgr(0) + CRLF)
    return "".join(out).encode("latin-1")


def plain():
    text = [f"Line {n:2} of 30: a plain text line with no escape sequences." for n in range(1, 31)]
    return (CRLF.join(text) + CRLF).encode("ascii")


SAMPLES = {
    "welcome.ans": welcome,
    "cursor.ans": cursor,
    "palette.ans": palette,
    "plain.txt": plain,
}


def main(arguments):
    folder = pathlib.Path(__file__).resolve().parent
    check = arguments == ["--check"]
    if arguments and not check:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    stale = []
    for name, make in SAMPLES.items():
        data = make()
        assert len(data) < 8192, name
        path = folder / name
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(name)
        else:
            path.write_bytes(data)
    for name in stale:
        print(f"{name} differs from what make-samples.py writes", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
