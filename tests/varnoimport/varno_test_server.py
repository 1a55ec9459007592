#!/usr/bin/env python3
"""A local stand-in for the VARNO server, for the tests of the outside-product import.

    varno_test_server.py --fixture FIXTURE.json --log REQUESTS.jsonl [--port 0] [--host 127.0.0.1]

Listens on 127.0.0.1, or the given address (port 0: a free port chosen by the system), and prints one line
"PORT <n>" on stdout once it accepts connections. It answers GET requests on
/4DACTION/meinVARNO_Connect/<eleven Base64 parts joined by ";"> with a gzip body sent
as application/octet-stream. Every request is appended to the log as one JSON line,
{"path": raw path, "parts": [the decoded parts, or null], "acceptEncoding": the
request's Accept-Encoding header, or null}, before it is answered.

The fixture is read again for every request, so a test may rewrite it between them:

  "tables":  TABLES reply text, sent as is
  "fields":  {table: FIELDS reply text}
  "count":   {table: count reply text}            (else the number of its records)
  "records": {table: [[uuid, value, ...], ...]}    rows for the records requests
  "raw":     {key: reply text}                     exact reply override
  "fail":    {key: mode}                           failure mode for one request
  "slowSeconds": delay of the "slow" mode, 3 by default

The key of a request is command:arg1, or command:arg1:arg5 when arg5 (the range) is
not empty; a records request without a range is looked up under "QUERY:<table>:"
first and then under "QUERY:<table>"; TABLES also answers to "TABLES".
Failure modes: "fehler" (a "FEHLER: ..." reply), "feld-unbekannt" (the FIELDS reply
with "#Feld unbekannt#" as the unread second field of its first line), "not-gzip"
(the reply as plain text), "truncated" (the gzip body cut in half), "slow" (the reply
after slowSeconds), "http500" (status 500 with the reply as gzip body), "members" (the
reply as two gzip members one after the other), "trailing-garbage" (the gzip body and
bytes that are no gzip member), "bomb" (a gzip body of about 1 MB that inflates to
bombMegabytes MB of zeros, 1024 by default), "endless" (a plain body of bytes sent in
pieces of 64 KB, endlessPause seconds apart (0 by default), until the client goes
or endlessMegabytes MB are sent), "silent" (no reply at all, the
connection held open for silentSeconds, 120 by default).
"""

import argparse
import base64
import binascii
import gzip
import json
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PREFIX = "/4DACTION/meinVARNO_Connect/"
FIELD_END = "\x01"
RECORD_SEPARATOR = "\x02"

log_lock = threading.Lock()
bomb_cache = {}


def gzip_bomb(megabytes):
    """A gzip member of `megabytes` MB of zeros, compressed piece by piece."""
    if megabytes not in bomb_cache:
        packer = zlib.compressobj(9, zlib.DEFLATED, 31)
        zeros = bytes(1 << 20)
        pieces = [packer.compress(zeros) for _ in range(megabytes)]
        pieces.append(packer.flush())
        bomb_cache[megabytes] = b"".join(pieces)
    return bomb_cache[megabytes]


def read_fixture(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def keys_of(parts):
    command, arg1, arg4, arg5 = parts[4], parts[5], parts[8], parts[9]
    if arg5:
        return [f"{command}:{arg1}:{arg5}"]
    keys = []
    if command.upper() == "QUERY" and arg4:
        keys.append(f"{command}:{arg1}:")
    keys.append(f"{command}:{arg1}")
    if command.upper() == "TABLES":
        keys.append(command)
    return keys


def lookup(table, keys):
    for key in keys:
        if key in table:
            return table[key]
    return None


def known_table(fixture, name):
    return any(name in fixture.get(section, {}) for section in ("fields", "count", "records"))


def record_rows(rows, range_text):
    if range_text:
        first, _, last = range_text.partition("-")
        first, last = int(first), int(last)
        rows = rows[max(first, 1) - 1:max(last, 0)]
    return RECORD_SEPARATOR.join("".join(str(v) + FIELD_END for v in row) for row in rows)


def normal_reply(fixture, parts):
    command, table, field_list, range_text = parts[4].upper(), parts[5], parts[8], parts[9]
    if command == "TABLES":
        return fixture.get("tables", "")
    if command not in ("FIELDS", "QUERY"):
        return f"FEHLER: Befehl unbekannt: {parts[4]}"
    if not known_table(fixture, table):
        return f"FEHLER: Tabelle unbekannt: {table}"
    if command == "FIELDS":
        return fixture.get("fields", {}).get(table, "")
    rows = fixture.get("records", {}).get(table, [])
    if not field_list and not range_text:
        return fixture.get("count", {}).get(table, str(len(rows)))
    try:
        return record_rows(rows, range_text)
    except ValueError:
        return f"FEHLER: Bereich ungültig: {range_text}"


def with_unknown_field(reply):
    lines = reply.split("\r")
    fields = lines[0].split("\t")
    while len(fields) < 2:
        fields.append("")
    fields[1] = "#Feld unbekannt#"
    lines[0] = "\t".join(fields)
    return "\r".join(lines)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        # The path carries the login: nothing is written to the console.
        pass

    def send(self, status, body, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave up waiting (a time-out test)

    def send_endless(self, pause, megabytes):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(1 << 40))
        self.end_headers()
        piece = bytes(1 << 16)
        try:
            for _ in range(megabytes * 16 if megabytes else 1 << 62):
                self.wfile.write(piece)
                if pause:
                    time.sleep(pause)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_GET(self):
        raw = self.path
        parts = None
        if raw.startswith(PREFIX):
            try:
                parts = [base64.b64decode(p, validate=True).decode("utf-8")
                         for p in raw[len(PREFIX):].split(";")]
            except (binascii.Error, UnicodeDecodeError):
                parts = None
        with log_lock, open(self.server.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"path": raw, "parts": parts,
                                  "acceptEncoding": self.headers.get("Accept-Encoding")},
                                 ensure_ascii=False) + "\n")
        if parts is None or len(parts) != 11:
            self.send(400, b"bad request", "text/plain")
            return

        fixture = read_fixture(self.server.fixture_path)
        keys = keys_of(parts)
        reply = lookup(fixture.get("raw", {}), keys)
        if reply is None:
            reply = normal_reply(fixture, parts)
        mode = lookup(fixture.get("fail", {}), keys)

        if mode == "fehler":
            reply = f"FEHLER: Testfehler bei {keys[0]}"
        elif mode == "feld-unbekannt":
            reply = with_unknown_field(reply)
        elif mode == "slow":
            time.sleep(float(fixture.get("slowSeconds", 3)))

        data = reply.encode("utf-8")
        body = gzip.compress(data)
        if mode == "silent":
            time.sleep(float(fixture.get("silentSeconds", 120)))
        elif mode == "endless":
            self.send_endless(float(fixture.get("endlessPause", 0)), fixture.get("endlessMegabytes"))
        elif mode == "bomb":
            self.send(200, gzip_bomb(int(fixture.get("bombMegabytes", 1024))))
        elif mode == "members":
            half = len(data) // 2
            self.send(200, gzip.compress(data[:half]) + gzip.compress(data[half:]))
        elif mode == "trailing-garbage":
            self.send(200, body + b"garbage")
        elif mode == "not-gzip":
            self.send(200, reply.encode("utf-8"), "text/plain; charset=utf-8")
        elif mode == "truncated":
            self.send(200, body[: len(body) // 2])
        elif mode == "http500":
            self.send(500, body)
        else:
            self.send(200, body)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--host", default="127.0.0.1")
    args = parser.parse_args()

    server = ThreadingHTTPServer((args.host, args.port), Handler)
    server.daemon_threads = True
    server.fixture_path = args.fixture
    server.log_path = args.log
    print(f"PORT {server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
