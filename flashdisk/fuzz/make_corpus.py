#!/usr/bin/env python3
# Writes the seeds of the flash-disk image fuzz target into corpus/: an image of two
# entries and one empty entry, and an image of the header alone, laid out as
# flashdisk/flash_disk_image.h describes (key bytes 0, so the names are not scrambled).
import hashlib, os, struct

def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc

def image(entries):
    n = len(entries)
    offset = 64 * (n + 1)
    records, body = b"", b""
    for name, data in entries:
        if not data:
            records += bytes(64)
            continue
        records += struct.pack(">III", len(data), crc16(data), offset) + name.ljust(36, b"\0") + hashlib.md5(data).digest()
        body += data
        offset += len(data)
    header = bytearray(64)
    header[0:4] = b"QVRQ"
    struct.pack_into(">II", header, 12, n, offset)
    struct.pack_into(">I", header, 60, crc16(bytes(header[:60])))
    whole = bytes(header) + records + body
    if n:
        struct.pack_into(">I", header, 36, crc16(whole[: len(whole) - 64]))
        struct.pack_into(">I", header, 60, crc16(bytes(header[:60])))
    return bytes(header) + records + body

here = os.path.dirname(os.path.abspath(__file__))
os.makedirs(os.path.join(here, "corpus"), exist_ok=True)
seeds = {
    "two_entries.disk": image([(b"D:\\systempara.dat", b"p" * 100), (b"", b""), (b"D:\\0\\12_page.ypg", b"page")]),
    "header_alone.disk": image([]),
}
for name, data in seeds.items():
    with open(os.path.join(here, "corpus", name), "wb") as f:
        f.write(data)
