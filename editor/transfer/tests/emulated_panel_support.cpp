// The emulated panel: the panel's side of the download protocol.
#include "emulated_panel.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "common/md5.h"
#include "transfer/frame.h"
#include "transfer/libusb_transport.h"

namespace kv::transfer::test {

// Bits leave at the low end, so a byte enters by XOR with the low half of the register. In a step
// of four, the first two bytes meet the low and high halves of the old CRC, and the last two meet
// nothing of it. An empty input gives 0xFFFF.
uint16_t PanelCrc16(const uint8_t* bytes, size_t size) {
  // The bit by bit steps of each byte value, worked out once (steps[0]), and of a byte
  // followed by one to three zero bytes (steps[1..3]): four bytes then cost one step.
  static const auto steps = [] {
    std::array<std::array<uint16_t, 256>, 4> t{};
    for (unsigned v = 0; v < 256; ++v) {
      uint16_t crc = uint16_t(v);
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
      t[0][v] = crc;
    }
    // One more zero byte shifts the register by eight and folds in the table entry of the byte
    // shifted out, so each table follows from the one before it.
    for (size_t k = 1; k < 4; ++k)
      for (unsigned v = 0; v < 256; ++v) t[k][v] = uint16_t((t[k - 1][v] >> 8) ^ t[0][t[k - 1][v] & 0xFF]);
    return t;
  }();
  uint16_t crc = 0xFFFF;
  size_t i = 0;
  for (; i + 4 <= size; i += 4)
    crc = uint16_t(steps[3][(crc ^ bytes[i]) & 0xFF] ^ steps[2][((crc >> 8) ^ bytes[i + 1]) & 0xFF] ^
                   steps[1][bytes[i + 2]] ^ steps[0][bytes[i + 3]]);
  for (; i < size; ++i) crc = uint16_t((crc >> 8) ^ steps[0][(crc ^ bytes[i]) & 0xFF]);
  return crc;
}

// The payload pointer of a complete frame points into the caller's bytes, so it must be used
// before that buffer is changed.
PanelFrame PanelReadFrame(const uint8_t* bytes, size_t size) {
  PanelFrame f;
  if (size == 0) return f;
  if (bytes[0] != 0x02) {  // not the start of a frame: step over the byte
    f.status = PanelFrame::Garbage;
    f.used = 1;
    return f;
  }
  if (size < 4) return f;
  // For example, 0x00 0x39 gives n = 57, and the whole frame is 57 + 7 = 64 bytes.
  const size_t n = size_t(bytes[2]) * 256 + bytes[3];
  if (size < n + 7) return f;
  if (bytes[4 + n] != 0x03) {  // no ETX where the length says: look for the next STX
    f.status = PanelFrame::Garbage;
    f.used = 1;
    return f;
  }
  // Set before the CRC check, so that a frame with a bad CRC is stepped over whole.
  f.used = n + 7;
  const uint16_t sent = uint16_t(bytes[5 + n] * 256 + bytes[6 + n]);
  if (sent != PanelCrc16(bytes, n + 5)) {
    f.status = PanelFrame::BadCrc;
    return f;
  }
  f.status = PanelFrame::Complete;
  f.command = bytes[1];
  f.payload = bytes + 4;
  f.length = n;
  return f;
}

// On false the header is left untouched.
bool PanelReadFileHeader(const uint8_t* p, size_t length, PanelFileHeader& header) {
  if (length != 57 || p[52] != 0 || p[55] != 0 || p[56] != 0) return false;
  size_t nameLength = 0;
  while (nameLength < 32 && p[nameLength] != 0) ++nameLength;
  header.target.assign(reinterpret_cast<const char*>(p), nameLength);
  header.size = uint32_t(p[32]) << 24 | uint32_t(p[33]) << 16 | uint32_t(p[34]) << 8 | p[35];
  std::memcpy(header.md5, p + 36, 16);
  header.fileCrc = uint16_t(p[53] * 256 + p[54]);
  return true;
}

OpenResult EmulatedPanel::Open() {
  if (!config_.attached) return {OpenStatus::NotFound, kNoPanelMessage};
  open_ = true;
  return {OpenStatus::Opened, {}};
}

// The fields of a half-received file may stay: with receiving_ false they are not used until the
// next file header overwrites them.
void EmulatedPanel::Reset() {
  Close();
  config_ = {};
  stalled_ = receiving_ = false;
  faults_.clear();
  seen_.clear();
  onFrame = nullptr;
  files.clear();
  commands.clear();
  headers.clear();
  connectPayloads.clear();
  badFrames = incompleteFiles = 0;
}

// Drops unread replies and a partly received frame, but keeps stored files, faults, frame counts
// and a stall, so reopening does not wake a stalled panel.
bool EmulatedPanel::Close() {
  open_ = false;
  replies_.clear();
  rx_.clear();
  return true;
}

void EmulatedPanel::InjectFault(PanelFault fault, uint8_t command, int occurrence, int times, int param) {
  // The last occurrence is inclusive: occurrence 2 with times 3 hits frames 2, 3 and 4.
  faults_.push_back({fault, command, occurrence, occurrence + times - 1, param});
}

// Refused and stalled frames are missing here, though they do use up an occurrence: a frame
// refused once and then resent counts 1 here but has taken occurrences 0 and 1.
int EmulatedPanel::Count(uint8_t command) const {
  return int(std::count(commands.begin(), commands.end(), command));
}

const EmulatedPanel::Fault* EmulatedPanel::FaultFor(uint8_t command, int occurrence) const {
  // Where ranges overlap, the fault injected first wins.
  for (const Fault& f : faults_)
    if (f.command == command && occurrence >= f.first && occurrence <= f.last) return &f;
  return nullptr;
}

int EmulatedPanel::Write(const uint8_t* data, size_t size, int) {
  if (!open_) return -ENODEV;
  // A stalled panel still takes the bytes, so the sender notices only when no reply comes.
  if (stalled_) return int(size);
  rx_.insert(rx_.end(), data, data + size);
  for (;;) {
    const PanelFrame f = PanelReadFrame(rx_.data(), rx_.size());
    if (f.status == PanelFrame::Incomplete) {
      // A middle piece of a long frame is acknowledged on its own.
      if (!rx_.empty() && size == kBulkPiece) Answer({kReplyAck}, nullptr);
      break;
    }
    if (f.status == PanelFrame::Complete) {
      const int occurrence = seen_[f.command]++;
      const Fault* fault = FaultFor(f.command, occurrence);
      if (fault && fault->kind == PanelFault::Stall) stalled_ = true;
      if (stalled_) {
        rx_.clear();
        break;
      }
      if (fault && fault->kind == PanelFault::CrcRefusal) {
        ++badFrames;
        Answer({kReplyCrcRefusal}, nullptr);
      } else {
        // Some frames get no reply. Without this check the fault would take an older reply, still
        // unread, from the back of the queue.
        const size_t before = replies_.size();
        commands.push_back(f.command);
        Handle(f.command, f.payload, f.length);
        if (fault && replies_.size() > before) {
          std::vector<uint8_t> reply = std::move(replies_.back().bytes);
          replies_.pop_back();
          Answer(std::move(reply), fault);
        }
      }
      // Erase before the callback: it may close the panel, which empties rx_, and the loop then
      // ends on an empty buffer.
      rx_.erase(rx_.begin(), rx_.begin() + long(f.used));
      if (onFrame) onFrame(f.command, occurrence);
      continue;
    }
    // Garbage is dropped one byte a turn and gets no reply, so three stray bytes add 3 to the
    // count.
    ++badFrames;
    if (f.status == PanelFrame::BadCrc) Answer({kReplyCrcRefusal}, nullptr);
    rx_.erase(rx_.begin(), rx_.begin() + long(f.used));
  }
  return int(size);
}

void EmulatedPanel::Answer(std::vector<uint8_t> reply, const Fault* fault) {
  // Padding comes before the faults, or it would undo the cut of a short reply.
  if (reply.size() < kReplySize && reply[0] != kReplyIdentity) reply.resize(kReplySize, 0);
  uint64_t readyAt = ReadyAt();
  if (fault) {
    switch (fault->kind) {
      case PanelFault::Drop: return;
      case PanelFault::Short: reply.resize(size_t(fault->param)); break;
      // Added to the configured latency: 20 ms of latency and a param of 300 make the reply ready
      // after 320 ms.
      case PanelFault::Late: readyAt += uint64_t(fault->param) * 1000; break;
      case PanelFault::Duplicate: replies_.push_back({reply, readyAt}); break;
      default: break;
    }
  }
  replies_.push_back({std::move(reply), readyAt});
}

uint64_t EmulatedPanel::ReadyAt() { return clock_.NowUs() + uint64_t(config_.replyLatencyMs) * 1000; }

int EmulatedPanel::Read(uint8_t* data, size_t size, int timeoutMs) {
  if (!open_) return -ENODEV;
  const uint64_t now = clock_.NowUs();
  const uint64_t timeout = uint64_t(timeoutMs > 0 ? timeoutMs : 0) * 1000;
  // Only the front reply is looked at, so a late one holds back those behind it. It stays queued
  // after a timeout: ready at 300 ms, it fails two reads of 100 ms and is delivered by the third.
  if (replies_.empty() || replies_.front().readyAt > now + timeout) {
    clock_.SleepUntilUs(now + timeout);
    return -ETIMEDOUT;
  }
  Reply reply = std::move(replies_.front());
  // Removed before the size check, so a reply too long for the read is lost.
  replies_.pop_front();
  // The reply comes when it is ready, not earlier.
  clock_.SleepUntilUs(reply.readyAt);
  // More bytes than the read asked for overflow it, as on the bus: nothing is delivered.
  if (reply.bytes.size() > size) return -EOVERFLOW;
  const size_t n = reply.bytes.size();
  std::memcpy(data, reply.bytes.data(), n);
  return int(n);
}

void EmulatedPanel::Handle(uint8_t command, const uint8_t* payload, size_t size) {
  std::vector<uint8_t> ack(kReplySize, 0);
  ack[0] = kReplyAck;
  switch (command) {
    case kCmdConnect: {
      connectPayloads.emplace_back(payload, payload + size);
      // The request just recorded is counted, so with ignoredConnects at 1 the first is ignored
      // and the second answered.
      if (int(connectPayloads.size()) <= config_.ignoredConnects) return;
      // At least 5 bytes, so that both fields can be written before the cut to the configured
      // length; a length of 4 keeps the hardware code and loses the firmware mark.
      std::vector<uint8_t> id(size_t(std::max(config_.identityLength, 5)), 0);
      id[0] = kReplyIdentity;
      id[3] = config_.hardwareCode;
      id[4] = config_.firmwareMark;
      id.resize(size_t(config_.identityLength));
      replies_.push_back({std::move(id), ReadyAt()});
      return;
    }
    case kCmdFileHeader: {
      PanelFileHeader h;
      if (!PanelReadFileHeader(payload, size, h)) {
        ++badFrames;
        Answer({kReplyCrcRefusal}, nullptr);
        return;
      }
      headers.push_back(h.target);
      auto it = files.find(h.target);
      if (it != files.end()) std::memcpy(&ack[1], it->second.md5, 16);
      // If the stored MD5 already matches, the data and end frames that follow are acknowledged
      // but change nothing.
      receiving_ = !(it != files.end() && std::memcmp(it->second.md5, h.md5, 16) == 0);
      target_ = h.target;
      expectedSize_ = h.size;
      std::memcpy(expectedMd5_, h.md5, 16);
      expectedCrc_ = h.fileCrc;
      data_.clear();
      break;
    }
    case kCmdFileData:
      if (receiving_) data_.insert(data_.end(), payload, payload + size);
      break;
    case kCmdEndOfFile:
      if (receiving_) {
        StoredFile file;
        MD5().DigestBuffer(data_.data(), uint32_t(data_.size()), file.md5);
        if (data_.size() == expectedSize_ && std::memcmp(file.md5, expectedMd5_, 16) == 0 &&
            PanelCrc16(data_.data(), data_.size()) == expectedCrc_) {
          file.data = std::move(data_);
          files[target_] = std::move(file);
        } else {
          // The stored version of the file, if there is one, stays, and the sender gets the same
          // acknowledgement as on success.
          ++incompleteFiles;
        }
      }
      receiving_ = false;
      break;
    case kCmdRestart:
    case kCmdLinkEnd:
      return;
    case kCmdFormatFlash:
      files.clear();
      // Free space goes high byte first: 0x00010000 is sent as 00 01 00 00.
      ack[1] = uint8_t(config_.freeKiB >> 24);
      ack[2] = uint8_t(config_.freeKiB >> 16);
      ack[3] = uint8_t(config_.freeKiB >> 8);
      ack[4] = uint8_t(config_.freeKiB);
      break;
    default:
      break;
  }
  Answer(std::move(ack), nullptr);
}

}  // namespace kv::transfer::test
