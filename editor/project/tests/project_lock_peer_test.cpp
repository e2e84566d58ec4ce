// The lock verifier against python3's hashlib.pbkdf2_hmac: another implementation of
// PBKDF2-HMAC-SHA-256 derives the same digest from the password's UTF-8 bytes and the
// salt and rounds the verifier names.
#include <gtest/gtest.h>

#include <string>

#include "common/gbk.h"
#include "project/project_lock.h"
#include "tests/support/test_files.h"

namespace kv::project {
namespace {

// Makes a lock text for each password, writes lock and password to files and lets a Python script
// derive the digest again from the salt and rounds in the lock. The files keep the "$", blanks and
// Chinese characters of the passwords away from the shell. It needs python3 on the path.
TEST(ProjectLockPeer, PythonDerivesTheSameDigest) {
  kv::test::TempDir dir("kv_lock_peer");
  const std::string script = dir / "check.py";
  // Dropping the leading "1" leaves a text that starts with "$", so split yields an empty first
  // part, which [1:] removes; exactly five parts must remain or the unpacking raises.
  kv::test::WriteFile(script,
                      "import hashlib, sys\n"
                      "lock = open(sys.argv[1], encoding='ascii').read()\n"
                      "password = open(sys.argv[2], encoding='utf-8').read()\n"
                      "assert lock[0] == '1', lock\n"
                      "marker, method, rounds, salt, digest = lock[1:].split('$')[1:]\n"
                      "assert marker == 'kv' and method == 'pbkdf2-sha256', lock\n"
                      "made = hashlib.pbkdf2_hmac('sha256', password.encode('utf-8'),\n"
                      "                           bytes.fromhex(salt), int(rounds))\n"
                      "print('same' if made.hex() == digest else 'differs')\n");
  for (const std::u16string& password : {std::u16string(u"Abc1"), std::u16string(u"密码 with blanks$"),
                                         std::u16string(40, u'x')}) {
    const std::string lock = MakeLockText(password);
    kv::test::WriteFile(dir.path() / "lock.txt", lock);
    kv::test::WriteFile(dir.path() / "password.txt", kv::Utf16ToUtf8(password));
    int status = -1;
    const std::string out = kv::test::RunCommand(
        "python3 '" + script + "' '" + (dir / "lock.txt") + "' '" + (dir / "password.txt") + "' 2>&1", &status);
    // A failed assert in the script shows here, with its traceback in `out` through 2>&1; a wrong
    // digest still exits with 0 and is caught by the next line.
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "same\n") << lock;
  }
}

}  // namespace
}  // namespace kv::project
