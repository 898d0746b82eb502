#pragma once
#include <nlohmann/json.hpp>

#include "database/local_session_profile.h"
#include "operations/operations_cloud.h"

namespace korvane::operations {

// The payment methods a stay may be settled with, from the first source that
// answers: the front desk's own list, else (by permission) the restaurant's
// point-of-sale bootstrap or the settings list. Never fails. The value is
// passed on as the source gave it, whatever its type (a null list included),
// for the page to refuse: an empty list in its place would read as "this
// hotel takes no payments" rather than as a reply it cannot use.
[[nodiscard]] nlohmann::json load_payment_methods(const OperationsCloud& cloud,
                                                  const database::LocalSessionProfile& profile);

// Whether the front desk asks for payment methods at all: only a user who may
// see stays or take payments uses them, and the cloud refuses the list to
// anyone else (a housekeeper who only sees rooms).
[[nodiscard]] bool may_use_payment_methods(const database::LocalSessionProfile& profile);

}  // namespace korvane::operations
