"""A static web server of a folder on 127.0.0.1 and a free port, in a thread,
for the pages the browsers open. Given a script, it puts it first in the head
of every HTML page it serves, so that it runs before the page's own in every
browser, whatever its driver can do."""

import functools
import http.server
import os
import threading


class Server:
    def __init__(self, folder, first_script=""):
        handler = functools.partial(Handler, first_script.encode(), directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join()


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, first_script, *args, **kwargs):
        self.first_script = first_script
        super().__init__(*args, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.translate_path(self.path)
        if not self.first_script or not path.endswith(".html") or not os.path.isfile(path):
            return super().do_GET()
        with open(path, "rb") as page:
            data = page.read().replace(b"<head>", b"<head><script>" + self.first_script +
                                       b"</script>", 1)
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
