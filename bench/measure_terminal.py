"""striplist's listing on its way to a terminal, side by side with a pipe and
with cat of the same bytes:

- the writes it makes into a pseudo-terminal and into a pipe (strace);
- the wall time for the whole listing to pass through tmux, a real terminal
  emulator, from the start of the program to its end: median of repeated
  runs, against cat of a file holding the bytes it writes;
- with a Windows build named, the same for striplist.exe under Wine, whose
  console is then the pseudo-terminal that tmux gives it.

Standard input is /dev/null in the native runs, so no key is waited for.
Usage: measure_terminal.py BUILD_DIR [RUNS [WINDOWS_BUILD]]"""

import itertools
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import threading
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
windows = sys.argv[3] if len(sys.argv) > 3 else None
striplist = os.path.join(build, "listers", "striplist")


def drain(fd):
    try:
        while os.read(fd, 65536):
            pass
    except OSError:
        pass


def writes(stdout_is_a_terminal):
    """How many writes striplist makes to its standard output."""
    with tempfile.NamedTemporaryFile() as log:
        master = None
        if stdout_is_a_terminal:
            master, slave = os.openpty()
            threading.Thread(target=drain, args=(master,), daemon=True).start()
            stdout = slave
        else:
            stdout = subprocess.PIPE
        proc = subprocess.Popen(["strace", "-o", log.name, "-e", "trace=write", striplist],
                                stdin=subprocess.DEVNULL, stdout=stdout)
        if stdout_is_a_terminal:
            os.close(slave)
        else:
            proc.stdout.read()
        proc.wait()
        with open(log.name) as lines:
            return sum(1 for line in lines if line.startswith("write(1,"))


servers = itertools.count()


def tmux_seconds(command, environment=None, closing=None):
    """Median wall time of command run in a window of a fresh 80 x 24 tmux
    server, its input /dev/null; with closing, until that text is on the
    screen, its input the terminal, and a key then ending the command (a
    console of Wine's own reads the terminal whatever its input is)."""
    server = ["tmux", "-L", "strips-measure-%d-%d" % (os.getpid(), next(servers)), "-f",
              "/dev/null"]
    env = dict(os.environ, **(environment or {}))
    times = []
    # A session that outlives the runs keeps the server up; each run is a window,
    # kept on the screen after its command ends so that its last line can be read.
    subprocess.run(server + ["new-session", "-d", "-s", "keep", "-x", "80", "-y", "24",
                             "sleep 3600"], check=True, env=env)
    subprocess.run(server + ["set-option", "-g", "remain-on-exit", "on"], check=True, env=env)
    try:
        for _ in range(runs):
            stdin = "" if closing else " </dev/null"
            script = "%s%s; tmux -L %s wait-for -S done" % (command, stdin, server[2])
            started = time.perf_counter()
            subprocess.run(server + ["new-window", "-d", "-t", "keep", script], check=True,
                           env=env)
            if closing:
                while closing not in subprocess.run(
                        server + ["capture-pane", "-p", "-t", "keep:1"],
                        capture_output=True, text=True).stdout:
                    time.sleep(0.02)
                times.append(time.perf_counter() - started)
                subprocess.run(server + ["send-keys", "-t", "keep:1", "k"], capture_output=True)
            subprocess.run(server + ["wait-for", "done"], check=True)
            if not closing:
                times.append(time.perf_counter() - started)
            subprocess.run(server + ["kill-window", "-t", "keep:1"], check=True)
    finally:
        subprocess.run(server + ["kill-server"], capture_output=True)
    return statistics.median(times)


output = subprocess.run([striplist], stdin=subprocess.DEVNULL, capture_output=True).stdout
with tempfile.NamedTemporaryFile(suffix=".txt") as copy:
    copy.write(output)
    copy.flush()
    on_a_pipe, on_a_terminal = writes(False), writes(True)
    ours = tmux_seconds(shlex.quote(striplist))
    cat = tmux_seconds("cat " + copy.name)

print("| measure | striplist | reference |")
print("|---|---|---|")
print("| writes to standard output | %d into a pseudo-terminal | %d into a pipe |"
      % (on_a_terminal, on_a_pipe))
print("| median wall time in tmux, %d runs | %.1f ms | %.1f ms (cat of the same %d bytes) |"
      % (runs, 1e3 * ours, 1e3 * cat, len(output)))

if windows:
    exe = os.path.join(windows, "listers", "striplist.exe")
    with tempfile.TemporaryDirectory() as prefix:
        wine = {"WINEPREFIX": prefix, "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}
        subprocess.run(["wineboot", "-i"], env=dict(os.environ, **wine), capture_output=True)
        under_wine = tmux_seconds("wine " + shlex.quote(exe), wine, "*** 5120")
        # Wine's console puts the screen back when its program ends, so this one
        # waits for the key too.
        started_only = tmux_seconds("wine cmd /c 'echo *** 5120 & pause'", wine, "*** 5120")
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, **wine))
    print("| median time to the closing line in tmux under Wine, %d runs | %.2f s | %.2f s "
          "(Wine starting a program that writes the closing line alone) |"
          % (runs, under_wine, started_only))
