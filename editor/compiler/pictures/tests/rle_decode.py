#!/usr/bin/env python3
"""Decodes a run-length picture of any width into raw little-endian RGB565 pixels.

Usage: rle_decode.py <picture> <output>. Exits 1 when the stream does not give exactly
width x height pixels or packets pass the end of the stream.
"""
import struct
import sys


def decode(data):
    width, height, size, length = struct.unpack(">HHII", data[:12])
    if size != width * height * 2 or length != len(data) - 12:
        raise ValueError("header does not match the stream")
    pixels = []
    at = 12
    while at < len(data):
        (control,) = struct.unpack_from("<H", data, at)
        count = control & 0x7FFF
        if count == 0:
            raise ValueError("empty packet")
        if control & 0x8000:
            (value,) = struct.unpack_from("<H", data, at + 2)
            pixels.extend([value] * count)
            at += 4
        else:
            pixels.extend(struct.unpack_from("<%dH" % count, data, at + 2))
            at += 2 + 2 * count
        if at > len(data) or len(pixels) > width * height:
            raise ValueError("packet beyond the picture")
    if len(pixels) != width * height:
        raise ValueError("%d pixels for %d x %d" % (len(pixels), width, height))
    return struct.pack("<%dH" % len(pixels), *pixels)


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        raw = decode(data)
    except (ValueError, struct.error) as e:
        print(e, file=sys.stderr)
        return 1
    with open(sys.argv[2], "wb") as f:
        f.write(raw)
    return 0


if __name__ == "__main__":
    sys.exit(main())
