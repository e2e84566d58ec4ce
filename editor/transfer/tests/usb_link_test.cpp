// The link layer: pieces, acknowledgement reads, time-outs and the short commands, against
// a transport whose every read the test scripts.
#include "transfer/usb_link.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>

#include "emulated_panel.h"
#include "transfer/frame.h"
#include "transfer/libusb_transport.h"

namespace kv::transfer {
namespace {

// Records every write; answers reads from a script (an empty entry is a time-out).
class ScriptedTransport : public PanelTransport {
 public:
  OpenResult Open() override {
    open = true;
    return {OpenStatus::Opened, {}};
  }
  // The write is recorded before the open check, so an attempt on a closed link still shows up in
  // `writes`. The hook runs before the result is formed, so closing the transport from it makes
  // this same write fail.
  int Write(const uint8_t* data, size_t size, int) override {
    writes.emplace_back(data, data + size);
    if (onWrite) onWrite();
    return open ? int(size) : -ENODEV;
  }
  // Counts attempts, including those on a closed link. A script that has run out times out just
  // like an empty entry, so a case only lists the replies that matter.
  int Read(uint8_t* data, size_t size, int) override {
    ++reads;
    if (!open || script.empty()) return -ETIMEDOUT;
    std::vector<uint8_t> r = script.front();
    script.pop_front();
    if (r.empty()) return -ETIMEDOUT;
    // The copy is cut to the caller's buffer, and the rest of the entry is lost, not kept for the
    // next read.
    std::memcpy(data, r.data(), std::min(size, r.size()));
    return int(std::min(size, r.size()));
  }
  bool Close() override {
    open = false;
    ++closes;
    return true;
  }
  bool IsOpen() const override { return open; }

  bool open = true;
  std::vector<std::vector<uint8_t>> writes;
  std::deque<std::vector<uint8_t>> script;
  std::function<void()> onWrite;
  int reads = 0, closes = 0;
};

std::vector<uint8_t> Ack(uint8_t first = 0x06) {
  std::vector<uint8_t> r(32, 0);
  r[0] = first;
  r[1] = 0xAB;
  return r;
}
const std::vector<uint8_t> kTimeOut;

// The script answers every read at once, time-out or not: a read is not cut into the
// stretches between two looks at the stop request.
LinkTiming WholeReads() {
  LinkTiming t;
  t.stopCheckMs = t.readTimeoutMs;
  return t;
}

struct LinkFixture : ::testing::Test {
  LinkFixture() : link(transport, run, clock, WholeReads()) {
    run.Start(1);
    link.SetEvents(&events);
  }
  // Empties the queue and drops events of other kinds, so each call returns just the log lines
  // since the last one.
  std::vector<std::string> Logs() {
    std::vector<std::string> out;
    TransferEvent e;
    while (events.TryTake(e))
      if (e.kind == TransferEventKind::Log) out.push_back(e.text);
    return out;
  }
  // Members are built in this order and destroyed in reverse. The link refers to those above it,
  // so it has to stay last.
  ScriptedTransport transport;
  TransferRunState run;
  test::ManualClock clock;
  EventQueue events;
  UsbLink link;
};

// A frame goes out in pieces of at most 512 bytes: 513 make two, 1100 make three. With a
// handshake, a middle piece gets two reads and the last piece four. A 0x09 ends the last piece at
// once as a refusal, but for a middle piece it is one more failed read and nothing is sent again.
// The number in the time-out text tells the kind of piece, 1 for a middle and 2 for the last one,
// not its position.
TEST_F(LinkFixture, SendFrameResultsByPieceAndReply) {
  struct Case {
    const char* name;
    size_t length;
    bool handshake;
    std::vector<std::vector<uint8_t>> script;
    int result;
    int reads;
    size_t writes;
    std::vector<std::string> logs;
  } cases[] = {
      {"acknowledged at once", 512, true, {Ack()}, kSendDone, 1, 1, {}},
      {"acknowledged on the fourth read", 512, true, {kTimeOut, kTimeOut, kTimeOut, Ack()}, kSendDone, 4, 1, {}},
      {"short acknowledgement still counts", 39, true, {{0x06}}, kSendDone, 1, 1, {}},
      {"refusal of the last piece", 512, true, {kTimeOut, Ack(0x09)}, kSendRefused, 2, 1, {"CRC error."}},
      {"four failed reads of the last piece", 512, true, {kTimeOut, Ack(0x15), {}, {}}, kSendTimeout, 4, 1, {"超时包2."}},
      {"513 bytes: middle piece then one byte", 513, true, {Ack(), Ack()}, kSendDone, 2, 2, {}},
      {"refusal of a middle piece is a failed read", 513, true, {Ack(0x09), Ack(), Ack()}, kSendDone, 3, 2, {}},
      {"two failed reads of a middle piece", 1100, true, {kTimeOut, Ack(0x09)}, kSendTimeout, 2, 1, {"超时包1."}},
      {"no handshake, nobody answers", 1100, false, {}, kSendDone, 0, 3, {}},
      {"nothing to send", 0, true, {}, kSendNothing, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A timed-out case leaves the transport closed and the run stopped, so both are restored
    // before the next case.
    transport.open = true;
    transport.writes.clear();
    transport.reads = 0;
    transport.script.assign(c.script.begin(), c.script.end());
    run.Start(1);
    std::vector<uint8_t> frame(c.length, 0x5A);
    uint8_t reply[32] = {};
    EXPECT_EQ(link.SendFrame(c.handshake, frame.data(), frame.size(), reply), c.result);
    EXPECT_EQ(transport.reads, c.reads);
    EXPECT_EQ(transport.writes.size(), c.writes);
    EXPECT_EQ(Logs(), c.logs);
    // Without a handshake nothing is read, so the reply buffer has no content to check.
    if (c.result == kSendDone && c.handshake) {
      EXPECT_EQ(reply[0], 0x06);
    }
    if (c.result == kSendTimeout) {
      // The link is closed, the run state stopped, and no link end went out.
      EXPECT_FALSE(transport.open);
      EXPECT_TRUE(run.Stopped());
      EXPECT_FALSE(link.busy);
      EXPECT_EQ(transport.writes.size(), c.writes);
    }
  }
}

TEST_F(LinkFixture, StopRequestsEndTheFrameBeforeTheNextPiece) {
  run.RequestStop();
  std::vector<uint8_t> frame(39, 1);
  EXPECT_EQ(link.SendFrame(true, frame.data(), frame.size()), kSendStopped);
  EXPECT_TRUE(transport.writes.empty());
  link.SendRestart();
  link.SendLinkEnd();
  EXPECT_TRUE(transport.writes.empty()) << "restart and link end are not sent when stopped";
  uint8_t buffer[32];
  int length = -1;
  // 0 means stopped before reading, which callers can tell from the -1 of a wrong or absent reply.
  EXPECT_EQ(link.ReadIdentity(buffer, &length), 0);
  EXPECT_EQ(transport.reads, 0);

  // A stop between the pieces of a long frame.
  run.Start(2);
  transport.script = {Ack(), Ack()};
  // Raises the stop while the first of three pieces is being written. Acknowledgements are
  // scripted, so a second write could happen, and only the check between the pieces prevents it.
  transport.onWrite = [&] { run.RequestStop(); };
  std::vector<uint8_t> longFrame(1100, 1);
  EXPECT_EQ(link.SendFrame(true, longFrame.data(), longFrame.size()), kSendStopped);
  EXPECT_EQ(transport.writes.size(), 1u);
}

// The length reports what was received even when the reply is rejected, so 31 bytes give -1 with
// length 31. A time-out gives length 0, not the transport's error code.
TEST_F(LinkFixture, IdentificationMustBeThirtyTwoBytesStartingWithStx) {
  std::vector<uint8_t> id(32, 0);
  id[0] = 0x02;
  id[3] = 57;
  struct Case {
    const char* name;
    std::vector<uint8_t> reply;
    int result;
    int length;
  } cases[] = {{"identification", id, 1, 32},
               {"31 bytes", {id.begin(), id.end() - 1}, -1, 31},
               {"an acknowledgement", Ack(), -1, 32},
               {"nothing", kTimeOut, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transport.script = {c.reply};
    uint8_t buffer[1024] = {};
    int length = -1;
    const uint64_t before = clock.NowMs();
    EXPECT_EQ(link.ReadIdentity(buffer, &length), c.result);
    EXPECT_EQ(length, c.length);
    // Time passes only on the manual clock, and the scripted reads do not advance it, so the
    // difference is exactly the pause, whatever the reply.
    EXPECT_EQ(clock.NowMs() - before, 400u) << "the pause before the read";
  }
}

TEST_F(LinkFixture, ShortCommandsAndTheFormatReply) {
  auto reply = Ack();
  // `Ack` puts 0xAB into this byte, which would be part of the free space; cleared, bytes 1 to 4
  // read 00 01 00 00.
  reply[1] = 0x00;
  reply[2] = 0x01;
  // Replies are consumed in order: the first answers the end of file, the second the format
  // command. The three commands after them would find the script empty, and the read count at the
  // end shows that they do not read.
  transport.script = {Ack(), reply};
  EXPECT_EQ(link.SendEndOfFile(), kSendDone);
  uint8_t buffer[260] = {};
  int length = 0;
  EXPECT_EQ(link.FormatFlash(buffer, &length), kSendDone);
  EXPECT_EQ(length, 32);
  EXPECT_EQ(buffer[2], 0x01);
  link.SendRestart();
  link.SendLinkEnd();
  link.SendConnect(3, 57, false, true);
  const uint8_t codes[] = {kCmdEndOfFile, kCmdFormatFlash, kCmdRestart, kCmdLinkEnd, kCmdConnect};
  ASSERT_EQ(transport.writes.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(transport.writes[i].size(), kShortFrameSize);
    EXPECT_EQ(transport.writes[i][1], codes[i]);
    const auto& w = transport.writes[i];
    EXPECT_EQ(test::PanelReadFrame(w.data(), w.size()).status, test::PanelFrame::Complete);
  }
  EXPECT_EQ(transport.reads, 2) << "restart, link end and connect wait for nothing";
}

// Needs a machine without a panel connected. After the failed open, reads and writes must return
// an error instead of using a missing handle, and closing what was never opened still succeeds.
TEST(LibusbTransport, NoPanelAttachedIsReportedAsSuch) {
  LibusbTransport usb;
  const OpenResult r = usb.Open();
  EXPECT_EQ(r.status, OpenStatus::NotFound);
  EXPECT_EQ(r.message, kNoPanelMessage);
  EXPECT_FALSE(usb.IsOpen());
  uint8_t b[32];
  EXPECT_LT(usb.Write(b, sizeof b, 10), 0);
  EXPECT_LT(usb.Read(b, sizeof b, 10), 0);
  EXPECT_TRUE(usb.Close());
}

}  // namespace
}  // namespace kv::transfer
