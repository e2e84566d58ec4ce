// The project lock text, kept in the Hint of sheet 0's "Lock2" and in the project tables:
//   "" or "0..."   not protected (whatever follows the "0")
//   "1" + rest     protected; the rest is a password verifier, or, in projects of earlier
//                  editors, the password itself
// Anything else is a damaged project.
//
// A verifier never holds the password. Its layout:
//   "$kv$" "pbkdf2-sha256" "$" iterations "$" salt "$" digest
// with the iterations in decimal, the salt (16 random bytes) and the digest (32 bytes of
// PBKDF2-HMAC-SHA-256 over the password's UTF-8 bytes) in lower-case hexadecimal. The
// marker "$kv$" tells a verifier from an old plain password; the method name and the
// iteration count stand in the text, so a later editor can strengthen new verifiers and
// still check the old ones.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv::project {

inline constexpr std::string_view kLockVerifierMarker = "$kv$";
inline constexpr std::string_view kLockMethod = "pbkdf2-sha256";
inline constexpr uint32_t kLockIterations = 100000;
// A verifier asking for more rounds than this is damaged: checking it would stall the
// editor on a crafted file.
inline constexpr uint32_t kLockMaxIterations = 1000000;
inline constexpr size_t kLockSaltSize = 16;

enum class LockState { Open, Protected, Damaged };

// What a lock text says (a "1" followed by a malformed verifier is damaged).
LockState LockStateOf(std::string_view lock);

// "1" and the verifier of a new password, with a fresh random salt.
std::string MakeLockText(std::u16string_view password);
// The same with the salt and rounds given (for files that must come out the same).
std::string MakeLockText(std::u16string_view password, std::span<const uint8_t> salt, uint32_t iterations);

// Whether a typed password opens a project whose lock text is "1" + `rest`: a verifier
// is checked by its method; any other rest must equal the typed text exactly. An empty
// rest and a malformed verifier match nothing.
bool PasswordMatches(std::string_view rest, std::u16string_view typed);

}  // namespace kv::project
