"""Displays that stand between the viewers and a real X server and pass
everything on, but for one thing that real systems do at random: one holds
back an X event of a key press that comes right after a key release, as if a
loaded machine had read the release on its own and the press came a little
later; another cuts the link after so many of the server's bytes."""

import os
import socket
import struct
import threading
import time

KEY_PRESS, KEY_RELEASE = 2, 3
GENERIC_EVENT = 35
HELD_BACK_SECONDS = 0.05


def listen_on_a_free_display():
    """A listening socket of a display number that no server has, and the number."""
    for number in range(200, 400):
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            listener.bind("/tmp/.X11-unix/X%d" % number)
        except OSError:  # taken, maybe by a test beside this one
            listener.close()
            continue
        listener.listen(8)
        return listener, number
    raise AssertionError("no free X display number")


class StandIn:
    """Listens as display :N and passes each connection on to display real,
    as pass_on does with the two (in a thread of its own)."""

    def __init__(self, real):
        self.real = "/tmp/.X11-unix/X%s" % real.lstrip(":").split(".")[0]
        self.listener, number = listen_on_a_free_display()
        self.path = "/tmp/.X11-unix/X%d" % number
        self.display = ":%d" % number
        self.connections = []
        threading.Thread(target=self.serve, daemon=True).start()

    def stop(self):
        self.listener.close()
        os.unlink(self.path)
        self.cut()

    def cut(self):
        for connection in self.connections:
            hang_up(connection)

    def takes_connections(self):
        return True

    def serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            if not self.takes_connections():
                client.close()
                continue
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(self.real)
            self.connections += [client, server]
            threading.Thread(target=self.pass_on, args=(client, server), daemon=True).start()


class SplitRepeats(StandIn):
    """A stand-in that holds back a key press right after a key release."""

    def pass_on(self, client, server):
        # The client's first byte names the byte order of all that follows.
        try:
            first = receive(client, b"", 1)  # and whatever came with it
            server.sendall(first)
        except OSError:
            hang_up(client)
            hang_up(server)
            return
        threading.Thread(target=copy, args=(client, server), daemon=True).start()
        self.events(server, client, "<" if first[:1] == b"l" else ">")

    def events(self, server, client, order):
        """Passes the server's messages on whole, a press after a release late."""
        data = b""
        try:
            data = receive(server, data, 8)
            length = 8 + 4 * struct.unpack(order + "H", data[6:8])[0]  # the set-up reply
            data = receive(server, data, length)
            client.sendall(data[:length])
            data = data[length:]
            after_release = False
            while True:
                data = receive(server, data, 32)
                kind = data[0] & 0x7F
                length = 32
                if kind == 1 or kind == GENERIC_EVENT:  # a reply, or an event of any length
                    length += 4 * struct.unpack(order + "I", data[4:8])[0]
                data = receive(server, data, length)
                if kind == KEY_PRESS and after_release:
                    time.sleep(HELD_BACK_SECONDS)
                after_release = kind == KEY_RELEASE
                client.sendall(data[:length])
                data = data[length:]
        except OSError:
            pass
        finally:
            hang_up(client)


def receive(connection, data, length):
    while len(data) < length:
        chunk = connection.recv(65536)
        if not chunk:
            raise OSError("closed")
        data += chunk
    return data


def copy(source, target):
    try:
        while True:
            chunk = source.recv(65536)
            if not chunk:
                break
            target.sendall(chunk)
    except OSError:
        pass
    finally:
        hang_up(target)


def hang_up(connection):
    """Closes connection for good, also while another thread waits on it (a
    close alone would leave the connection open under that wait)."""
    try:
        connection.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    connection.close()


class CutOff(StandIn):
    """A stand-in that passes connections on until the server has sent budget
    bytes over all of them; then it cuts every connection, and hangs up each
    new one, as a dropped ssh -X link does."""

    def __init__(self, real, budget):
        self.budget = budget
        self.sent = 0  # what the server has sent so far, over all connections
        self.lock = threading.Lock()
        super().__init__(real)

    def takes_connections(self):
        return self.budget > 0

    def pass_on(self, client, server):
        threading.Thread(target=copy, args=(client, server), daemon=True).start()
        self.spend(server, client)

    def spend(self, server, client):
        try:
            while True:
                chunk = server.recv(4096)
                if not chunk:
                    break
                with self.lock:
                    part = chunk[:max(self.budget, 0)]
                    self.budget -= len(chunk)
                    self.sent += len(part)
                client.sendall(part)
                if self.budget <= 0:
                    break
        except OSError:
            pass
        with self.lock:
            if self.budget <= 0:
                self.cut()  # the link is gone: every connection with it
            else:
                hang_up(client)  # this connection ended, as its client or server chose
