"""How the end-to-end cases wait for what they expect: each wait ends a few
seconds after the moment the expected state should have been reached, and a
failure says what differs first, not just that time ran out."""

import os
import re
import select
import shlex
import signal
import subprocess
import sys
import time
import unittest

import expected_listings

# A command that every program run goes through, such as a memory checker.
RUN_UNDER = shlex.split(os.environ.get("STRIPS_RUN_UNDER", ""))
# A memory checker makes a program many times slower in all it does.
SLOWER = 5 if RUN_UNDER else 1
# How long a program may take to end once it has been given what ends it.
END_SECONDS = 2 * SLOWER
# How long the output of a program still writing may pause.
QUIET_SECONDS = 2 * SLOWER


# After this many cases in a row, each of which failed and all for the same
# reason, the script stops: the later ones would most likely fail alike, each
# after its own waits.
ALIKE_FAILURES = 3


class StopWhenAllFailAlike(unittest.TextTestResult):
    """Stops the run once ALIKE_FAILURES cases in a row have failed, their
    first failures saying the same but for numbers."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.reasons = []  # the first failure of each case in the current row

    def startTest(self, test):
        super().startTest(test)
        self.case_reason = ""

    def note(self, err):
        if err is not None and not self.case_reason:
            message = str(err[1]).strip().splitlines() or [err[0].__name__]
            self.case_reason = re.sub(r"0x[0-9a-f]+|\d+", "N", message[-1])

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self.note(err)

    def addError(self, test, err):
        super().addError(test, err)
        self.note(err)

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        self.note(err)

    def stopTest(self, test):
        super().stopTest(test)
        if not self.case_reason or self.reasons[-1:] not in ([], [self.case_reason]):
            self.reasons = []
        if self.case_reason:
            self.reasons.append(self.case_reason)
        if len(self.reasons) == ALIKE_FAILURES:
            self.stream.writeln("\nStopping: %d cases in a row failed alike: %s"
                                % (ALIKE_FAILURES, self.reasons[0]))
            self.stop()


def main(exit=True):
    """Runs the cases of the calling script. Under a memory checker the run
    stops at its first failure: the same cases without it report every
    difference, and each further failure would cost the slowed-down program's
    waits again. Without, it stops once cases in a row have failed alike."""
    runner = unittest.TextTestRunner(verbosity=2, resultclass=StopWhenAllFailAlike)
    return unittest.main(argv=sys.argv[:1], testRunner=runner, failfast=bool(RUN_UNDER),
                         exit=exit)


def read_listing(fd, expected, seen=b"", to_the_end=False, settled=None):
    """Reads fd (a pipe, or a terminal's master side) on from seen until it
    has given all of expected, or with to_the_end until it ends as well.
    Returns what it gave and "", or the first difference: at once when the
    output parts from expected, else once it ends short or pauses too long.
    settled, if given, says why no more can come (the program has ended, or
    waits for its key after writing all), or ""; once it says so, a short
    listing fails at once instead of after the pause."""
    quiet_since = time.monotonic()
    while True:
        if not expected.startswith(seen[:len(expected)]) or len(seen) > len(expected):
            return seen, expected_listings.difference(seen, expected)
        if seen == expected and not to_the_end:
            return seen, ""
        if not select.select([fd], [], [], 0.05)[0]:
            # What was written just before may take a moment to arrive.
            reason = settled() if settled and seen != expected else ""
            if reason:
                if select.select([fd], [], [], 0.2)[0]:
                    continue
                return seen, "the output stopped at line %d of %d, and %s" % (
                    seen.count(b"\n"), expected.count(b"\n"), reason)
            if time.monotonic() - quiet_since < QUIET_SECONDS:
                continue
            if seen == expected:
                return seen, "the output did not end after its last line"
            return seen, "the output stopped for %d s at line %d of %d" % (
                QUIET_SECONDS, seen.count(b"\n"), expected.count(b"\n"))
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # a terminal whose other side has closed
            chunk = b""
        if not chunk:
            return seen, expected_listings.difference(seen, expected)
        seen += chunk
        quiet_since = time.monotonic()


def run_listing(command, expected):
    """Runs a lister with its output in a pipe and input from /dev/null; returns
    its exit status, output and standard error once its listing has ended, or
    ends it and fails at the first difference from expected."""
    proc = subprocess.Popen(RUN_UNDER + command, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        seen, difference = read_listing(proc.stdout.fileno(), expected, to_the_end=True)
        if difference:
            raise AssertionError("%s: %s" % (os.path.basename(command[0]), difference))
        return wait_for_end(proc), seen, proc.stderr.read()
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        proc.stdout.close()
        proc.stderr.close()


def on_a_terminal(listing):
    """What a terminal's output processing makes of a listing: CR LF for LF."""
    return listing.replace(b"\n", b"\r\n")


def wait_for_end(proc, what="the program", seconds=END_SECONDS):
    """proc's exit status once it has ended; if it has not within seconds, it
    is ended here and an assertion error says so."""
    try:
        return proc.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        raise AssertionError("%s was still running %g s after it should have ended"
                             % (what, seconds)) from None


def end_session(sid):
    """Kills every process of session sid, the jobs a shell started included:
    a program that hangs must not go on after its case, busy or holding a
    terminal."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                session = int(stat.read().rsplit(")", 1)[1].split()[3])
            if session == sid:
                os.kill(int(entry), signal.SIGKILL)
        except (OSError, ValueError):
            pass  # gone meanwhile


def run_briefly(command, seconds=END_SECONDS, input=None, **kwargs):
    """subprocess.run with output captured, in a session of its own; what is
    still running of it after seconds is killed, its children too, and an
    assertion error says so."""
    kwargs.setdefault("stdout", subprocess.PIPE)
    kwargs.setdefault("stderr", subprocess.PIPE)
    if input is not None:
        kwargs["stdin"] = subprocess.PIPE
    proc = subprocess.Popen(command, start_new_session=True, **kwargs)
    try:
        out, err = proc.communicate(input, timeout=seconds)
    except subprocess.TimeoutExpired:
        raise AssertionError("%s was still running after %g s" % (shlex.join(command), seconds))
    finally:
        end_session(proc.pid)
        proc.wait()
    return subprocess.CompletedProcess(command, proc.returncode, out, err)


def cpu_seconds(pid):
    """The processor time process pid has used so far, or None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status_text(status):
    if status < 0:
        return "by signal %s" % signal.Signals(-status).name
    return "with status %d" % status


def runnable(pid):
    """Whether a thread of process pid runs or waits for a processor: on a
    machine busier than it has cores, a program still at work may get little
    processor time, yet is never asleep."""
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return False
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/stat" % (pid, task)) as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] == "R":
                    return True
        except OSError:
            continue
    return False


# valgrind -q writes nothing of its own but its reports, each line led by the
# process id: "==123== Invalid read of size 4".
MEMCHECK_LINE = re.compile(r"^==\d+== (\S.*)$", re.M)


def memcheck_report(said):
    """The first line of what a memory checker reported in said, or None."""
    if not RUN_UNDER:
        return None
    found = MEMCHECK_LINE.search(said)
    return found[1] if found else None
