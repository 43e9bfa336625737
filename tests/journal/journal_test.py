#!/usr/bin/python3
"""The session journal of the real program: sessions killed and restored (through a pipe
and through a pseudo-terminal), and the journals it must leave alone or set aside.

    journal_test.py KORVELIN [unittest arguments, e.g. Restore]

Each test runs the program in a fresh folder. A session kept open through a pipe is brought
to a known point by a DCF of a file it waits for, and then until it waits for its next line:
the journal commits before a read that would wait, so everything typed before the DCF is
committed once the program waits after writing the file.
"""
import contextlib
import datetime
import hashlib
import os
import re
import shutil
import signal
import sqlite3
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

KORVELIN = os.path.abspath(sys.argv.pop(1))
JOURNAL = "KORVELIN.JNL"
UNFINISHED = "JOURNAL NOT KEPT: UNFINISHED SESSION IN KORVELIN.JNL (USE --restore)"
TIMEOUT = 120

# A session touching points (one chain of two links among them), both registers, CLR, TAX and
# UNDO; the journal must bring back the state after any number of its commands.
COMMANDS = [
    "KWN\n1,100,200,2,300,400,3,500,100\n",
    "ANG\n5,1,2,3\n",
    "DIS\n7,1,2\n",
    "LZB\n1,4,50,1,10,0,0/\n4,5,60,2,20,0,0\n",
    "CLR\n2,2\n",
    "RTH\nD9=D7*2\nA0=12.5\nEND\n",
    "TAX\n1\n",
    "KWN\n2,9,9\n",
    "UNDO\n",
]
SHOW_STATE = "COM\nSTATE\nDSC\n0,1200\nDSA\n0,99\nDSD\n0,99\n"
# The start of a restored session: the message and the newest command it holds.
RESTORED = re.compile(r"PRESS ANY KEY TO START\nSESSION RESTORED\n"
                      r"LAST COMMAND: [A-Z]+ AT \d\d:\d\d:\d\d\n\*\*\*")
SIDE_FILES = [JOURNAL + "-seq", JOURNAL + "-wal"]


def run(folder, args=(), typed="", expect_status=0):
    """Runs the program to its end with `typed` as its keyboard; returns its screen text."""
    proc = subprocess.run([KORVELIN, *args], cwd=folder, input=typed.encode(),
                          capture_output=True, timeout=TIMEOUT)
    if expect_status is not None and proc.returncode != expect_status:
        raise AssertionError("status %d, stderr %r" % (proc.returncode, proc.stderr))
    return proc.stdout.decode()


def state_shown(screen):
    """The rows that DSC, DSA and DSD showed after the STATE comment."""
    return screen[screen.index("STATE\n"):]


def journal_files(folder):
    return sorted(n for n in os.listdir(folder) if n.startswith(JOURNAL))


def fingerprint(folder):
    """Name, mode and content digest of every file in the folder."""
    result = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            result[name] = (os.stat(path).st_mode, hashlib.sha256(f.read()).hexdigest())
    return result


def record_sum(table, *values):
    """The checksum a journal record carries, worked out independently: CRC-32 over the
    table's name and the values, each as a kind byte and its little-endian bits."""
    data = bytearray()

    def text(t):
        b = t.encode()
        data.extend(b"\x03" + struct.pack("<Q", len(b)) + b)

    text(table)
    for v in values:
        if v is None:
            data.extend(b"\x00")
        elif isinstance(v, str):
            text(v)
        elif isinstance(v, float):
            data.extend(b"\x02" + struct.pack("<d", v))
        else:
            data.extend(b"\x01" + struct.pack("<q", v))
    return zlib.crc32(bytes(data))


def query(path, sql):
    """Runs one statement on a journal with Python's own SQLite; the shared-memory file that
    its connection leaves is removed."""
    with contextlib.closing(sqlite3.connect(path)) as db:
        rows = db.execute(sql).fetchall()
        db.commit()
    with contextlib.suppress(FileNotFoundError):
        os.remove(path + "-shm")
    return rows


def waiting_for_input(proc):
    """True while the program is blocked waiting for its keyboard (read or poll)."""
    try:
        with open("/proc/%d/syscall" % proc.pid) as f:
            call = f.read().split()
        with open("/proc/%d/stat" % proc.pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return False
    # read(0, ...), poll or ppoll: the only waits of a session between commands.
    return state == "S" and bool(call) and (call[0] in ("7", "271") or call[:2] == ["0", "0x0"])


def wait_for(path, proc=None):
    deadline = time.monotonic() + TIMEOUT
    while not os.path.exists(path):
        if proc is not None and proc.poll() is not None:
            raise AssertionError("the program ended with status %d" % proc.returncode)
        if time.monotonic() > deadline:
            raise AssertionError("%s never appeared" % path)
        time.sleep(0.005)


SHIM = os.environ.get("KORVELIN_FAULT_SHIM", "")
# The program the shim can be loaded into: the same program linked with the shared C library
# where the one under test carries its own.
SHIMMABLE = os.path.abspath(os.environ.get("KORVELIN_SHIMMABLE", KORVELIN))


def shim_env(**settings):
    """The environment of a run with the fault shim loaded (tests/journal/fault_shim.c)."""
    env = dict(os.environ, LD_PRELOAD=SHIM,
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
    env.update({"KORVELIN_SHIM_" + k: v for k, v in settings.items()})
    return env


def spawn_terminal(test, *args):
    """The program at a pseudo-terminal of 80 x 25, past its start-up key."""
    import pexpect
    child = pexpect.spawn(KORVELIN, list(args), cwd=test.folder, dimensions=(25, 80),
                          env=dict(os.environ, TERM="xterm"), timeout=30)
    test.addCleanup(child.close, force=True)
    child.expect_exact("PRESS ANY KEY TO START")
    child.send("x")
    return child


def flip_bit(path, offset, bit=0):
    with open(path, "r+b") as f:
        f.seek(offset)
        byte = f.read(1)[0]
        f.seek(offset)
        f.write(bytes([byte ^ (1 << bit)]))


def damaged(screen):
    return "PRESS ANY KEY TO START\nJOURNAL DAMAGED: KEPT AS KORVELIN.JNL.OLD\n***" in screen


class PipeSession:
    """The program with its keyboard on a pipe, kept open between pieces of typing."""

    def __init__(self, folder, *args, env=None, program=KORVELIN):
        self.folder = folder
        self.screen = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([program, *args], cwd=folder, stdin=subprocess.PIPE,
                                     stdout=self.screen, stderr=subprocess.DEVNULL, env=env)
        self.syncs = 0
        self.type("\n")  # the banner's key

    def type(self, text):
        self.proc.stdin.write(text.encode())
        self.proc.stdin.flush()

    def settle(self):
        """Returns once everything typed so far has been done and committed."""
        self.syncs += 1
        name = "SYNC%d.CRD" % self.syncs
        self.type("DCF\n%s\n" % name)
        wait_for(os.path.join(self.folder, name), self.proc)
        os.remove(os.path.join(self.folder, name))
        deadline = time.monotonic() + TIMEOUT
        while not waiting_for_input(self.proc):
            if self.proc.poll() is not None:
                raise AssertionError("the program ended with status %d" % self.proc.returncode)
            if time.monotonic() > deadline:
                raise AssertionError("the program never waited for input")
            time.sleep(0.002)

    def kill(self, sig=signal.SIGKILL):
        self.proc.send_signal(sig)
        with contextlib.suppress(BrokenPipeError):
            self.proc.stdin.close()
        self.screen.close()
        return self.proc.wait(timeout=TIMEOUT)

    def stop(self):
        """Ends the session cleanly; returns its exit status and screen text."""
        self.type("STOP\n")
        self.proc.stdin.close()
        status = self.proc.wait(timeout=TIMEOUT)
        self.screen.seek(0)
        screen = self.screen.read().decode()
        self.screen.close()
        return status, screen


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kvj-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def empty(self):
        """The folder emptied for the next case of a table."""
        for name in os.listdir(self.folder):
            os.remove(self.path(name))

    def unfinished_session(self, commands=COMMANDS, *args):
        """Leaves the journal of a session killed after `commands`; returns the state they
        left, as shown by a run of the same commands without a journal."""
        s = PipeSession(self.folder, *args)
        s.type("".join(commands))
        s.settle()
        s.kill()
        return self.expected_state(commands)

    def expected_state(self, commands):
        reference = tempfile.mkdtemp(prefix="kvj-ref-")
        self.addCleanup(shutil.rmtree, reference, ignore_errors=True)
        return state_shown(run(reference, ["--no-journal"],
                               "\n" + "".join(commands) + SHOW_STATE + "STOP\n"))


class Restore(Folder):
    def test_killed_after_n_commands_restores_the_state_after_the_nth(self):
        for n in (1, 4, 6, len(COMMANDS)):
            with self.subTest(commands=n):
                expected = self.unfinished_session(COMMANDS[:n])
                self.assertEqual(journal_files(self.folder), [JOURNAL] + SIDE_FILES)
                for name in [JOURNAL] + SIDE_FILES:
                    self.assertEqual(stat.S_IMODE(os.stat(self.path(name)).st_mode), 0o600)
                screen = run(self.folder, ["--restore"], "\n" + SHOW_STATE + "STOP\n")
                self.assertRegex(screen, RESTORED)
                self.assertEqual(state_shown(screen), expected)
                self.assertEqual(journal_files(self.folder), [], "a clean end removes it")

    def test_a_restored_session_goes_on_journaling_and_can_undo(self):
        self.unfinished_session(COMMANDS[:3])
        s = PipeSession(self.folder, "--restore")
        s.type("UNDO\nKWN\n8,8,8\n")  # takes back DIS, then a new change
        s.settle()
        s.kill()
        screen = run(self.folder, ["--restore"], "\n" + SHOW_STATE + "STOP\n")
        self.assertEqual(state_shown(screen),
                         self.expected_state(COMMANDS[:2] + ["KWN\n8,8,8\n"]))

    def test_nothing_changed_leaves_no_journal(self):
        s = PipeSession(self.folder)
        s.type("DSC\n1,10\nDSA\n0,9\n")
        s.settle()
        s.kill()
        self.assertEqual(journal_files(self.folder), [])
        screen = run(self.folder, ["--restore"], "\nSTOP\n")
        self.assertIn("PRESS ANY KEY TO START\nNO UNFINISHED SESSION\n***", screen)

    def test_a_folder_without_a_journal_starts_as_without_one(self):
        typed = "\nKWN\n1,1,1\nDSC\n1,1\nSTOP\n"
        self.assertEqual(run(self.folder, [], typed), run(self.folder, ["--no-journal"], typed))
        self.assertEqual(os.listdir(self.folder), [])

    def test_a_stopped_command_file_keeps_the_state_after_a_whole_command(self):
        # The k-th command sets 20 points to k: any mixture would be a half-done command. The
        # file hands over to the keyboard after its first command, so that the journal holds
        # something when the long run begins; XCF of its name resumes it.
        commands = 60000
        with open(self.path("LONG.CMD"), "w") as f:
            for k in range(0, commands + 1):
                f.write("KWN\r\n" + ",".join("%d,%d,%d" % (p, k, k) for p in range(1, 21)) + "\r\n")
                if k == 0:
                    f.write("KB\r\n")
        for sig, status in ((signal.SIGKILL, -signal.SIGKILL), (signal.SIGTERM, 128 + 15),
                            (signal.SIGHUP, 128 + 1)):
            with self.subTest(signal=sig):
                s = PipeSession(self.folder, "LONG.CMD")
                s.settle()
                log = self.path(JOURNAL + "-wal")
                def written():
                    info = os.stat(log)
                    return info.st_size, info.st_mtime_ns
                settled = written()
                s.type("XCF\nLONG.CMD\n")
                # Killed once the file's commands have been committed at least once (commits
                # come every 0.2 s while they run).
                deadline = time.monotonic() + TIMEOUT
                while written() == settled:
                    self.assertLess(time.monotonic(), deadline, "nothing committed")
                    time.sleep(0.01)
                self.assertEqual(s.kill(sig), status)
                screen = run(self.folder, ["--restore"], "\nCOM\nSTATE\nDSC\n1,20\nSTOP\n")
                values = re.findall(r"^PT +(\d+) +(\S+) N +(\S+) E$", state_shown(screen), re.M)
                self.assertEqual([int(p) for p, _, _ in values], list(range(1, 21)))
                self.assertEqual(len({v for _, n, e in values for v in (n, e)}), 1, values)
                self.assertTrue(0 <= float(values[0][1]) <= commands, values[0])

    def test_the_combined_factor_is_restored_and_undone(self):
        # SCF's factor (0.99992783 x 20906000 / 20910920 = 0.9996925632) is kept in the
        # registers table's slot 200 with its checksum; the restored session shows DAB's ground
        # distance (2236.068 / 0.9996925632 = 2236.756), and UNDO takes the factor back.
        s = PipeSession(self.folder)
        s.type("KWN\n1,1000,1000,2,2000,3000\nSCF\n0.99992783,5000,-80\n")
        s.settle()
        s.kill()
        [(value, stored)] = query(self.path(JOURNAL),
                                  "SELECT value, sum FROM registers WHERE slot = 200")
        self.assertAlmostEqual(value, 0.99992783 * 20906000 / 20910920, places=15)
        self.assertEqual(stored, record_sum("registers", 200, value))
        screen = run(self.folder, ["--restore"], "\nDAB\n1,2\nUNDO\nDAB\n1,2\nSTOP\n")
        self.assertRegex(screen, RESTORED)
        first, _, second = screen.partition("UNDONE: SCF: 0 POINTS, 1 REGISTERS")
        self.assertIn("GROUND DIST=    2236.756", first)
        self.assertIn("   1      2    2236.068", second)
        self.assertNotIn("GROUND DIST", second)


class Terminal(Folder):
    """The question at a terminal keyboard, through a pseudo-terminal."""

    def ask(self, points, registers=0):
        child = spawn_terminal(self)
        child.expect(r"UNFINISHED SESSION OF (\d{4}-\d\d-\d\d \d\d:\d\d) FOUND: (\d+) POINTS, "
                     r"(\d+) REGISTERS")
        shown = datetime.datetime.strptime(child.match.group(1).decode(), "%Y-%m-%d %H:%M")
        self.assertLess(abs((datetime.datetime.now() - shown).total_seconds()), 180)
        self.assertEqual(int(child.match.group(2)), points)
        self.assertEqual(int(child.match.group(3)), registers)
        child.expect_exact("RESTORE IT? (Y/N)? ")
        child.send("YES\r")  # anything but Y or N asks again
        child.expect_exact("RESTORE IT? (Y/N)? ")
        child.sendintr()  # Ctrl-C is no answer either
        child.expect_exact("RESTORE IT? (Y/N)? ")
        return child

    def finish(self, child):
        child.send("STOP\r")
        child.expect(__import__("pexpect").EOF)
        child.close()
        self.assertEqual(child.exitstatus, 0)

    def test_answer_y_restores(self):
        self.unfinished_session(COMMANDS[:4])
        child = self.ask(points=5, registers=2)
        child.send("Y\r")
        child.expect_exact("SESSION RESTORED")
        child.expect(r"LAST COMMAND: LZB AT \d\d:\d\d:\d\d")
        child.expect_exact("OPTION? ")
        child.send("DSC\r")
        child.expect_exact("?")
        child.send("4,5\r")
        child.expect(r"PT   4 +\d")
        child.expect(r"PT   5 +\d")
        child.expect_exact("OPTION? ")
        self.finish(child)
        self.assertEqual(journal_files(self.folder), [])

    def test_answer_n_sets_it_aside_and_starts_empty(self):
        # Each N sets the journal aside under a name not yet taken: an earlier one is never
        # overwritten, whatever it holds.
        with open(self.path(JOURNAL + ".OLD"), "wb") as f:
            f.write(b"an older one")
        for aside in (".OLD.2", ".OLD.3"):
            self.unfinished_session(COMMANDS[:1])
            child = self.ask(points=3)
            child.send("N\r")
            child.expect_exact("SESSION KEPT AS KORVELIN.JNL" + aside)
            child.expect_exact("OPTION? ")
            self.assertEqual(query(self.path(JOURNAL + aside),
                                   "SELECT number, north, east FROM points ORDER BY number"),
                             [(1, 100.0, 200.0), (2, 300.0, 400.0), (3, 500.0, 100.0)])
            child.send("DSC\r")
            child.expect_exact("?")
            child.send("1,10\r")
            child.expect_exact("OPTION? ")
            self.assertNotRegex(child.before, rb"PT +\d")
            child.send("KWN\r")
            child.expect_exact("?")
            child.send("1,1,1\r")
            child.expect_exact("OPTION? ")
            self.assertIn(JOURNAL, journal_files(self.folder))
            self.finish(child)
        with open(self.path(JOURNAL + ".OLD"), "rb") as f:
            self.assertEqual(f.read(), b"an older one")
        self.assertEqual(journal_files(self.folder),
                         [JOURNAL + ".OLD", JOURNAL + ".OLD.2", JOURNAL + ".OLD.2-seq",
                          JOURNAL + ".OLD.3", JOURNAL + ".OLD.3-seq"])


class LeftAlone(Folder):
    """Journals the program reports and does not touch, or sets aside."""

    def restore_cases(self, cases):
        """Each case: a session kept with some options, its journal changed afterwards (or not),
        then restored with other options: restored, or refused with the message and left as
        it was."""
        for kept, change, args, message in cases:
            with self.subTest(kept=kept, args=args, faked=change is not None):
                self.empty()
                self.unfinished_session(COMMANDS[:1], *kept)
                if change:
                    change(self.path(JOURNAL))
                before = fingerprint(self.folder)
                screen = run(self.folder, args + ["--restore"], "\nDSC\n1,10\nSTOP\n")
                if message == "SESSION RESTORED":
                    self.assertRegex(screen, RESTORED)
                    self.assertIn("PT   3", screen)
                    self.assertEqual(journal_files(self.folder), [])
                else:
                    self.assertIn("PRESS ANY KEY TO START\n%s\n***" % message, screen)
                    self.assertNotIn("PT   3", screen)
                    self.assertEqual(fingerprint(self.folder), before)


    def test_a_batch_run_leaves_an_unfinished_journal_byte_for_byte(self):
        self.unfinished_session(COMMANDS[:4])
        before = fingerprint(self.folder)
        for args in ([], ["--no-journal"]):
            with self.subTest(args=args):
                screen = run(self.folder, args, "\nKWN\n1,5,5\nUNDO\nDSC\n1,10\nSTOP\n")
                self.assertIn("PRESS ANY KEY TO START\n%s\n***" % UNFINISHED, screen)
                self.assertIn("UNDONE: KWN: 1 POINTS, 0 REGISTERS", screen)
                self.assertEqual(fingerprint(self.folder), before)

    def test_a_damaged_or_foreign_journal_is_set_aside(self):
        def garbage(path):
            with open(path, "wb") as f:
                f.write(b"\x00not a journal\xff" * 100)

        def foreign(path):
            query(path, "CREATE TABLE points(x)")

        def out_of_range(path):
            self.unfinished_session(COMMANDS[:1])
            query(path, "UPDATE points SET number = 5000 WHERE number = 2")

        def truncated(path):
            self.unfinished_session(COMMANDS)
            os.truncate(path + "-wal", 3000)
            os.truncate(path, 100)

        for make in (garbage, foreign, out_of_range, truncated, lambda path: open(path, "w").close()):
            with self.subTest(journal=make.__name__):
                self.empty()
                make(self.path(JOURNAL))
                with open(self.path(JOURNAL), "rb") as f:
                    content = f.read()
                screen = run(self.folder, ["--restore"], "\nDSC\n1,10\nKWN\n1,2,3\nSTOP\n")
                self.assertIn("PRESS ANY KEY TO START\nJOURNAL DAMAGED: KEPT AS KORVELIN.JNL.OLD\n***",
                              screen)
                self.assertNotIn("PT   2", screen)
                names = journal_files(self.folder)
                self.assertIn(JOURNAL + ".OLD", names)
                self.assertNotIn(JOURNAL, names)
                if make is garbage:
                    with open(self.path(JOURNAL + ".OLD"), "rb") as f:
                        self.assertEqual(f.read(), content)

    def test_a_journal_of_the_other_precision_is_not_restored(self):
        def fake_double(path):
            query(path, "UPDATE meta SET value = 'DOUBLE', sum = %d WHERE key = 'precision'"
                  % record_sum("meta", "precision", "DOUBLE"))

        cases = [  # kept with, changed afterwards by, run with, message
            ([], fake_double, [], "JOURNAL KEPT IN DOUBLE PRECISION: USE --precision=double"),
            (["--precision=double"], None, [],
             "JOURNAL KEPT IN DOUBLE PRECISION: USE --precision=double"),
            ([], None, ["--precision=double"],
             "JOURNAL KEPT IN SINGLE PRECISION: USE --precision=single"),
            (["--precision=double"], None, ["--precision=double"], "SESSION RESTORED"),
        ]
        self.restore_cases(cases)

    def test_a_journal_of_another_store_size_is_not_restored(self):
        big = ["--points=9999"]
        points_9000 = ["KWN\n9000,1,2,3,500,100\n"]

        def record_9999(path):  # the size changed with its checksum: a journal of that size
            query(path, "UPDATE meta SET value = 9999, sum = %d WHERE key = 'points'"
                  % record_sum("meta", "points", 9999))

        cases = [  # commands, kept with, changed afterwards by, run with, message, shown
            (points_9000, big, None, [], "JOURNAL KEPT WITH --points=9999: USE --points=9999",
             None),
            (COMMANDS[:1], [], None, big, "JOURNAL KEPT WITH --points=1200: USE --points=1200",
             None),
            (points_9000, big, None, big, "SESSION RESTORED", "PT %9000"),
            (COMMANDS[:1], [], record_9999, [],
             "JOURNAL KEPT WITH --points=9999: USE --points=9999", None),
        ]
        for commands, kept, change, args, message, shown in cases:
            with self.subTest(kept=kept, args=args, faked=change is not None):
                self.empty()
                self.unfinished_session(commands, *kept)
                if change:
                    change(self.path(JOURNAL))
                before = fingerprint(self.folder)
                screen = run(self.folder, args + ["--restore"], "\nDSC\n\nSTOP\n")
                if message == "SESSION RESTORED":
                    self.assertRegex(screen, RESTORED)
                else:
                    self.assertIn("PRESS ANY KEY TO START\n%s\n***" % message, screen)
                if shown:
                    self.assertIn(shown, screen)
                    self.assertEqual(journal_files(self.folder), [])
                else:
                    self.assertNotIn("\nPT ", screen)
                    self.assertEqual(fingerprint(self.folder), before)

    def test_a_journal_of_the_other_foot_is_not_restored(self):
        us = ["--foot=us-survey"]

        def without_foot(path):  # a journal made before the foot was recorded
            query(path, "DELETE FROM meta WHERE key = 'foot'")

        cases = [  # kept with, changed afterwards by, run with, message
            ([], None, us, "JOURNAL KEPT IN INTERNATIONAL FEET: USE --foot=international"),
            (us, None, [], "JOURNAL KEPT IN US SURVEY FEET: USE --foot=us-survey"),
            (us, None, ["--foot=international"],
             "JOURNAL KEPT IN US SURVEY FEET: USE --foot=us-survey"),
            (us, None, us, "SESSION RESTORED"),
            ([], without_foot, [], "SESSION RESTORED"),
            ([], without_foot, us, "JOURNAL KEPT IN INTERNATIONAL FEET: USE --foot=international"),
        ]
        self.restore_cases(cases)

    def test_a_double_precision_journal_keeps_every_digit(self):
        # Grid coordinates and a distance register a float cannot hold, restored as kept; the
        # register's change is undone from the restored undo step.
        s = PipeSession(self.folder, "--precision=double")
        s.type("KWN\n1,512345.678,2012345.678\nRTH\nD1=1234.567890123456\nEND\n")
        s.settle()
        s.kill()
        screen = run(self.folder, ["--precision=double", "--restore"],
                     "\nDSC\n1\nRTH\nD1=\nEND\nUNDO\nRTH\nD1=\nEND\nSTOP\n")
        self.assertRegex(screen, RESTORED)
        self.assertIn("PT   1   512345.678 N  2012345.678 E\n", screen)
        self.assertIn("?D1= 1234.567890123456\n", screen)
        self.assertIn("?D1= 0\n", screen)

    def test_two_programs_in_one_folder(self):
        first = PipeSession(self.folder)
        first.type("KWN\n1,1,1\n")
        first.settle()
        journal = fingerprint(self.folder)
        screen = run(self.folder, ["--restore"], "\nKWN\n2,2,2\nDSC\n1,10\nSTOP\n")
        self.assertIn("PRESS ANY KEY TO START\nJOURNAL NOT KEPT: IN USE BY ANOTHER SESSION\n***",
                      screen)
        self.assertIn("PT   2", screen)
        self.assertEqual(fingerprint(self.folder), journal)
        self.assertEqual(first.stop()[0], 0)
        self.assertEqual(journal_files(self.folder), [])

        # Both started before either changed anything: the second finds out when it makes its
        # journal (at its first change, or at the commit after it when more input was already
        # waiting), and its clean end leaves the first one's journal alone.
        first, second = PipeSession(self.folder), PipeSession(self.folder)
        first.settle()
        second.settle()  # both past their start-up
        first.type("KWN\n1,1,1\n")
        first.settle()
        second.type("KWN\n2,2,2\n")
        second.settle()
        status, screen = second.stop()
        self.assertEqual(status, 0)
        self.assertRegex(screen, r"OPTION\? KWN  PT,NORTH,EAST,\.+\n\?2,2,2\n(.*\n){0,4}"
                         r"JOURNAL NOT KEPT: IN USE BY ANOTHER SESSION\n")
        self.assertEqual(screen.count("JOURNAL NOT KEPT"), 1)
        self.assertEqual(journal_files(self.folder), [JOURNAL] + SIDE_FILES)
        self.assertEqual(first.kill(), -signal.SIGKILL)
        screen = run(self.folder, ["--restore"], "\nDSC\n1,10\nSTOP\n")
        self.assertIn("PT   1", screen)
        self.assertNotIn("PT   2", screen)

    def copy_for_everyone(self):
        """The program and its data files copied to a folder any user can read: the checkout
        may sit in a folder only its owner can enter."""
        shared = tempfile.mkdtemp(prefix="kvj-program-")
        self.addCleanup(shutil.rmtree, shared, ignore_errors=True)
        os.chmod(shared, 0o755)
        for name in ("KORVELIN.MSG", "KORVELIN.HLP"):
            shutil.copy(os.path.join(os.path.dirname(KORVELIN), name), shared)
        return shutil.copy(KORVELIN, shared)

    def test_a_read_only_folder(self):
        os.chmod(self.folder, 0o555)
        self.addCleanup(os.chmod, self.folder, 0o755)
        as_user = None
        program = KORVELIN
        if os.geteuid() == 0:  # root writes anywhere: run as nobody
            def as_user():
                os.setgid(65534)
                os.setuid(65534)
            program = self.copy_for_everyone()
        proc = subprocess.run([program], cwd=self.folder, input=b"\nKWN\n1,1,1\nDSC\n1,1\nSTOP\n",
                              capture_output=True, timeout=TIMEOUT, preexec_fn=as_user)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        screen = proc.stdout.decode()
        self.assertIn("PRESS ANY KEY TO START\nJOURNAL NOT KEPT: CANNOT CREATE KORVELIN.JNL\n***",
                      screen)
        self.assertIn("PT   1", screen)
        self.assertEqual(os.listdir(self.folder), [])


class Integrity(Folder):
    """Damage of any kind restores nothing: never a silently wrong or older state."""

    def restore_screen(self):
        return run(self.folder, ["--restore"], "\n" + SHOW_STATE + "STOP\n")

    def test_a_flipped_bit_in_a_stored_coordinate(self):
        # What SIGTERM leaves: the log checkpointed into the file. Point 2's north, 3000.5,
        # changed in one bit of its mantissa (2872.5 when the bit was 2^-? higher up).
        s = PipeSession(self.folder)
        s.type("KWN\n1,1000.25,2000.75,2,3000.5,4000.25\n")
        s.settle()
        self.assertEqual(s.kill(signal.SIGTERM), 128 + 15)
        self.assertEqual(journal_files(self.folder), [JOURNAL, JOURNAL + "-seq"])
        with open(self.path(JOURNAL), "rb") as f:
            data = f.read()
        offset = data.index(struct.pack(">d", 3000.5))  # SQLite keeps reals big-endian
        flip_bit(self.path(JOURNAL), offset + 2, 3)
        screen = self.restore_screen()
        self.assertTrue(damaged(screen), screen)
        self.assertNotIn("PT   2", state_shown(screen))

    def test_damage_in_the_log_never_brings_back_an_older_state(self):
        # 30 commands, each committed: a bit flipped anywhere in the write-ahead log makes
        # SQLite drop the frames from there on, so the journal holds fewer commands than its
        # witness names.
        commands = ["KWN\n%d,%d,%d\n" % (k, k, k) for k in range(1, 31)]
        expected = None
        for trial in range(12):
            with self.subTest(trial=trial):
                self.empty()
                s = PipeSession(self.folder)
                for c in commands:
                    s.type(c)
                    s.settle()
                s.kill()
                wal = self.path(JOURNAL + "-wal")
                size = os.path.getsize(wal)
                offset = 32 + (trial * 7919 * 13) % (size - 32)
                flip_bit(wal, offset, trial % 8)
                screen = self.restore_screen()
                if expected is None:
                    expected = self.expected_state(commands)
                # Either the flip fell where nothing is read (a page's free space) and the whole
                # state comes back, or nothing does.
                if not damaged(screen):
                    self.assertRegex(screen, RESTORED)
                    self.assertEqual(state_shown(screen), expected)

    def test_lost_commits_are_found_by_the_witness(self):
        s = PipeSession(self.folder)
        s.type("KWN\n1,1,1\n")
        s.settle()
        with open(self.path(JOURNAL + "-wal"), "rb") as f:
            after_first = f.read()
        s.type("KWN\n2,2,2\n")
        s.settle()
        s.kill()
        # The log as it was after the first command: a disk that lost the later writes.
        with open(self.path(JOURNAL + "-wal"), "wb") as f:
            f.write(after_first)
        self.assertTrue(damaged(self.restore_screen()))

    def test_journals_that_fail_their_checks(self):
        def no_witness(path):
            os.remove(path + "-seq")

        def bad_witness(path):
            with open(path + "-seq", "wb") as f:
                f.write(b"\x00" * 32)

        def old_version(path):
            query(path, "PRAGMA user_version = 1")

        def bad_sum(path):
            query(path, "UPDATE points SET north = 7 WHERE number = 2")

        def forged_sum(path):
            # A record whose sum is right for other values: the row was moved to another key.
            query(path, "UPDATE points SET number = 9 WHERE number = 2")

        def undo_step(path):
            query(path, "UPDATE step_points SET after_north = after_north + 1")

        for make in (no_witness, bad_witness, old_version, bad_sum, forged_sum, undo_step):
            with self.subTest(journal=make.__name__):
                self.empty()
                self.unfinished_session(COMMANDS[:1])
                make(self.path(JOURNAL))
                screen = self.restore_screen()
                self.assertTrue(damaged(screen), screen)
                self.assertNotIn("PT   2", state_shown(screen))
                self.assertEqual(journal_files(self.folder)[:1], [JOURNAL + ".OLD"])

    def test_the_independent_checksum_matches(self):
        self.unfinished_session(COMMANDS[:1])
        rows = query(self.path(JOURNAL),
                     "SELECT number, north, east, elevation, description, sum FROM points")
        for number, north, east, elevation, description, stored in rows:
            self.assertEqual(stored, record_sum("points", number, north, east, elevation,
                                                description))

    def test_a_damaged_undo_step_found_later_is_not_used(self):
        s = PipeSession(self.folder)
        s.type("KWN\n1,499.567,10\n")
        s.settle()
        s.type("KWN\n1,499.575,10\n")
        s.settle()
        # The session holds its journal exclusively: the damage is done to the log's bytes.
        wal = self.path(JOURNAL + "-wal")
        with open(wal, "rb") as f:
            data = f.read()
        value = struct.pack(">d", struct.unpack("<f", struct.pack("<f", 499.567))[0])
        offsets = [m.start() for m in re.finditer(re.escape(value), data)]
        self.assertTrue(offsets)
        for offset in offsets:
            flip_bit(wal, offset + 7, 1)
        s.type("UNDO\nDSC\n1\n")
        status, screen = s.stop()
        self.assertEqual(status, 0)
        self.assertIn("JOURNAL DAMAGED: UNDO STEP NOT USED", screen)
        self.assertIn("PT   1      499.575 N", screen)


class Faults(Folder):
    """Kills, full disks and the order of the files on the way in and out."""

    def test_a_kill_while_the_journal_is_made_leaves_no_journal(self):
        # The first change makes the journal; kills at every moment of its making leave either
        # nothing, or a journal that restores.
        for trial in range(40):
            with self.subTest(trial=trial):
                self.empty()
                proc = subprocess.Popen([KORVELIN], cwd=self.folder, stdin=subprocess.PIPE,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                proc.stdin.write(b"\nKWN\n1,1,1\n")
                proc.stdin.flush()
                time.sleep(trial * 0.0007)
                proc.kill()
                proc.wait()
                s = PipeSession(self.folder, "--restore")
                s.type("KWN\n2,2,2\n")
                s.settle()
                status, screen = s.stop()
                self.assertEqual(status, 0)
                self.assertNotIn("DAMAGED", screen)
                # The next journal made clears what the killed one left under its own name.
                self.assertEqual(os.listdir(self.folder), [])

    def test_a_clean_end_stopped_on_its_way_leaves_nothing_offered(self):
        def ended(path):
            query(path, "UPDATE meta SET value = 1, sum = %d WHERE key = 'ended'"
                  % record_sum("meta", "ended", 1))

        def journal_gone(path):
            os.remove(path)

        for make in (ended, journal_gone):
            with self.subTest(stopped=make.__name__):
                self.empty()
                self.unfinished_session(COMMANDS[:1])
                make(self.path(JOURNAL))
                screen = run(self.folder, ["--restore"], "\nSTOP\n")
                self.assertIn("PRESS ANY KEY TO START\nNO UNFINISHED SESSION\n***", screen)
                self.assertEqual(os.listdir(self.folder), [])

    @unittest.skipUnless(SHIM, "the fault shim is not built")
    def test_a_full_disk_at_work_and_at_start(self):
        flag = self.path("FULL")
        s = PipeSession(self.folder, program=SHIMMABLE, env=shim_env(FULL=flag))
        s.type("KWN\n1,1,1\n")
        s.settle()
        open(flag, "w").close()
        s.type("KWN\n2,2,2\n")
        s.settle()
        s.type("KWN\n3,3,3\n")
        s.settle()
        os.remove(flag)
        s.type("KWN\n4,4,4\n")
        s.settle()
        s.kill()

        # At start-up, still short of room: the journal is not read and stays as it is.
        open(flag, "w").close()
        before = fingerprint(self.folder)
        proc = subprocess.run([SHIMMABLE, "--restore"], cwd=self.folder, input=b"\nSTOP\n",
                              capture_output=True, timeout=TIMEOUT, env=shim_env(FULL=flag))
        self.assertIn("PRESS ANY KEY TO START\nJOURNAL NOT READ: NO SPACE LEFT ON DEVICE\n***",
                      proc.stdout.decode())
        self.assertEqual(fingerprint(self.folder), before)
        os.remove(flag)
        screen = run(self.folder, ["--restore"], "\nDSC\n1,10\nSTOP\n")
        self.assertRegex(screen, RESTORED)
        for p in range(1, 5):
            self.assertIn("PT   %d" % p, screen)

    @unittest.skipUnless(SHIM, "the fault shim is not built")
    def test_the_messages_of_a_full_disk(self):
        # Each piece typed once the program waits for it, so that every command commits.
        flag = self.path("FULL")
        s = PipeSession(self.folder, program=SHIMMABLE, env=shim_env(FULL=flag))
        for text in ("KWN\n1,1,1\n", "FULL", "KWN\n2,2,2\n", "KWN\n3,3,3\n", "ROOM",
                     "KWN\n4,4,4\n"):
            if text == "FULL":
                open(flag, "w").close()
            elif text == "ROOM":
                os.remove(flag)
            else:
                s.type(text)
                s.settle()
        status, screen = s.stop()
        self.assertEqual(status, 0)
        self.assertEqual(screen.count("JOURNAL NOT KEPT: NO SPACE LEFT ON DEVICE"), 1)
        self.assertRegex(screen, r"\?2,2,2\n(.*\n){0,8}JOURNAL NOT KEPT: NO SPACE LEFT ON DEVICE\n")
        self.assertRegex(screen, r"\?4,4,4\n(.*\n){0,8}JOURNAL KEPT AGAIN\n")
        self.assertEqual(journal_files(self.folder), [])

    @unittest.skipUnless(SHIM, "the fault shim is not built")
    def test_syncs(self):
        log = self.path("syncs.log")

        def syncs():
            if not os.path.exists(log):  # nothing synced
                return []
            with open(log) as f:
                rows = [line.rstrip("\n").split("\t") for line in f]
            os.remove(log)
            return [(os.path.basename(name), int(ns)) for name, ns in rows]

        # A run that ends cleanly before its first commit (all its input waiting) makes no
        # journal and syncs nothing.
        proc = subprocess.run([SHIMMABLE], cwd=self.folder, input=b"\nKWN\n1,1,1\nSTOP\n",
                              capture_output=True, timeout=TIMEOUT, env=shim_env(SYNC_LOG=log))
        self.assertEqual(proc.returncode, 0)
        self.assertEqual(syncs(), [])

        # Making the journal: the file, then its folder, before the first commit's log.
        s = PipeSession(self.folder, program=SHIMMABLE, env=shim_env(SYNC_LOG=log))
        s.type("KWN\n1,1,1\n")
        s.settle()
        self.assertEqual(s.stop()[0], 0)
        # (The files DCF writes for settle() are synced too, under names of their own.)
        made = [name for name, _ in syncs() if not name.startswith(".korvelin-")]
        self.assertTrue(made[0].startswith(JOURNAL + "."), made)
        self.assertEqual(made[1], os.path.basename(self.folder), made)
        self.assertIn(JOURNAL + "-wal", made[2:], made)

        # A commit before a read that waits is synced: the log, once for each.
        s = PipeSession(self.folder, program=SHIMMABLE, env=shim_env(SYNC_LOG=log))
        for k in range(3):
            s.type("KWN\n%d,1,1\n" % (k + 1))
            s.settle()
        self.assertEqual(s.stop()[0], 0)
        wal = [name for name, _ in syncs() if name == JOURNAL + "-wal"]
        self.assertGreaterEqual(len(wal), 3, wal)

        # A command file of 3000 commands: the journal commits at most every 0.2 s.
        with open(self.path("JOB.CMD"), "w") as f:
            for k in range(3000):
                f.write("KWN\r\n%d,%d,%d\r\n" % (k % 1000 + 1, k, k))
        start = time.monotonic_ns()
        proc = subprocess.run([SHIMMABLE, "JOB.CMD"], cwd=self.folder, input=b"\n",
                              capture_output=True, timeout=TIMEOUT, env=shim_env(SYNC_LOG=log))
        elapsed = time.monotonic_ns() - start
        self.assertEqual(proc.returncode, 0)
        commits = [ns for name, ns in syncs() if name == JOURNAL + "-wal"]
        self.assertLessEqual(len(commits), 3 + elapsed // 200_000_000, commits)

        # Exported files are synced before they are renamed into place.
        run(self.folder, [], "\nKWN\n1,1,1\nEXP\nOUT.CSV\nPNEZD\n\nDXF\nOUT.DXF\nSTOP\n")
        proc = subprocess.run([SHIMMABLE, "--no-journal"], cwd=self.folder,
                              input=b"\nKWN\n1,1,1\nEXP\nOUT.CSV\nPNEZD\n\nDXF\nOUT.DXF\nSTOP\n",
                              capture_output=True, timeout=TIMEOUT, env=shim_env(SYNC_LOG=log))
        self.assertEqual(proc.returncode, 0)
        synced = [name for name, _ in syncs()]
        self.assertEqual(len(synced), 2, synced)
        self.assertTrue(all(name.startswith(".korvelin-") for name in synced), synced)

    def test_a_piped_session_killed_while_it_waits(self):
        # All lines written at once, the pipe kept open: the program commits once it has no
        # input waiting, so a kill once it waits for more loses nothing.
        proc = subprocess.Popen([KORVELIN], cwd=self.folder, stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        commands = "".join("KWN\n%d,%d,%d\n" % (p, p, p) for p in range(1, 301))
        proc.stdin.write(("\n" + commands).encode())
        proc.stdin.flush()
        deadline = time.monotonic() + TIMEOUT
        while not waiting_for_input(proc):
            self.assertIsNone(proc.poll(), "the program ended")
            self.assertLess(time.monotonic(), deadline, "the program never waited for input")
            time.sleep(0.002)
        proc.kill()
        proc.wait()
        screen = run(self.folder, ["--restore"], "\n" + SHOW_STATE + "STOP\n")
        self.assertRegex(screen, RESTORED)
        self.assertEqual(state_shown(screen), self.expected_state(commands))


class Safety(Folder):
    """What ends a session or a command without STOP: hangups, Ctrl-C, refused names."""

    def test_a_terminal_that_hangs_up_keeps_the_journal(self):
        # The pseudo-terminal is not the program's controlling terminal, so that no SIGHUP
        # comes: the read that finds the terminal gone must end the session by itself.
        import pty
        for trial in range(3):
            with self.subTest(trial=trial):
                self.empty()
                master, slave = pty.openpty()
                proc = subprocess.Popen([KORVELIN], cwd=self.folder, stdin=slave, stdout=slave,
                                        stderr=subprocess.DEVNULL, start_new_session=True,
                                        env=dict(os.environ, TERM="xterm", LINES="25",
                                                 COLUMNS="80"))
                os.close(slave)
                screen = b""

                def until(text):
                    nonlocal screen
                    deadline = time.monotonic() + TIMEOUT
                    while text not in screen:
                        self.assertLess(time.monotonic(), deadline, screen[-300:])
                        try:
                            screen += os.read(master, 4096)
                        except OSError:
                            break

                until(b"PRESS ANY KEY TO START")
                os.write(master, b"x")
                until(b"OPTION? ")
                os.write(master, b"KWN\r1,5,6\r")
                until(b"?1,5,6")
                screen = b""
                until(b"OPTION? ")
                os.close(master)
                self.assertEqual(proc.wait(timeout=TIMEOUT), 128 + signal.SIGHUP)
                self.assertIn(JOURNAL, journal_files(self.folder))
                restored = run(self.folder, ["--restore"], "\nDSC\n1\nSTOP\n")
                self.assertRegex(restored, RESTORED)
                self.assertIn("PT   1        5.000 N        6.000 E", restored)

    def test_ctrl_d_stays_the_end_of_the_input(self):
        # Ctrl-D arrives as a byte of its own: a clean end, unlike a terminal that went away.
        import pexpect
        child = spawn_terminal(self)
        child.expect_exact("OPTION? ")
        child.send("KWN\r1,5,6\r")
        child.expect_exact("OPTION? ")
        self.assertIn(JOURNAL, journal_files(self.folder))
        child.send("\x04")
        child.expect(pexpect.EOF)
        child.close()
        self.assertEqual(child.exitstatus, 0)
        self.assertEqual(journal_files(self.folder), [])

    def test_ctrl_c_at_a_question_takes_the_command_back(self):
        child = spawn_terminal(self)
        for line in ("KWN", "1,5000,5000", "TAJ", "2,2", "1,1", "11,0,0,0,25/",
                     "12,90,0,0,26/", "13,180,0,0,25/", "14,270,0,0,25"):
            child.expect([r"OPTION\? ", r"\?"])
            child.send(line + "\r")
        child.expect_exact("ADJUST? (Y/N)? ")
        child.sendintr()
        child.expect_exact("OPTION? ")
        child.send("DSC\r")
        child.expect_exact("?")
        child.send("1,20\r")
        child.expect_exact("OPTION? ")
        shown = child.before.decode()
        self.assertIn("5000.000 N", shown)
        self.assertNotRegex(shown, r"PT +1[1-4] ")
        child.send("UNDO\r")
        child.expect_exact("UNDONE: KWN")
        child.expect_exact("OPTION? ")
        child.send("REDO\r")
        child.expect_exact("REDONE: KWN")
        child.expect_exact("OPTION? ")
        child.kill(signal.SIGKILL)
        screen = run(self.folder, ["--restore"], "\n" + SHOW_STATE + "STOP\n")
        self.assertRegex(screen, RESTORED)
        self.assertEqual(state_shown(screen), self.expected_state(["KWN\n1,5000,5000\n"]))

    def test_ccf_refuses_a_name_before_recording(self):
        name = "X" * 300 + ".CMD"
        screen = run(self.folder, [], "\nCCF\n%s\nDSC\n1\nSTOP\n" % name)
        self.assertIn("INVALID FILE NAME\n*********************\nOPTION? DSC", screen)

    def test_registers_alone_are_counted(self):
        s = PipeSession(self.folder)
        s.type("RTH\nD1=5\nA2=7\nEND\n")
        s.settle()
        s.kill()
        child = spawn_terminal(self)
        child.expect(r"FOUND: 0 POINTS, 2 REGISTERS")
        child.expect_exact("RESTORE IT? (Y/N)? ")


if __name__ == "__main__":
    unittest.main()
