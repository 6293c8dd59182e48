#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""search_tree.py FOLDER ENTRIES

Fills the empty FOLDER with a tree of about ENTRIES entries for the search
benchmarks: folders of ten entries (three subfolders, seven files), made
breadth first, so ten levels hold a million; every tenth file a text of
question size, the others small. The files are sparse: the tree costs
metadata only.
"""

import os
import sys


def main():
    root, total = sys.argv[1], int(sys.argv[2])
    made, queue, n = 0, [root], 0
    while made < total and queue:
        folder = queue.pop(0)
        for i in range(10):
            if made >= total:
                break
            made += 1
            n += 1
            if i < 3:
                path = os.path.join(folder, "d%d" % n)
                os.mkdir(path)
                queue.append(path)
            else:
                text = n % 10 == 0
                path = os.path.join(folder, "f%d.%s" % (n, "txt" if text else "dat"))
                fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
                os.ftruncate(fd, 2000 if text else 100)
                os.close(fd)


if __name__ == "__main__":
    main()
