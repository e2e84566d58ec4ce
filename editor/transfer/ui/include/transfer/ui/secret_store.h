// The desktop's secret store: where the editor keeps a secret it remembers for the user
// (the batch program's login password), never in a settings file. The store is the
// Secret Service of the session (GNOME Keyring, KWallet) through libsecret; a machine
// without one (no session bus, no service, a store that refuses or does not answer in
// time) gives Unavailable and the secret is not remembered.
#pragma once
#include <string>

namespace kv::transfer {

enum class SecretStatus { Ok, NotFound, Unavailable };

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // Each names the secret by `key` (and the settings file it belongs to); `why` gets the
  // store's reason on Unavailable.
  virtual SecretStatus Store(const std::string& key, const std::string& label, const std::string& secret,
                             std::string* why) = 0;
  virtual SecretStatus Lookup(const std::string& key, std::string* secret, std::string* why) = 0;
  virtual SecretStatus Clear(const std::string& key, std::string* why) = 0;

  // True the first time it is asked only: a missing store is said once, not at every save.
  bool FirstUnavailableNotice() {
    const bool first = !noticed_;
    noticed_ = true;
    return first;
  }

 private:
  bool noticed_ = false;
};

// The session's Secret Service; each call gives up after `timeoutMs` (a locked store
// that asks the user to unlock it is answered or refused within that time).
inline constexpr int kSecretTimeoutMs = 10000;
SecretStore& DesktopSecretStore();
// The store the editor uses: the desktop's, or the one set here (tests; null restores).
SecretStore& CurrentSecretStore();
void SetSecretStoreForTesting(SecretStore* store);

}  // namespace kv::transfer
