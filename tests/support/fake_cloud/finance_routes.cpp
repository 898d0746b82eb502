// The Owner/MD House Account on the hotel model: the monthly statement,
// the approvers, settlements (idempotent by client reference; never more than
// the balance owed; never approved by the caller) and reversals.
#include "support/fake_cloud/hotel_json.h"
#include "support/fake_cloud/owner_house_postings.h"

namespace korvane::testing {

namespace {

// The length check comes first, so month[4] is within the text and a short form such as "2024-5"
// is refused. Adding "-01" lets the day parser judge the month number: "2024-05" is tried as
// "2024-05-01".
bool valid_month(const std::string& month) {
  return month.size() == 7 && month[4] == '-' && parse_day(month + "-01").has_value();
}

// Goes through the entries once, listing those of the month and adding up their amounts, then adds
// the accounts and approvers a settlement can name. The outstanding balance is asked for up to day
// 31 even in shorter months: as text, "2024-02-31" sorts after every real day of February and
// before "2024-03-01".
Reply statement(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  const std::string month = request.get_param_value("month");
  if (!valid_month(month)) return refuse(422, "OWNER_HOUSE_MONTH_INVALID", "Give the month as YYYY-MM.");
  Hundredths standard = 0;
  Hundredths discounts = 0;
  Hundredths costs = 0;
  Hundredths settlements = 0;
  nlohmann::json transactions = nlohmann::json::array();
  for (const OwnerHouseEntry& entry : hotel.owner_house) {
    // Dates are kept as YYYY-MM-DD text, so the month is a plain prefix: "2024-05-17" belongs to
    // "2024-05".
    if (!entry.transaction_date.starts_with(month)) continue;
    transactions.push_back(owner_house_entry_json(caller.state, entry));
    // The entry is already listed at this point, so a reversed one still shows in the statement
    // but adds nothing to the totals.
    if (entry.status != "POSTED") continue;
    // A settlement counts only by its charged amount. Its standard_total holds the same figure and
    // would inflate the standard value if it were added there.
    if (entry.is_settlement()) {
      settlements += entry.charged;
    } else {
      standard += entry.standard_total;
      discounts += entry.discount;
      costs += entry.cost;
    }
  }
  nlohmann::json accounts = nlohmann::json::array();
  for (const SettlementAccount& account : hotel.settlement_accounts) {
    accounts.push_back({{"id", account.id}, {"code", account.code}, {"name", account.name}});
  }
  // The balance owed at the end of the month (to date for this month).
  const Hundredths outstanding = hotel.owner_house_balance(month + "-31");
  // The costs go out through decimal_number and the other sums through decimal_text, so a reader
  // must not expect one JSON type for all of them.
  return ok({{"month", month},
             {"currency", hotel.currency},
             {"summary",
              {{"outstandingBalance", decimal_text(outstanding)},
               {"standardValue", decimal_text(standard)},
               {"discounts", decimal_text(discounts)},
               {"costs", decimal_number(costs)},
               {"settlements", decimal_text(settlements)},
               {"quarterPerformanceFeeAdjustment", 0}}},
             {"transactions", transactions},
             {"references", {{"approvers", owner_house_approvers_json(caller.state)}, {"settlementAccounts", accounts}}}});
}

// Checks everything before it creates an entry, so a refused settlement leaves the hotel
// unchanged. The client reference is looked up before the other fields are checked: a repeat sent
// after the whole balance was settled would otherwise be refused for exceeding what is owed.
Reply settle(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  const auto body = object_body(request);
  if (!body) return invalid("The request body must be a JSON object.");
  const auto reference = text_member(*body, "clientReference");
  if (!reference || reference->empty()) return invalid("clientReference is required.");
  for (const OwnerHouseEntry& entry : hotel.owner_house) {
    // A match answers with the stored entry, whatever amount or other fields the repeat carries,
    // and with the balance as it is now rather than as it was then. Reversed entries match too, so
    // a reversal does not free the reference.
    if (entry.client_reference == *reference) {
      return ok({{"transaction", owner_house_entry_json(caller.state, entry)},
                 {"outstandingBalance", decimal_text(hotel.owner_house_balance())}});
    }
  }
  // A missing amount and one that cannot be read end in the same refusal. The value is in
  // hundredths, so 12.50 is 1250.
  const auto amount = body->contains("amount") ? read_decimal((*body)["amount"]) : std::nullopt;
  if (!amount || *amount <= 0) return invalid("The amount must be above 0.");
  const auto beneficiary = text_member(*body, "beneficiary");
  const auto settlement_reference = text_member(*body, "settlementReference");
  const auto approval = text_member(*body, "approvalReference");
  const auto purpose = text_member(*body, "purpose");
  // Lengths are measured without surrounding blanks, so a text of spaces does not pass, but the
  // beneficiary is stored as it was sent.
  if (!beneficiary || trimmed(*beneficiary).size() < 2) return invalid("The beneficiary needs at least 2 characters.");
  if (!settlement_reference || trimmed(*settlement_reference).size() < 2) {
    return invalid("The settlement reference needs at least 2 characters.");
  }
  if (!approval || trimmed(*approval).size() < 2) return invalid("The approval reference needs at least 2 characters.");
  if (!purpose || trimmed(*purpose).size() < 3) return invalid("The purpose needs at least 3 characters.");
  const auto account_id = text_member(*body, "paymentAccountId");
  if (!account_id || hotel.settlement_account(*account_id) == nullptr) {
    return refuse(422, "OWNER_HOUSE_ACCOUNT_NOT_FOUND", "Choose the cash or bank account that received the money.");
  }
  const auto date = text_member(*body, "transactionDate");
  // The length check keeps out texts that are not exactly ten characters long before the parser
  // sees them.
  const auto day = date && date->size() == 10 ? parse_day(*date) : std::nullopt;
  if (!day) return invalid("The date must be YYYY-MM-DD.");
  // Compared with the hotel's own clock, not the system's; today itself is allowed.
  if (*day > hotel.clock.today()) return invalid("The date cannot be in the future.");
  // A value here is the refusal to send back. The entry below reads approvedById without checking
  // it, so it relies on this call having refused a missing one.
  if (auto refused = check_owner_house_approver(caller, text_member(*body, "approvedById"))) return *refused;
  // The limit is the balance without a cut-off date, even when the settlement is dated in the
  // past. Settling exactly what is owed passes: with 25000 hundredths owed, 25000 is accepted and
  // 25001 refused.
  const Hundredths owed = hotel.owner_house_balance();
  if (*amount > owed) {
    return refuse(409, "OWNER_HOUSE_SETTLEMENT_EXCEEDS_BALANCE",
                  "The settlement is more than the " + hotel.currency + " " + decimal_text(owed) + " owed.");
  }
  OwnerHouseEntry entry;
  entry.id = new_record_id();
  entry.transaction_number = next_owner_house_number(hotel);
  entry.transaction_date = day_text(*day);
  entry.type = "OWNER_SETTLEMENT";
  entry.beneficiary = *beneficiary;
  entry.revenue_centre = "FINANCE";
  entry.item_description = *purpose;
  entry.standard_total = *amount;
  entry.charged = *amount;
  entry.source_type = "SETTLEMENT";
  entry.source_label = "Settlement " + trimmed(*settlement_reference);
  entry.approved_by_id = *text_member(*body, "approvedById");
  // Swaps the first three characters of the transaction number for the journal prefix: "XX-0042"
  // would become "JV-0042". substr throws on a number shorter than three characters, so a change
  // to the numbering has to keep a prefix of that length.
  entry.journal_number = "JV-" + entry.transaction_number.substr(3);
  entry.client_reference = *reference;
  entry.payment_account_id = *account_id;
  entry.settlement_reference = *settlement_reference;
  entry.purpose = *purpose;
  hotel.owner_house.push_back(entry);
  // Both parts are read after the entry was added, so the balance returned already takes the new
  // settlement into account.
  return created({{"transaction", owner_house_entry_json(caller.state, hotel.owner_house.back())},
                  {"outstandingBalance", decimal_text(hotel.owner_house_balance())}});
}

// Marks the entry in place instead of adding a counter-entry, which is why statement() leaves out
// whatever is not POSTED. An unknown transaction is reported first, then a missing or short
// reason, then an earlier reversal. The entry pointer leads into the hotel's records, so nothing
// may be added to them while it is in use.
Reply reverse(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  OwnerHouseEntry* entry = hotel.owner_house_entry(request.matches[1].str());
  if (entry == nullptr) return not_found("OWNER_HOUSE_TRANSACTION_NOT_FOUND", "This transaction does not exist.");
  const auto body = object_body(request);
  const auto reason = body ? text_member(*body, "reason") : std::nullopt;
  if (!reason || trimmed(*reason).size() < 4) return invalid("Give a reversal reason of at least 4 characters.");
  // Refusing a second reversal also keeps the first reason from being overwritten.
  if (entry->status == "REVERSED") {
    return refuse(409, "OWNER_HOUSE_TRANSACTION_ALREADY_REVERSED",
                  "Transaction " + entry->transaction_number + " is already reversed.");
  }
  entry->status = "REVERSED";
  entry->reversal_reason = trimmed(*reason);
  return ok({{"transaction", owner_house_entry_json(caller.state, *entry)},
             {"outstandingBalance", decimal_text(hotel.owner_house_balance())}});
}

}  // namespace

// Binds the handlers to their paths, each with the permission names given to model_route. Settling
// and reversing name different ones, so a test user needs both to do both.
void add_finance_routes(RouteTable& routes) {
  CloudState& state = routes.state();
  routes.get("finance/owner-house", model_route(state, {"finance.view"}, statement));
  routes.get("finance/owner-house/approvers",
             model_route(state, {"finance.view", "finance.owner_house.manage"},
                         [](Caller& caller, const httplib::Request&) { return ok(owner_house_approvers_json(caller.state)); }));
  routes.post("finance/owner-house/settlements", model_route(state, {"finance.owner_house.manage"}, settle));
  // The group matches one path segment, the transaction's id, which reverse() reads as matches[1];
  // another group placed before it would shift that index.
  routes.post("finance/owner-house/transactions/([^/]+)/reverse", model_route(state, {"finance.reverse"}, reverse));
}

}  // namespace korvane::testing
