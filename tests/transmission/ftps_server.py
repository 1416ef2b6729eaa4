#!/usr/bin/python3
"""An FTPS server on 127.0.0.1 for the upload tests, the benchmark and the demo central.

TLS is required on the control and the data connections. The server prints "PORT <n>" on
its first output line once it listens, so the caller may ask for port 0 and learn the port.
A fault can be injected in the data channel of a store, to stand for a central that breaks
in the middle of a transfer. Markers (".txt") land whole or not at all: they are received
under another name and renamed when their store completes, which can be made to happen late,
after the client gave up waiting. The event log tells what the central saw: the bytes each
store's data connection brought, and for each marker that landed, the ZIP that stood beside it.
"""

import argparse
import hashlib
import itertools
import logging
import os
import random
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class SteadyTlsDataHandler(TLS_DTPHandler):
    """Debian's 1.5.7 closes a data connection that turns readable before the transfer
    command arrives, which is what a client that starts its TLS handshake early does; the
    handshake must be allowed to proceed."""

    fault = None
    fault_bytes = 0
    # A store's data connection is cut, with the control connection, as a dropped link does,
    # once cut_after bytes arrived; with cut_chance, only that share of stores is cut, each at a
    # random byte up to cut_after. cuts_left stops cutting when it reaches 0.
    cut_after = 0
    cut_chance = 0.0
    cuts_left = -1
    chooser = random.Random(0)

    def readable(self):
        if self._ssl_accepting:
            return True
        return super().readable()

    def enable_receiving(self, type, cmd):
        super().enable_receiving(type, cmd)
        cls = SteadyTlsDataHandler
        self._cut_at = 0
        if cls.cut_after > 0 and cls.cuts_left != 0:
            if cls.cut_chance <= 0:
                self._cut_at = cls.cut_after
            elif cls.chooser.random() < cls.cut_chance:
                self._cut_at = cls.chooser.randint(1, cls.cut_after)

    def cut_if_due(self):
        cut_at = getattr(self, "_cut_at", 0)
        if not cut_at or self.tot_bytes_received < cut_at or self.file_obj is None:
            return
        # Exactly cut_at bytes arrived; the rest of the last read is lost with the link.
        excess = self.tot_bytes_received - cut_at
        if excess and not self.file_obj.closed:
            self.file_obj.flush()
            self.file_obj.truncate(self.file_obj.tell() - excess)
        self.tot_bytes_received = cut_at
        self._cut_at = 0
        if SteadyTlsDataHandler.cuts_left > 0:
            SteadyTlsDataHandler.cuts_left -= 1
        self.transfer_finished = False
        self._resp = None
        self._error = True
        channel = self.cmd_channel
        self.close()
        channel._error = True
        channel.close()

    def handle_read_event(self):
        super().handle_read_event()
        if self.receive:
            self.cut_if_due()
        if self.fault in ("die", "stall") and self.tot_bytes_received >= self.fault_bytes:
            if self.fault == "die":
                os._exit(3)
            if self.fault == "stall":
                # The whole server stops answering, as a hung central does; the test
                # kills it afterwards.
                while True:
                    time.sleep(60)

    def close(self):
        # "truncate" keeps only the first bytes of a stored file yet reports success, as a
        # server that lost the end of a transfer over TLS does.
        if self.fault == "truncate" and self.receive and self.file_obj is not None:
            if not self.file_obj.closed:
                self.file_obj.flush()
                self.file_obj.truncate(min(self.fault_bytes, self.file_obj.tell()))
        if self.receive and self.file_obj is not None and not getattr(self, "_told", False):
            self._told = True
            name = self.file_obj.name
            landing = CentralHandler.landing_name(name)
            self.cmd_channel.record("data", landing or name, self.tot_bytes_received,
                                    int(self.transfer_finished))
            if landing:
                # The reply waits for the marker to land; a marker cut off never lands.
                reply = None
                if self.transfer_finished:
                    reply, self._resp = self._resp, None
                self.cmd_channel.land_later(name, reply)
        super().close()


class CentralHandler(TLS_FTPHandler):
    """"take-marker" stands for a central that picks a package up the moment its marker is
    stored: the marker is gone before the client can ask about it; take_package takes the ZIP
    with it."""

    take_marker = False
    take_package = False
    marker_delay = 0.0
    markers_to_refuse = 0
    received_log = None
    event_log = None
    landing_suffix = ".landing-"
    staging_numbers = itertools.count(1)

    @classmethod
    def landing_name(cls, path):
        """The marker a file being received stands for, or None."""
        at = path.rfind(cls.landing_suffix)
        return path[:at] if at >= 0 else None

    def relative(self, path):
        return os.path.relpath(path, self.authorizer.get_home_dir(self.username))

    def record(self, kind, path, *values):
        if self.event_log:
            with open(self.event_log, "a") as log:
                log.write("\t".join([kind, self.relative(path)] + [str(v) for v in values]) + "\n")

    def ftp_STOR(self, file, mode="w"):
        if file.lower().endswith(".txt") and CentralHandler.markers_to_refuse != 0:
            CentralHandler.markers_to_refuse -= 1
            self.respond("451 Requested action aborted: local error in processing.")
            return None
        if file.lower().endswith(".txt") and "a" not in mode and not self._restart_position:
            file = file + self.landing_suffix + str(next(self.staging_numbers))
        return super().ftp_STOR(file, mode)

    def ftp_SIZE(self, path):
        # A staging name is nobody's business.
        if self.landing_name(path):
            self.respond("550 No such file.")
            return
        return super().ftp_SIZE(path)

    def land_later(self, staging, reply):
        self.ioloop.call_later(self.marker_delay if reply else 0, self.land, staging, reply)

    def land(self, staging, reply):
        if not reply:
            if os.path.exists(staging):
                os.remove(staging)
            return
        marker = self.landing_name(staging)
        os.replace(staging, marker)
        zip_path = os.path.join(os.path.dirname(marker),
                                os.path.splitext(os.path.basename(marker))[0][:-4] + ".zip")
        size, digest = -1, "-"
        if os.path.exists(zip_path):
            with open(zip_path, "rb") as package:
                content = package.read()
            size, digest = len(content), hashlib.sha256(content).hexdigest()
        self.record("landed", marker, size, digest)
        self.on_file_received(marker)
        if self.take_package:
            for path in (marker, zip_path):
                if os.path.exists(path):
                    os.remove(path)
        if not self._closed and self.connected:
            self.respond(reply[0], logfun=reply[1])

    def on_file_received(self, file):
        if self.landing_name(file):
            return
        if self.received_log:
            with open(self.received_log, "a") as log:
                # With its size: an upload cut short by a client that died ends like a whole one.
                log.write("%s\t%d\n" % (self.relative(file), os.path.getsize(file)))
        if self.take_marker and file.lower().endswith(".txt") and os.path.exists(file):
            os.remove(file)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--user", default="ftp_olu")
    parser.add_argument("--password", default="Lmv#472")
    parser.add_argument("--perm", default="elradfmw")
    parser.add_argument("--fault", choices=["die", "stall", "truncate", "take-marker"])
    parser.add_argument("--fault-bytes", type=int, default=65536)
    parser.add_argument("--received-log",
                        help="every stored file, one relative path and its size a line")
    parser.add_argument("--event-log", help="bytes of each store and each marker's landing")
    parser.add_argument("--marker-delay", type=float, default=0.0,
                        help="seconds between a marker's last byte and its landing")
    parser.add_argument("--take-package", action="store_true",
                        help="the ZIP and its marker go the moment the marker lands")
    parser.add_argument("--refuse-markers", type=int, default=0,
                        help="so many marker stores are refused before any byte moves")
    parser.add_argument("--cut-after", type=int, default=0)
    parser.add_argument("--cuts", type=int, default=-1)
    parser.add_argument("--cut-chance", type=float, default=0.0)
    parser.add_argument("--seed", type=int, default=0)
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm=args.perm)

    SteadyTlsDataHandler.fault = args.fault
    SteadyTlsDataHandler.fault_bytes = args.fault_bytes
    SteadyTlsDataHandler.cut_after = args.cut_after
    SteadyTlsDataHandler.cuts_left = args.cuts
    SteadyTlsDataHandler.cut_chance = args.cut_chance
    SteadyTlsDataHandler.chooser = random.Random(args.seed)

    handler = CentralHandler
    handler.take_marker = args.fault == "take-marker"
    handler.received_log = args.received_log
    handler.event_log = args.event_log
    handler.marker_delay = args.marker_delay
    handler.take_package = args.take_package
    handler.markers_to_refuse = args.refuse_markers
    # Warnings only: a test reads the error output only when it fails, and a pipe nobody
    # drains would stop a chatty server.
    logging.basicConfig(level=logging.WARNING)
    handler.certfile = args.cert
    handler.keyfile = args.key
    handler.tls_control_required = True
    handler.tls_data_required = True
    handler.authorizer = authorizer
    handler.dtp_handler = SteadyTlsDataHandler
    handler.passive_ports = None
    handler.masquerade_address = None
    handler.banner = "test central ready"

    server = FTPServer(("127.0.0.1", args.port), handler)
    server.max_cons = 64
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    try:
        server.serve_forever(handle_exit=True)
    finally:
        server.close_all()


if __name__ == "__main__":
    sys.exit(main())
