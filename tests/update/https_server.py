#!/usr/bin/python3
"""An HTTPS server on 127.0.0.1 answering the central's update questions from files, for
the update tests and the demo central.

GET /atualizacao/<name> answers with the file <root>/<name> (the query string is ignored)
and 404 when it is missing. The server prints "PORT <n>" on its first output line once it
listens, so the caller may ask for port 0 and learn the port. Every request target is
appended to the log file when one is given. A fault can be injected into the downloads of
programs (every file not ending in ".txt"), to stand for a central that breaks one off.
"""

import argparse
import http.server
import os
import ssl
import sys
import urllib.parse

PREFIX = "/atualizacao/"


class Handler(http.server.BaseHTTPRequestHandler):
    root = ""
    fault = None
    log_file = None

    def do_GET(self):
        if self.log_file:
            with open(self.log_file, "a", encoding="utf-8") as log:
                log.write(self.path + "\n")
        path = urllib.parse.urlsplit(self.path).path
        data = self.read_file(path)
        if data is None:
            self.send_error(404)
            return
        fault = None if path.endswith(".txt") else self.fault
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if fault != "no-length":
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if fault == "truncate":
            data = data[: len(data) // 2]
        self.wfile.write(data)
        self.wfile.flush()

    def read_file(self, path):
        if not path.startswith(PREFIX):
            return None
        parts = urllib.parse.unquote(path[len(PREFIX):]).split("/")
        if any(part in ("", ".", "..") for part in parts):
            return None
        file = os.path.join(self.root, *parts)
        if not os.path.isfile(file):
            return None
        with open(file, "rb") as source:
            return source.read()

    def log_message(self, format, *args):
        sys.stderr.write("%s\n" % (format % args))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--log")
    parser.add_argument("--fault", choices=["truncate", "no-length"])
    args = parser.parse_args()

    Handler.root = args.root
    Handler.fault = args.fault
    Handler.log_file = args.log

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    # The handshake runs in the request's thread, so a client that never finishes it holds
    # up nobody else.
    server.socket = context.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
