"""A display that stands between the viewers and a real X server and passes
everything on, but for one thing a loaded machine does at random: it holds
back an X event of a key press that comes right after a key release, as if
the release had been read on its own and the press came a little later."""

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


class SplitRepeats:
    """Listens as display :N and passes each connection on to display real."""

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
        for connection in self.connections:
            connection.close()

    def serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(self.real)
            self.connections += [client, server]
            threading.Thread(target=self.connection, args=(client, server), daemon=True).start()

    def connection(self, client, server):
        # The client's first byte names the byte order of all that follows.
        try:
            first = receive(client, b"", 1)  # and whatever came with it
            server.sendall(first)
        except OSError:
            client.close()
            server.close()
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
            client.close()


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
        target.close()
