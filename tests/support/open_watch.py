"""Watches one file for opens and reads, for a test that cannot watch it itself (a Windows
test under Wine, through the process bridge).
Usage: open_watch.py FILE
Prints "watching" once the watch is set; then for every line read on its standard input,
"touched" when the file was opened or read since the last answer, else "untouched"."""

import ctypes
import os
import sys

IN_ACCESS = 0x1
IN_OPEN = 0x20
IN_NONBLOCK = os.O_NONBLOCK
IN_CLOEXEC = os.O_CLOEXEC

libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init1(IN_NONBLOCK | IN_CLOEXEC)
if fd < 0 or libc.inotify_add_watch(fd, os.fsencode(sys.argv[1]), IN_OPEN | IN_ACCESS) < 0:
    print("unwatchable: %s" % os.strerror(ctypes.get_errno()), flush=True)
    sys.exit(1)
print("watching", flush=True)
for _ in sys.stdin:
    touched = False
    try:
        while os.read(fd, 4096):
            touched = True
    except BlockingIOError:
        pass
    print("touched" if touched else "untouched", flush=True)
