#!/usr/bin/env python3
"""Loopback download server for the downloader tests.

Serves on 127.0.0.1 (HTTP) and, with --cert/--key, on localhost (HTTPS). Writes
"http_port https_port closed_port silent_port" to --port-file once listening (the silent port
takes connections and never answers), logs every request
line to --log, and ends by itself after --lifetime seconds or --max-requests requests.

The payload is the file given by --payload: the full setup, signed with the key the test pins.
Paths (each with the query "ch=10009&app=50001"):
  /openapi/download             the payload
  /flaky/openapi/download       drops the connection for the first two requests, then the payload
  /broken/openapi/download      announces the payload's length, sends half of it and drops
  /bigger-first/openapi/download the first request announces more than the payload, sends half of
                                it and drops; later ones send the payload
  /appended-cut/openapi/download the full setup with 512 KB appended (unsigned), its whole length
                                announced, cut in the middle of the appended data
  /fullsetup/openapi/download   the file given by --full-setup
  /chunked/openapi/download     the payload chunked, with its last chunk
  /chunked-cut/openapi/download the payload chunked up to its certificate table, then drops
  /close-cut/openapi/download   no length, no chunking: up to its certificate table, then drops
  /signin/openapi/download      an HTML sign-in page, status 200
  /endless/openapi/download     the full setup followed by data without end, at about 30 MB/s
  /flood/openapi/download       the same as fast as it goes
  /other-signer/openapi/download --other-signer: the payload signed with another key
  /changed/openapi/download     --changed: the payload with a byte changed after signing
  /NAME-signed/openapi/download each --digest-signed DIR/NAME.exe: the payload signed over another
                                digest (md5-signed, sha1-signed, ...)
  /longer-announced/openapi/download the whole payload, 64 KB more announced, then drops
  /silent/openapi/download      announces the payload's length, sends 1 KB of it, then nothing
  /late/openapi/download        announces the payload's length, sends 1 KB of it and holds the
                                rest until /release-late; then sends it, logged "SENT <path>" once
                                sent whole or "CUT <path>" when the client closed before taking it
  /late-first/openapi/download  the first request as /late but with the --other-signer body; later
                                ones send the payload at once
  /release-late                 sends the held rests now; answers with how many it released
  /redirect-loop/openapi/download redirects to itself until /end-redirect-loop, then 404
  /end-redirect-loop            ends the redirect loop
  /redirect-http/openapi/download redirects to /other-signer on the plain HTTP port
Endless bodies stop by themselves after ENDLESS_LIMIT bytes.
"""
import argparse
import http.server
import os
import socket
import socketserver
import ssl
import threading
import time

import download_bodies

QUERY = "ch=10009&app=50001"
ENDLESS_LIMIT = 64 << 20
SILENT_SECONDS = 120
SIGN_IN = (b"<!DOCTYPE html>\r\n<html><head><title>Sign in</title></head><body>"
           b"<form method=\"post\" action=\"/login\"><input name=\"user\"></form></body></html>\r\n")


class State:
    def __init__(self, args):
        self.lock = threading.Lock()
        self.counts = {}
        self.total = 0
        self.log = open(args.log, "a", buffering=1, encoding="utf-8")
        self.full_setup = open(args.full_setup, "rb").read() if args.full_setup else b""
        self.appended = download_bodies.with_appended_data(self.full_setup)
        self.payload = open(args.payload, "rb").read()
        self.other_signer = open(args.other_signer, "rb").read() if args.other_signer else b""
        self.changed = open(args.changed, "rb").read() if args.changed else b""
        self.digest_signed = {f"/{os.path.splitext(os.path.basename(name))[0]}-signed/openapi/download":
                              open(name, "rb").read() for name in args.digest_signed}
        self.http_port = 0
        # The loop ends when the test has judged it, or with the server: never on a clock of
        # its own that a slow client could outlast.
        self.loop_ended = False
        self.table_at = download_bodies.certificate_table_at(self.payload)
        self.deadline = time.monotonic() + args.lifetime
        self.max_requests = args.max_requests
        # Rests held until the test releases them: after what it judges, however fast or slow
        # the client was, never on a clock of ours.
        self.late = threading.Condition(self.lock)
        self.late_held = 0
        self.late_releases = 0

    def note(self, line):
        with self.lock:
            # A redirect loop is bounded by its own time: its thousands of requests don't count.
            if not line.startswith("GET /redirect-loop/"):
                self.total += 1
            self.counts[line] = self.counts.get(line, 0) + 1
            self.log.write(line + "\n")
            return self.counts[line]

    def hold_late(self):
        """Waits for the next release; False when the server's life ended first."""
        with self.late:
            self.late_held += 1
            release = self.late_releases
            released = self.late.wait_for(lambda: self.late_releases > release,
                                          max(0.0, self.deadline - time.monotonic()))
            if not released:
                self.late_held -= 1
            return released

    def release_late(self):
        with self.late:
            released = self.late_held
            self.late_held = 0
            self.late_releases += 1
            self.late.notify_all()
            return released

    def alive(self):
        with self.lock:
            return time.monotonic() < self.deadline and self.total < self.max_requests


def make_handler(state):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"
        timeout = 10

        def log_message(self, *args):
            pass

        def send_endless(self, pause):
            download_bodies.send_until_close(self.wfile, state.full_setup)
            block = bytes(65536)
            try:
                for _ in range(ENDLESS_LIMIT // len(block)):
                    self.wfile.write(block)
                    if pause:
                        time.sleep(pause)
            except OSError:
                pass  # the client gave up
            download_bodies.drop(self)

        def send_body(self, body, length=None, content_type="application/octet-stream"):
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body) if length is None else length))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            for at in range(0, len(body), 16384):
                self.wfile.write(body[at:at + 16384])
                self.wfile.flush()

        def redirect(self, location):
            self.send_response(302)
            self.send_header("Location", location)
            self.send_header("Content-Length", "0")
            self.end_headers()

        def send_late(self, body):
            """Announces body, sends 1 KB of it and the rest once the test releases it."""
            self.send_body(body[:1024], length=len(body))
            if not state.hold_late():
                return
            try:
                self.wfile.write(body[1024:])
                self.wfile.flush()
                state.note("SENT " + self.path)
            except OSError:
                # The client closed first: the rest was sent, not taken. Wine's wininet ends an
                # aborted request with a read that does not wait, so it takes all, some or none.
                state.note("CUT " + self.path)

        def do_GET(self):
            seen = state.note("GET " + self.path)
            path, _, query = self.path.partition("?")
            if path == "/release-late":
                self.send_body(str(state.release_late()).encode(), content_type="text/plain")
            elif path == "/end-redirect-loop":
                with state.lock:
                    state.loop_ended = True
                self.send_body(b"1", content_type="text/plain")
            elif query != QUERY:
                self.send_error(404)
            elif path == "/openapi/download":
                self.send_body(state.payload)
            elif path == "/flaky/openapi/download":
                if seen <= 2:
                    download_bodies.drop(self)
                else:
                    self.send_body(state.payload)
            elif path == "/broken/openapi/download":
                self.send_body(state.payload[: len(state.payload) // 2], length=len(state.payload))
                download_bodies.drop(self)
            elif path == "/bigger-first/openapi/download":
                if seen == 1:
                    self.send_body(state.payload[: len(state.payload) // 2], length=len(state.payload) + 65536)
                    download_bodies.drop(self)
                else:
                    self.send_body(state.payload)
            elif path == "/appended-cut/openapi/download":
                cut = len(state.full_setup) + download_bodies.APPENDED // 2
                self.send_body(state.appended[:cut], length=len(state.appended))
                download_bodies.drop(self)
            elif path == "/fullsetup/openapi/download":
                self.send_body(state.full_setup)
            elif path == "/chunked/openapi/download":
                download_bodies.send_chunked(self.wfile, state.payload)
            elif path == "/chunked-cut/openapi/download":
                download_bodies.send_chunked(self.wfile, state.payload[: state.table_at], last_chunk=False)
                download_bodies.drop(self)
            elif path == "/close-cut/openapi/download":
                download_bodies.send_until_close(self.wfile, state.payload[: state.table_at])
                download_bodies.drop(self)
            elif path == "/signin/openapi/download":
                self.send_body(SIGN_IN, content_type="text/html; charset=utf-8")
            elif path == "/endless/openapi/download":
                self.send_endless(0.002)
            elif path == "/flood/openapi/download":
                self.send_endless(0)
            elif path == "/other-signer/openapi/download" and state.other_signer:
                self.send_body(state.other_signer)
            elif path == "/changed/openapi/download" and state.changed:
                self.send_body(state.changed)
            elif path in state.digest_signed:
                self.send_body(state.digest_signed[path])
            elif path == "/longer-announced/openapi/download":
                self.send_body(state.payload, length=len(state.payload) + 65536)
                download_bodies.drop(self)
            elif path == "/silent/openapi/download":
                self.send_body(state.payload[:1024], length=len(state.payload))
                time.sleep(SILENT_SECONDS)
                download_bodies.drop(self)
            elif path == "/late/openapi/download":
                self.send_late(state.payload)
            elif path == "/late-first/openapi/download":
                if seen > 1:
                    self.send_body(state.payload)
                else:
                    self.send_late(state.other_signer)
            elif path == "/redirect-loop/openapi/download":
                with state.lock:
                    looping = not state.loop_ended
                if looping:
                    self.redirect(self.path)
                else:
                    self.send_error(404)
            elif path == "/redirect-http/openapi/download":
                self.redirect(f"http://127.0.0.1:{state.http_port}/other-signer/openapi/download?{QUERY}")
            else:
                self.send_error(404)

    return Handler


def serve(server, state):
    server.timeout = 0.25
    while state.alive():
        server.handle_request()
    server.server_close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--full-setup")
    parser.add_argument("--payload", required=True)
    parser.add_argument("--other-signer")
    parser.add_argument("--changed")
    parser.add_argument("--digest-signed", action="append", default=[])
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--lifetime", type=float, default=240)
    parser.add_argument("--max-requests", type=int, default=200)
    args = parser.parse_args()
    state = State(args)

    # Threads: a silent answer must not hold up the requests of the next tests.
    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True

    servers = [Server(("127.0.0.1", 0), make_handler(state))]
    state.http_port = servers[0].server_address[1]
    https_port = 0
    if args.cert and args.key:
        secure = Server(("127.0.0.1", 0), make_handler(state))
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        https_port = secure.server_address[1]
        servers.append(secure)

    # A port that was just free: connections to it are refused.
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    closed_port = probe.getsockname()[1]
    probe.close()
    # Takes connections (the system completes them) and never reads or answers.
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(64)

    with open(args.port_file + ".tmp", "w") as f:
        f.write(f"{servers[0].server_address[1]} {https_port} {closed_port} {silent.getsockname()[1]}\n")
    os.replace(args.port_file + ".tmp", args.port_file)

    threads = [threading.Thread(target=serve, args=(s, state), daemon=True) for s in servers]
    for t in threads:
        t.start()
    for t in threads:
        t.join(args.lifetime + 5)


if __name__ == "__main__":
    main()
