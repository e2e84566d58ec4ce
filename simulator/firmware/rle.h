// Run-length pictures: the decoder of the picture streams the project compiler writes.
//
// Stream: a 12-byte big-endian header (width, height as 16-bit; pixel bytes and a
// reserved word as 32-bit) followed by little-endian 16-bit packets. A packet word with
// bit 15 set repeats the next word (bits 0..14) times; with bit 15 clear it is followed by
// that many literal pixel words. Pixels are RGB565, top row first.
#pragma once
#include <cstdint>

enum {
  rle_header_size = 12,
  rle_max_width = 480,
  rle_max_packet_cells = 32767,  // cells of one packet (its 15-bit count)
};

// Expands `stream` (`length` bytes, header included) into `output`, which has room for
// width x height cells. Returns the number of output bytes written (two per cell), at
// most min(width x height x 2, pixel bytes of the header); 0 for a picture wider than the
// screen or a stream shorter than its header. Never reads beyond `length` bytes.
uint32_t rle_decode(const uint8_t* stream, uint16_t* output, uint32_t length);
// Bytes rle_decode would write at most for the stream: min(width x height x 2, pixel bytes
// of the header); 0 for a picture wider than the screen or a stream shorter than its
// header. Loaders check it against their store before decoding.
uint32_t rle_decoded_size(const uint8_t* stream, uint32_t length);
// The entry the picture loaders call; the same as rle_decode.
uint32_t rle_picture_decode(const uint8_t* stream, uint16_t* output, uint32_t length);
