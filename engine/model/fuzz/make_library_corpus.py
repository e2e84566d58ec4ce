#!/usr/bin/env python3
# Writes the seeds of engine_library_fuzz that are not plain UTF-8 text into
# library_corpus/: a library in the GBK code page, one in UTF-16 with its mark, and a
# cursor library whose sheet carries a 32 x 32 one-bit bitmap as picture data.
import os, struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "library_corpus")

def write(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)

write("library_gbk.tbl", '<?xml version="1.0" encoding="gb2312"?>\n'
      '<vx><sheet name="图案"><line points="0,0,6 8,0,2 8,8,2 0,8,3"/></sheet></vx>\n'.encode("gbk"))
write("library_utf16.tbl", '\ufeff<?xml version="1.0" encoding="unicode"?>\n'
      '<vx><sheet name="Arrow1" bounds="0,0,10,10"><line points="10,5,6 0,0,2 0,10,3"/></sheet></vx>\n'
      .encode("utf-16-le"))

width = height = 32
pixels = bytes([0xF0, 0x0F, 0xAA, 0x55]) * height  # rows of 4 bytes, bottom row first
palette = b"\x00\x00\x00\x00\xff\xff\xff\x00"
offset = 14 + 40 + len(palette)
bmp = (b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
       + struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(pixels), 2835, 2835, 2, 0)
       + palette + pixels)
picture = "07TBitmap" + bmp.hex().upper()
write("cursor_picture.tbl", ('<?xml version="1.0" encoding="utf-8"?>\n<vx><sheet name="c">'
      '<rect bounds="0,0,32,32" origin="16,16" backcolor="$FF00FF" picturedata="%s"/></sheet></vx>\n'
      % picture).encode())
