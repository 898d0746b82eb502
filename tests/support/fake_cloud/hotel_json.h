#pragma once
// How the cloud writes the hotel's records, shared by the areas that show
// them (a stay appears on the front desk, in a folio and in a POS bootstrap).
// Amounts are decimal texts unless a function says otherwise.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/fake_cloud/cloud_state.h"

namespace korvane::testing {

using nlohmann::json;

// A text or null.
[[nodiscard]] json text_or_null(const std::optional<std::string>& text);

[[nodiscard]] json person_json(const CloudUser& user);  // {id, firstName, lastName}
[[nodiscard]] json person_json(const CloudState& state, const std::string& user_id);  // null when unknown
[[nodiscard]] json staff_member_json(const CloudUser& user);  // + email, roles [{key, name}]

[[nodiscard]] json guest_json(const Guest& guest);
[[nodiscard]] json room_json(HotelModel& hotel, const Room& room);
[[nodiscard]] json room_ref_json(HotelModel& hotel, const std::string& room_id);  // {id, number, name, roomType}
[[nodiscard]] json reservation_json(HotelModel& hotel, const Reservation& reservation);
[[nodiscard]] json stay_json(HotelModel& hotel, const Stay& stay);
[[nodiscard]] json folio_charge_json(const Stay& stay, const FolioCharge& charge);
[[nodiscard]] json folio_payment_json(HotelModel& hotel, const FolioPayment& payment);
// {charges, payments, balance, currency, stay: stay + guests + folios}.
[[nodiscard]] json checkout_summary_json(HotelModel& hotel, const Stay& stay);
[[nodiscard]] json payment_method_json(const PaymentMethod& method);
[[nodiscard]] json active_payment_methods_json(const HotelModel& hotel);

[[nodiscard]] json pos_order_json(const CloudState& state, HotelModel& hotel, const PosOrder& order);

[[nodiscard]] json owner_house_entry_json(const CloudState& state, const OwnerHouseEntry& entry);
// Users of the hotel who may approve owner-house postings.
[[nodiscard]] json owner_house_approvers_json(const CloudState& state);
[[nodiscard]] bool is_owner_house_approver(const CloudUser& user);

}  // namespace korvane::testing
