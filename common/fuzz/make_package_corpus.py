#!/usr/bin/env python3
# Writes the seeds of the package fuzz target into package_corpus/: a program image with a
# package of a small archive and a title appended, laid out as common/batch_package.h
# describes, and the same without a login password.
import os, struct

def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc

def package(program, archive, title, flag):
    body = b"QV" + b"\1" + bytes(31) + bytes(7) + b"\x07" + struct.pack(">H", 3) + bytes(32) + bytes(range(32))
    body += struct.pack(">I", len(archive)) + archive + struct.pack(">H", len(title)) + title + bytes(38)
    body += bytes([flag]) + bytes(range(16)) + b"RQ"
    out = program + bytes(b ^ 0xA7 for b in body)
    trailer = struct.pack(">H", crc16(out)) + b"KESTRUN BATCH PACKAGE 0001.".ljust(32, b"\0") + struct.pack(">I", len(program))
    return out + trailer

here = os.path.dirname(os.path.abspath(__file__))
os.makedirs(os.path.join(here, "package_corpus"), exist_ok=True)
archive = b"PK\x05\x06" + bytes(18)
seeds = {"with_password": package(b"\x7fELF" + bytes(60), archive, b"line 3", 1),
         "without_password": package(b"\x7fELF" + bytes(12), archive, b"", 0)}
for name, data in seeds.items():
    with open(os.path.join(here, "package_corpus", name), "wb") as f:
        f.write(data)
