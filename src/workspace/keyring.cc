/*
 * Keeps passwords in the Secret Service through libsecret's blocking calls, each item named by
 * four attributes under one schema. Find, Store and Forget each pass protocol, server, port and
 * user in the same order and turn any GError into words with Failed, and a password copied into a
 * std::string is zeroed with WipePassword once it has been handed over.
 */
#include "workspace/keyring.h"

#include <libsecret/secret.h>

#include <string>

namespace bm {
namespace {

// Every password this program keeps carries these attributes, so the
// keyring's own tools show them and nothing else's entries are touched.
const SecretSchema* Schema() {
  // Built once and shared by every call; the attribute list ends with an entry whose name is null,
  // and the port is matched as an integer.
  static const SecretSchema schema = {
      "org.brindlemark.Password",
      SECRET_SCHEMA_NONE,
      {
          {"protocol", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"port", SECRET_SCHEMA_ATTRIBUTE_INTEGER},
          {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Takes a GError's message into *why and frees it; true when there was one.
bool Failed(GError* error, std::string* why) {
  if (!error) return false;
  if (why) *why = std::string("the keyring cannot be reached: ") + error->message;
  g_error_free(error);
  return true;
}

class SecretServiceKeyring final : public Keyring {
 public:
  std::optional<std::string> Find(const KeyringItem& item, std::string* why) override {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(
        Schema(), nullptr, &error, "protocol", item.protocol.c_str(), "server",
        item.host.c_str(), "port", item.port, "user", item.user.c_str(), nullptr);
    if (Failed(error, why)) return std::nullopt;
    // No match is not a failure: libsecret returns null with no GError, so *why is left as it was.
    if (!found) return std::nullopt;
    std::string password(found);
    secret_password_free(found);  // wipes it
    return password;
  }

  bool Store(const KeyringItem& item, std::string_view label, std::string_view password,
             std::string* why) override {
    GError* error = nullptr;
    const std::string label_text(label);
    // Copied so libsecret gets a NUL-terminated string; the copy is wiped before either result is
    // returned.
    std::string secret(password);
    const gboolean stored = secret_password_store_sync(
        Schema(), SECRET_COLLECTION_DEFAULT, label_text.c_str(), secret.c_str(), nullptr, &error,
        "protocol", item.protocol.c_str(), "server", item.host.c_str(), "port", item.port, "user",
        item.user.c_str(), nullptr);
    WipePassword(secret);
    if (Failed(error, why)) return false;
    if (!stored && why) *why = "the keyring did not keep it";
    return stored;
  }

  bool Forget(const KeyringItem& item, std::string* why) override {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "protocol", item.protocol.c_str(),
                               "server", item.host.c_str(), "port", item.port, "user",
                               item.user.c_str(), nullptr);
    // The clear's own result is not looked at, so clearing an item that was never kept still
    // returns true.
    return !Failed(error, why);
  }
};

}  // namespace

std::unique_ptr<Keyring> DesktopKeyring() { return std::make_unique<SecretServiceKeyring>(); }

void WipePassword(std::string& password) {
  // Written through volatile so the zeroing is not dropped as stores to memory that is about to be
  // cleared.
  volatile char* bytes = password.data();
  for (std::size_t i = 0; i < password.size(); ++i) bytes[i] = 0;
  password.clear();
}

}  // namespace bm
