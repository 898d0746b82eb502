/*
 * Stores, reads and deletes credentials through libsecret's blocking calls. Each operation opens
 * the default collection first and gives up if it is missing or locked. Reading and deleting then
 * search it with find_items, while writing creates the item directly and lets it replace an old
 * one. All three match on the attributes from entry_attributes, so what one stores the others
 * find. No libsecret object is held in the class between calls: the smart pointers release them,
 * and ErrorSlot turns a GError into the text of a VaultError.
 */
#include "platform/linux/secret_service_vault.h"

#include <memory>

#include <libsecret/secret.h>

#include "common/utf8.h"

namespace korvane::platform {

namespace {

// The schema name takes part in matching because the flag is SECRET_SCHEMA_NONE. Changing it, or
// an attribute name, would leave items already stored unfindable. The entry with a null name ends
// the attribute list.
const SecretSchema& credential_schema() {
  static const SecretSchema schema = {
      "com.tavorendiquist.korvane.erp.Credential",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
  };
  return schema;
}

// unique_ptr skips its deleter for a null pointer, so this and the deleters below need no null
// check.
struct ObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
template <typename T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct HashTableUnref {
  void operator()(GHashTable* table) const noexcept { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct ValueUnref {
  void operator()(SecretValue* value) const noexcept { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

// Frees the list and drops its reference on each item, so an item borrowed from the list must not
// be used after the list is gone. GLib's empty list is a null pointer, so a null ItemListPtr means
// no match.
struct ItemListFree {
  void operator()(GList* list) const noexcept { g_list_free_full(list, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

// Receives a GError out-parameter and owns what was put there.
class ErrorSlot {
 public:
  ~ErrorSlot() {
    if (raw_ != nullptr) g_error_free(raw_);
  }
  // GLib expects the pointer to be null when a call starts, so a slot may serve a second call only
  // if the first set no error, as in open_default_collection.
  GError** out() { return &raw_; }
  [[nodiscard]] bool set() const { return raw_ != nullptr; }
  // With the message "timed out", "search failed" becomes "search failed: timed out"; with no
  // error set, the phrase stands alone.
  [[nodiscard]] std::string describe(std::string_view what) const {
    std::string text(what);
    if (raw_ != nullptr && raw_->message != nullptr) text.append(": ").append(raw_->message);
    return text;
  }

 private:
  GError* raw_ = nullptr;
};

std::unexpected<VaultError> fail(std::string detail) {
  return std::unexpected(VaultError{std::move(detail)});
}

// The default collection, unlocked. libsecret would unlock a locked one
// through a prompt; a background process has no one to answer it, so a
// locked collection is reported instead and no prompt is ever started.
std::expected<ObjectPtr<SecretCollection>, VaultError> open_default_collection() {
  ErrorSlot error;
  ObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
  if (!service) return fail(error.describe("secret service unreachable"));

  // A fresh proxy each time (collections are not loaded into the service),
  // so the locked state read below is current.
  ObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
      service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
  // The error is tested before the pointer because a null collection without an error is a
  // different case: the alias points to nothing.
  if (error.set()) return fail(error.describe("default collection unavailable"));
  if (!collection) return fail("the secret service has no default collection");
  if (secret_collection_get_locked(collection.get())) return fail("the default collection is locked");
  return collection;
}

// The account is stored under "user". The closing nullptr ends the variable argument list.
AttributesPtr entry_attributes(const VaultEntry& entry) {
  return AttributesPtr(secret_attributes_build(&credential_schema(), "service", entry.service.c_str(),
                                               "user", entry.account.c_str(), nullptr));
}

// An empty result is a success holding a null list. Neither caller passes SECRET_SEARCH_UNLOCK,
// which keeps the search from starting an unlock prompt.
std::expected<ItemListPtr, VaultError> find_items(SecretCollection* collection, const VaultEntry& entry,
                                                  SecretSearchFlags flags) {
  AttributesPtr attributes = entry_attributes(entry);
  if (!attributes) return fail("entry attributes could not be built");
  ErrorSlot error;
  ItemListPtr items(secret_collection_search_sync(collection, &credential_schema(), attributes.get(),
                                                  flags, nullptr, error.out()));
  if (error.set()) return fail(error.describe("search failed"));
  return items;
}

}  // namespace

std::expected<std::optional<std::string>, VaultError> SecretServiceVault::read_secret(
    const VaultEntry& entry) {
  auto collection = open_default_collection();
  if (!collection) return std::unexpected(std::move(collection.error()));
  // Without SECRET_SEARCH_ALL at most one item comes back, so looking at the head of the list is
  // enough.
  auto items = find_items(collection->get(), entry, SECRET_SEARCH_LOAD_SECRETS);
  if (!items) return std::unexpected(std::move(items.error()));
  if (!*items) return std::optional<std::string>{};  // no item: the one "missing" answer

  auto* item = static_cast<SecretItem*>((*items)->data);
  if (secret_item_get_locked(item)) return fail("the item is locked");
  ValuePtr value(secret_item_get_secret(item));
  // The search may return an item whose secret was not loaded, so it is loaded explicitly once and
  // then fetched again.
  if (!value) {
    ErrorSlot error;
    if (!secret_item_load_secret_sync(item, nullptr, error.out())) {
      return fail(error.describe("secret could not be loaded"));
    }
    value.reset(secret_item_get_secret(item));
    if (!value) return fail("secret could not be loaded");
  }

  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // The length comes from libsecret, not from a terminator, so embedded zero bytes survive. A null
  // pointer is read as an empty secret.
  const std::string_view secret(bytes == nullptr ? "" : bytes, bytes == nullptr ? 0 : length);
  if (!common::is_valid_utf8(secret)) return fail("secret is not UTF-8 text");
  return std::optional<std::string>(std::string(secret));
}

std::expected<void, VaultError> SecretServiceVault::write_secret(const VaultEntry& entry,
                                                                 std::string_view secret) {
  // Unacceptable text is turned away before the secret service is contacted.
  if (auto checked = check_secret_text(secret); !checked) return checked;
  auto collection = open_default_collection();
  if (!collection) return std::unexpected(std::move(collection.error()));

  AttributesPtr attributes = entry_attributes(entry);
  if (!attributes) return fail("entry attributes could not be built");
  // secret_value_new copies into libsecret's own wiped memory.
  ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  ErrorSlot error;
  // SECRET_ITEM_CREATE_REPLACE overwrites an item with the same attributes; without it, repeated
  // writes would pile up duplicates. target_name is only the label and plays no part in lookups.
  ObjectPtr<SecretItem> item(secret_item_create_sync(collection->get(), &credential_schema(),
                                                     attributes.get(), entry.target_name.c_str(),
                                                     value.get(), SECRET_ITEM_CREATE_REPLACE,
                                                     nullptr, error.out()));
  if (!item) return fail(error.describe("secret could not be stored"));
  return {};
}

std::expected<bool, VaultError> SecretServiceVault::delete_secret(const VaultEntry& entry) {
  auto collection = open_default_collection();
  if (!collection) return std::unexpected(std::move(collection.error()));
  // SECRET_SEARCH_ALL returns every match, so duplicates go too and none is left for a later read
  // to find.
  auto items = find_items(collection->get(), entry, SECRET_SEARCH_ALL);
  if (!items) return std::unexpected(std::move(items.error()));
  bool deleted = false;
  for (GList* node = items->get(); node != nullptr; node = node->next) {
    ErrorSlot error;
    if (!secret_item_delete_sync(static_cast<SecretItem*>(node->data), nullptr, error.out())) {
      // Stops at the first failure; items deleted before it stay deleted.
      return fail(error.describe("secret could not be deleted"));
    }
    deleted = true;
  }
  // False means that nothing matched, which is not an error.
  return deleted;
}

}  // namespace korvane::platform
