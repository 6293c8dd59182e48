#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A FUSE file system whose every request waits forever, as a network share
does whose server has gone: whatever touches it blocks inside the kernel.

Usage: hanging_fs.py MOUNTPOINT LOG
Each request is written to LOG (one name a line) before it starts waiting.
Runs in the foreground until it is killed; killing it ends the waits with
an error.
"""

import sys
import threading

import fuse

fuse.fuse_python_api = (0, 2)

FOREVER = threading.Event()  # never set


class Hanging(fuse.Fuse):
    pass


def hang(name):
    def request(self, *args, **kwargs):
        with open(self.log_path, "a") as log:
            log.write(name + "\n")
        FOREVER.wait()
    return request


# Every operation the binding knows, except the two that frame the mount.
for _name in fuse.Fuse._attrs:
    if _name not in ("fsinit", "fsdestroy"):
        setattr(Hanging, _name, hang(_name))


def main():
    mountpoint, log_path = sys.argv[1], sys.argv[2]
    server = Hanging(usage="hanging_fs.py MOUNTPOINT LOG", dash_s_do="setsingle")
    server.log_path = log_path
    server.fuse_args.mountpoint = mountpoint
    server.fuse_args.setmod("foreground")
    server.fuse_args.add("fsname=pelorin-hanging")
    server.main()


if __name__ == "__main__":
    main()
