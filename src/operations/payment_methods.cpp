/*
 * Finds the payment methods by trying the front desk's own list, then one further source chosen by
 * permission, with an empty list when that fails.
 */
#include "operations/payment_methods.h"

#include "auth/session_check.h"

namespace korvane::operations {

nlohmann::json load_payment_methods(const OperationsCloud& cloud, const database::LocalSessionProfile& profile) {
  if (auto own = get_value(cloud, "stays/payment-methods")) return std::move(*own);

  // "pos.view" decides first: for a profile holding both permissions, a failed bootstrap ends in
  // an empty list and the settings are not asked.
  if (auth::has_permission(profile, "pos.view")) {
    auto bootstrap = get_value(cloud, "pos/RESTAURANT/bootstrap");
    if (!bootstrap || !bootstrap->is_object()) return nlohmann::json::array();
    const auto found = bootstrap->find("paymentMethods");
    return found == bootstrap->end() ? nlohmann::json::array() : *found;
  }
  if (auth::has_permission(profile, "settings.manage")) {
    auto settings = get_value(cloud, "settings/payment-methods");
    return settings ? std::move(*settings) : nlohmann::json::array();
  }
  return nlohmann::json::array();
}

bool may_use_payment_methods(const database::LocalSessionProfile& profile) {
  return auth::has_permission(profile, "stays.view") || auth::has_permission(profile, "payments.receive");
}

}  // namespace korvane::operations
