#include "operations/payment_methods.h"

#include "auth/session_check.h"

namespace korvane::operations {

namespace {

nlohmann::json list_or_empty(const nlohmann::json* value) {
  return value != nullptr && value->is_array() ? *value : nlohmann::json::array();
}

}  // namespace

nlohmann::json load_payment_methods(const OperationsCloud& cloud, const database::LocalSessionProfile& profile) {
  if (auto own = get_value(cloud, "stays/payment-methods"); own && own->is_array()) return std::move(*own);

  if (auth::has_permission(profile, "pos.view")) {
    auto bootstrap = get_value(cloud, "pos/RESTAURANT/bootstrap");
    if (!bootstrap || !bootstrap->is_object()) return nlohmann::json::array();
    const auto found = bootstrap->find("paymentMethods");
    return list_or_empty(found == bootstrap->end() ? nullptr : &*found);
  }
  if (auth::has_permission(profile, "settings.manage")) {
    auto settings = get_value(cloud, "settings/payment-methods");
    return list_or_empty(settings ? &*settings : nullptr);
  }
  return nlohmann::json::array();
}

}  // namespace korvane::operations
