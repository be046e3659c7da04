#!/usr/bin/env python3
"""Loopback HTTPS stand-in for the update service and the package server.

Routes come from a JSON file that is read again for every request, so a
test can change them while the server runs:
    {"POST /wxf/versoes/checar": {"status": 200, "body": "3.1.0.7\\n"},
     "GET /pkg/a.exe": {"file": "/tmp/x/a.exe", "rate": 100000},
     "GET /old": {"status": 302, "headers": {"Location": "https://..."}}}
A route may also hold "delay" (seconds before the reply), "rate" (bytes
per second of the body), "repeat" (the body sent that many times, -1 for
without end) and "length": false (no Content-Length; the connection
closes after the body).
A GET without a route is served from --root when the file exists.
Every request is appended to --log as one JSON line (method, path,
headers as a list of pairs, body) before it is answered.
"""
import argparse
import json
import os
import ssl
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ARGS = None
LOG_LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def _handle(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        record = {
            "method": self.command,
            "path": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": body.decode("utf-8", "replace"),
        }
        with LOG_LOCK:
            with open(ARGS.log, "a", encoding="utf-8") as f:
                f.write(json.dumps(record) + "\n")
        try:
            with open(ARGS.routes, encoding="utf-8") as f:
                routes = json.load(f)
        except (OSError, ValueError):
            routes = {}
        route = routes.get(self.command + " " + self.path)
        if route is None and self.command == "GET":
            local = os.path.join(ARGS.root, self.path.lstrip("/"))
            if os.path.isfile(local):
                route = {"file": local}
        if route is None:
            route = {"status": 404, "body": "not found"}
        status = route.get("status", 200)
        headers = route.get("headers", {})
        rate = route.get("rate", 0)
        if "file" in route:
            size = os.path.getsize(route["file"])
            self.send_response(status)
            self.send_header("Content-Length", str(size))
            self.send_header("Content-Type", "application/octet-stream")
            for k, v in headers.items():
                self.send_header(k, v)
            self.end_headers()
            chunk = 1 << 20 if not rate else max(1, rate // 20)
            with open(route["file"], "rb") as f:
                while True:
                    piece = f.read(chunk)
                    if not piece:
                        break
                    try:
                        self.wfile.write(piece)
                    except OSError:
                        return
                    if rate:
                        time.sleep(len(piece) / rate)
            return
        data = route.get("body", "").encode("utf-8")
        repeat = route.get("repeat", 1)
        with_length = route.get("length", True) and repeat >= 0
        time.sleep(route.get("delay", 0))
        self.send_response(status)
        if with_length:
            self.send_header("Content-Length", str(len(data) * repeat))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.send_header("Content-Type", route.get("type", "text/plain; charset=utf-8"))
        for k, v in headers.items():
            self.send_header(k, v)
        self.end_headers()
        chunk = max(1, rate // 20) if rate else max(1, len(data))
        sent = 0
        try:
            while repeat < 0 or sent < repeat:
                for i in range(0, len(data), chunk):
                    piece = data[i:i + chunk]
                    self.wfile.write(piece)
                    if rate:
                        time.sleep(len(piece) / rate)
                sent += 1
                if not data:
                    break
        except OSError:
            return

    def _answer(self):
        # A client that gave up (a time limit, a bound) is no error here.
        try:
            self._handle()
        except OSError:
            self.close_connection = True

    do_GET = _answer
    do_POST = _answer


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--routes", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--port-file", required=True)
    ARGS = p.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(ARGS.cert, ARGS.key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    tmp = ARGS.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(tmp, ARGS.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
