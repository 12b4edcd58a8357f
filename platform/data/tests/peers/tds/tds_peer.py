#!/usr/bin/python3
"""A small SQL Server stand-in speaking TDS 7.4 on 127.0.0.1, for the data layer's tests.

It answers PRELOGIN (plain: it says encryption is not supported; with --tls-cert and
--tls-key it requires encryption and runs the TLS handshake inside PRELOGIN packets, then
carries everything in TLS), LOGIN7 (the password
given by --password; a wrong one gets error 18456), SQL batches run on its own in-memory
SQLite database (result sets and ERROR tokens), "exec sp_executesql N'...', N'decl', @p = v"
batches, "types_sample" (a result of many column types, then a row of nulls), and
"waitfor delay 'hh:mm:ss'" (which an ATTENTION cuts short).

Options: --silent (accepts connections and never answers), --drop-after-rows N (closes the
connection after sending N rows in total). The first line on stdout is "PORT <n>"; then one
line per packet: its kind, and whether TLS carried it ("tls" or "plain"). Passwords are
never logged.
"""
import argparse
import re
import select
import socket
import sqlite3
import ssl
import struct
import sys
import threading
import time

PRELOGIN, LOGIN7, BATCH, RPC, REPLY, ATTENTION = 0x12, 0x10, 0x01, 0x03, 0x04, 0x06
KINDS = {PRELOGIN: "PRELOGIN", LOGIN7: "LOGIN7", BATCH: "BATCH", RPC: "RPC", ATTENTION: "ATTENTION"}
COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])

log_lock = threading.Lock()


def log(text):
    with log_lock:
        print(text, flush=True)


def bvarchar(s):
    b = s.encode("utf-16-le")
    return bytes([len(s)]) + b


def usvarchar(s):
    b = s.encode("utf-16-le")
    return struct.pack("<H", len(s)) + b


class Dropped(Exception):
    pass


class Session:
    def __init__(self, conn, args, rows_sent):
        self.conn = conn
        self.args = args
        self.rows_sent = rows_sent
        self.db = sqlite3.connect(":memory:", check_same_thread=False)
        self.db.isolation_level = None
        self.tls = None
        self.tls_in = None
        self.tls_out = None

    # ---- transport: the socket, or TLS over it once the handshake is done ----
    def raw_recv(self, n):
        if self.tls is None:
            return self.conn.recv(n)
        while True:
            try:
                return self.tls.read(n)
            except ssl.SSLWantReadError:
                data = self.conn.recv(65536)
                if not data:
                    return b""
                self.tls_in.write(data)
            except ssl.SSLError:
                return b""

    def raw_send(self, data):
        if self.tls is None:
            self.conn.sendall(data)
            return
        self.tls.write(data)
        self.conn.sendall(self.tls_out.read())

    def readable(self, timeout):
        if self.tls is not None and self.tls.pending():
            return True
        r, _, _ = select.select([self.conn], [], [], timeout)
        return bool(r)

    def carried(self):
        return "tls" if self.tls is not None else "plain"

    def handshake(self):
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.maximum_version = ssl.TLSVersion.TLSv1_2
        ctx.load_cert_chain(self.args.tls_cert, self.args.tls_key)
        self.tls_in, self.tls_out = ssl.MemoryBIO(), ssl.MemoryBIO()
        obj = ctx.wrap_bio(self.tls_in, self.tls_out, server_side=True)
        while True:
            kind, data = self.read_packet()
            log("TLS-HANDSHAKE plain")
            self.tls_in.write(data)
            try:
                obj.do_handshake()
                done = True
            except ssl.SSLWantReadError:
                done = False
            except ssl.SSLError as e:
                log("TLS-FAILED %s" % e.reason)
                raise Dropped()
            out = self.tls_out.read()
            if out:
                self.send(out, PRELOGIN)
            if done:
                self.tls = obj
                log("TLS-READY")
                return

    # ---- packets ----
    def read_packet(self):
        data = b""
        kind = None
        while True:
            head = self.recv_exact(8)
            kind, status, length = head[0], head[1], struct.unpack(">H", head[2:4])[0]
            data += self.recv_exact(length - 8)
            if status & 1:
                return kind, data

    def recv_exact(self, n):
        out = b""
        while len(out) < n:
            chunk = self.raw_recv(n - len(out))
            if not chunk:
                raise Dropped()
            out += chunk
        return out

    def send(self, payload, kind=REPLY):
        size = 4096 - 8
        chunks = [payload[i:i + size] for i in range(0, len(payload), size)] or [b""]
        for i, chunk in enumerate(chunks):
            status = 1 if i == len(chunks) - 1 else 0
            self.raw_send(struct.pack(">BBHHBB", kind, status, len(chunk) + 8, 0, i + 1, 0) + chunk)

    # ---- tokens ----
    @staticmethod
    def done(status=0, count=None, token=0xFD):
        if count is not None:
            status |= 0x10
        return struct.pack("<BHHQ", token, status, 0xC1, count or 0)

    @staticmethod
    def error(number, cls, text, line=1):
        body = struct.pack("<IBB", number, 1, cls) + usvarchar(text) + bvarchar("qvpeer") + bvarchar("") + struct.pack("<I", line)
        return struct.pack("<BH", 0xAA, len(body)) + body

    @staticmethod
    def envchange(kind, new, old=""):
        body = bytes([kind]) + bvarchar(new) + bvarchar(old)
        return struct.pack("<BH", 0xE3, len(body)) + body

    # ---- handshake ----
    def prelogin(self, data):
        wanted = None
        i = 0
        while i < len(data) and data[i] != 0xFF:
            token, off, ln = data[i], struct.unpack(">H", data[i + 1:i + 3])[0], struct.unpack(">H", data[i + 3:i + 5])[0]
            if token == 1 and ln >= 1:
                wanted = data[off]
            i += 5
        log("ENCRYPTION requested %s" % wanted)
        tls = bool(self.args.tls_cert)
        # 2: not supported; 3: required.
        opts = [(0, bytes([15, 0, 0x07, 0xD0, 0, 0])), (1, bytes([3 if tls else 2])), (2, b"\x00"), (3, b""), (4, b"\x00")]
        offset = 5 * len(opts) + 1
        head, body = b"", b""
        for token, value in opts:
            head += struct.pack(">BHH", token, offset + len(body), len(value))
            body += value
        self.send(head + b"\xFF" + body)
        if tls and wanted in (1, 3):
            self.handshake()
        elif tls:
            raise Dropped()

    def login(self, data):
        def field(pos):
            off, ln = struct.unpack("<HH", data[pos:pos + 4])
            return data[off:off + ln * 2]
        user = field(40).decode("utf-16-le")
        raw = bytearray(field(44))
        for k in range(len(raw)):
            b = raw[k] ^ 0xA5
            raw[k] = ((b << 4) & 0xF0) | (b >> 4)
        password = raw.decode("utf-16-le")
        app = field(48).decode("utf-16-le")
        database = field(68).decode("utf-16-le") or "master"
        log("LOGIN user=%s app=%s database=%s" % (user, app, database))
        if user != self.args.user or password != self.args.password:
            self.send(self.error(18456, 14, "Login failed for user '%s'." % user) + self.done(0x02))
            return False
        ack = bytes([1]) + bytes([0x74, 0, 0, 4]) + bvarchar("Microsoft SQL Server") + bytes([15, 0, 7, 0xD0])
        collation = bytes([7, 5]) + COLLATION + b"\x00"
        reply = (self.envchange(1, database, "master") +
                 struct.pack("<BH", 0xE3, len(collation)) + collation +
                 self.envchange(2, "us_english") +
                 struct.pack("<BH", 0xAD, len(ack)) + ack +
                 self.envchange(4, "4096", "4096") + self.done())
        self.send(reply)
        return True

    # ---- results ----
    def result(self, columns, rows):
        """columns: list of (name, typeinfo bytes, encoder)."""
        out = struct.pack("<BH", 0x81, len(columns))
        for name, info, _ in columns:
            out += struct.pack("<IH", 0, 0x09) + info + bvarchar(name)
        for row in rows:
            if self.args.drop_after_rows is not None and self.rows_sent[0] >= self.args.drop_after_rows:
                self.send(out)
                raise Dropped()
            out += b"\xD1"
            for (name, info, enc), value in zip(columns, row):
                out += enc(value)
            self.rows_sent[0] += 1
        return out

    @staticmethod
    def nvarchar_max():
        def enc(v):
            if v is None:
                return b"\xFF" * 8
            b = str(v).encode("utf-16-le")
            return struct.pack("<Q", len(b)) + (struct.pack("<I", len(b)) + b if b else b"") + b"\x00\x00\x00\x00"
        return b"\xE7\xFF\xFF" + COLLATION, enc

    @staticmethod
    def nvarchar(n):
        def enc(v):
            if v is None:
                return b"\xFF\xFF"
            b = str(v).encode("utf-16-le")
            return struct.pack("<H", len(b)) + b
        return b"\xE7" + struct.pack("<H", n * 2) + COLLATION, enc

    @staticmethod
    def intn(size):
        fmt = {1: "<B", 2: "<h", 4: "<i", 8: "<q"}[size]
        return bytes([0x26, size]), lambda v: b"\x00" if v is None else bytes([size]) + struct.pack(fmt, v)

    @staticmethod
    def fltn(size):
        fmt = {4: "<f", 8: "<d"}[size]
        return bytes([0x6D, size]), lambda v: b"\x00" if v is None else bytes([size]) + struct.pack(fmt, v)

    @staticmethod
    def varbinary(n):
        return b"\xA5" + struct.pack("<H", n), lambda v: b"\xFF\xFF" if v is None else struct.pack("<H", len(v)) + bytes(v)

    def sqlite_result(self, cur):
        names = [d[0] for d in cur.description]
        rows = cur.fetchall()
        columns = []
        for i, name in enumerate(names):
            values = [r[i] for r in rows if r[i] is not None]
            if values and all(isinstance(v, int) for v in values):
                info, enc = self.intn(8)
            elif values and all(isinstance(v, (int, float)) for v in values):
                info, enc = self.fltn(8)
                enc0 = enc
                enc = lambda v, e=enc0: e(None if v is None else float(v))
            elif values and all(isinstance(v, bytes) for v in values):
                info, enc = self.varbinary(8000)
            elif any(len(str(v)) > 4000 for v in values):
                info, enc = self.nvarchar_max()
            else:
                info, enc = self.nvarchar(4000)
            columns.append((name, info, enc))
        return self.result(columns, rows)

    def types_sample(self):
        def dec(v):
            if v is None:
                return b"\x00"
            neg, digits = v < 0, abs(v)
            return bytes([17, 0 if neg else 1]) + digits.to_bytes(16, "little")

        def datetime_(v):
            if v is None:
                return b"\x00"
            days, ticks = v
            return bytes([8]) + struct.pack("<iI", days, ticks)

        def date_(v):
            return b"\x00" if v is None else bytes([3]) + v.to_bytes(3, "little")

        def guid(v):
            return b"\x00" if v is None else bytes([16]) + v

        def bit(v):
            return b"\x00" if v is None else bytes([1, 1 if v else 0])

        cols = [
            ("i", *self.intn(4)), ("si", *self.intn(2)), ("ti", *self.intn(1)), ("bi", *self.intn(8)),
            ("b", bytes([0x68, 1]), bit),
            ("f", *self.fltn(8)), ("r", *self.fltn(4)),
            ("d", bytes([0x6A, 17, 18, 4]), dec),
            ("dt", bytes([0x6F, 8]), datetime_),
            ("dd", bytes([0x28]), date_),
            ("g", bytes([0x24, 16]), guid),
            ("nv", *self.nvarchar(50)),
            ("nm", *self.nvarchar_max()),
            ("vb", *self.varbinary(50)),
        ]
        # 2024-03-01 10:20:30: 45350 days after 1900-01-01, 37230 s = 11169000 ticks of 1/300 s.
        row = [7, -2, 200, 1 << 40, True, 1.5, 0.25, 1234567, (45350, 37230 * 300), 738945,
               bytes(range(16)), "çay", "x" * 5000, b"\x00\xff"]
        return self.result(cols, [row, [None] * len(cols)])

    # ---- batches ----
    def run_batch(self, sql):
        text = sql.strip()
        low = text.lower()
        m = re.match(r"waitfor\s+delay\s+'(\d+):(\d+):(\d+)'", low)
        if m:
            seconds = int(m.group(1)) * 3600 + int(m.group(2)) * 60 + int(m.group(3))
            end = time.time() + seconds
            while time.time() < end:
                if self.readable(0.05):
                    kind, _ = self.read_packet()
                    log(KINDS.get(kind, "0x%02X" % kind) + " " + self.carried())
                    if kind == ATTENTION:
                        self.send(self.done(0x20))
                        return
            self.send(self.done(0))
            return
        if low == "types_sample":
            self.send(self.types_sample() + self.done(0, 2))
            return
        if low.startswith("set ") or low.startswith("use "):
            self.send(self.done(0))
            return
        params = {}
        m = re.match(r"(?is)exec\s+sp_executesql\s+N'((?:[^']|'')*)'\s*(?:,\s*N'((?:[^']|'')*)'\s*((?:,.*)?))?$", text)
        if m:
            text = m.group(1).replace("''", "'")
            rest = m.group(3) or ""
            for pm in re.finditer(r"@(\w+)\s*=\s*(N'(?:[^']|'')*'|0x[0-9A-Fa-f]*|NULL|[-+0-9.eE]+)", rest):
                v = pm.group(2)
                if v.startswith("N'"):
                    v = v[2:-1].replace("''", "'")
                elif v.startswith("0x"):
                    v = bytes.fromhex(v[2:])
                elif v.upper() == "NULL":
                    v = None
                elif re.match(r"^[-+]?\d+$", v):
                    v = int(v)
                else:
                    v = float(v)
                params[pm.group(1)] = v
            text = re.sub(r"@(\w+)", r":\1", text)
            log("SP_EXECUTESQL %d parameters" % len(params))
        out = b""
        try:
            statements = [s for s in split_sql(text) if s.strip()]
            for s in statements:
                cur = self.db.execute(s, {k: v for k, v in params.items() if (":" + k) in s})
                if cur.description:
                    out += self.sqlite_result(cur) + self.done(0x01, cur.rowcount if cur.rowcount >= 0 else 0)
                else:
                    out += self.done(0x01, max(cur.rowcount, 0))
            out += self.done(0)
        except sqlite3.Error as e:
            out += self.error(208 if "no such table" in str(e) else 102, 16, str(e), 1) + self.done(0x02)
        self.send(out)

    def serve(self):
        try:
            while True:
                kind, data = self.read_packet()
                log(KINDS.get(kind, "0x%02X" % kind) + " " + self.carried())
                if kind == PRELOGIN:
                    self.prelogin(data)
                elif kind == LOGIN7:
                    if not self.login(data):
                        return
                elif kind == BATCH:
                    headers = struct.unpack("<I", data[:4])[0]
                    self.run_batch(data[headers:].decode("utf-16-le"))
                elif kind == ATTENTION:
                    self.send(self.done(0x20))
        except (Dropped, ConnectionError, OSError):
            pass
        finally:
            try:
                self.conn.close()
            except OSError:
                pass


def split_sql(text):
    parts, cur, quote = [], "", None
    for ch in text:
        if quote:
            cur += ch
            if ch == quote:
                quote = None
        elif ch in "'\"":
            quote = ch
            cur += ch
        elif ch == ";":
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    parts.append(cur)
    return parts


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--user", default="sa")
    ap.add_argument("--password", default="Secret#1")
    ap.add_argument("--silent", action="store_true")
    ap.add_argument("--drop-after-rows", type=int, default=None)
    ap.add_argument("--tls-cert", default=None)
    ap.add_argument("--tls-key", default=None)
    args = ap.parse_args()
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(16)
    log("PORT %d" % srv.getsockname()[1])
    rows_sent = [0]
    held = []
    while True:
        conn, _ = srv.accept()
        log("CONNECT")
        if args.silent:
            held.append(conn)
            continue
        threading.Thread(target=Session(conn, args, rows_sent).serve, daemon=True).start()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
