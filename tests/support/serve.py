#!/usr/bin/env python3
"""Serves the files of one folder on 127.0.0.1 at a free port, for the tests and the benchmarks.

    serve.py FOLDER [--fallback NAME] [--charset CHARSET] [--raw]

Prints the port on the first line, then for every request "GET <path>" and "ACCEPT-LANGUAGE
<value>" (the languages it asked for), with --raw also "RAW <hex>": the request head byte for
byte. So a caller can tell which documents were really fetched, and what a client sent.

Besides plain files:
  /slow/<name>      the file with its Content-Length, sent in small pieces with pauses
  /nolength/<name>  the file without Content-Length, the connection closed at its end
  /short/<name>     a longer Content-Length than the file, the connection closed after the file
  <path>?<query>    the file named by the quoted path and query, when there is one
  /busy/<status>/<n>/<path>
                    a busy server: the first n requests under /busy/<status>/<n>/ (any method)
                    are answered <status> (429 or 503) with "Retry-After: 1"; after that a PUT
                    is kept in memory (201), a GET gives it back (200, or 404), a DELETE drops
                    it (204) and a MKCOL succeeds (201). Each request prints
                    "BUSY <status> <milliseconds> <method> <path>", the time from a steady clock,
                    so a caller can tell how long its client paused between tries.
A path that names no file is answered 404 "not found", or with the --fallback file. Text files
carry the --charset, when given, in their Content-Type.
"""
import argparse
import http.server
import mimetypes
import os
import sys
import threading
import time
import urllib.parse

MODES = ("slow", "nolength", "short")
PRINT_LOCK = threading.Lock()
BUSY_LOCK = threading.Lock()
BUSY_COUNTS = {}
BUSY_STORE = {}


def report(lines):
    # One request's lines stay together, whatever the other threads print.
    with PRINT_LOCK:
        sys.stdout.write("".join(line + "\n" for line in lines))
        sys.stdout.flush()


class RecordingReader:
    """The connection's reader, keeping what the request head was made of."""

    def __init__(self, reader):
        self.reader = reader
        self.taken = bytearray()

    def readline(self, *args):
        line = self.reader.readline(*args)
        self.taken += line
        return line

    def read(self, *args):
        data = self.reader.read(*args)
        self.taken += data
        return data

    def __getattr__(self, name):
        return getattr(self.reader, name)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."
    fallback = None
    charset = None
    raw = False

    def log_message(self, format, *args):
        pass

    def send_response(self, code, message=None):
        # Without the Server and Date headers an answer is the same bytes every time, so that a
        # test can compare the whole answer its client received.
        self.send_response_only(code, message)

    def setup(self):
        super().setup()
        self.rfile = RecordingReader(self.rfile)

    def file_of(self, name, unquote=True):
        """The path of a served file, or None when the name leaves the folder or names none."""
        if unquote:
            name = urllib.parse.unquote(name)
        root = os.path.realpath(self.root)
        path = os.path.realpath(os.path.join(root, name.lstrip("/")))
        if os.path.commonpath([root, path]) != root or not os.path.isfile(path):
            return None
        return path

    def content_type(self, path):
        kind = mimetypes.guess_type(path)[0] or "application/octet-stream"
        if self.charset and kind.startswith("text/"):
            kind += "; charset=" + self.charset
        return kind

    def busy(self):
        """Answers a request under /busy/; False when the path is not one."""
        parts = self.path.split("/", 4)
        if len(parts) < 5 or parts[1] != "busy" or not (parts[2] + parts[3]).isdigit():
            return False
        self.rfile.taken.clear()
        body = b""
        if self.command == "PUT":
            if "Content-Length" not in self.headers:
                # The body's end is unknown, so the connection cannot carry another request.
                self.close_connection = True
                self.send_plain(411, b"length required", {"Connection": "close"})
                return True
            body = self.rfile.read(int(self.headers["Content-Length"]))
        else:
            self.rfile.read(int(self.headers.get("Content-Length", 0)))
        prefix = "/".join(parts[:4])
        with BUSY_LOCK:
            BUSY_COUNTS[prefix] = BUSY_COUNTS.get(prefix, 0) + 1
            busy = BUSY_COUNTS[prefix] <= int(parts[3])
            status, answer = self.busy_answer(int(parts[2]) if busy else 0, body)
        report(["BUSY %d %d %s %s" % (status, time.monotonic() * 1000, self.command, self.path)])
        self.send_plain(status, answer, {"Retry-After": "1"} if busy else None)
        return True

    def busy_answer(self, refusal, body):
        """The status and body of a request under /busy/: the refusal, or the work done."""
        if refusal:
            return refusal, b"busy"
        if self.command == "PUT":
            BUSY_STORE[self.path] = body
            return 201, b""
        if self.command == "GET":
            stored = BUSY_STORE.get(self.path)
            return (200, stored) if stored is not None else (404, b"not found")
        if self.command == "DELETE":
            return (204 if BUSY_STORE.pop(self.path, None) is not None else 404), b""
        return 201, b""

    def send_plain(self, status, body, headers=None):
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        if status != 204:
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_PUT(self):
        if not self.busy():
            self.send_plain(405, b"not allowed")

    do_DELETE = do_MKCOL = do_PUT

    def do_GET(self):
        if self.busy():
            return
        lines = ["GET " + self.path,
                 "ACCEPT-LANGUAGE " + self.headers.get("Accept-Language", "")]
        if self.raw:
            lines.append("RAW " + bytes(self.rfile.taken).hex())
        self.rfile.taken.clear()
        report(lines)

        path = self.path.split("?", 1)[0]
        mode = ""
        for name in MODES:
            prefix = "/" + name + "/"
            if path.startswith(prefix):
                mode = name
                path = path[len(prefix) - 1:]
        found = None
        if "?" in self.path:
            found = self.file_of(urllib.parse.quote(self.path.lstrip("/"), safe=""), False)
        found = found or self.file_of(path)
        if found is None and self.fallback:
            found = self.file_of(self.fallback, False)
        if found is None:
            self.send_response(404)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", "9")
            self.end_headers()
            self.wfile.write(b"not found")
            return
        try:
            self.answer(found, mode)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client went away while its answer was still coming

    def answer(self, path, mode):
        with open(path, "rb") as f:
            size = os.fstat(f.fileno()).st_size
            self.send_response(200)
            self.send_header("Content-Type", self.content_type(path))
            if mode == "nolength":
                self.send_header("Connection", "close")
                self.close_connection = True
            elif mode == "short":
                self.send_header("Content-Length", str(size + 100))
                self.send_header("Connection", "close")
                self.close_connection = True
            else:
                self.send_header("Content-Length", str(size))
            self.end_headers()
            if mode == "slow":
                for piece in iter(lambda: f.read(1024), b""):
                    self.wfile.write(piece)
                    self.wfile.flush()
                    time.sleep(0.2)
            else:
                # Straight from the file to the socket, so that serving a large file costs little.
                self.wfile.flush()
                self.connection.sendfile(f)


def exit_with_parent():
    # The caller keeps our standard input open; when it ends, even by a crash, so do we.
    sys.stdin.read()
    os._exit(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--fallback", help="the file that answers a path naming no file")
    parser.add_argument("--charset", help="the charset of text files")
    parser.add_argument("--raw", action="store_true", help="print each request head in hex")
    args = parser.parse_args()
    threading.Thread(target=exit_with_parent, daemon=True).start()
    Handler.root = args.folder
    Handler.fallback = args.fallback
    Handler.charset = args.charset
    Handler.raw = args.raw
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
