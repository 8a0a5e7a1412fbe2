#!/usr/bin/env python3
"""Makes a ZIP pack for the gallery tests: make_pack.py PACK.zip [MEMBER...]

Each MEMBER is NAME=FILE (the member NAME holding FILE's bytes), NAME~=FILE (the same,
packed with LZMA), NAME->TARGET (a symbolic link member), NAME*MEGABYTES (a zip bomb: that many megabytes of one repeated byte, which
deflate shrinks a thousandfold) or @BYTES (the finished pack cut to its first BYTES bytes)."""
import stat
import sys
import zipfile


def main():
    pack, members = sys.argv[1], sys.argv[2:]
    cut = None
    with zipfile.ZipFile(pack, "w", zipfile.ZIP_DEFLATED) as archive:
        for member in members:
            if member.startswith("@"):
                cut = int(member[1:])
            elif "->" in member:
                name, target = member.split("->", 1)
                info = zipfile.ZipInfo(name)
                info.create_system = 3
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                archive.writestr(info, target)
            elif "~=" in member:
                name, file = member.split("~=", 1)
                with open(file, "rb") as source:
                    archive.writestr(name, source.read(), zipfile.ZIP_LZMA)
            elif "*" in member:
                name, megabytes = member.rsplit("*", 1)
                archive.writestr(name, b"A" * (int(megabytes) << 20))
            else:
                name, file = member.split("=", 1)
                with open(file, "rb") as source:
                    archive.writestr(name, source.read())
    if cut is not None:
        with open(pack, "r+b") as out:
            out.truncate(cut)


if __name__ == "__main__":
    main()
