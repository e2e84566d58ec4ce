// Frame building and parsing of the panel's USB protocol.
#include "transfer/frame.h"

#include <algorithm>
#include <cstring>

#include "common/crc16.h"
#include "common/md5.h"

namespace kv::transfer {

namespace {
void PutBig16(uint8_t* out, uint32_t v) {
  out[0] = uint8_t(v >> 8);
  out[1] = uint8_t(v);
}
void PutBig32(uint8_t* out, uint32_t v) {
  out[0] = uint8_t(v >> 24);
  out[1] = uint8_t(v >> 16);
  out[2] = uint8_t(v >> 8);
  out[3] = uint8_t(v);
}
uint32_t GetBig32(const uint8_t* in) {
  return uint32_t(in[0]) << 24 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3];
}
}  // namespace

std::vector<uint8_t> BuildFrame(uint8_t command, const uint8_t* payload, size_t size) {
  // The length field has 16 bits, so a longer payload is cut to 65535 bytes; callers must split
  // larger data themselves.
  size = std::min<size_t>(size, 0xFFFF);
  std::vector<uint8_t> frame(size + kFrameOverhead);
  frame[0] = kStx;
  frame[1] = command;
  PutBig16(&frame[2], uint32_t(size));
  // The guard allows a null payload with size 0.
  if (size) std::memcpy(&frame[4], payload, size);
  frame[4 + size] = kEtx;
  // The CRC covers everything from the start byte through the end byte, size + 5 bytes, so it has
  // to be computed after those are in place. With a 2-byte payload it covers bytes 0 to 6 and is
  // stored from byte 7.
  PutCrcHighFirst(&frame[5 + size], Crc16Modbus(frame.data(), size + 5));
  return frame;
}

std::vector<uint8_t> BuildShortCommand(uint8_t command) {
  const uint8_t zeros[kShortPayload] = {};
  return BuildFrame(command, zeros, sizeof zeros);
}

std::vector<uint8_t> BuildConnectRequest(int screenCount, int hardwareCode, bool clearAlarms,
                                         bool clearHistory) {
  uint8_t payload[kShortPayload] = {};
  payload[0] = uint8_t(screenCount);
  payload[1] = uint8_t(hardwareCode);
  payload[2] = clearAlarms ? 1 : 0;
  payload[3] = clearHistory ? 1 : 0;
  return BuildFrame(kCmdConnect, payload, sizeof payload);
}

std::array<uint8_t, kFileHeaderFrameSize> BuildFileHeader(std::string_view target,
                                                          const uint8_t* data, uint32_t size) {
  // Starting from zeros pads a short name. A name that fills the whole field has no terminator,
  // which ParseFileHeader allows for.
  std::array<uint8_t, kFileHeaderFrameSize> h{};
  h[0] = kStx;
  h[1] = kCmdFileHeader;
  PutBig16(&h[2], kFileHeaderPayload);
  std::memcpy(&h[4], target.data(), std::min(target.size(), kTargetNameSize));
  PutBig32(&h[36], size);
  MD5().DigestBuffer(data, size, &h[40]);
  h[56] = 0;
  // This CRC is over the file's contents; the one at 62 is over the frame and must come last, as
  // it includes this one.
  PutCrcHighFirst(&h[57], Crc16Modbus(data, size));
  h[61] = kEtx;
  PutCrcHighFirst(&h[62], Crc16Modbus(h.data(), 62));
  return h;
}

// While too few bytes have arrived the result is returned as constructed, so the caller can retry
// with more input.
ParsedFrame ParseFrame(std::span<const uint8_t> bytes) {
  ParsedFrame out;
  if (bytes.empty()) return out;
  if (bytes[0] != kStx) {
    out.status = FrameStatus::Malformed;
    // Dropping a single byte lets the caller search on for the next start byte.
    out.consumed = 1;
    return out;
  }
  if (bytes.size() < 4) return out;
  const size_t n = size_t(bytes[2]) << 8 | bytes[3];
  const size_t total = n + kFrameOverhead;
  if (bytes.size() < total) return out;
  out.command = bytes[1];
  // Set before the checks, so a frame with a bad end byte or CRC is skipped as a whole.
  out.consumed = total;
  if (bytes[4 + n] != kEtx) {
    out.status = FrameStatus::Malformed;
    return out;
  }
  if (GetCrcHighFirst(&bytes[5 + n]) != Crc16Modbus(bytes.data(), n + 5)) {
    out.status = FrameStatus::BadCrc;
    return out;
  }
  out.status = FrameStatus::Complete;
  // The payload is a view into the caller's bytes and is valid only as long as they are.
  out.payload = bytes.subspan(4, n);
  return out;
}

bool ParseFileHeader(std::span<const uint8_t> payload, FileHeader& header) {
  if (payload.size() != kFileHeaderPayload) return false;
  const uint8_t* p = payload.data();
  const uint8_t* nameEnd = std::find(p, p + kTargetNameSize, uint8_t(0));
  header.target.assign(reinterpret_cast<const char*>(p), size_t(nameEnd - p));
  // Offsets here are those of BuildFileHeader less the 4 bytes before the payload: size 36 becomes
  // 32, MD5 40 becomes 36, file CRC 57 becomes 53.
  header.size = GetBig32(p + 32);
  std::memcpy(header.md5.data(), p + 36, 16);
  header.fileCrc = GetCrcHighFirst(p + 53);
  return true;
}

bool ParseIdentity(const uint8_t* reply, int length, Identity& identity) {
  if (length != int(kReplySize) || reply[0] != kReplyIdentity) return false;
  identity.hardwareCode = reply[3];
  identity.firmwareMark = reply[4];
  return true;
}

bool ParseFreeSpace(const uint8_t* reply, int length, uint32_t& freeKiB) {
  // Five bytes are the status byte and the four of the number, high byte first: 00 00 40 00 reads
  // as 16384 KiB. On failure freeKiB is left unchanged.
  if (length < 5 || reply[0] != kReplyAck) return false;
  freeKiB = GetBig32(reply + 1);
  return true;
}

}  // namespace kv::transfer
