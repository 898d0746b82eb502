#pragma once
// A change that must survive an outage: queued in the outbox first, then
// sent at once; the reply says whether the cloud took it, whether it waits
// for the next synchronisation, or whether it was refused and kept as a
// conflict.
#include <expected>

#include "auth/desktop_auth_error.h"
#include "operations/operational_records.h"
#include "operations/operations_cloud.h"

namespace korvane::operations {

[[nodiscard]] std::expected<MutationResult, auth::DesktopAuthError> submit_operational_mutation(
    const OperationsCloud& cloud, const OperationalMutationInput& input);

}  // namespace korvane::operations
