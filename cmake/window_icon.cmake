# Compiles the 32 x 32 RGBA window icon into the executable.
set(KORVANE_WINDOW_ICON_RGBA ${CMAKE_SOURCE_DIR}/icons/32x32.rgba)
set(KORVANE_WINDOW_ICON_CPP ${CMAKE_BINARY_DIR}/generated/window_icon.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORVANE_WINDOW_ICON_RGBA})
file(SIZE ${KORVANE_WINDOW_ICON_RGBA} korvane_icon_size)
if(NOT korvane_icon_size EQUAL 4096)
  message(FATAL_ERROR "icons/32x32.rgba must hold 32 x 32 RGBA pixels (4096 bytes)")
endif()
file(READ ${KORVANE_WINDOW_ICON_RGBA} korvane_icon_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," korvane_icon_bytes "${korvane_icon_hex}")
file(CONFIGURE OUTPUT ${KORVANE_WINDOW_ICON_CPP} CONTENT
"#include \"shell/window_icon.h\"\n\nnamespace korvane::shell {\nnamespace {\nconstexpr std::uint8_t kPixels[4096] = {${korvane_icon_bytes}};\n}\nconst std::span<const std::uint8_t, 4096> WINDOW_ICON_RGBA{kPixels};\n}  // namespace korvane::shell\n")
