#!/usr/bin/env python3
"""Small HTTPS server for the network layer's tests (standard library only).

Listens on 127.0.0.1 only. Each --listen NAME:CERT:KEY opens one TLS listener on a free
port; --silent NAME opens a plain TCP listener that accepts and never answers. When all are
ready it prints one JSON line {"NAME": port, ...} and serves until it is killed or its
standard input closes.

Routes (any method):
  /status/<code>[?reason=text]  answer <code> with body "status <code>" (none for 204/304)
  /delay/<ms>                   sleep, then 200 "delayed <ms>"
  /stall/<ms>                   send headers and half the body, sleep, then the rest
  /big?size=N                   N bytes of a fixed pattern; header X-Sha256 of the body
  /utf8                         a JSON body with non-ASCII text (charset utf-8)
  /latin1                       "caf\xe9" as text/plain; charset=iso-8859-1
  /headers                      custom and repeated response headers
  /redirect?to=PATH             302 to PATH
  /echo (and anything else)     JSON of method, path, query, headers, body (UTF-8 text),
                                body length and SHA-256, and the client's port
"""
import hashlib
import json
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

UTF8_TEXT = "Çalıştırma ğüşiöç İı — 日本語 🚀"


def pattern(size):
    block = bytes(range(256)) * 4096  # 1 MiB
    out = bytearray()
    while len(out) < size:
        out += block[: size - len(out)]
    return bytes(out)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True  # headers and body go out as separate writes

    def log_message(self, fmt, *args):  # keep test output quiet
        pass

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = bytearray()
            while True:
                line = self.rfile.readline().strip()
                n = int(line.split(b";")[0], 16)
                if n == 0:
                    while self.rfile.readline().strip():
                        pass
                    return bytes(data)
                data += self.rfile.read(n)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length", "0") or "0")
        return self.rfile.read(length) if length > 0 else b""

    def send(self, code, body=b"", ctype="text/plain; charset=utf-8", extra=(), reason=None):
        self.send_response(code, reason)
        for k, v in extra:
            self.send_header(k, v)
        if code not in (204, 304):
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if code not in (204, 304) and self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        body = self.read_body()
        parts = [p for p in path.split("/") if p]
        if parts[:1] == ["status"] and len(parts) == 2:
            code = int(parts[1])
            reason = query.get("reason", [None])[0]
            self.send(code, ("status %d" % code).encode(), reason=reason)
        elif parts[:1] == ["delay"] and len(parts) == 2:
            time.sleep(int(parts[1]) / 1000.0)
            self.send(200, ("delayed %s" % parts[1]).encode())
        elif parts[:1] == ["stall"] and len(parts) == 2:
            data = b"x" * 2000
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[:1000])
            self.wfile.flush()
            time.sleep(int(parts[1]) / 1000.0)
            self.wfile.write(data[1000:])
        elif path == "/big":
            data = pattern(int(query.get("size", ["0"])[0]))
            self.send(200, data, "application/octet-stream",
                      [("X-Sha256", hashlib.sha256(data).hexdigest())])
        elif path == "/utf8":
            self.send(200, json.dumps({"text": UTF8_TEXT}, ensure_ascii=False).encode("utf-8"),
                      "application/json; charset=utf-8")
        elif path == "/latin1":
            self.send(200, "café".encode("latin-1"), "text/plain; charset=iso-8859-1")
        elif path == "/headers":
            self.send(200, b"ok", extra=[("X-One", "1"), ("Set-Cookie", "a=1"), ("Set-Cookie", "b=2")])
        elif path == "/redirect":
            self.send(302, b"moved", extra=[("Location", query.get("to", ["/echo"])[0])])
        else:
            headers = {}
            for k, v in self.headers.items():
                headers.setdefault(k.lower(), []).append(v)
            answer = {
                "method": self.command,
                "path": path,
                "rawPath": self.path,
                "query": {k: v[0] for k, v in query.items()},
                "headers": {k: ", ".join(v) for k, v in headers.items()},
                "headerCounts": {k: len(v) for k, v in headers.items()},
                "body": body.decode("utf-8", "replace") if len(body) <= 65536 else "",
                "bodyLength": len(body),
                "bodySha256": hashlib.sha256(body).hexdigest(),
                "clientPort": self.client_address[1],
            }
            self.send(200, json.dumps(answer, ensure_ascii=False).encode("utf-8"),
                      "application/json; charset=utf-8")

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = handle_any


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128  # many clients connect at once

    def handle_error(self, request, client_address):  # aborted transfers are expected
        pass


def tls_server(cert, key):
    httpd = Server(("127.0.0.1", 0), Handler)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True, do_handshake_on_connect=False)
    return httpd


def silent_listener():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    held = []

    def accept_forever():
        while True:
            try:
                conn, _ = s.accept()
                held.append(conn)  # keep it open, say nothing
            except OSError:
                return

    threading.Thread(target=accept_forever, daemon=True).start()
    return s.getsockname()[1]


def main(argv):
    ports = {}
    i = 0
    while i < len(argv):
        if argv[i] == "--listen":
            name, cert, key = argv[i + 1].split(":", 2)
            httpd = tls_server(cert, key)
            ports[name] = httpd.server_address[1]
            threading.Thread(target=httpd.serve_forever, daemon=True).start()
            i += 2
        elif argv[i] == "--silent":
            ports[argv[i + 1]] = silent_listener()
            i += 2
        else:
            sys.stderr.write("unknown argument %s\n" % argv[i])
            return 2
    print(json.dumps(ports), flush=True)
    try:
        sys.stdin.read()  # the test closes our input (or kills us) to stop the server
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
