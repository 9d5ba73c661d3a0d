/*
 * Keeps one secret per pair of service and user name in the desktop's Secret Service through
 * libsecret's blocking calls. Each operation follows the same path: it opens a connection, builds
 * the attribute table that identifies the entry, makes the call and turns a GError into a
 * CredentialStoreError. No connection or secret is held between calls, so a service that starts
 * later is found by the next call. The small deleters let unique_ptr release the GLib and
 * libsecret objects on each return path.
 */
#include "platform/linux/secret_service_store.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace parlune::platform {
namespace {

// An entry's attributes are its service and its user name; the schema name is
// checked too, so entries of other programs never match.
const SecretSchema kSchema = {"mirtoai-desktop.GenericCredential",
                              SECRET_SCHEMA_NONE,
                              {
                                  {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                              },
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

// unique_ptr never calls its deleter on null, so these deleters need no null check although the
// GLib functions they call do not take null.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

using Service = std::unique_ptr<SecretService, GObjectUnref>;
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;
using Value = std::unique_ptr<SecretValue, SecretValueUnref>;
using Error = std::unique_ptr<GError, ErrorFree>;

// Takes ownership of `raw` and frees it on return, so callers must not use the error afterwards. A
// null error is allowed and leaves just the prefix: "unavailable" becomes "Secret Service
// unavailable".
CredentialStoreError store_error(std::string_view what, GError* raw) {
  Error error(raw);
  std::string message = "Secret Service " + std::string(what);
  if (error && error->message != nullptr) message += ": " + std::string(error->message);
  return CredentialStoreError{std::move(message)};
}

// The service connection with an open session, or the reason there is none
// (no D-Bus session, no Secret Service running).
Result<Service, CredentialStoreError> connect() {
  GError* error = nullptr;
  Service service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
  if (!service) return unexpected(store_error("unavailable", error));
  return service;
}

// Both texts are copied, since the table keeps pointers to NUL-terminated text.
struct EntryAttributes {
  // c_str() supplies the terminating NUL that a string_view does not promise. The final nullptr
  // ends the variadic list of name and value pairs.
  EntryAttributes(std::string_view service_name, std::string_view user_name)
      : service(service_name),
        user(user_name),
        table(secret_attributes_build(&kSchema, "service", service.c_str(), "username", user.c_str(), nullptr)) {}

  // Members are initialised in this order, not in that of the initialiser list. The table reads
  // both strings, so it has to stay declared after them.
  std::string service;
  std::string user;
  Attributes table;
};

}  // namespace

Result<std::optional<std::string>, CredentialStoreError> SecretServiceStore::read(std::string_view service,
                                                                                  std::string_view user) {
  auto connection = connect();
  if (!connection) return unexpected(std::move(connection.error()));
  const EntryAttributes entry(service, user);
  GError* error = nullptr;
  Value value(secret_service_lookup_sync(connection->get(), &kSchema, entry.table.get(), nullptr, &error));
  // A null value alone is ambiguous, so the error is checked first: an error is a failure, while
  // null without an error means no such entry and yields an empty optional.
  if (error != nullptr) return unexpected(store_error("lookup failed", error));
  if (!value) return std::optional<std::string>{};
  gsize length = 0;
  // The bytes belong to `value`, so they are copied into the string before it is released. The
  // explicit length keeps any zero bytes inside the secret.
  const gchar* bytes = secret_value_get(value.get(), &length);
  return std::optional<std::string>(std::string(bytes, length));
}

// Storing under attributes that already exist in the collection updates that entry instead of
// adding a second one.
Result<void, CredentialStoreError> SecretServiceStore::write(std::string_view service, std::string_view user,
                                                             std::string_view secret) {
  auto connection = connect();
  if (!connection) return unexpected(std::move(connection.error()));
  const EntryAttributes entry(service, user);
  // The label is only what a password manager displays; lookups go by the attributes. User "alice"
  // and service "mail" give "alice.mail".
  const std::string label = entry.user + "." + entry.service;
  // The size is passed because a string_view need not end in NUL; a length of -1 would make
  // libsecret search for one.
  Value value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  GError* error = nullptr;
  if (!secret_service_store_sync(connection->get(), &kSchema, entry.table.get(), SECRET_COLLECTION_DEFAULT,
                                 label.c_str(), value.get(), nullptr, &error)) {
    return unexpected(store_error("store failed", error));
  }
  return {};
}

Result<void, CredentialStoreError> SecretServiceStore::remove(std::string_view service, std::string_view user) {
  auto connection = connect();
  if (!connection) return unexpected(std::move(connection.error()));
  const EntryAttributes entry(service, user);
  GError* error = nullptr;
  // False without an error means there was nothing to remove.
  secret_service_clear_sync(connection->get(), &kSchema, entry.table.get(), nullptr, &error);
  if (error != nullptr) return unexpected(store_error("removal failed", error));
  return {};
}

}  // namespace parlune::platform
