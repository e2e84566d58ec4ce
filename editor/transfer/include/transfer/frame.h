// Frames of the panel's USB protocol, built and parsed by pure functions.
//
//   frame  -> STX command length(2, big-endian) payload(length) ETX crc(2, high byte first)
//
// The CRC is CRC-16/MODBUS over everything before it (length + 5 bytes), so a frame is
// length + 7 bytes. The largest frame the editor sends is a data frame of 505 payload
// bytes: 505 + 7 = 512 bytes, exactly one bulk piece. Short commands carry 32 zero bytes
// (39 bytes in all); the file header is 57 payload bytes (64 in all). Replies are reads of
// 32 bytes whose first byte tells acknowledgement, CRC refusal or identification.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::transfer {

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kReplyAck = 0x06;
constexpr uint8_t kReplyCrcRefusal = 0x09;
constexpr uint8_t kReplyIdentity = 0x02;

// Command codes of the download protocol.
constexpr uint8_t kCmdFileHeader = 0x01;
constexpr uint8_t kCmdFileData = 0x02;
constexpr uint8_t kCmdEndOfFile = 0x04;
constexpr uint8_t kCmdConnect = 0x05;
constexpr uint8_t kCmdLinkEnd = 0x06;
constexpr uint8_t kCmdRestart = 0x07;
constexpr uint8_t kCmdFormatFlash = 0x09;

constexpr size_t kFrameOverhead = 7;
constexpr size_t kBulkPiece = 512;
constexpr size_t kMaxDataPayload = kBulkPiece - kFrameOverhead;  // 505
constexpr size_t kReplySize = 32;
constexpr size_t kShortPayload = 32;
constexpr size_t kShortFrameSize = kShortPayload + kFrameOverhead;  // 39
constexpr size_t kFileHeaderPayload = 57;
constexpr size_t kFileHeaderFrameSize = kFileHeaderPayload + kFrameOverhead;  // 64
constexpr size_t kTargetNameSize = 32;

// A complete frame around `size` payload bytes (size at most 0xFFFF).
std::vector<uint8_t> BuildFrame(uint8_t command, const uint8_t* payload, size_t size);
// A short command: 32 zero payload bytes.
std::vector<uint8_t> BuildShortCommand(uint8_t command);
// The connect request: screen count and hardware code (low bytes), the two clear flags.
std::vector<uint8_t> BuildConnectRequest(int screenCount, int hardwareCode, bool clearAlarms,
                                         bool clearHistory);
// The 64-byte file header: target name (at most 32 bytes, zero-padded), size, MD5 and
// CRC of the file's bytes.
std::array<uint8_t, kFileHeaderFrameSize> BuildFileHeader(std::string_view target,
                                                          const uint8_t* data, uint32_t size);

// One frame at the start of a byte stream, as the panel reads it.
enum class FrameStatus {
  Complete,   // a whole frame with a good CRC
  NeedMore,   // a frame has begun and is not complete yet
  Malformed,  // the bytes cannot start a frame (no STX, or no ETX where it belongs)
  BadCrc,     // a whole frame whose CRC is wrong
};
struct ParsedFrame {
  FrameStatus status = FrameStatus::NeedMore;
  uint8_t command = 0;
  std::span<const uint8_t> payload;
  size_t consumed = 0;  // bytes to drop before the next frame (0 when NeedMore)
};
ParsedFrame ParseFrame(std::span<const uint8_t> bytes);

struct FileHeader {
  std::string target;  // up to the first zero, at most 32 bytes
  uint32_t size = 0;
  std::array<uint8_t, 16> md5{};
  uint16_t fileCrc = 0;
};
// Reads the payload of a file header frame; false when it is not 57 bytes or ends wrong.
bool ParseFileHeader(std::span<const uint8_t> payload, FileHeader& header);

// The panel's identification after a connect request: exactly 32 bytes, byte 0 = 0x02.
struct Identity {
  uint8_t hardwareCode = 0;  // byte 3
  uint8_t firmwareMark = 0;  // byte 4; '1' marks the old V3.0 firmware
};
bool ParseIdentity(const uint8_t* reply, int length, Identity& identity);

// Free space in KiB from the acknowledgement of a format request (bytes 1..4, big-endian);
// false unless the reply is an acknowledgement that holds those bytes.
bool ParseFreeSpace(const uint8_t* reply, int length, uint32_t& freeKiB);

}  // namespace kv::transfer
