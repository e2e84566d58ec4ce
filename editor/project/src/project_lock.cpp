// The project lock text and its password verifier.
#include "project/project_lock.h"

#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "common/gbk.h"
#include "common/random_bytes.h"
#include "common/sha256.h"

namespace kv::project {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Writes the high half of each byte first, in lower case, which is the one case FromHex accepts.
std::string Hex(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// Refuses an odd length and upper-case digits. Empty text gives an empty vector, not a failure, so
// ParseVerifier tests the salt for emptiness itself.
std::optional<std::vector<uint8_t>> FromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size(); i += 2) {
    int v = 0;
    for (char c : text.substr(i, 2)) {
      if (c >= '0' && c <= '9') v = v * 16 + (c - '0');
      else if (c >= 'a' && c <= 'f') v = v * 16 + (c - 'a' + 10);
      else return std::nullopt;
    }
    out.push_back(uint8_t(v));
  }
  return out;
}

struct Verifier {
  uint32_t iterations = 0;
  std::vector<uint8_t> salt;
  std::vector<uint8_t> digest;
};

// "pbkdf2-sha256$<iterations>$<salt>$<digest>" after the marker.
std::optional<Verifier> ParseVerifier(std::string_view rest) {
  if (!rest.starts_with(kLockVerifierMarker)) return std::nullopt;
  rest.remove_prefix(kLockVerifierMarker.size());
  // The one-character substr is empty when the text ends right after the method name, so that case
  // fails the comparison without reading past the end.
  if (!rest.starts_with(kLockMethod) || rest.substr(kLockMethod.size(), 1) != "$") return std::nullopt;
  rest.remove_prefix(kLockMethod.size() + 1);
  const size_t a = rest.find('$');
  if (a == std::string_view::npos) return std::nullopt;
  const size_t b = rest.find('$', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  Verifier v;
  const std::string_view rounds = rest.substr(0, a);
  const auto [end, ec] = std::from_chars(rounds.data(), rounds.data() + rounds.size(), v.iterations);
  // The end test refuses a number with trailing characters such as "1000x". The upper bound limits
  // how long a lock text can make Derive run.
  if (ec != std::errc() || end != rounds.data() + rounds.size() || v.iterations == 0 ||
      v.iterations > kLockMaxIterations)
    return std::nullopt;
  auto salt = FromHex(rest.substr(a + 1, b - a - 1));
  // The digest takes everything up to the end, so a further '$' fails as a non-hex digit.
  auto digest = FromHex(rest.substr(b + 1));
  if (!salt || salt->empty() || salt->size() > 64 || !digest || digest->size() != Sha256::kDigestSize)
    return std::nullopt;
  v.salt = std::move(*salt);
  v.digest = std::move(*digest);
  return v;
}

// MakeLockText and PasswordMatches both derive here, so the password is turned into UTF-8 the same
// way when it is set and when it is checked.
std::array<uint8_t, Sha256::kDigestSize> Derive(std::u16string_view password, std::span<const uint8_t> salt,
                                                uint32_t iterations) {
  std::array<uint8_t, Sha256::kDigestSize> digest{};
  Pbkdf2HmacSha256(Utf16ToUtf8(password), salt.data(), salt.size(), iterations, digest.data(), digest.size());
  return digest;
}

}  // namespace

// The first character decides: nothing or '0' is open, '1' is protected, anything else is damaged.
// After '1', text without the marker is a plain password and still counts as protected; text with
// the marker has to parse in full.
LockState LockStateOf(std::string_view lock) {
  if (lock.empty() || lock[0] == '0') return LockState::Open;
  if (lock[0] != '1') return LockState::Damaged;
  const std::string_view rest = lock.substr(1);
  if (rest.starts_with(kLockVerifierMarker) && !ParseVerifier(rest)) return LockState::Damaged;
  return LockState::Protected;
}

// For the text to parse again, the salt must have 1 to 64 bytes and the iterations must lie
// between 1 and kLockMaxIterations.
std::string MakeLockText(std::u16string_view password, std::span<const uint8_t> salt, uint32_t iterations) {
  const auto digest = Derive(password, salt, iterations);
  return "1" + std::string(kLockVerifierMarker) + std::string(kLockMethod) + "$" + std::to_string(iterations) +
         "$" + Hex(salt) + "$" + Hex(digest);
}

std::string MakeLockText(std::u16string_view password) {
  // A new salt per call means the same password gives a different lock text each time.
  std::array<uint8_t, kLockSaltSize> salt{};
  FillRandomBytes(salt.data(), salt.size());
  return MakeLockText(password, salt, kLockIterations);
}

// Takes the lock text without its leading '1'. An empty rest or an unreadable verifier matches no
// password, not even an empty one.
bool PasswordMatches(std::string_view rest, std::u16string_view typed) {
  if (rest.empty()) return false;
  if (!rest.starts_with(kLockVerifierMarker)) {
    // Without the marker the rest is the password itself in GBK; bytes that do not decode match
    // nothing.
    const std::optional<std::u16string> password = gbk::ToUtf16Checked(rest);
    return password && *password == typed;
  }
  const std::optional<Verifier> v = ParseVerifier(rest);
  if (!v) return false;
  const auto digest = Derive(typed, v->salt, v->iterations);
  // Compared in full whatever differs first, so the time taken tells nothing.
  uint8_t differ = 0;
  // ParseVerifier has already required a digest of exactly this size, so the index stays within
  // v->digest.
  for (size_t i = 0; i < digest.size(); ++i) differ |= uint8_t(digest[i] ^ v->digest[i]);
  return differ == 0;
}

}  // namespace kv::project
