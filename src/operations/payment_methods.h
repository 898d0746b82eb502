#pragma once
#include <nlohmann/json.hpp>

#include "database/local_session_profile.h"
#include "operations/operations_cloud.h"

namespace korvane::operations {

// The payment methods a stay may be settled with, from the first source that
// answers with a list: the front desk's own list, else (by permission) the
// restaurant's point-of-sale bootstrap or the settings list. Never fails and
// always answers a list: a source that is down, refuses, or answers anything
// but a list counts as no answer, so no other value is kept or cached as if
// it were the list.
[[nodiscard]] nlohmann::json load_payment_methods(const OperationsCloud& cloud,
                                                  const database::LocalSessionProfile& profile);

}  // namespace korvane::operations
