// A keyring in memory for the window tests: what was kept, under which
// label, and a way to make keeping fail as a locked or missing keyring does.
#ifndef BRINDLEMARK_TESTS_MEMORY_KEYRING_H_
#define BRINDLEMARK_TESTS_MEMORY_KEYRING_H_

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "workspace/keyring.h"

namespace bm::testing {

class MemoryKeyring : public Keyring {
 public:
  struct Kept {
    std::string label;
    std::string password;
  };

  /// From now on Store fails with `why`; empty: it works again.
  void FailStoring(std::string why) {
    std::lock_guard lock(mutex_);
    store_failure_ = std::move(why);
  }

  /// What is kept for `item`, if anything.
  std::optional<Kept> KeptFor(const KeyringItem& item) const {
    std::lock_guard lock(mutex_);
    const auto found = kept_.find(Key(item));
    if (found == kept_.end()) return std::nullopt;
    return found->second;
  }
  /// How often Find was called.
  int finds() const { return finds_; }

  std::optional<std::string> Find(const KeyringItem& item, std::string*) override {
    ++finds_;
    std::lock_guard lock(mutex_);
    const auto found = kept_.find(Key(item));
    if (found == kept_.end()) return std::nullopt;
    return found->second.password;
  }
  bool Store(const KeyringItem& item, std::string_view label, std::string_view password,
             std::string* why) override {
    std::lock_guard lock(mutex_);
    if (!store_failure_.empty()) {
      if (why) *why = store_failure_;
      return false;
    }
    kept_[Key(item)] = {std::string(label), std::string(password)};
    return true;
  }
  bool Forget(const KeyringItem& item, std::string*) override {
    std::lock_guard lock(mutex_);
    kept_.erase(Key(item));
    return true;
  }

 private:
  using ItemKey = std::tuple<std::string, std::string, int, std::string>;
  static ItemKey Key(const KeyringItem& item) {
    return {item.protocol, item.host, item.port, item.user};
  }

  mutable std::mutex mutex_;
  std::map<ItemKey, Kept> kept_;
  std::string store_failure_;
  std::atomic<int> finds_{0};
};

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_MEMORY_KEYRING_H_
