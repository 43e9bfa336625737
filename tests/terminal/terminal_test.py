#!/usr/bin/python3
"""Terminal mode through a real pseudo-terminal: usage: terminal_test.py KORVELIN CASE.

Each case drives the program with keys as a surveyor types or pastes them, renders what it
writes with pyte, and checks the window and the terminal's state afterwards."""

import os
import re
import signal
import stat
import subprocess
import sys
import termios

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (Failure, Terminal, check, environment, labelled, plain_screen,  # noqa: E402
                     same_as_plain, scratch, shows_session)

KORVELIN = os.path.abspath(sys.argv[1])
CTRL_C = "\x03"


def start(folder, rows=25, columns=80, **env):
    terminal = Terminal([KORVELIN], folder, environment(folder, **env), rows, columns)
    terminal.wait_text("PRESS ANY KEY TO START")
    return terminal


def stop(terminal):
    terminal.wait_cursor_after("OPTION? ")
    terminal.send("STOP\r")
    check(terminal.wait_exit() == 0, "STOP did not end with status 0")


def rows_after(terminal, text):
    """The rows below the last row reading `text`."""
    shown = terminal.display()
    found = [i for i, row in enumerate(shown) if row == text]
    check(found, "no row %r; screen:\n%s" % (text, terminal.text()))
    return shown[found[-1] + 1:]


def case_same_screen(folder):
    """The window shows what plain mode writes; the cursor ends on a fresh row below."""
    lines = ["", "KWN", "1,1000,2000,2,1500.5,-20", "INV", "1,2", "DSC", "", "STOP"]
    t = start(folder)
    t.send(" ")
    for line in lines[1:]:
        t.wait_for("a prompt", lambda: t.screen.cursor.x > 0)
        row = t.screen.cursor.y
        t.send(line + "\r")
        if line != "STOP":
            t.wait_for("the line %r taken" % line, lambda: t.screen.cursor.y != row)
    check(t.wait_exit() == 0, "status")
    same_as_plain(t, plain_screen(KORVELIN, folder, environment(folder), lines))
    check(t.screen.cursor.x == 0 and t.display()[t.screen.cursor.y - 1] == "OPTION? STOP",
          "the cursor is not on the row below the last one used")
    reminder = t.screen.buffer[1][13]
    check(reminder.bg == "white" and reminder.fg == "black", "the reminder is not in reverse")
    t.check_restored()


def case_paste(folder):
    """A pasted block of 30 lines is read line by line: 30 points stored."""
    t = start(folder)
    t.send(" KWN\r")
    t.wait_cursor_after("?")
    t.send("".join("%d,%d,%d/\r" % (n, 1000 + n, 2000 + n) for n in range(1, 30)) +
           "30,1030,2030\r")
    t.wait_row("?30,1030,2030")
    t.send("DCF\rP.CRD\r")
    stop(t)
    with open(os.path.join(folder, "P.CRD")) as points:
        check(len(points.read().splitlines()) == 30, "the file does not hold 30 points")
    check(b"\x1b[?2004h" not in t.raw, "bracketed paste was switched on")
    t.check_restored()


def case_typed_ahead(folder):
    """Keys typed while the banner shows and during a page pause of DSC are kept."""
    points = ["%d,%d,%d/" % (n, n, n) for n in range(1, 25)] + ["25,25,25"]
    t = start(folder)
    # The banner takes the first key; all the rest is typed ahead, the page pause's key too.
    keys = [" ", "KWN"] + points + ["DSC", "", "x", "DSC", "3", "STOP"]
    t.send("".join(k if k in (" ", "x") else k + "\r" for k in keys))
    check(t.wait_exit() == 0, "status")
    same_as_plain(t, plain_screen(KORVELIN, folder, environment(folder),
                                  [""] + keys[1:keys.index("x")] + ["x"] +
                                  keys[keys.index("x") + 1:]))
    t.check_restored()


def case_ctrl_c_prompts(folder):
    """Ctrl-C at a data prompt ends the command as Q does; at OPTION? a fresh prompt; at a
    file-name prompt or while CCF records, no file."""
    t = start(folder)
    t.send(" KWN\r")
    t.wait_cursor_after("?")
    t.send("1,1000,1000/\r2,2000,")
    t.wait_text("?2,2000,")
    t.send(CTRL_C)
    t.wait_cursor_after("OPTION? ")
    t.send("DA")
    t.wait_text("OPTION? DA")
    t.send(CTRL_C)
    t.wait_row("TYPE STOP TO END")
    t.wait_cursor_after("OPTION? ")
    check(rows_after(t, "OPTION? DA")[0] == "TYPE STOP TO END", "TYPE STOP TO END is not below")
    t.send("CCF\r")
    t.wait_cursor_after("FILE NAME? ")
    t.send("T.CMD\rKWN\r\r")
    t.wait_for("an empty line", lambda: t.display()[t.screen.cursor.y - 2:t.screen.cursor.y] == ["KWN", ""])
    t.send(CTRL_C)
    t.wait_for("the next prompt", lambda: t.display()[t.screen.cursor.y] == "OPTION?")
    t.send("DSC\r\r")
    t.wait_row("PT   1     1000.000 N     1000.000 E")
    check(not any(row.startswith("PT   2") for row in t.display()), "the cancelled line stored")
    stop(t)
    check(not os.path.exists(os.path.join(folder, "T.CMD")), "CCF wrote a file")
    check(not [n for n in os.listdir(folder) if n.startswith("T.CMD")], "a temporary file stays")
    t.check_restored()


def case_ctrl_c_command_file(folder):
    """Ctrl-C while a command file runs stops it: COMMAND FILE STOPPED, then the keyboard."""
    with open(os.path.join(folder, "LONG.CMD"), "w") as job:
        job.write("KWN\n" + "".join("%d,1,1/\n" % (n % 1000 + 1) for n in range(200000)) + "Q\n")
    t = start(folder)
    t.send(" XCF\rLONG.CMD\r")
    t.wait_text("1,1,1/")
    t.send(CTRL_C)
    t.wait_row("COMMAND FILE STOPPED")
    t.wait_cursor_after("OPTION? ")
    check(rows_after(t, "COMMAND FILE STOPPED")[:2] == ["*********************", "OPTION?"],
          "the keyboard's prompt does not follow")
    stop(t)
    t.check_restored()


def plot_shown(t):
    t.send(" KWN\r1,0,0,2,100,100\rPLOT\r1,2\r")
    t.wait_for("the picture", lambda: b"\x1b[?1049h" in t.raw)


def case_ctrl_c_picture(folder):
    """Ctrl-C during the plot picture is its key: back to the text screen."""
    t = start(folder)
    plot_shown(t)
    t.send(CTRL_C)
    t.wait_cursor_after("OPTION? ")
    check(t.raw.rfind(b"\x1b[?1049l") > t.raw.rfind(b"\x1b[?1049h"), "the picture stays")
    stop(t)
    t.check_restored()


def case_ending_signals(folder):
    """SIGTERM, SIGHUP and SIGQUIT at a prompt or during the picture, and SIGINT from a pipe:
    the terminal restored, status 128 + n by a normal exit, the journal kept."""
    table = [(signal.SIGTERM, "prompt"), (signal.SIGHUP, "picture"),
             (signal.SIGTERM, "picture"), (signal.SIGHUP, "prompt"), (signal.SIGINT, "pipe"),
             (signal.SIGQUIT, "prompt"), (signal.SIGQUIT, "picture")]
    for case, (number, where) in enumerate(table):
        label = "%s at the %s" % (signal.Signals(number).name, where)
        # A folder of its own: a session ended by a signal keeps its journal there.
        here = os.path.join(folder, "case%d" % case)
        os.mkdir(here)
        if where == "pipe":
            # The keyboard is a pipe kept open, the window a terminal: SIGINT ends the run.
            read_end, write_end = os.pipe()
            t = Terminal([KORVELIN], here, environment(folder), stdin=read_end)
            os.close(read_end)
            t.wait_text("PRESS ANY KEY TO START")
            os.write(write_end, b"\nKWN\n")
            t.wait_text("?")
        else:
            t = start(here)
            if where == "picture":
                plot_shown(t)
            else:
                # A point stored first, so that the journal has something to keep: its
                # command is done once the next prompt shows.
                t.send(" KWN\r1,1000,2000\r")
                t.wait_row("?1,1000,2000")
                t.wait_cursor_after("OPTION? ")
                t.send("KWN\r")
                t.wait_cursor_after("?")
        t.proc.send_signal(number)
        status = t.wait_exit()
        if where == "pipe":
            os.close(write_end)
        with labelled(label, t):
            check(status == 128 + number, "%s: status %d" % (label, status))
            t.check_restored()
            check(t.screen.cursor.x == 0, label + ": the cursor is not on a fresh row")
            if where == "prompt":
                check(os.path.exists(os.path.join(here, "KORVELIN.JNL")), "no journal kept")


def case_ctrl_z(folder):
    """Ctrl-Z under a shell with job control: the terminal restored while stopped; after fg
    the modes are set again and the screen is drawn afresh from the model."""
    env = environment(folder, PS1="$ ")
    t = Terminal(["/bin/bash", "--norc", "--noprofile", "-i"], folder, env)
    t.wait_text("$")
    t.send("'%s'\r" % KORVELIN)
    t.wait_text("PRESS ANY KEY TO START")
    t.send(" KWN\r1,1000,1000\r")
    t.wait_row("?1,1000,1000")
    t.wait_cursor_after("OPTION? ")
    t.send("KWN\r")
    t.wait_cursor_after("?")
    before = t.display()
    t.send("\x1a")
    t.wait_text("Stopped")
    t.send("stty -a | tr ' ' '\\n' | grep -c -x -e echo -e icanon\r")
    t.wait_row("2")
    check(not t.screen.cursor.hidden, "the cursor is hidden while stopped")
    check(t.screen.margins in (None, (0, 24)), "the scrolling region is set while stopped")
    t.send("fg\r")
    t.wait_for("the screen drawn afresh", lambda: t.display() == before)
    t.send("2,2000,2000\rSTOP\r")
    t.wait_text("$")
    t.send("echo STATUS=$?\r")
    t.wait_text("STATUS=0")
    check("?2,2000,2000" in t.display(), "the line typed after fg is not shown")
    t.send("exit\r")
    t.wait_exit()
    t.check_restored()


def too_small(columns, rows):
    return "KORVELIN NEEDS 80 x 24: NOW %d x %d (CTRL-C TO QUIT)" % (columns, rows)


def case_resize(folder):
    """A window too small shows one centred line; typed keys wait; growing it again draws the
    screen from the model."""
    lines = ["", "KWN", "1,1000,2000", "DSC", "", "STOP"]
    t = start(folder)
    t.send(" KWN\r1,1000,2000\r")
    t.wait_row("?1,1000,2000")
    t.wait_cursor_after("OPTION? ")
    t.resize(20, 70)
    message = too_small(70, 20)
    t.wait_text(message)
    row = [i for i, r in enumerate(t.display()) if message in r][0]
    check(row == 9 and t.display()[row] == " " * ((70 - len(message)) // 2) + message,
          "the message is not centred, or not alone on its row")
    check(sum(1 for r in t.display() if r) == 1, "more than the message shows")
    t.send("DSC\r\r")
    # Two more sizes answered: by then the program has looked at the keys typed.
    for columns in (71, 72):
        t.resize(20, columns)
        t.wait_text(too_small(columns, 20))
    check(sum(1 for r in t.display() if r) == 1, "keys typed were acted on in the small window")
    t.resize(25, 80)
    t.wait_row("PT   1     1000.000 N     2000.000 E")
    t.wait_cursor_after("OPTION? ")
    t.resize(30, 100)
    t.wait_for("the screen drawn in the larger window",
               lambda: t.screen.lines == 30 and "PT   1     1000.000 N     2000.000 E" in t.display())
    t.resize(25, 80)
    t.wait_cursor_after("OPTION? ")
    t.send("STOP\r")
    check(t.wait_exit() == 0, "status")
    same_as_plain(t, plain_screen(KORVELIN, folder, environment(folder), lines))
    t.check_restored()


def case_too_small(folder):
    """In a window too small Ctrl-C, Ctrl-D, or STOP typed blind end the session at once, as
    STOP does: status 0, the terminal restored, no journal left; also at the banner of a
    program started in a small window, and from a data prompt with other lines typed first."""
    table = [(CTRL_C, "prompt"), ("\x04", "prompt"), ("STOP\r", "prompt"),
             ("DSC\r\rSTOP\r", "data"), (CTRL_C, "banner"), ("STOP\r", "banner")]
    for case, (keys, where) in enumerate(table):
        label = "%r at the %s" % (keys, where)
        here = os.path.join(folder, "case%d" % case)
        os.mkdir(here)
        t = Terminal([KORVELIN], here, environment(here),
                     rows=23 if where == "banner" else 25, columns=80)
        with labelled(label, t):
            if where == "banner":
                t.wait_text(too_small(80, 23))
            else:
                t.wait_text("PRESS ANY KEY TO START")
                t.send(" KWN\r1,1000,2000\r")
                t.wait_row("?1,1000,2000")
                t.wait_cursor_after("OPTION? ")
                if where == "data":
                    t.send("KWN\r")
                    t.wait_cursor_after("?")
                t.resize(23, 79)
                t.wait_text(too_small(79, 23))
            t.send(keys)
            check(t.wait_exit() == 0, "status %r" % t.proc.returncode)
            t.check_restored()
            check(not os.path.exists(os.path.join(here, "KORVELIN.JNL")), "the journal stays")


def session_in(t, folder, lines):
    """Types the banner's key and the lines ahead, and waits until the window shows what
    plain mode writes for them."""
    plain = plain_screen(KORVELIN, folder, environment(folder), [""] + lines)
    t.send(" " + "".join(line + "\r" for line in lines))
    t.wait_for("the rows plain mode writes", lambda: shows_session(t, plain) and
               t.display()[t.screen.cursor.y] == "OPTION?")


def check_colours(t, term):
    """The reminder in colour where the description has colours, else in reverse video; no
    colour escapes at all without colours."""
    rows = t.display()
    where = [i for i, r in enumerate(rows) if r.startswith("OPTION? DSC  FROM PT,TO PT")]
    check(where, "no DSC reminder on the screen:\n" + t.text())
    cell = t.screen.buffer[where[-1]][13]
    if term == "vt100":
        check(cell.reverse and cell.data == "F", "the reminder is not in reverse video")
        colours = [p for sgr in re.findall(rb"\x1b\[([0-9;]*)m", bytes(t.raw))
                   for p in sgr.split(b";") if p and 30 <= int(p) <= 49]
        check(not colours, "colour escapes sent: %r" % colours[:5])
    else:
        check(cell.bg == "white" and cell.fg == "black", "the reminder is not coloured")


def check_background(t):
    """In colour the 80 x 25 area (24 rows in a short window) is black in every cell, and
    nothing outside it is."""
    shown = min(t.screen.lines, 25)
    for y in range(t.screen.lines):
        for x in range(t.screen.columns):
            inside = y < shown and x < 80
            bg = t.screen.buffer[y][x].bg
            if inside and bg != "black" and not t.screen.buffer[y][x].reverse and bg != "white":
                raise Failure("cell %d,%d has the background %s" % (y + 1, x + 1, bg))
            if not inside and bg != "default":
                raise Failure("cell %d,%d outside the screen is %s" % (y + 1, x + 1, bg))


def case_terminals(folder, term):
    """A session in real terminal descriptions and window sizes: 80 x 24 shows the screen
    without its top row (the banner's key prompt still shown), 120 x 40 the screen at the
    top-left wrapping a long line at 80 as the model does, 80 x 23 only the message, where
    Ctrl-C ends the session. The screen shows what plain mode writes; the reminder is in colour
    where the description has colours; in colour the screen's whole area is black."""
    lines = ["KWN", "1,1000,2000,2,1500.5,-20", "KWN", "3,1," + "7" * 90, "Q", "MAP", "1,0",
             "Q", "DAB", "1,2", "DSC", "", "STOP"]
    for rows, columns in ((24, 80), (40, 120), (23, 80)):
        label = "%s %d x %d" % (term, columns, rows)
        here = os.path.join(folder, "%s-%dx%d" % (term, columns, rows))
        os.mkdir(here)
        t = Terminal([KORVELIN], here, environment(here, TERM=term), rows, columns)
        with labelled(label, t):
            if rows < 24:
                t.wait_text(too_small(columns, rows))
                t.send(CTRL_C)
                check(t.wait_exit() == 0, "status")
                t.check_restored()
                continue
            t.wait_text("PRESS ANY KEY TO START")
            check("PRESS ANY KEY TO START" in t.display()[23 - (25 - min(rows, 25))],
                  "the banner's key prompt is not on the screen's row 24")
            session_in(t, here, lines[:-1])
            check_colours(t, term)
            if term != "vt100":
                check_background(t)
            check(all(len(r) <= 80 for r in t.display()), "text beyond column 80")
            t.send("STOP\r")
            check(t.wait_exit() == 0, "status")
            same_as_plain(t, plain_screen(KORVELIN, here, environment(here), [""] + lines))
            t.check_restored()


def case_no_alternate_screen(folder):
    """Terminals without an alternate screen (vt100, the Linux console) get the picture on the
    main screen, and the text screen drawn again from the model when it ends, by a key or by
    SIGQUIT (status 131)."""
    lines = ["KWN", "1,0,0,2,100,100", "PLOT", "1,2"]
    for term, rows, ending in (("vt100", 24, None), ("linux", 25, None),
                               ("linux", 24, signal.SIGQUIT)):
        label = "%s 80 x %d" % (term, rows)
        here = os.path.join(folder, "%s-%d" % (term, rows))
        os.mkdir(here)
        t = Terminal([KORVELIN], here, environment(here, TERM=term), rows, 80)
        with labelled(label, t):
            t.wait_text("PRESS ANY KEY TO START")
            t.send(" " + "".join(line + "\r" for line in lines))
            t.wait_for("the picture", lambda: any("\u2800" <= ch <= "\u28ff" for ch in t.text()))
            check(b"\x1b[?1049h" not in t.raw, "the alternate screen was asked for")
            if ending:
                t.proc.send_signal(ending)
                check(t.wait_exit() == 128 + ending, "status %d" % t.proc.returncode)
                check(not any("\u2800" <= ch <= "\u28ff" for ch in t.text()), "the picture stays")
                check("?1,2" in t.display(), "the text screen is not drawn again")
                t.check_restored()
                continue
            t.send(" ")
            t.wait_cursor_after("OPTION? ")
            check(not any("\u2800" <= ch <= "\u28ff" for ch in t.text()), "the picture stays")
            same_as_plain(t, plain_screen(KORVELIN, here, environment(here), [""] + lines + [""]))
            t.send("STOP\r")
            check(t.wait_exit() == 0, "status")
            t.check_restored()


def case_ctrl_z_picture(folder):
    """Ctrl-Z during the picture on a terminal without an alternate screen: the shell gets the
    text screen back, not the picture; after fg the picture shows again until its key."""
    braille = lambda: any("\u2800" <= ch <= "\u28ff" for ch in t.text())  # noqa: E731
    t = Terminal(["/bin/bash", "--norc", "--noprofile", "-i"], folder,
                 environment(folder, PS1="$ ", TERM="vt100"))
    t.wait_text("$")
    t.send("'%s'\r" % KORVELIN)
    t.wait_text("PRESS ANY KEY TO START")
    t.send(" KWN\r1,0,0,2,100,100\rPLOT\r1,2\r")
    t.wait_for("the picture", braille)
    t.send("\x1a")
    t.wait_text("Stopped")
    check(not braille(), "the picture stays while stopped")
    check("?1,2" in t.display(), "the text screen is not shown while stopped")
    t.send("fg\r")
    t.wait_for("the picture again", braille)
    t.send(" ")
    t.wait_for("the text screen", lambda: not braille() and
               t.display()[t.screen.cursor.y] == "OPTION?")
    t.send("STOP\r")
    t.wait_text("$")
    t.send("exit\r")
    t.wait_exit()
    t.check_restored()


def case_help_paging(folder):
    """The help viewer at the terminal: M pages on, Page Up and B page back, B on the first
    page keeps it, another key returns."""
    t = start(folder)
    t.send(" HELP\r")
    t.wait_text("PRESS M FOR MORE, ANY KEY TO RETURN")
    t.wait_text("CONTENTS")
    t.send("M")
    t.wait_text("WORKING WITH KORVELIN")
    t.send("M")
    t.wait_text("COMMANDS BY SUBJECT")
    t.send("\x1b[5~")
    t.wait_text("WORKING WITH KORVELIN")
    t.send("B")
    t.wait_text("CONTENTS")
    t.send("B")
    # B on the first page draws it again: the prompt's row is written anew.
    written = len(t.raw)
    t.wait_for("the first page drawn again",
               lambda: len(t.raw) > written and t.raw.endswith(b"ANY KEY TO RETURN"))
    check("CONTENTS" in t.text(), "B on the first page left it")
    t.send("x")
    stop(t)
    t.check_restored()


def case_environment(folder):
    """NO_COLOR keeps reverse video only; TERM=dumb writes no escapes at all, the reminder on
    a row of its own from column 14 before the data prompt; LC_ALL=C gets an ASCII preview."""
    t = start(folder, NO_COLOR="1")
    t.send(" KWN\r")
    t.wait_cursor_after("?")
    cell = t.screen.buffer[1][13]
    check(cell.reverse and cell.data == "P", "NO_COLOR: the reminder is not in reverse video")
    check(b"\x1b[3" not in t.raw and b"\x1b[4" not in t.raw, "NO_COLOR: colour escapes sent")
    t.send("Q\r")
    stop(t)
    t.check_restored()

    t = start(folder, TERM="dumb")
    t.send(" KWN\r")
    t.wait_text("PT,NORTH,EAST")
    t.wait_for("the data prompt", lambda: t.raw.endswith(b"?"))
    t.send("Q\r")
    t.wait_for("OPTION?", lambda: t.raw.endswith(b"OPTION? "))
    t.send("STOP\r")
    check(t.wait_exit() == 0, "TERM=dumb: status")
    check(b"\x1b" not in t.raw, "TERM=dumb: an escape was sent")
    text = t.raw.decode().replace("\r", "")
    check("OPTION? KWN\n" + " " * 13 + "PT,NORTH,EAST,.....\n?Q\n" in text,
          "TERM=dumb: the reminder is not on its own row: %r" % text[-200:])
    check("PRESS ANY KEY TO START" in text and text.endswith("OPTION? STOP\n"),
          "TERM=dumb: text missing: %r" % text[-200:])

    t = start(folder, LC_ALL="C")
    plot_shown(t)
    picture = t.raw[t.raw.rfind(b"\x1b[?1049h"):]
    check(all(b < 0x80 for b in picture) and (b":" in picture or b"." in picture),
          "LC_ALL=C: the preview is not ASCII")
    t.send(" ")
    stop(t)


def case_history(folder):
    """OPTION? and the data prompts recall their own lines; the commands are kept in
    $XDG_STATE_HOME/korvelin/history, mode 0600, and offered again next time."""
    up = "\x1b[A"
    t = start(folder)
    t.send(" DSC\r")
    t.wait_cursor_after("?")
    t.send("7\r")
    t.wait_cursor_after("OPTION? ")
    t.send("DSC\r")
    t.wait_cursor_after("?")
    t.send(up)
    t.wait_row("?7")
    t.send("\r")
    t.wait_cursor_after("OPTION? ")
    t.send(up)
    t.wait_for("DSC recalled", lambda: t.display()[t.screen.cursor.y] == "OPTION? DSC")
    t.send("\x15STOP\r")
    check(t.wait_exit() == 0, "status")
    history = os.path.join(folder, "state", "korvelin", "history")
    check(stat.S_IMODE(os.stat(history).st_mode) == 0o600, "the history file is not 0600")
    with open(history) as lines:
        check(lines.read().split() == ["DSC", "DSC", "STOP"], "the history holds data lines")
    t = start(folder, XDG_STATE_HOME=None)
    t.send(" " + up)
    t.wait_for("nothing recalled", lambda: t.screen.cursor.x == len("OPTION? "))
    t.send("STOP\r")
    t.wait_exit()
    check(os.path.exists(os.path.join(folder, ".korvelin_history")), "no ~/.korvelin_history")
    t = start(folder)
    t.send(" " + up)
    t.wait_for("STOP recalled", lambda: t.display()[t.screen.cursor.y] == "OPTION? STOP")
    t.send("\r")
    t.wait_exit()
    # A keyboard that is not a terminal writes no history.
    os.remove(history)
    plain_screen(KORVELIN, folder, environment(folder), ["", "STOP"])
    check(not os.path.exists(history), "a piped run wrote the history")


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}
del CASES["terminals"]
for _term in ("xterm", "vt100", "linux"):
    CASES["terminals_" + _term] = lambda folder, term=_term: case_terminals(folder, term)

if __name__ == "__main__":
    name = sys.argv[2]
    with scratch() as folder:
        try:
            CASES[name](folder)
        except Failure as failure:
            print("FAILED %s: %s" % (name, failure))
            sys.exit(1)
    print("passed " + name)
