// Frame layout, file header layout and the parsing of frames and replies.
#include "transfer/frame.h"

#include <gtest/gtest.h>

#include "common/crc16.h"
#include "common/md5.h"
#include "emulated_panel.h"

namespace kv::transfer {
namespace {

// A frame costs 7 bytes around its payload: STX, command and a two-byte length in front, ETX and a
// two-byte CRC behind. The sizes follow from that, so 57 bytes of payload make 64, and 505 make
// exactly 512.
TEST(Frame, LayoutAroundPayloadOfEverySize) {
  struct Case {
    const char* name;
    size_t payload;
    size_t frame;
  } cases[] = {{"empty data frame", 0, 7}, {"short command", 32, 39}, {"largest data frame", 505, 512},
               {"file header", 57, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> payload(c.payload);
    // The pattern starts at a non-zero byte and changes at each step, so a payload shifted by one
    // byte or left zeroed fails the comparison below.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7 + 1);
    const auto f = BuildFrame(kCmdFileData, payload.data(), payload.size());
    ASSERT_EQ(f.size(), c.frame);
    EXPECT_EQ(f[0], 0x02);
    EXPECT_EQ(f[1], kCmdFileData);
    // The length is big-endian. Only the 505-byte case fills the high byte: 505 is 0x01F9, so 0x01
    // stands here and 0xF9 after it.
    EXPECT_EQ(f[2], uint8_t(c.payload >> 8));
    EXPECT_EQ(f[3], uint8_t(c.payload));
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), f.begin() + 4));
    EXPECT_EQ(f[4 + c.payload], 0x03);
    // The CRC covers everything before it, from STX to ETX: four head bytes, the payload and one
    // ETX make payload + 5.
    const uint16_t crc = Crc16Modbus(f.data(), c.payload + 5);
    EXPECT_EQ(f[5 + c.payload], crc >> 8) << "CRC high byte first";
    EXPECT_EQ(f[6 + c.payload], crc & 0xFF);
  }
}

// Short commands carry a fixed payload of 32 bytes (0x20), zero where the command has no
// parameters, which gives 4 + 32 + 3 = 39 bytes.
TEST(Frame, ShortCommandAndConnectRequest) {
  const auto eof = BuildShortCommand(kCmdEndOfFile);
  ASSERT_EQ(eof.size(), kShortFrameSize);
  EXPECT_EQ(eof[3], 0x20);
  EXPECT_TRUE(std::all_of(eof.begin() + 4, eof.begin() + 36, [](uint8_t b) { return b == 0; }));

  // Both numbers exceed one byte on purpose: 0x1FF must arrive as 0xFF and 0x139 as 0x39, since
  // the request keeps just their low bytes. The two flags differ so that swapping them would show.
  const auto connect = BuildConnectRequest(0x1FF, 0x139, true, false);
  ASSERT_EQ(connect.size(), kShortFrameSize);
  EXPECT_EQ(connect[1], kCmdConnect);
  EXPECT_EQ(connect[4], 0xFF) << "screen count low byte";
  EXPECT_EQ(connect[5], 0x39) << "hardware code low byte";
  EXPECT_EQ(connect[6], 1);
  EXPECT_EQ(connect[7], 0);
  EXPECT_EQ(ParseFrame(connect).status, FrameStatus::Complete);
}

// The 57-byte payload begins at offset 4 with a 32-byte name field, followed by the size at 36 to
// 39 and the MD5 at 40 to 55. Each header is checked byte by byte and then parsed back, so builder
// and parser cannot share a wrong offset unnoticed.
TEST(Frame, FileHeaderFieldsAndRoundTrip) {
  const uint8_t data[] = {'a', 'b', 'c'};
  struct Case {
    const char* name;
    std::string target;
    std::string parsed;
  } cases[] = {{"padded name", "D:\\0\\12_page.ypg", "D:\\0\\12_page.ypg"},
               {"32 bytes fill the field without a zero", std::string(32, 'x'), std::string(32, 'x')},
               {"longer names are cut to 32", std::string(40, 'y'), std::string(32, 'y')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto h = BuildFileHeader(c.target, data, sizeof data);
    EXPECT_EQ(h[0], 0x02);
    EXPECT_EQ(h[1], kCmdFileHeader);
    EXPECT_EQ(h[3], 0x39);
    EXPECT_EQ(h[36], 0);
    EXPECT_EQ(h[39], 3) << "size big-endian";
    uint8_t md5[16];
    MD5().DigestBuffer(data, sizeof data, md5);
    EXPECT_TRUE(std::equal(md5, md5 + 16, h.begin() + 40));
    // This CRC belongs to the file's data alone and sits inside the payload; the frame's own CRC
    // comes after the ETX at 61.
    EXPECT_EQ(GetCrcHighFirst(&h[57]), Crc16Modbus(data, sizeof data));
    EXPECT_EQ(h[61], 0x03);
    const ParsedFrame f = ParseFrame(h);
    ASSERT_EQ(f.status, FrameStatus::Complete);
    FileHeader parsed;
    ASSERT_TRUE(ParseFileHeader(f.payload, parsed));
    // A name of 32 bytes leaves no room for a terminator, so the parser has to stop at the end of
    // the field and not run on into the size.
    EXPECT_EQ(parsed.target, c.parsed);
    EXPECT_EQ(parsed.size, 3u);
  }
}

// `consumed` tells a stream reader how many bytes to drop. It is 0 while a frame is incomplete, so
// the bytes are kept until more arrive, 1 for a stray byte before STX, and the whole 39 for a
// damaged frame, so that reading resumes behind it.
TEST(Frame, ParseFrameFromAStream) {
  const auto good = BuildShortCommand(kCmdRestart);
  ASSERT_EQ(good.size(), 39u);
  auto badCrc = good;
  badCrc[38] ^= 1;
  auto noEtx = good;
  // The CRC covers this byte too and no longer matches, yet Malformed is expected and not BadCrc:
  // a missing ETX takes precedence.
  noEtx[36] = 0x04;  // where the ETX stands, before the CRC
  std::vector<uint8_t> two = good;
  two.insert(two.end(), good.begin(), good.end());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    FrameStatus status;
    size_t consumed;
  } cases[] = {
      {"nothing yet", {}, FrameStatus::NeedMore, 0},
      {"only a head", {0x02, 0x07}, FrameStatus::NeedMore, 0},
      {"one byte short", {good.begin(), good.end() - 1}, FrameStatus::NeedMore, 0},
      {"whole frame", good, FrameStatus::Complete, 39},
      {"two frames: the first", two, FrameStatus::Complete, 39},
      {"garbage before STX", {0x55, 0x02}, FrameStatus::Malformed, 1},
      {"no ETX where the length says", noEtx, FrameStatus::Malformed, 39},
      {"wrong CRC", badCrc, FrameStatus::BadCrc, 39},
      {"length beyond the bytes", {0x02, 0x02, 0xFF, 0xFF, 0x00}, FrameStatus::NeedMore, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedFrame f = ParseFrame(c.bytes);
    EXPECT_EQ(f.status, c.status);
    EXPECT_EQ(f.consumed, c.consumed);
  }
}

// The emulated panel reads frames with a reader of its own; both readers must take every
// frame the editor builds alike, and both must refuse one whose CRC bytes are swapped.
TEST(Frame, ThePanelsReaderAndTheEditorsParserAgree) {
  // Both CRC routines are tied to a known value first; otherwise the comparisons below could pass
  // with the same mistake on both sides.
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(test::PanelCrc16(check, sizeof check), 0x4B37) << "the CRC-16/MODBUS check value";
  EXPECT_EQ(Crc16Modbus(check, sizeof check), 0x4B37);

  std::vector<uint8_t> data(505);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 + 5);
  // The size 300 is 0x012C, so it needs two bytes of the size field and a wrong byte order would
  // be seen.
  const auto header = BuildFileHeader("D:\\1\\45_page.ypg", data.data(), 300);
  struct Case {
    const char* name;
    std::vector<uint8_t> frame;
  } cases[] = {
      {"empty data frame", BuildFrame(kCmdFileData, data.data(), 0)},
      {"one data byte", BuildFrame(kCmdFileData, data.data(), 1)},
      {"largest data frame", BuildFrame(kCmdFileData, data.data(), 505)},
      {"file header", {header.begin(), header.end()}},
      {"connect request", BuildConnectRequest(12, 57, true, false)},
      {"end of file", BuildShortCommand(kCmdEndOfFile)},
      {"restart", BuildShortCommand(kCmdRestart)},
      {"link end", BuildShortCommand(kCmdLinkEnd)},
      {"format flash", BuildShortCommand(kCmdFormatFlash)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedFrame editor = ParseFrame(c.frame);
    const test::PanelFrame panel = test::PanelReadFrame(c.frame.data(), c.frame.size());
    ASSERT_EQ(editor.status, FrameStatus::Complete);
    ASSERT_EQ(panel.status, test::PanelFrame::Complete);
    EXPECT_EQ(panel.command, editor.command);
    EXPECT_EQ(panel.used, editor.consumed);
    // The lengths must match before the payloads are compared, because the comparison reads as
    // many bytes behind the panel's pointer as the editor's payload has.
    ASSERT_EQ(panel.length, editor.payload.size());
    EXPECT_TRUE(std::equal(editor.payload.begin(), editor.payload.end(), panel.payload));
    if (editor.command == kCmdFileHeader) {
      FileHeader e;
      test::PanelFileHeader p;
      ASSERT_TRUE(ParseFileHeader(editor.payload, e));
      ASSERT_TRUE(test::PanelReadFileHeader(panel.payload, panel.length, p));
      EXPECT_EQ(p.target, e.target);
      EXPECT_EQ(p.target, "D:\\1\\45_page.ypg");
      EXPECT_EQ(p.size, e.size);
      EXPECT_EQ(p.size, 300u);
      EXPECT_TRUE(std::equal(e.md5.begin(), e.md5.end(), p.md5));
      EXPECT_EQ(p.fileCrc, e.fileCrc);
      // Checked against the source bytes as well, since the two readers agreeing would not prove
      // that the right CRC was sent.
      EXPECT_EQ(p.fileCrc, test::PanelCrc16(data.data(), 300));
    }

    // Only the CRC changes here; the length and ETX stay valid, so both readers must get as far as
    // the CRC check and answer BadCrc.
    auto swapped = c.frame;
    std::swap(swapped[swapped.size() - 2], swapped[swapped.size() - 1]);
    if (swapped == c.frame) continue;  // both CRC bytes alike: nothing to swap
    EXPECT_EQ(ParseFrame(swapped).status, FrameStatus::BadCrc);
    EXPECT_EQ(test::PanelReadFrame(swapped.data(), swapped.size()).status, test::PanelFrame::BadCrc);
  }
}

// The length argument is a read's return value, so it may be short, zero or a negative error code,
// and each of these must be refused before the buffer is looked at.
TEST(Frame, RepliesOfTheWrongShapeAreNotTaken) {
  std::vector<uint8_t> id(32, 0);
  id[0] = 0x02;
  id[3] = 57;
  id[4] = '1';
  Identity identity;
  EXPECT_TRUE(ParseIdentity(id.data(), 32, identity));
  EXPECT_EQ(identity.hardwareCode, 57);
  EXPECT_EQ(identity.firmwareMark, '1');
  EXPECT_FALSE(ParseIdentity(id.data(), 31, identity)) << "short";
  EXPECT_FALSE(ParseIdentity(id.data(), 0, identity)) << "nothing";
  EXPECT_FALSE(ParseIdentity(id.data(), -110, identity)) << "time-out";
  // All other bytes still form a valid identification; the first byte alone decides the refusal.
  id[0] = 0x06;
  EXPECT_FALSE(ParseIdentity(id.data(), 32, identity)) << "an acknowledgement";

  // The free space follows the acknowledgement byte as four big-endian bytes: 00 01 00 00 is 65536
  // KiB. That makes five bytes the shortest usable reply, hence the refusal of a length of 4
  // below.
  const uint8_t ack[32] = {0x06, 0x00, 0x01, 0x00, 0x00};
  uint32_t kib = 0;
  EXPECT_TRUE(ParseFreeSpace(ack, 32, kib));
  EXPECT_EQ(kib, 65536u);
  EXPECT_FALSE(ParseFreeSpace(ack, 4, kib)) << "too short for the free space";
  // Long enough, but it starts with 0x09 instead of 0x06, so what follows is not read as free
  // space.
  const uint8_t refusal[32] = {0x09, 0x00, 0x01};
  EXPECT_FALSE(ParseFreeSpace(refusal, 32, kib));
}

}  // namespace
}  // namespace kv::transfer
