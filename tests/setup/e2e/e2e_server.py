#!/usr/bin/env python3
"""Loopback server for the installer's end-to-end tests.

Listens on fixed ports, because the installer under test has its download address
built in:
  --ok-port    HTTP on 127.0.0.1: serves --full-setup at the download path; below "/chunked"
               --signed-setup chunked, below "/chunked-cut" the same up to its certificate
               table without the last chunk, below "/paced" its length announced and the body
               sent but its last HELD_TAIL bytes, which wait for /release/paced, below
               "/appended-cut" --full-setup with 512 KB appended,
               its whole length announced, cut inside the appended data, below "/unsigned"
               --unsigned-setup, below "/silent" its length announced, 1 KB of it sent and then
               nothing for SILENT_SECONDS
  --fail-port  HTTP on 127.0.0.1: announces the file's length, sends half and drops; after
               /hold/fail it first waits for /release/fail
  --tls-port   HTTPS on 127.0.0.1 (reached as localhost): like --ok-port; needs --cert/--key

Every request is logged to --log as "<seconds since the epoch> <port> <method> <path>"; a paced
body, once sent whole, as the same line with the method "SENT". The test's own words to the
server, on any port, are not logged: /hold/NAME has the next answers of NAME wait, /release/NAME
sends what waits and answers with how many waited.
Writes "ready" to --ready-file once all ports listen. Ends after --lifetime seconds.
"""
import argparse
import http.server
import os
import ssl
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "download"))
import download_bodies  # noqa: E402

DOWNLOAD = "/openapi/download?ch=10009&app=50001"
# A host whose body ends when the test says: it asks to close while the download runs and is still
# asking when it ends, however long the question took to come.
HELD_TAIL = 64 * 1024
SILENT_SECONDS = 120


class Holds:
    """Answers that wait for the test's word, each kind by its name; bounded by the server's life."""

    def __init__(self, lifetime):
        self.changed = threading.Condition()
        self.waiting = {}
        self.releases = {}
        self.armed = set()
        self.deadline = time.monotonic() + lifetime

    def wait(self, name, only_armed=False):
        """Waits for the next release of name; False when the server's life ended first."""
        with self.changed:
            if only_armed and name not in self.armed:
                return True
            self.waiting[name] = self.waiting.get(name, 0) + 1
            release = self.releases.get(name, 0)
            released = self.changed.wait_for(lambda: self.releases.get(name, 0) > release,
                                             max(0.0, self.deadline - time.monotonic()))
            if not released:
                self.waiting[name] -= 1
            return released

    def arm(self, name):
        with self.changed:
            self.armed.add(name)

    def release(self, name):
        with self.changed:
            count = self.waiting.get(name, 0)
            self.waiting[name] = 0
            self.releases[name] = self.releases.get(name, 0) + 1
            self.armed.discard(name)
            self.changed.notify_all()
            return count


def make_handler(port, mode, log, lock, holds, body, signed=b"", unsigned=b""):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"
        timeout = 10

        def log_message(self, *args):
            pass

        def note(self, method):
            with lock:
                log.write(f"{time.time():.3f} {port} {method} {self.path}\n")
                log.flush()

        def send_file(self, data, length, part=8192):
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(length))
            # Cacheable, as a real host's may be: the installer must still keep it out of the
            # user's URL cache.
            self.end_headers()
            for at in range(0, len(data), part):
                self.wfile.write(data[at:at + part])
                self.wfile.flush()

        def do_HEAD(self):
            self.note("HEAD")
            self.send_error(405)

        def do_GET(self):
            word, _, name = self.path[1:].partition("/")
            if word in ("hold", "release") and name:
                answer = b"0"
                if word == "release":
                    answer = str(holds.release(name)).encode()
                else:
                    holds.arm(name)
                self.send_file(answer, len(answer))
                return
            self.note("GET")
            if mode == "ok" and signed and self.path == "/chunked" + DOWNLOAD:
                download_bodies.send_chunked(self.wfile, signed)
            elif mode == "ok" and signed and self.path == "/chunked-cut" + DOWNLOAD:
                cut = download_bodies.certificate_table_at(signed)
                download_bodies.send_chunked(self.wfile, signed[:cut], last_chunk=False)
                download_bodies.drop(self)
            elif mode == "ok" and self.path == "/paced" + DOWNLOAD:
                self.send_file(body[:-HELD_TAIL], len(body))
                if holds.wait("paced"):
                    try:
                        self.wfile.write(body[-HELD_TAIL:])
                        self.wfile.flush()
                        self.note("SENT")
                    except OSError:
                        pass  # the installer is gone

            elif mode == "ok" and self.path == "/appended-cut" + DOWNLOAD:
                appended = download_bodies.with_appended_data(body)
                cut = len(body) + download_bodies.APPENDED // 2
                self.send_file(appended[:cut], len(appended))
                download_bodies.drop(self)
            elif mode == "ok" and unsigned and self.path == "/unsigned" + DOWNLOAD:
                self.send_file(unsigned, len(unsigned))
            elif mode == "ok" and self.path == "/silent" + DOWNLOAD:
                self.send_file(body[:1024], len(body))
                time.sleep(SILENT_SECONDS)
                download_bodies.drop(self)
            elif self.path != DOWNLOAD:
                self.send_error(404)
            elif mode == "fail":
                holds.wait("fail", only_armed=True)
                self.send_file(body[: len(body) // 2], len(body))
                download_bodies.drop(self)
            else:
                self.send_file(body, len(body))

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ok-port", type=int, required=True)
    parser.add_argument("--fail-port", type=int, required=True)
    parser.add_argument("--tls-port", type=int, default=0)
    parser.add_argument("--full-setup", required=True)
    parser.add_argument("--signed-setup")
    parser.add_argument("--unsigned-setup")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--log", required=True)
    parser.add_argument("--ready-file", required=True)
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()

    body = open(args.full_setup, "rb").read()
    signed = open(args.signed_setup, "rb").read() if args.signed_setup else b""
    unsigned = open(args.unsigned_setup, "rb").read() if args.unsigned_setup else b""
    log = open(args.log, "a", encoding="utf-8")
    lock = threading.Lock()
    holds = Holds(args.lifetime)

    class Server(http.server.ThreadingHTTPServer):
        allow_reuse_address = True
        daemon_threads = True

    servers = [
        Server(("127.0.0.1", args.ok_port), make_handler(args.ok_port, "ok", log, lock, holds, body, signed, unsigned)),
        Server(("127.0.0.1", args.fail_port), make_handler(args.fail_port, "fail", log, lock, holds, body)),
    ]
    if args.tls_port and args.cert and args.key:
        secure = Server(("127.0.0.1", args.tls_port), make_handler(args.tls_port, "ok", log, lock, holds, body))
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        servers.append(secure)

    for server in servers:
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    with open(args.ready_file + ".tmp", "w") as f:
        f.write("ready\n")
    os.replace(args.ready_file + ".tmp", args.ready_file)
    time.sleep(args.lifetime)


if __name__ == "__main__":
    main()
