// Stock, attendance and assets on the hotel model, and the three of their
// changes the workstation queues. Each carries a client reference: a repeat
// of a reference answers what the first request made and changes nothing
// (a stock movement, an attendance record, an asset move). Without one (a
// change queued by an older workstation), an attendance record of the same
// employee and day replaces the earlier one, and an asset that is already
// where the movement would take it is refused with its already-applied code,
// which the replay counts as done.
#include <set>

#include "support/fake_cloud/hotel_json.h"
#include "support/fake_cloud/replay_routes.h"
#include "support/fake_cloud/route_table.h"

namespace korvane::testing {

namespace {

// Serves the stock, attendance and asset screens from the hotel model, with JSON builders first,
// then the handlers, then the route table. The bootstrap and list handlers only read, while
// record_movement, record_attendance and move_asset change the model. Those three validate, look
// for an earlier use of the client reference, and write after the last possible refusal, so a
// refused request leaves the model as it was. How a reference is remembered differs: on the stock
// movement itself, in a map from reference to attendance record, and in a list of asset movements.
const std::set<std::string> kStockIn = {"RETURN_IN", "ADJUSTMENT_IN", "OPENING_BALANCE", "PURCHASE_RECEIPT"};
// Together with kStockIn this decides the sign of a movement in record_movement. A type in neither
// set is refused, so a new type has to be added to one of them, and to movement_permission if the
// issue permission does not suit it.
const std::set<std::string> kStockOut = {"STOCK_OUT", "WASTAGE", "RETURN_OUT", "ADJUSTMENT_OUT"};
const std::set<std::string> kAttendanceStatuses = {"PRESENT", "LATE", "ABSENT", "HALF_DAY", "ON_LEAVE"};

nlohmann::json department_json(HotelModel& hotel, const std::string& id) {
  // An id without a department gives null, so employees and assets with a dangling department
  // still render.
  const Department* found = hotel.department(id);
  return found != nullptr ? nlohmann::json{{"id", found->id}, {"code", found->code}, {"name", found->name}}
                          : nlohmann::json(nullptr);
}

nlohmann::json product_json(const Product& product) {
  return {{"id", product.id},
          {"name", product.name},
          {"sku", product.sku},
          {"reorderLevel", decimal_text(product.reorder_level)},
          {"unitOfMeasure",
           {{"symbol", product.unit_symbol.empty() ? nlohmann::json(nullptr) : nlohmann::json(product.unit_symbol)},
            {"name", product.unit_name}}}};
}

// The quantity is the positive amount that was asked for, also for outgoing stock; a reader has to
// take the direction from movementType.
nlohmann::json movement_json(const StockMovement& movement) {
  return {{"id", movement.id},
          {"storeId", movement.store_id},
          {"productId", movement.product_id},
          {"movementType", movement.movement_type},
          {"quantity", decimal_text(movement.quantity)},
          {"clientReference", text_or_null(movement.client_reference)},
          {"referenceType", text_or_null(movement.reference_type)},
          {"referenceId", text_or_null(movement.reference_id)},
          {"createdAt", movement.created_at}};
}

nlohmann::json employee_json(HotelModel& hotel, const Employee& employee) {
  return {{"id", employee.id},
          {"employeeNumber", employee.employee_number},
          {"firstName", employee.first_name},
          {"lastName", employee.last_name},
          {"jobTitle", employee.job_title},
          {"employmentStatus", employee.employment_status},
          {"department", department_json(hotel, employee.department_id)}};
}

nlohmann::json attendance_json(HotelModel& hotel, const AttendanceRecord& record) {
  // The record is still listed when its employee cannot be found, with a null employee beside the
  // bare employeeId.
  const Employee* employee = hotel.employee(record.employee_id);
  return {{"id", record.id},
          {"employeeId", record.employee_id},
          {"workDate", record.work_date},
          {"status", record.status},
          {"clockInAt", text_or_null(record.clock_in_at)},
          {"clockOutAt", text_or_null(record.clock_out_at)},
          {"employee", employee != nullptr ? employee_json(hotel, *employee) : nlohmann::json(nullptr)}};
}

nlohmann::json asset_json(HotelModel& hotel, const Asset& asset) {
  return {{"id", asset.id},
          {"assetNumber", asset.asset_number},
          {"qrCode", asset.qr_code},
          {"name", asset.name},
          {"assetType", asset.asset_type},
          {"category", asset.category},
          {"status", asset.status},
          {"condition", asset.condition},
          {"location", asset.location},
          {"movementStatus", asset.movement_status},
          {"department", department_json(hotel, asset.department_id)}};
}

nlohmann::json departments_json(HotelModel& hotel) {
  nlohmann::json list = nlohmann::json::array();
  for (const Department& department : hotel.departments) list.push_back(department_json(hotel, department.id));
  return list;
}

// Gives the stock screen its whole starting state in one answer. lowStock counts balances, not
// products: a product that is low in two stores adds 2, and one without a balance adds nothing.
Reply inventory_bootstrap(Caller& caller, const httplib::Request&) {
  HotelModel& hotel = caller.hotel;
  nlohmann::json products = nlohmann::json::array();
  for (const Product& product : hotel.products) products.push_back(product_json(product));
  nlohmann::json stores = nlohmann::json::array();
  for (const Store& store : hotel.stores) stores.push_back({{"id", store.id}, {"name", store.name}, {"code", store.code}});
  nlohmann::json balances = nlohmann::json::array();
  int low = 0;
  for (const StockBalance& balance : hotel.balances) {
    const Product* product = hotel.product(balance.product_id);
    const Store* store = hotel.store(balance.store_id);
    // A balance whose product or store is gone is skipped before the low count, so lowStock never
    // counts a row that is not listed.
    if (product == nullptr || store == nullptr) continue;
    // Reaching the reorder level already counts as low: with a level of 10, a quantity of 10 is
    // counted and 11 is not.
    if (balance.quantity <= product->reorder_level) ++low;
    balances.push_back({{"id", balance.store_id + ":" + balance.product_id},
                        {"quantity", decimal_text(balance.quantity)},
                        {"updatedAt", balance.updated_at},
                        {"store", {{"id", store->id}, {"name", store->name}}},
                        {"product", product_json(*product)}});
  }
  nlohmann::json movements = nlohmann::json::array();
  // Movements are appended as they are recorded, so walking backwards lists the newest first.
  for (auto it = hotel.movements.rbegin(); it != hotel.movements.rend(); ++it) movements.push_back(movement_json(*it));
  return ok({{"products", products}, {"stores", stores}, {"balances", balances}, {"movements", movements},
             {"lowStock", low}});
}

// The permission a movement type needs, as the workstation decides it.
std::string movement_permission(const nlohmann::json& type) {
  // The type is compared as raw JSON, so a missing or non-string value matches nothing here and
  // falls through to the issue permission. record_movement refuses such a type later.
  if (type == "ADJUSTMENT_OUT") return "inventory.adjust";
  if (type == "ADJUSTMENT_IN" || type == "OPENING_BALANCE" || type == "PURCHASE_RECEIPT") return "inventory.receive";
  return "inventory.issue";
}

// Records one movement and adjusts the balance of its store and product. The permission depends on
// the body, so it is checked here and not in the route, and ahead of the reference lookup, so a
// repeat needs it too.
Reply record_movement(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  const auto body = object_body(request);
  if (!body) return invalid("The request body must be a JSON object.");
  if (!caller.may(movement_permission(body->value("movementType", nlohmann::json())))) {
    return refuse(403, kPermissionDeniedCode, "You do not have permission to perform this action.");
  }
  const auto reference = text_member(*body, "clientReference");
  if (!reference || reference->empty()) return invalid("clientReference is required.");
  // Searched across the whole hotel and before the other fields are checked, so a repeat gets the
  // first movement back even if its store, product or quantity has become invalid.
  for (const StockMovement& movement : hotel.movements) {
    if (movement.client_reference == *reference) return ok(movement_json(movement));
  }
  const auto type = text_member(*body, "movementType");
  if (!type || (!kStockIn.contains(*type) && !kStockOut.contains(*type))) return invalid("Choose a movement type.");
  const auto store_id = text_member(*body, "storeId");
  const auto product_id = text_member(*body, "productId");
  if (!store_id || hotel.store(*store_id) == nullptr) return refuse(422, "INVENTORY_STORE_NOT_FOUND", "This store does not exist.");
  if (!product_id || hotel.product(*product_id) == nullptr) {
    return refuse(422, "INVENTORY_PRODUCT_NOT_FOUND", "This product does not exist.");
  }
  // The contains test is needed because indexing a const JSON object with a missing key is
  // undefined behaviour.
  const auto quantity = body->contains("quantity") ? read_decimal((*body)["quantity"]) : std::nullopt;
  if (!quantity || *quantity <= 0) return invalid("The quantity must be above 0.");
  StockBalance* balance = hotel.balance(*store_id, *product_id);
  // A store that has never held the product has no balance row and counts as holding 0, so
  // incoming stock works and outgoing stock is refused.
  const Hundredths on_hand = balance != nullptr ? balance->quantity : 0;
  const Hundredths change = kStockIn.contains(*type) ? *quantity : -*quantity;
  // With 5 on hand, taking 7 gives -2 and is refused, while taking 5 gives 0 and passes. Incoming
  // stock has a positive change and does not end here as long as the balance is not negative.
  if (on_hand + change < 0) {
    return refuse(409, "INVENTORY_INSUFFICIENT_STOCK", "Only " + decimal_text(on_hand) + " are in this store.");
  }
  const std::string now = iso_utc(now_instant());
  // The row is created after the last refusal, so a refused movement does not leave an empty
  // balance behind. The pointer is taken after the push, which may move the vector's elements.
  if (balance == nullptr) {
    hotel.balances.push_back({*store_id, *product_id, 0, now});
    balance = &hotel.balances.back();
  }
  balance->quantity += change;
  balance->updated_at = now;
  // Stores the unsigned quantity, not change, along with the reference that the lookup above will
  // find on a repeat.
  hotel.movements.push_back({new_record_id(), *store_id, *product_id, *type, *quantity, *reference,
                             text_member(*body, "referenceType"), text_member(*body, "referenceId"), now});
  return created(movement_json(hotel.movements.back()));
}

Reply staff_bootstrap(Caller& caller, const httplib::Request&) {
  HotelModel& hotel = caller.hotel;
  nlohmann::json employees = nlohmann::json::array();
  for (const Employee& employee : hotel.employees) employees.push_back(employee_json(hotel, employee));
  nlohmann::json attendance = nlohmann::json::array();
  for (const AttendanceRecord& record : hotel.attendance) attendance.push_back(attendance_json(hotel, record));
  // Employees, attendance and departments come from the model. The two shifts are fixed and
  // assignments is an empty list, so nothing a test records alters them.
  return ok({{"employees", employees},
             {"attendance", attendance},
             {"shifts", nlohmann::json::array({{{"id", "shift-morning"}, {"name", "Morning"}, {"startsAt", "07:00"},
                                                {"endsAt", "15:00"}},
                                               {{"id", "shift-evening"}, {"name", "Evening"}, {"startsAt", "15:00"},
                                                {"endsAt", "23:00"}}})},
             {"assignments", nlohmann::json::array()},
             {"departments", departments_json(hotel)}});
}

// Keeps one record per employee and day: the first request for a day creates it (201), and a later
// one with a new reference or none updates it (200). Unlike in record_movement, the fields are
// validated before the reference lookup, so a repeat must be valid as well.
Reply record_attendance(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  const auto body = object_body(request);
  if (!body) return invalid("The request body must be a JSON object.");
  const auto employee = text_member(*body, "employeeId");
  const auto day = text_member(*body, "workDate");
  const auto status = text_member(*body, "status");
  if (!employee || hotel.employee(*employee) == nullptr) {
    return refuse(422, "STAFF_EMPLOYEE_NOT_FOUND", "This employee does not exist.");
  }
  // The length test holds the day to the full ten characters, so one written without its leading
  // zeros is refused whatever parse_day makes of it.
  if (!day || day->size() != 10 || !parse_day(*day)) return invalid("workDate must be YYYY-MM-DD.");
  if (!status || !kAttendanceStatuses.contains(*status)) return invalid("Choose an attendance status.");
  const auto reference = text_member(*body, "clientReference");
  const bool referenced = reference && !reference->empty();
  if (referenced) {
    // The map leads to the record as it stands now. If reference A made it PRESENT and B then
    // changed it to LATE, a repeat of A answers LATE and does not turn it back. If the record
    // cannot be found, the request goes on as a new one.
    if (const auto made = hotel.attendance_references.find(*reference); made != hotel.attendance_references.end()) {
      for (const AttendanceRecord& record : hotel.attendance) {
        if (record.id == made->second) return ok(attendance_json(hotel, record));
      }
    }
  }
  for (AttendanceRecord& record : hotel.attendance) {
    // Status and clock-in are overwritten, while the id and the clock-out time stay as they were.
    if (record.employee_id == *employee && record.work_date == *day) {
      record.status = *status;
      record.clock_in_at = text_member(*body, "clockInAt");
      // Several references may lead to the same record, so a repeat of either the creating or an
      // updating request is recognised.
      if (referenced) hotel.attendance_references[*reference] = record.id;
      return ok(attendance_json(hotel, record));
    }
  }
  hotel.attendance.push_back({new_record_id(), *employee, *day, *status, text_member(*body, "clockInAt"), std::nullopt});
  // The id is generated inside the push above, so it has to be read back from the stored record.
  if (referenced) hotel.attendance_references[*reference] = hotel.attendance.back().id;
  return created(attendance_json(hotel, hotel.attendance.back()));
}

// What a move answers: the asset, where the move took it.
nlohmann::json movement_answer(HotelModel& hotel, const Asset& asset, const std::string& movement_status) {
  // The asset's fields appear twice, at the top level and under "asset". The top-level location is
  // replaced by the movement status, while the nested one keeps the stored location. The status is
  // a parameter because a repeat reports the earlier move, which may no longer match the asset.
  nlohmann::json moved = asset_json(hotel, asset);
  moved["movementStatus"] = movement_status;
  nlohmann::json answer = moved;
  answer["location"] = movement_status;
  answer["asset"] = moved;
  return answer;
}

// Serves both directions, with check_out telling them apart. The reference lookup comes before the
// state checks; otherwise a repeated check-out would find the asset already off the premises and
// be refused with 409.
Reply move_asset(Caller& caller, const httplib::Request& request, bool check_out) {
  HotelModel& hotel = caller.hotel;
  const auto body = object_body(request);
  const auto qr_code = body ? text_member(*body, "qrCode") : std::nullopt;
  if (!qr_code || qr_code->empty()) return invalid("qrCode is required.");
  const auto reference = text_member(*body, "clientReference");
  const bool referenced = reference && !reference->empty();
  if (referenced) {
    for (const AssetMovement& made : hotel.asset_movements) {
      if (made.client_reference != *reference) continue;
      for (const Asset& moved : hotel.assets) {
        // Answers with the status recorded for that move. If A checked the asset out and it has
        // since come back, a repeat of A answers OFF_PREMISES while the asset stays ON_PREMISES.
        if (moved.id == made.asset_id) return ok(movement_answer(hotel, moved, made.movement_status));
      }
    }
  }
  Asset* asset = hotel.asset_by_qr(*qr_code);
  if (asset == nullptr) return not_found("ASSET_NOT_FOUND", "No asset carries this code.");
  // Anything other than OFF_PREMISES counts as on the premises, so an asset with another status
  // can be checked out but not in.
  const bool off_premises = asset->movement_status == "OFF_PREMISES";
  if (check_out && off_premises) {
    return refuse(409, kAssetAlreadyOffPremises, "This asset is already off the premises.");
  }
  if (!check_out && !off_premises) return refuse(409, kAssetAlreadyOnPremises, "This asset is already on the premises.");
  asset->movement_status = check_out ? "OFF_PREMISES" : "ON_PREMISES";
  // Checking in clears the purpose, so it does not outlive the absence it explained.
  asset->movement_purpose = check_out ? text_member(*body, "purpose") : std::nullopt;
  // A move without a reference leaves no entry here; a repeat of it is caught by the state checks
  // above instead.
  if (referenced) {
    hotel.asset_movements.push_back({new_record_id(), asset->id, asset->movement_status, asset->movement_purpose,
                                     *reference, iso_utc(now_instant())});
  }
  return created(movement_answer(hotel, *asset, asset->movement_status));
}

Reply assets(Caller& caller, const httplib::Request&) {
  nlohmann::json items = nlohmann::json::array();
  for (const Asset& asset : caller.hotel.assets) items.push_back(asset_json(caller.hotel, asset));
  // The paging fields are fixed and the request's query is not read: the whole list goes out as
  // page 1.
  return ok({{"items", items}, {"total", items.size()}, {"page", 1}, {"pageSize", 100}});
}

Reply asset_summary(Caller& caller, const httplib::Request&) {
  nlohmann::json categories = nlohmann::json::object();
  for (const Asset& asset : caller.hotel.assets) {
    // Indexing a category for the first time inserts a null, which the next line turns into the
    // starting counts. Three assets in one category end with 3 registered and 47 available codes.
    nlohmann::json& entry = categories[asset.category];
    if (entry.is_null()) entry = {{"registered", 0}, {"availableCodes", 50}};
    entry["registered"] = entry["registered"].get<int>() + 1;
    entry["availableCodes"] = entry["availableCodes"].get<int>() - 1;
  }
  return ok({{"totalAssets", caller.hotel.assets.size()}, {"categories", categories}});
}

}  // namespace

// Binds the handlers to their paths and permissions. The movements route lists no permission
// because record_movement picks it from the body, so that check must stay in the handler. The two
// asset routes at the end share move_asset and differ in the direction they pass.
void add_operations_routes(RouteTable& routes) {
  CloudState& state = routes.state();
  routes.get("inventory/bootstrap", model_route(state, {"inventory.view"}, inventory_bootstrap));
  routes.post("inventory/movements", model_route(state, {}, record_movement));
  routes.get("staff/bootstrap", model_route(state, {"staff.view"}, staff_bootstrap));
  routes.post("staff/attendance", model_route(state, {"attendance.manage"}, record_attendance));
  routes.get("assets", model_route(state, {"assets.view"}, assets));
  routes.get("assets/summary", model_route(state, {"assets.view"}, asset_summary));
  routes.get("assets/departments", model_route(state, {"assets.view"}, [](Caller& caller, const httplib::Request&) {
               return ok(departments_json(caller.hotel));
             }));
  routes.post("assets/check-out", model_route(state, {"assets.manage"}, [](Caller& caller, const auto& request) {
                return move_asset(caller, request, true);
              }));
  routes.post("assets/check-in", model_route(state, {"assets.manage"}, [](Caller& caller, const auto& request) {
                return move_asset(caller, request, false);
              }));
}

}  // namespace korvane::testing
