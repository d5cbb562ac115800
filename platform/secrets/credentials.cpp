#include "platform/secrets/credentials.h"

#include <libsecret/secret.h>

#include <cstring>
#include <memory>

#include "core/text/unicode.h"

namespace fotarium::platform::secrets {

namespace {

constexpr const char* schema_name = "org.velporas.Fotarium.Credential";

// Entries are found by their "target" attribute alone, whoever wrote them: the schema's
// name is stored with ours but not required of others.
const SecretSchema* credential_schema() {
  static const SecretSchema schema = [] {
    SecretSchema made;
    std::memset(&made, 0, sizeof made);
    made.name = schema_name;
    made.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    made.attributes[0].name = "target";
    made.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    made.attributes[1].name = "user";
    made.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return made;
  }();
  return &schema;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;
using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

// The system's message as it stands in a sentence: trimmed, without its final full stops.
std::string reason_of(const GError* error) {
  std::string_view text = error != nullptr && error->message != nullptr ? error->message : "unknown error";
  text = core::trim_white_space(text);
  while (text.ends_with('.')) text.remove_suffix(1);
  return std::string(core::trim_white_space_end(text));
}

// "{sentence} ({reason})." for a failure of the keyring.
std::unexpected<std::string> failure(std::string_view sentence, const GError* error) {
  return std::unexpected(std::string(sentence) + " (" + reason_of(error) + ").");
}

constexpr std::string_view cannot_read = "The saved sign-in can't be read";
constexpr std::string_view cannot_save = "The sign-in can't be saved in the system keyring";
constexpr std::string_view cannot_remove = "The saved sign-in can't be removed";

// The attributes point into the caller's texts, which outlive the table.
AttributesPtr attributes(const std::string& target, const std::string* user = nullptr) {
  GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(table, const_cast<char*>("target"), const_cast<char*>(target.c_str()));
  if (user != nullptr) g_hash_table_insert(table, const_cast<char*>("user"), const_cast<char*>(user->c_str()));
  return AttributesPtr(table);
}

// The session's Secret Service, never another backend: no file stands in for a keyring.
std::expected<ServicePtr, ErrorPtr> open_service() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (service == nullptr) return std::unexpected(ErrorPtr(error));
  return ServicePtr(service);
}

// A buffer for a secret of any bytes, NULs included: its length is kept just before it,
// since the value hands only the secret's start to the function that frees it.
char* secret_buffer(std::string_view secret) {
  auto* block = static_cast<char*>(g_malloc(sizeof(std::size_t) + secret.size() + 1));
  std::size_t size = secret.size();
  std::memcpy(block, &size, sizeof size);
  char* bytes = block + sizeof size;
  std::memcpy(bytes, secret.data(), secret.size());
  bytes[secret.size()] = '\0';
  return bytes;
}

void wipe_and_free(gpointer secret) {
  char* block = static_cast<char*>(secret) - sizeof(std::size_t);
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  wipe_bytes(block, sizeof size + size + 1);
  g_free(block);
}

// Whether an entry found by target is the one just stored: our user name and schema, and
// no other attribute.
bool is_stored_entry(SecretItem* item, const std::string& target, const std::string& user) {
  AttributesPtr found(secret_item_get_attributes(item));
  if (found == nullptr) return false;
  GHashTableIter iter;
  gpointer key = nullptr;
  gpointer value = nullptr;
  g_hash_table_iter_init(&iter, found.get());
  bool has_user = false;
  while (g_hash_table_iter_next(&iter, &key, &value)) {
    std::string_view name = static_cast<const char*>(key);
    std::string_view text = static_cast<const char*>(value);
    if (name == "target") {
      if (text != target) return false;
    } else if (name == "user") {
      if (text != user) return false;
      has_user = true;
    } else if (name != "xdg:schema" || text != schema_name) {
      return false;
    }
  }
  return has_user;
}

}  // namespace

std::expected<std::optional<SecretText>, std::string> credential_read(std::string_view target) {
  auto service = open_service();
  if (!service) return failure(cannot_read, service.error().get());
  std::string name(target);
  GError* raw_error = nullptr;
  ValuePtr value(secret_service_lookup_sync(service->get(), credential_schema(), attributes(name).get(), nullptr,
                                            &raw_error));
  ErrorPtr error(raw_error);
  if (error) return failure(cannot_read, error.get());
  if (!value) return std::optional<SecretText>();
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  SecretText secret(std::string_view(bytes, length));
  if (!core::is_valid_utf8(secret.view())) return std::unexpected(std::string("The saved sign-in is damaged."));
  return std::optional<SecretText>(std::move(secret));
}

std::expected<void, std::string> credential_write(std::string_view target, std::string_view user,
                                                  std::string_view secret) {
  if (secret.size() > max_secret_bytes) {
    return std::unexpected(std::string("The sign-in is too large to save in the system keyring."));
  }
  auto service = open_service();
  if (!service) return failure(cannot_save, service.error().get());

  // A buffer of our own, wiped when the value lets it go, whether or not the store works.
  ValuePtr value(
      secret_value_new_full(secret_buffer(secret), static_cast<gssize>(secret.size()), "text/plain", wipe_and_free));

  std::string name(target);
  std::string user_name(user);
  GError* raw_error = nullptr;
  gboolean stored = secret_service_store_sync(service->get(), credential_schema(), attributes(name, &user_name).get(),
                                              SECRET_COLLECTION_DEFAULT, name.c_str(), value.get(), nullptr,
                                              &raw_error);
  value.reset();
  ErrorPtr error(raw_error);
  if (!stored) return failure(cannot_save, error.get());

  // One target name is one entry: others with the same target (another user name, or
  // written by another program) go, so that a read cannot find an older secret.
  raw_error = nullptr;
  GList* found = secret_service_search_sync(service->get(), credential_schema(), attributes(name).get(),
                                            SECRET_SEARCH_ALL, nullptr, &raw_error);
  error.reset(raw_error);
  if (error) return failure(cannot_save, error.get());
  std::expected<void, std::string> result;
  for (GList* entry = found; entry != nullptr; entry = entry->next) {
    auto* item = static_cast<SecretItem*>(entry->data);
    if (!result || is_stored_entry(item, name, user_name)) continue;
    raw_error = nullptr;
    if (!secret_item_delete_sync(item, nullptr, &raw_error)) {
      error.reset(raw_error);
      result = failure(cannot_save, error.get());
    }
  }
  g_list_free_full(found, g_object_unref);
  return result;
}

std::expected<void, std::string> credential_delete(std::string_view target) {
  auto service = open_service();
  if (!service) return failure(cannot_remove, service.error().get());
  std::string name(target);
  GError* raw_error = nullptr;
  // False without an error means there was nothing to remove.
  secret_service_clear_sync(service->get(), credential_schema(), attributes(name).get(), nullptr, &raw_error);
  ErrorPtr error(raw_error);
  if (error) return failure(cannot_remove, error.get());
  return {};
}

}  // namespace fotarium::platform::secrets
