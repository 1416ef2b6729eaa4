"""A folder seen through a file system of its own that stops answering, the way a share does
when its server hangs: every call waits while the flag file exists, and goes on once it is
removed; while FLAG_FILE + "-reads" exists, only the reading of files' contents waits.
Usage: hanging_fs.py MOUNT_POINT BACKING_FOLDER FLAG_FILE"""

import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


class HangingFolder(Operations):
    def __init__(self, backing, flag):
        self.backing = backing
        self.flag = flag

    def _answer(self, path):
        while os.path.exists(self.flag):
            time.sleep(0.02)
        return os.path.join(self.backing, path.lstrip("/"))

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._answer(path))
        except OSError as error:
            raise FuseOSError(error.errno)
        keys = ("st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime", "st_nlink",
                "st_size", "st_uid", "st_ino")
        return {key: getattr(st, key) for key in keys}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._answer(path))

    def open(self, path, flags):
        try:
            return os.open(self._answer(path), flags)
        except OSError as error:
            raise FuseOSError(error.errno)

    def read(self, path, size, offset, fh):
        self._answer(path)
        while os.path.exists(self.flag + "-reads"):
            time.sleep(0.02)
        os.lseek(fh, offset, os.SEEK_SET)
        return os.read(fh, size)

    def rename(self, old, new):
        try:
            os.rename(self._answer(old), self._answer(new))
        except OSError as error:
            raise FuseOSError(error.errno)

    def link(self, target, source):
        try:
            os.link(self._answer(source), self._answer(target))
        except OSError as error:
            raise FuseOSError(error.errno)

    def unlink(self, path):
        try:
            os.unlink(self._answer(path))
        except OSError as error:
            raise FuseOSError(error.errno)

    def release(self, path, fh):
        os.close(fh)
        return 0


if __name__ == "__main__":
    mount_point, backing, flag = sys.argv[1:4]
    FUSE(HangingFolder(backing, flag), mount_point, foreground=True, use_ino=True,
         attr_timeout=0, entry_timeout=0, negative_timeout=0)
