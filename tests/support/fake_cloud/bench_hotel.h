#pragma once
// A larger hotel for the reply benchmarks: the seeded hotel with copies of its
// reservations and stays and a longer menu, so the front desk's snapshot and an
// outlet's bootstrap are the size a busy hotel's would be.
#include "support/fake_cloud/hotel_model.h"

namespace korvane::testing {

// Adds copies of the seeded reservations and stays (new ids, numbers and
// confirmation codes) until each list holds `bookings`, and items to the first
// category of each outlet until that outlet's menu holds `menu_items`.
void grow_hotel(HotelModel& hotel, int bookings, int menu_items);

}  // namespace korvane::testing
