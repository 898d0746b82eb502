/*
 * Pads a hotel's lists by appending altered copies of the records already there, so additions have
 * the same shape as seeded data. A list that is long enough is left alone, and an empty one stays
 * empty because there is nothing to copy. New ids and numbers derive from the record's index, so
 * equal input gives an equal hotel.
 */
#include "support/fake_cloud/bench_hotel.h"

#include <cstddef>
#include <string>

namespace korvane::testing {

namespace {

std::size_t outlet_items(const HotelModel& hotel, const std::string& outlet) {
  std::size_t count = 0;
  for (const MenuCategory& category : hotel.menu) {
    if (category.outlet == outlet) count += category.items.size();
  }
  return count;
}

void grow_menu(HotelModel& hotel, const std::string& outlet, std::size_t wanted) {
  MenuCategory* first = nullptr;
  for (MenuCategory& category : hotel.menu) {
    if (category.outlet == outlet) {
      first = &category;
      break;
    }
  }
  if (first == nullptr || first->items.empty()) return;
  // A copy, not a reference: push_back may reallocate the items and leave a reference dangling.
  const MenuItem model = first->items.front();
  // Counts the outlet's items across all its categories. With 3 in the first, 2 in another and 7
  // wanted, items numbered 5 and 6 join the first.
  for (std::size_t n = outlet_items(hotel, outlet); n < wanted; ++n) {
    MenuItem item = model;
    item.id = "bench-" + outlet + "-item-" + std::to_string(n);
    item.name = model.name + " " + std::to_string(n);
    first->items.push_back(std::move(item));
  }
}

}  // namespace

void grow_hotel(HotelModel& hotel, int bookings, int menu_items) {
  // Negative counts become 0, as a direct conversion to size_t would give a huge number.
  const std::size_t wanted = bookings > 0 ? static_cast<std::size_t>(bookings) : 0;
  if (!hotel.reservations.empty()) {
    const std::size_t seeded = hotel.reservations.size();
    for (std::size_t n = seeded; n < wanted; ++n) {
      // Cycles through the original records only: with 3 seeded, indexes 3, 4, 5 and 6 copy
      // records 0, 1, 2 and 0.
      Reservation copy = hotel.reservations[n % seeded];
      copy.id = "bench-res-" + std::to_string(n);
      copy.confirmation_code = "BENCH" + std::to_string(100000 + n);
      // Keeps a copy from sharing its original's client reference.
      copy.client_reference.reset();
      hotel.reservations.push_back(std::move(copy));
    }
  }
  if (!hotel.stays.empty()) {
    const std::size_t seeded = hotel.stays.size();
    for (std::size_t n = seeded; n < wanted; ++n) {
      Stay copy = hotel.stays[n % seeded];
      copy.id = "bench-stay-" + std::to_string(n);
      copy.stay_number = "BS-" + std::to_string(100000 + n);
      copy.folio_id = "bench-folio-" + std::to_string(n);
      copy.folio_number = "BF-" + std::to_string(100000 + n);
      hotel.stays.push_back(std::move(copy));
    }
  }
  const std::size_t items = menu_items > 0 ? static_cast<std::size_t>(menu_items) : 0;
  grow_menu(hotel, "RESTAURANT", items);
  grow_menu(hotel, "BAR", items);
}

}  // namespace korvane::testing
