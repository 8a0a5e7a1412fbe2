#!/usr/bin/env python3
"""Runs `vuepage /dev/zero` on a pty many times, types Ctrl-C twice a few milliseconds apart,
and counts the runs whose terminal was left with colours set or the cursor hidden.

The pty's reader is a slow terminal: it reads every few milliseconds, so bytes the program
wrote wait a while unread, which is when a flush by a signal key would lose them.

    tests/terminal/double_break_runs.py build/apps/vuepage 1000
"""
import os
import pty
import random
import re
import select
import sys
import time

RESET_SGR = b"\x1b[0m"
SGR = re.compile(rb"\x1b\[[0-9;]*m")
CURSOR = re.compile(rb"\x1b\[\?25[hl]")


def ReadFor(master, seconds, output):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:
            return False
        if not chunk:
            return False
        if b"\x1b[6n" in chunk:
            os.write(master, b"\x1b[1;1R")
        output.extend(chunk)
        time.sleep(0.003)
    return True


def OneRun(binary, gap):
    pid, master = pty.fork()
    if pid == 0:
        os.environ.update({"TERM": "xterm-256color", "COLORTERM": "truecolor", "LC_ALL": "C.UTF-8"})
        os.execv(binary, [binary, "/dev/zero"])
    output = bytearray()
    ReadFor(master, 0.15, output)
    os.write(master, b"\x03")
    time.sleep(gap)
    os.write(master, b"\x03")
    while ReadFor(master, 5.0, output):
        pass
    _, status = os.waitpid(pid, 0)
    os.close(master)
    sgrs = SGR.findall(bytes(output))
    cursors = CURSOR.findall(bytes(output))
    reset = bool(sgrs) and sgrs[-1] == RESET_SGR and bool(cursors) and cursors[-1].endswith(b"h")
    code = os.waitstatus_to_exitcode(status)
    return reset, code


def main():
    binary = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    lost = 0
    statuses = {}
    for run in range(runs):
        reset, code = OneRun(binary, random.uniform(0.0, 0.03))
        lost += 0 if reset else 1
        statuses[code] = statuses.get(code, 0) + 1
    print(f"{runs} runs: {runs - lost} ended with colours reset and the cursor shown, "
          f"{lost} did not; exit statuses {dict(sorted(statuses.items()))}")
    return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
