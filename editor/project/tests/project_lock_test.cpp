// The project lock text: what each form means, new verifiers, and typed passwords checked
// against verifiers and against the plain passwords of older projects.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "project/project_lock.h"

namespace kv::project {
namespace {

// Runs tables of lock texts through LockStateOf and PasswordMatches. The first character of a lock
// decides: "0" is open whatever follows, "1" is protected, anything else is damaged. After the "1"
// comes either a verifier, known by its "$kv$" marker, or a plain password. PasswordMatches takes
// only that rest, so the tests cut the first character off. This fixed salt makes the verifiers of
// the table tests the same on each run.
const std::array<uint8_t, 16> kSalt = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

TEST(ProjectLock, StateOfEachForm) {
  // Ten rounds keep the test quick; the count is written in the lock, so a reader need not assume
  // one.
  const std::string good = MakeLockText(u"pw", kSalt, 10);
  // The damaged verifiers are mostly a well-formed one with one part spoiled. A digest is 64
  // lower-case hex digits, the 32 bytes of SHA-256, so cutting two digits off leaves 31 bytes.
  const struct {
    const char* name;
    std::string lock;
    LockState state;
  } cases[] = {
      {"empty", "", LockState::Open},
      {"zero", "0", LockState::Open},
      {"zero and anything", "0garbage", LockState::Open},
      {"one alone", "1", LockState::Protected},
      {"old plain password", "1secret", LockState::Protected},
      {"verifier", good, LockState::Protected},
      {"other first character", "2abc", LockState::Damaged},
      {"blank first", " 1abc", LockState::Damaged},
      {"marker and garbage", "1$kv$garbage", LockState::Damaged},
      {"marker alone", "1$kv$", LockState::Damaged},
      {"other method", "1$kv$md5$10$00$" + std::string(64, '0'), LockState::Damaged},
      {"rounds zero", "1$kv$pbkdf2-sha256$0$0001$" + std::string(64, 'a'), LockState::Damaged},
      {"rounds past the limit", "1$kv$pbkdf2-sha256$1000001$0001$" + std::string(64, 'a'), LockState::Damaged},
      {"rounds not a number", "1$kv$pbkdf2-sha256$1e3$0001$" + std::string(64, 'a'), LockState::Damaged},
      {"digest cut short", good.substr(0, good.size() - 2), LockState::Damaged},
      {"upper-case hex", "1$kv$pbkdf2-sha256$10$AB$" + std::string(64, 'A'), LockState::Damaged},
      {"empty salt", "1$kv$pbkdf2-sha256$10$$" + std::string(64, 'a'), LockState::Damaged},
  };
  for (const auto& c : cases) EXPECT_EQ(LockStateOf(c.lock), c.state) << c.name;
}

TEST(ProjectLock, NewVerifierNeverHoldsThePasswordAndIsSaltedAfresh) {
  const std::string a = MakeLockText(u"Secret密码");
  const std::string b = MakeLockText(u"Secret密码");
  EXPECT_NE(a, b);  // a new salt every time
  for (const std::string& lock : {a, b}) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(lock.rfind("1$kv$pbkdf2-sha256$100000$", 0), 0u) << lock;
    EXPECT_EQ(lock.find("Secret"), std::string::npos);
    EXPECT_EQ(LockStateOf(lock), LockState::Protected);
    EXPECT_TRUE(PasswordMatches(std::string_view(lock).substr(1), u"Secret密码"));
  }
}

TEST(ProjectLock, TypedPasswordsAgainstVerifiersAndOldPasswords) {
  const std::string rest = MakeLockText(u"Abc1", kSalt, 50).substr(1);
  // Once the marker is there the rest is never compared as a plain password: typing "$kv$garbage"
  // exactly, or the whole verifier, does not match. An empty rest matches nothing, not even an
  // empty entry, so a lock of "1" alone is protected with no password that opens it.
  const struct {
    const char* name;
    std::string rest;
    std::u16string typed;
    bool matches;
  } cases[] = {
      {"verifier, right password", rest, u"Abc1", true},
      {"verifier, other case", rest, u"abc1", false},
      {"verifier, one character more", rest, u"Abc1 ", false},
      {"verifier, empty", rest, u"", false},
      {"verifier, the verifier itself", rest, std::u16string(rest.begin(), rest.end()), false},
      {"old password, exactly it", "secret", u"secret", true},
      {"old password, other case", "secret", u"Secret", false},
      {"old password, prefix", "secret", u"secre", false},
      {"old password in GBK", "\xC3\xDC\xC2\xEB", u"密码", true},
      {"lock '1' alone", "", u"", false},
      {"lock '1' alone, anything typed", "", u"x", false},
      {"marker and garbage", "$kv$garbage", u"$kv$garbage", false},
  };
  for (const auto& c : cases) EXPECT_EQ(PasswordMatches(c.rest, c.typed), c.matches) << c.name;
}

}  // namespace
}  // namespace kv::project
