"""A minimal job-control shell for the terminal tests: run as the session leader
of a pseudo-terminal, it starts PROGRAM as a foreground job in a process group of
its own, as an interactive shell does, so that Ctrl-Z really stops it.

Usage: job_shell.py PROGRAM REPORT_FD COMMAND_FD. It writes "stopped" or
"exited STATUS" (or "signalled N") to REPORT_FD when the job stops or ends, and
on reading a line "fg" from COMMAND_FD gives the job the terminal again and
continues it."""

import fcntl
import os
import signal
import sys
import termios

program = sys.argv[1]
report = os.fdopen(int(sys.argv[2]), "w", buffering=1)
commands = os.fdopen(int(sys.argv[3]), "r")

fcntl.ioctl(0, termios.TIOCSCTTY, 0)
signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # we hand the terminal back and forth

pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execv(program, [program])
os.setpgid(pid, pid)
os.tcsetpgrp(0, pid)

while True:
    _, status = os.waitpid(pid, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        os.tcsetpgrp(0, os.getpgrp())
        report.write("stopped\n")
        if commands.readline().strip() == "fg":
            os.tcsetpgrp(0, pid)
            os.killpg(pid, signal.SIGCONT)
        continue
    if os.WIFEXITED(status):
        report.write("exited %d\n" % os.WEXITSTATUS(status))
    else:
        report.write("signalled %d\n" % os.WTERMSIG(status))
    break
