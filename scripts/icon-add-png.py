#!/usr/bin/env python3
"""Adds a PNG image to a Windows icon file as one more size, keeping the
images it has. Windows takes a 256 px image as PNG (Explorer's large views,
the setup program's pages); the smaller ones stay as they are.
    scripts/icon-add-png.py ICON.ico IMAGE.png
The PNG's width and height come from its header; an image of the same size is
replaced."""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit("icon-add-png: not a PNG file")
    return struct.unpack(">II", data[16:24])


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    icon_path, png_path = sys.argv[1:]
    icon = open(icon_path, "rb").read()
    png = open(png_path, "rb").read()
    width, height = png_size(png)
    if width > 256 or height > 256:
        sys.exit("icon-add-png: an icon image is at most 256 px wide and high")
    reserved, kind, count = struct.unpack("<HHH", icon[:6])
    if reserved != 0 or kind != 1:
        sys.exit("icon-add-png: not an icon file")
    images = []
    for i in range(count):
        w, h, colours, res, planes, bits, size, offset = struct.unpack("<BBBBHHII", icon[6 + 16 * i:22 + 16 * i])
        # 0 in the directory stands for 256.
        if (w or 256, h or 256) != (width, height):
            images.append(((w, h, colours, res, planes, bits), icon[offset:offset + size]))
    images.insert(0, ((width % 256, height % 256, 0, 0, 1, 32), png))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for fields, data in images:
        out += struct.pack("<BBBBHHII", *fields, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    open(icon_path, "wb").write(out)


if __name__ == "__main__":
    main()
