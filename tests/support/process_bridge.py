"""Runs programs of this Linux machine for tests that run as Windows programs under Wine.

Wine starts a Unix program but does not track it (its exit code is lost and it cannot be
waited for), so a Windows test asks this bridge, over a TCP connection to 127.0.0.1, to start
the test servers and tools (python3, openssl, vsftpd, tinyproxy) for it.

Starting it (the test runner does this once, before the Windows tests):

    python3 process_bridge.py [--port-file FILE]

It listens on a free port of 127.0.0.1, prints "PORT <n>" on its standard output and, with
--port-file, writes "<n>" into FILE (once it listens). The runner passes the port to the tests
as TRAMORA_PROCESS_BRIDGE=<n> (Wine hands such variables on). SIGTERM or SIGINT ends the
bridge and kills every program it started; so does the end of the process that started it. scripts/windows/with-process-bridge.sh does all of
this around one command.

The protocol: one JSON object per line each way, UTF-8. A connection runs at most one
program; when the connection closes (the test ended, or crashed), the program's whole process
group is killed.

    {"op": "start", "argv": [...], "cwd": "/dir" or null, "env": {"NAME": "value"} or null}
        -> {"event": "started", "pid": n} or {"event": "error", "message": "..."}
        env adds to (or, with a null value, removes from) the bridge's own environment.
    {"op": "write", "data": "<base64>"}          to the program's standard input
    {"op": "close-stdin"}
    {"op": "signal", "signal": "TERM" | "KILL" | n}   to the program itself
    {"op": "drives", "prefix": "/the/wine/prefix" or null}
        -> {"event": "drives", "drives": {"c": "/prefix/drive_c", "z": "/", ...}}
        where each drive letter of the Wine prefix leads on this machine, so a test can name
        its files in the arguments it passes. Wine hands WINEPREFIX on to the programs it
        runs; without it, the bridge's own WINEPREFIX or ~/.wine is the prefix.
    events of a started program, in order:
        {"event": "stdout" | "stderr", "data": "<base64>"}
        {"event": "finished", "code": n, "signal": n or null}
        code is the exit code, or -1 with signal set when a signal ended it.
"""

import argparse
import base64
import json
import os
import signal
import socketserver
import subprocess
import sys
import threading
import time

_children = set()
_children_lock = threading.Lock()


def _kill_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def _wine_drives(prefix):
    prefix = prefix or os.environ.get("WINEPREFIX") or os.path.expanduser("~/.wine")
    devices = os.path.join(prefix, "dosdevices")
    drives = {}
    try:
        names = os.listdir(devices)
    except OSError:
        names = []
    for name in names:
        if len(name) == 2 and name[1] == ":" and name[0].isalpha():
            target = os.path.realpath(os.path.join(devices, name))
            if os.path.isdir(target):
                drives[name[0].lower()] = target
    return drives


class Connection(socketserver.StreamRequestHandler):
    def setup(self):
        super().setup()
        self.send_lock = threading.Lock()
        self.process = None

    def send(self, message):
        line = (json.dumps(message) + "\n").encode()
        with self.send_lock:
            try:
                self.wfile.write(line)
                self.wfile.flush()
            except (OSError, ValueError):  # the test has gone
                pass

    def handle(self):
        for line in self.rfile:
            try:
                request = json.loads(line)
            except ValueError:
                self.send({"event": "error", "message": "not JSON: %r" % line[:200]})
                continue
            try:
                self.answer(request)
            except Exception as error:  # a wrong request must not end the bridge
                self.send({"event": "error", "message": "%s: %s" % (type(error).__name__, error)})

    def finish(self):
        if self.process is not None:
            _kill_group(self.process)
            self.process.wait()
        super().finish()

    def answer(self, request):
        op = request.get("op")
        if op == "start":
            self.start(request)
        elif op == "drives":
            self.send({"event": "drives", "drives": _wine_drives(request.get("prefix"))})
        elif self.process is None:
            self.send({"event": "error", "message": "no program started"})
        elif op == "write":
            self.process.stdin.write(base64.b64decode(request["data"]))
            self.process.stdin.flush()
        elif op == "close-stdin":
            self.process.stdin.close()
        elif op == "signal":
            number = request["signal"]
            if isinstance(number, str):
                number = getattr(signal, "SIG" + number.upper())
            try:
                self.process.send_signal(number)
            except ProcessLookupError:
                pass
        else:
            self.send({"event": "error", "message": "unknown op %r" % op})

    def start(self, request):
        if self.process is not None:
            self.send({"event": "error", "message": "a program already runs on this connection"})
            return
        env = None
        if request.get("env"):
            env = dict(os.environ)
            for name, value in request["env"].items():
                if value is None:
                    env.pop(name, None)
                else:
                    env[name] = value
        try:
            # A session of its own, so that closing the connection ends what the program
            # started too.
            self.process = subprocess.Popen(
                request["argv"], cwd=request.get("cwd") or None, env=env,
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                start_new_session=True)
        except (OSError, ValueError, subprocess.SubprocessError) as error:
            self.send({"event": "error", "message": str(error)})
            return
        with _children_lock:
            _children.add(self.process)
        self.send({"event": "started", "pid": self.process.pid})
        readers = [threading.Thread(target=self.forward, args=(stream, name), daemon=True)
                   for stream, name in ((self.process.stdout, "stdout"),
                                        (self.process.stderr, "stderr"))]
        for reader in readers:
            reader.start()
        threading.Thread(target=self.report_end, args=(self.process, readers),
                         daemon=True).start()

    def forward(self, stream, name):
        while True:
            data = os.read(stream.fileno(), 65536)
            if not data:
                return
            self.send({"event": name, "data": base64.b64encode(data).decode()})

    def report_end(self, process, readers):
        code = process.wait()
        # What the program wrote before it ended comes first; a child that inherited its
        # output may keep the pipes open, so do not wait for that.
        for reader in readers:
            reader.join(timeout=0.5)
        with _children_lock:
            _children.discard(process)
        if code < 0:
            self.send({"event": "finished", "code": -1, "signal": -code})
        else:
            self.send({"event": "finished", "code": code, "signal": None})


class Bridge(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def _end(*_):
    with _children_lock:
        for process in list(_children):
            _kill_group(process)
    os._exit(0)


def _end_with_parent():
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(1)
    _end()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file")
    arguments = parser.parse_args()
    bridge = Bridge(("127.0.0.1", 0), Connection)
    port = bridge.server_address[1]
    signal.signal(signal.SIGTERM, _end)
    signal.signal(signal.SIGINT, _end)
    if arguments.port_file:
        partial = arguments.port_file + ".part"
        with open(partial, "w") as out:
            out.write("%d\n" % port)
        os.replace(partial, arguments.port_file)
    print("PORT %d" % port, flush=True)
    threading.Thread(target=_end_with_parent, daemon=True).start()
    bridge.serve_forever()


if __name__ == "__main__":
    main()
