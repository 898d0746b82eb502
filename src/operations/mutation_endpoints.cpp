#include "operations/mutation_endpoints.h"

#include <cstdlib>

namespace korvane::operations {

const sync::OperationalEndpoint& mutation_endpoint(OperationalMutationKind kind) {
  const sync::OperationalEndpoint* endpoint = sync::operational_endpoint(mutation_kind_name(kind));
  // The kinds and the table are both fixed at build time; a kind without a
  // row is a programming error, caught by the tests.
  if (endpoint == nullptr) std::abort();
  return *endpoint;
}

std::string_view required_mutation_permission(OperationalMutationKind kind, const nlohmann::json& payload) {
  if (kind != OperationalMutationKind::InventoryMovement) return mutation_endpoint(kind).permission;
  std::string_view movement_type;
  if (payload.is_object()) {
    const auto found = payload.find("movementType");
    if (found != payload.end() && found->is_string()) movement_type = found->get_ref<const std::string&>();
  }
  if (movement_type == "ADJUSTMENT_OUT") return "inventory.adjust";
  if (movement_type == "ADJUSTMENT_IN" || movement_type == "OPENING_BALANCE" ||
      movement_type == "PURCHASE_RECEIPT") {
    return "inventory.receive";
  }
  return "inventory.issue";
}

}  // namespace korvane::operations
