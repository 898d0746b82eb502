# The core as one library per layer. A layer sees only the headers of the
# layers it names (its include root holds a link to its own folder, and the
# roots of its dependencies come with them), so an include against the
# layering fails to compile, and a call to a layer not named fails to link.
#
#   common      <- nothing of ours
#   platform    <- common
#   crypto      <- platform common
#   database    <- crypto platform common
#   cloud       <- common
#   auth        <- database cloud crypto platform common
#   sync        <- auth database cloud crypto platform common
#   commands    <- auth database platform common: the command interface every area
#                  uses (command table, argument decoding, app state)
#   areas       <- operations pos finance communications printer: commands and what they name
#   shell       <- common (the portable half; shell/linux is the window)
#   app         <- every layer above: start-up, setup hook, dispatcher, worker pool,
#                  the list of area registrations, the close path
#
# A new area adds one korvane_layer line below and one line in
# KORVANE_AREA_LAYERS; its folder may stay empty until its first file.

set(KORVANE_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layer-roots)

# korvane_layer(NAME [DEPS layer...] [LIBS target...]): the library of src/NAME.
function(korvane_layer name)
  cmake_parse_arguments(LAYER "" "" "DEPS;LIBS" ${ARGN})
  set(root ${KORVANE_LAYER_ROOTS}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  if(EXISTS ${CMAKE_SOURCE_DIR}/src/${name})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${name} ${root}/${name} SYMBOLIC)
  endif()

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  set(deps "")
  foreach(dep IN LISTS LAYER_DEPS)
    list(APPEND deps korvane_${dep})
  endforeach()
  if(sources)
    add_library(korvane_${name} STATIC ${sources})
    target_include_directories(korvane_${name} PUBLIC ${root})
    target_link_libraries(korvane_${name} PUBLIC ${deps} ${LAYER_LIBS})
    korvane_precompiled_headers(korvane_${name} core)
  else()
    add_library(korvane_${name} INTERFACE)
    target_include_directories(korvane_${name} INTERFACE ${root})
    target_link_libraries(korvane_${name} INTERFACE ${deps} ${LAYER_LIBS})
  endif()
endfunction()

korvane_layer(common LIBS nlohmann_json::nlohmann_json OpenSSL::Crypto PkgConfig::IDN2 PkgConfig::ICU)
korvane_layer(platform DEPS common LIBS OpenSSL::Crypto)
korvane_layer(crypto DEPS platform common LIBS OpenSSL::Crypto)
korvane_layer(database DEPS crypto platform common LIBS SQLite::SQLite3)
korvane_layer(cloud DEPS common LIBS CURL::libcurl OpenSSL::Crypto)
include(${CMAKE_SOURCE_DIR}/cmake/workstation_cloud.cmake)
korvane_layer(auth DEPS database cloud crypto platform common LIBS PkgConfig::ARGON2)
korvane_layer(sync DEPS auth database cloud crypto platform common)
korvane_layer(commands DEPS auth database platform common)
korvane_layer(shell DEPS common LIBS PkgConfig::BROTLI OpenSSL::Crypto)

# The areas: their command bodies register through the command interface.
set(KORVANE_AREA_DEPS commands sync auth database cloud crypto platform common)
korvane_layer(operations DEPS ${KORVANE_AREA_DEPS})
korvane_layer(pos DEPS ${KORVANE_AREA_DEPS})
korvane_layer(finance DEPS ${KORVANE_AREA_DEPS})
korvane_layer(communications DEPS ${KORVANE_AREA_DEPS})
korvane_layer(printer DEPS commands platform common)
set(KORVANE_AREA_LAYERS operations pos finance communications printer)

korvane_layer(app DEPS commands ${KORVANE_AREA_LAYERS} sync auth database cloud crypto platform common shell
  LIBS Threads::Threads)

# Everything portable, for the executable, the tests, the benchmarks and the
# fuzz targets.
add_library(korvane_core INTERFACE)
target_link_libraries(korvane_core INTERFACE korvane_app)
