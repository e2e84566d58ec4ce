// The desktop's secret store over libsecret (see secret_store.h).
#include "transfer/ui/secret_store.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kv::transfer {

namespace {

// One schema for the editor's secrets: the key names the secret; the program folder's
// settings file sets which installation it belongs to.
const SecretSchema kEditorSecrets = {
    "org.kestrun.Kestrun.Setting",
    SECRET_SCHEMA_NONE,
    {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Cancels a call that has not returned within the time-out.
class CallDeadline {
 public:
  // The watcher starts in the body, after every member is initialised, because it uses the mutex,
  // the condition and the flag at once.
  explicit CallDeadline(int timeoutMs) : cancellable_(g_cancellable_new()) {
    watcher_ = std::thread([this, timeoutMs] {
      // The wait ends early when finished_ is set; the predicate also covers a notice sent before
      // the wait began, and a spurious wake-up.
      std::unique_lock lk(mutex_);
      if (!done_.wait_for(lk, std::chrono::milliseconds(timeoutMs), [this] { return finished_; }))
        g_cancellable_cancel(cancellable_);
    });
  }
  // Ends the wait, joins and then releases the object, in that order: the watcher may still be
  // cancelling it until the join returns.
  ~CallDeadline() {
    {
      std::lock_guard lk(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    watcher_.join();
    g_object_unref(cancellable_);
  }
  GCancellable* Cancellable() const { return cancellable_; }

 private:
  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread watcher_;
};

// Takes ownership of the error and frees it, so callers must not touch it afterwards. Both
// arguments may be null; a null error means that the call failed without giving a reason.
SecretStatus Unavailable(GError* error, std::string* why) {
  if (why != nullptr) {
    if (error == nullptr) {
      *why = "the secret store refused it";  // a dismissed unlock prompt, for one
    } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      *why = "the secret store did not answer in time";
    } else {
      *why = error->message;
    }
  }
  if (error != nullptr) g_error_free(error);
  return SecretStatus::Unavailable;
}

class LibsecretStore : public SecretStore {
 public:
  SecretStatus Store(const std::string& key, const std::string& label, const std::string& secret,
                     std::string* why) override {
    // Covers the blocking call below and is destroyed on return, so its thread never outlives the
    // call.
    CallDeadline deadline(kSecretTimeoutMs);
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(&kEditorSecrets, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       secret.c_str(), deadline.Cancellable(), &error, "key",
                                                       key.c_str(), nullptr);
    return stored ? SecretStatus::Ok : Unavailable(error, why);
  }
  SecretStatus Lookup(const std::string& key, std::string* secret, std::string* why) override {
    CallDeadline deadline(kSecretTimeoutMs);
    GError* error = nullptr;
    gchar* found =
        secret_password_lookup_sync(&kEditorSecrets, deadline.Cancellable(), &error, "key", key.c_str(), nullptr);
    // The error is tested first, because a null result alone can mean either a failure or a secret
    // that does not exist.
    if (error != nullptr) return Unavailable(error, why);
    if (found == nullptr) return SecretStatus::NotFound;
    *secret = found;
    // The string belongs to libsecret's allocator, and this call wipes it before freeing; the
    // caller's copy was made just above.
    secret_password_free(found);
    return SecretStatus::Ok;
  }
  SecretStatus Clear(const std::string& key, std::string* why) override {
    CallDeadline deadline(kSecretTimeoutMs);
    GError* error = nullptr;
    // The returned flag is ignored on purpose of the result: clearing a key that was not stored
    // sets no error and so counts as Ok.
    secret_password_clear_sync(&kEditorSecrets, deadline.Cancellable(), &error, "key", key.c_str(), nullptr);
    return error != nullptr ? Unavailable(error, why) : SecretStatus::Ok;
  }
};

SecretStore* g_testStore = nullptr;

}  // namespace

SecretStore& DesktopSecretStore() {
  static LibsecretStore store;
  return store;
}

// A store set for testing wins; setting null goes back to the desktop's. The pointer is borrowed,
// so the test keeps the store alive.
SecretStore& CurrentSecretStore() { return g_testStore != nullptr ? *g_testStore : DesktopSecretStore(); }

void SetSecretStoreForTesting(SecretStore* store) { g_testStore = store; }

}  // namespace kv::transfer
