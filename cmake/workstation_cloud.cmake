# The cloud this build is made for, known to both sides: the front end hands
# it over as "apiBaseUrl", and the backend sends session tokens to it and to
# no other address the page may name. KORVANE_API_BASE_URL when given, else
# the front end's own placeholder, read from where the front end keeps it so
# the two cannot drift apart.
set(KORVANE_FRONTEND_API_BASE_URL_TS ${CMAKE_SOURCE_DIR}/frontend/config/api-base-url.ts)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORVANE_FRONTEND_API_BASE_URL_TS})
if(KORVANE_API_BASE_URL)
  set(KORVANE_WORKSTATION_CLOUD_URL "${KORVANE_API_BASE_URL}")
else()
  # (A line read here keeps its ";" escaped, so the pattern stops before it.)
  set(placeholder_pattern "^export const DEFAULT_API_BASE_URL = \"([^\"]+)\"")
  file(STRINGS ${KORVANE_FRONTEND_API_BASE_URL_TS} placeholder_lines REGEX "${placeholder_pattern}")
  list(LENGTH placeholder_lines placeholder_count)
  if(NOT placeholder_count EQUAL 1 OR NOT placeholder_lines MATCHES "${placeholder_pattern}")
    message(FATAL_ERROR "${KORVANE_FRONTEND_API_BASE_URL_TS} must hold exactly one line: export const DEFAULT_API_BASE_URL = \"...\";")
  endif()
  set(KORVANE_WORKSTATION_CLOUD_URL "${CMAKE_MATCH_1}")
endif()
# The front end's build checks the address itself; here it only has to sit
# safely inside a C++ raw string.
if(KORVANE_WORKSTATION_CLOUD_URL MATCHES "[\"\\\\ \t\r\n]")
  message(FATAL_ERROR "KORVANE_API_BASE_URL must be an address without quotes, backslashes or blanks")
endif()

set(KORVANE_WORKSTATION_CLOUD_CPP ${CMAKE_BINARY_DIR}/generated/workstation_cloud_address.cpp)
configure_file(${CMAKE_SOURCE_DIR}/cmake/workstation_cloud_address.cpp.in ${KORVANE_WORKSTATION_CLOUD_CPP} @ONLY)
target_sources(korvane_cloud PRIVATE ${KORVANE_WORKSTATION_CLOUD_CPP})
