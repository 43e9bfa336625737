"""The program in a real pseudo-terminal, its output rendered by pyte into a window."""

import contextlib
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import tempfile
import termios
import time

import pyte

TIMEOUT = 15.0


class Failure(Exception):
    pass


class WindowScreen(pyte.Screen):
    """pyte's screen, with CSI r without parameters read as a terminal reads it: scrolling
    over the whole window (pyte takes the missing top row for 0 and keeps the bottom)."""

    def set_margins(self, top=None, bottom=None, *args, **kwargs):
        if not top and bottom is None:
            top = None
        super().set_margins(top, bottom, *args, **kwargs)


def check(condition, message):
    if not condition:
        raise Failure(message)


@contextlib.contextmanager
def labelled(label, terminal):
    """One case of a table: a failure inside is named by `label`, and `terminal` is closed at
    the end."""
    try:
        yield
    except Failure as failure:
        raise Failure("%s: %s" % (label, failure))
    finally:
        terminal.close()


def environment(home, **extra):
    env = {
        "PATH": "/usr/bin:/bin",
        "HOME": home,
        "XDG_STATE_HOME": os.path.join(home, "state"),
        "TERM": "xterm",
        "LANG": "C.UTF-8",
    }
    env.update(extra)
    return {k: v for k, v in env.items() if v is not None}


class Terminal:
    """A window of rows x columns on a pseudo-terminal running `argv`."""

    def __init__(self, argv, cwd, env, rows=25, columns=80, stdin=None):
        self.master, self.slave = pty.openpty()
        self.set_size(rows, columns)
        self.found = termios.tcgetattr(self.slave)
        self.screen = WindowScreen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = bytearray()

        def own_terminal():
            os.setsid()
            fcntl.ioctl(1, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen(
            argv, cwd=cwd, env=env, stdin=self.slave if stdin is None else stdin,
            stdout=self.slave, stderr=self.slave, preexec_fn=own_terminal, close_fds=True)

    def set_size(self, rows, columns):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def resize(self, rows, columns):
        self.set_size(rows, columns)
        self.screen.resize(rows, columns)
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGWINCH)

    def pump(self, timeout=0.05):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        data = os.read(self.master, 65536)
        self.raw += data
        self.stream.feed(data)
        return True

    def display(self):
        return [line.rstrip() for line in self.screen.display]

    def text(self):
        return "\n".join(self.display())

    def wait_for(self, what, predicate, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > deadline:
                raise Failure("timed out waiting for %s; screen:\n%s" % (what, self.text()))
            self.pump()

    def wait_text(self, text, timeout=TIMEOUT):
        self.wait_for(repr(text), lambda: text in self.text(), timeout)

    def wait_row(self, text, timeout=TIMEOUT):
        """Waits for a row that reads exactly `text` (trailing blanks aside)."""
        self.wait_for("row " + repr(text), lambda: text in self.display(), timeout)

    def wait_cursor_after(self, prompt, timeout=TIMEOUT):
        """Waits until the cursor stands right after `prompt` at the start of its row."""
        def at_prompt():
            line = self.display()[self.screen.cursor.y]
            return line == prompt.rstrip() and self.screen.cursor.x == len(prompt)
        self.wait_for("the prompt " + repr(prompt), at_prompt, timeout)

    def send(self, data):
        os.write(self.master, data.encode() if isinstance(data, str) else data)

    def wait_exit(self, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                raise Failure("the program did not end; screen:\n" + self.text())
            self.pump()
        while self.pump(0.05):
            pass
        return self.proc.returncode

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)
        os.close(self.slave)

    def check_restored(self):
        """The terminal as the program found it: main screen, cursor shown, default
        attributes, whole-window scrolling, and the modes (echo, line collecting)."""
        entered = self.raw.rfind(b"\x1b[?1049h")
        left = self.raw.rfind(b"\x1b[?1049l")
        check(entered < left or entered == -1, "the alternate screen is still on")
        check(not self.screen.cursor.hidden, "the cursor is hidden")
        attrs = self.screen.cursor.attrs
        check(attrs.fg == "default" and attrs.bg == "default" and not attrs.reverse,
              "attributes are not the defaults: %r" % (attrs,))
        check(self.screen.margins is None or self.screen.margins == (0, self.screen.lines - 1),
              "the scrolling region is %r" % (self.screen.margins,))
        modes = subprocess.run(["stty", "-a"], stdin=self.slave, capture_output=True,
                               text=True).stdout.split()
        check("echo" in modes and "icanon" in modes, "stty -a: " + " ".join(modes))
        check(termios.tcgetattr(self.slave) == self.found, "terminal modes changed")


def plain_screen(korvelin, cwd, env, lines):
    """The rows plain mode writes for the typed `lines`."""
    result = subprocess.run([korvelin], cwd=cwd, env=env, input="".join(l + "\n" for l in lines),
                            capture_output=True, text=True, timeout=TIMEOUT)
    return result.stdout.splitlines()


def trimmed(rows):
    """The rows without the empty ones at their foot."""
    rows = list(rows)
    while rows and not rows[-1]:
        rows.pop()
    return rows


def shows_plain(terminal, plain_rows):
    """The rendered window shows the last rows plain mode wrote for the same session."""
    shown = trimmed(terminal.display())
    return plain_rows[len(plain_rows) - len(shown):] == shown


def shows_session(terminal, plain_rows):
    """The rendered window shows exactly the rows of the session after the banner, as the
    80 x 25 screen holds them: its last 25 rows, the top one out of view in a window of 24
    rows. A window caught part way through a repaint does not match."""
    starts = [i for i, row in enumerate(plain_rows) if "PRESS ANY KEY TO START" in row]
    if not starts:
        return False
    model = plain_rows[starts[-1] + 1:][-25:]
    expected = trimmed(model[1:] if terminal.screen.lines == 24 else model)
    return trimmed(terminal.display()) == expected


def same_as_plain(terminal, plain_rows):
    shown = trimmed(terminal.display())
    check(shows_plain(terminal, plain_rows),
          "the window differs from plain mode:\n%s\n--- plain mode's last rows:\n%s" %
          ("\n".join(shown), "\n".join(plain_rows[-len(shown):])))


def scratch():
    return tempfile.TemporaryDirectory(prefix="korvelin-terminal-")
