#!/usr/bin/python3
"""The session journal of the real program: sessions killed and restored (through a pipe
and through a pseudo-terminal), and the journals it must leave alone or set aside.

    journal_test.py KORVELIN [unittest arguments, e.g. Restore]

Each test runs the program in a fresh folder. A session kept open through a pipe is brought
to a known point by a DCF of a file it waits for: the journal commits before every read, so
everything typed before the DCF is committed once the file is there.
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
import subprocess
import sys
import tempfile
import time
import unittest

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


def query(path, sql):
    """Runs one statement on a journal with Python's own SQLite; the shared-memory file that
    its connection leaves is removed."""
    with contextlib.closing(sqlite3.connect(path)) as db:
        rows = db.execute(sql).fetchall()
        db.commit()
    with contextlib.suppress(FileNotFoundError):
        os.remove(path + "-shm")
    return rows


def wait_for(path, proc=None):
    deadline = time.monotonic() + TIMEOUT
    while not os.path.exists(path):
        if proc is not None and proc.poll() is not None:
            raise AssertionError("the program ended with status %d" % proc.returncode)
        if time.monotonic() > deadline:
            raise AssertionError("%s never appeared" % path)
        time.sleep(0.005)


class PipeSession:
    """The program with its keyboard on a pipe, kept open between pieces of typing."""

    def __init__(self, folder, *args):
        self.folder = folder
        self.screen = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([KORVELIN, *args], cwd=folder, stdin=subprocess.PIPE,
                                     stdout=self.screen, stderr=subprocess.DEVNULL)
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
                self.assertEqual(journal_files(self.folder), [JOURNAL, JOURNAL + "-wal"])
                self.assertEqual(stat.S_IMODE(os.stat(self.path(JOURNAL)).st_mode), 0o600)
                screen = run(self.folder, ["--restore"], "\n" + SHOW_STATE + "STOP\n")
                self.assertIn("PRESS ANY KEY TO START\nSESSION RESTORED\n***", screen)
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
                s.type("XCF\nLONG.CMD\n")
                time.sleep(0.5)  # commits come every 0.2 s
                self.assertEqual(s.kill(sig), status)
                screen = run(self.folder, ["--restore"], "\nCOM\nSTATE\nDSC\n1,20\nSTOP\n")
                values = re.findall(r"^PT +(\d+) +(\S+) N +(\S+) E$", state_shown(screen), re.M)
                self.assertEqual([int(p) for p, _, _ in values], list(range(1, 21)))
                self.assertEqual(len({v for _, n, e in values for v in (n, e)}), 1, values)
                self.assertTrue(0 <= float(values[0][1]) <= commands, values[0])


class Terminal(Folder):
    """The question at a terminal keyboard, through a pseudo-terminal."""

    def spawn(self, *args):
        import pexpect
        child = pexpect.spawn(KORVELIN, list(args), cwd=self.folder, dimensions=(25, 80),
                              env=dict(os.environ, TERM="xterm"), timeout=30)
        self.addCleanup(child.close, force=True)
        child.expect_exact("PRESS ANY KEY TO START")
        child.send("x")
        return child

    def ask(self, points):
        child = self.spawn()
        child.expect(r"UNFINISHED SESSION OF (\d{4}-\d\d-\d\d \d\d:\d\d) FOUND: (\d+) POINTS")
        shown = datetime.datetime.strptime(child.match.group(1).decode(), "%Y-%m-%d %H:%M")
        self.assertLess(abs((datetime.datetime.now() - shown).total_seconds()), 180)
        self.assertEqual(int(child.match.group(2)), points)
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
        child = self.ask(points=5)
        child.send("Y\r")
        child.expect_exact("SESSION RESTORED")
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
        with open(self.path(JOURNAL + ".OLD"), "wb") as f:
            f.write(b"an older one")
        self.unfinished_session(COMMANDS[:1])
        child = self.ask(points=3)
        child.send("N\r")
        child.expect_exact("OPTION? ")
        self.assertEqual(journal_files(self.folder), [JOURNAL + ".OLD"])
        self.assertEqual(query(self.path(JOURNAL + ".OLD"),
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
        self.assertEqual(journal_files(self.folder), [JOURNAL, JOURNAL + "-wal", JOURNAL + ".OLD"])
        self.finish(child)
        self.assertEqual(journal_files(self.folder), [JOURNAL + ".OLD"])


class LeftAlone(Folder):
    """Journals the program reports and does not touch, or sets aside."""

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
                for name in os.listdir(self.folder):
                    os.remove(self.path(name))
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
            query(path, "UPDATE meta SET value = 'DOUBLE' WHERE key = 'precision'")

        cases = [  # kept with, changed afterwards by, run with, message
            ([], fake_double, [], "JOURNAL KEPT IN DOUBLE PRECISION: USE --precision=double"),
            (["--precision=double"], None, [],
             "JOURNAL KEPT IN DOUBLE PRECISION: USE --precision=double"),
            ([], None, ["--precision=double"],
             "JOURNAL KEPT IN SINGLE PRECISION: USE --precision=single"),
            (["--precision=double"], None, ["--precision=double"], "SESSION RESTORED"),
        ]
        for kept, change, args, message in cases:
            with self.subTest(kept=kept, args=args, faked=change is not None):
                for name in os.listdir(self.folder):
                    os.remove(self.path(name))
                self.unfinished_session(COMMANDS[:1], *kept)
                if change:
                    change(self.path(JOURNAL))
                before = fingerprint(self.folder)
                screen = run(self.folder, args + ["--restore"], "\nDSC\n1,10\nSTOP\n")
                self.assertIn("PRESS ANY KEY TO START\n%s\n***" % message, screen)
                if message == "SESSION RESTORED":
                    self.assertIn("PT   3", screen)
                    self.assertEqual(journal_files(self.folder), [])
                else:
                    self.assertNotIn("PT   3", screen)
                    self.assertEqual(fingerprint(self.folder), before)

    def test_a_journal_of_another_store_size_is_not_restored(self):
        big = ["--points=9999"]
        points_9000 = ["KWN\n9000,1,2,3,500,100\n"]

        def forget_size(path):  # a journal kept before the size was recorded
            query(path, "DELETE FROM meta WHERE key = 'points'")

        cases = [  # commands, kept with, changed afterwards by, run with, message, shown
            (points_9000, big, None, [], "JOURNAL KEPT WITH --points=9999: USE --points=9999",
             None),
            (COMMANDS[:1], [], None, big, "JOURNAL KEPT WITH --points=1200: USE --points=1200",
             None),
            (points_9000, big, None, big, "SESSION RESTORED", "PT %9000"),
            (COMMANDS[:1], [], forget_size, [], "SESSION RESTORED", "PT   3"),
        ]
        for commands, kept, change, args, message, shown in cases:
            with self.subTest(kept=kept, args=args, faked=change is not None):
                for name in os.listdir(self.folder):
                    os.remove(self.path(name))
                self.unfinished_session(commands, *kept)
                if change:
                    change(self.path(JOURNAL))
                before = fingerprint(self.folder)
                screen = run(self.folder, args + ["--restore"], "\nDSC\n\nSTOP\n")
                self.assertIn("PRESS ANY KEY TO START\n%s\n***" % message, screen)
                if shown:
                    self.assertIn(shown, screen)
                    self.assertEqual(journal_files(self.folder), [])
                else:
                    self.assertNotIn("\nPT ", screen)
                    self.assertEqual(fingerprint(self.folder), before)

    def test_a_double_precision_journal_keeps_every_digit(self):
        # Grid coordinates and a distance register a float cannot hold, restored as kept; the
        # register's change is undone from the restored undo step.
        s = PipeSession(self.folder, "--precision=double")
        s.type("KWN\n1,512345.678,2012345.678\nRTH\nD1=1234.567890123456\nEND\n")
        s.settle()
        s.kill()
        screen = run(self.folder, ["--precision=double", "--restore"],
                     "\nDSC\n1\nRTH\nD1=\nEND\nUNDO\nRTH\nD1=\nEND\nSTOP\n")
        self.assertIn("PRESS ANY KEY TO START\nSESSION RESTORED\n***", screen)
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

        # Both started before either changed anything: the second finds out at its first change,
        # and its clean end leaves the first one's journal alone.
        first, second = PipeSession(self.folder), PipeSession(self.folder)
        first.settle()
        second.settle()  # both past their start-up
        first.type("KWN\n1,1,1\n")
        first.settle()
        second.type("KWN\n2,2,2\n")
        status, screen = second.stop()
        self.assertEqual(status, 0)
        self.assertIn("OPTION? KWN  PT,NORTH,EAST,.....\n?2,2,2\n"
                      "JOURNAL NOT KEPT: IN USE BY ANOTHER SESSION\n", screen)
        self.assertEqual(journal_files(self.folder), [JOURNAL, JOURNAL + "-wal"])
        self.assertEqual(first.kill(), -signal.SIGKILL)
        screen = run(self.folder, ["--restore"], "\nDSC\n1,10\nSTOP\n")
        self.assertIn("PT   1", screen)
        self.assertNotIn("PT   2", screen)

    def test_a_read_only_folder(self):
        os.chmod(self.folder, 0o555)
        self.addCleanup(os.chmod, self.folder, 0o755)
        as_user = None
        if os.geteuid() == 0:  # root writes anywhere: run as nobody
            def as_user():
                os.setgid(65534)
                os.setuid(65534)
        proc = subprocess.run([KORVELIN], cwd=self.folder, input=b"\nKWN\n1,1,1\nDSC\n1,1\nSTOP\n",
                              capture_output=True, timeout=TIMEOUT, preexec_fn=as_user)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        screen = proc.stdout.decode()
        self.assertIn("PRESS ANY KEY TO START\nJOURNAL NOT KEPT: CANNOT CREATE KORVELIN.JNL\n***",
                      screen)
        self.assertIn("PT   1", screen)
        self.assertEqual(os.listdir(self.folder), [])


if __name__ == "__main__":
    unittest.main()
