#!/usr/bin/env python3
"""The network tests' HTTPS server with picture routes for the Pro picture loader.

Usage: picture_server.py NET_PEER_DIR [the arguments of NET_PEER_DIR/https_server.py]

Routes added to those of https_server.py:
  /picture/<w>x<h>/<rrggbb>[?pad=N&status=S]  a PNG of one colour, N zero bytes after it,
                                              answered with status S (200 by default)
  /hops/<n>/<rest>                            302 to /hops/<n-1>/<rest>; /hops/0/<rest> is /<rest>
  /hits?p=<path and query>                    how often that path was asked for, as text
"""
import struct
import sys
import threading
import urllib.parse
import zlib

sys.path.insert(0, sys.argv[1])
import https_server  # noqa: E402

HITS = {}
LOCK = threading.Lock()


def png(width, height, rgb):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


class Handler(https_server.Handler):
    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        parts = [p for p in url.path.split("/") if p]
        if url.path == "/hits":
            with LOCK:
                count = HITS.get(query.get("p", [""])[0], 0)
            return self.send(200, str(count).encode())
        with LOCK:
            HITS[self.path] = HITS.get(self.path, 0) + 1
        if parts[:1] == ["hops"] and len(parts) >= 3:
            n = int(parts[1])
            rest = "/" + "/".join(parts[2:]) + ("?" + url.query if url.query else "")
            target = rest if n == 0 else "/hops/%d%s" % (n - 1, rest)
            if n == 0:
                self.path = target
                return self.handle_any()
            return self.send(302, b"moved", extra=[("Location", target)])
        if parts[:1] == ["picture"] and len(parts) == 3:
            w, h = (int(v) for v in parts[1].split("x"))
            rgb = bytes.fromhex(parts[2])
            body = png(w, h, rgb) + b"\x00" * int(query.get("pad", ["0"])[0])
            return self.send(int(query.get("status", ["200"])[0]), body, "image/png")
        return super().handle_any()

    do_GET = do_POST = do_HEAD = handle_any


https_server.Handler = Handler
sys.exit(https_server.main(sys.argv[2:]))
