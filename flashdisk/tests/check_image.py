#!/usr/bin/env python3
"""Independent reader of a flash-disk update image: checks every field against the entries
that were extracted into a folder (one file per entry, named after its panel file name's
last part). Prints "ok" or the first mismatch."""
import hashlib, os, struct, sys

def crc16(data):
    c = 0xFFFF
    for b in data:
        c ^= b
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
    return c

img = open(sys.argv[1], 'rb').read()
folder = sys.argv[2]
assert img[:4] == b'QVRQ', 'magic'
n, total = struct.unpack('>II', img[12:20])
assert total == len(img), 'total size'
assert struct.unpack('>I', img[60:64])[0] == crc16(img[:60]), 'header checksum'
k = img[8:12]
key = (k[0] * k[1] + k[2] * k[3]) % 251
for i in range(n):
    r = img[64 + 64 * i: 128 + 64 * i]
    size, crc, off = struct.unpack('>III', r[:12])
    if size == 0:
        assert r == bytes(64), 'empty record %d' % i
        continue
    data = img[off:off + size]
    name = bytes(b ^ key for b in r[12:48]).split(b'\0')[0].decode()
    base = name.replace('\\', '/').split('/')[-1]
    with open(os.path.join(folder, base), 'rb') as f:
        expected = f.read()
    assert data == expected, 'data of ' + name
    assert crc == crc16(data), 'crc of ' + name
    assert r[48:64] == hashlib.md5(data).digest(), 'md5 of ' + name
print('ok')
