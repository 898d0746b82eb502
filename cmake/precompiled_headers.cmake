# Precompiled headers. The standard library, nlohmann/json, GoogleTest and
# cpp-httplib are parsed by nearly every source, and parsing them again for
# each file was most of a cold build's time. Each set is compiled once per
# build tree, by a small target of its own, and reused by every target of
# that kind (all targets of a tree share the compile options it needs).
#   korvane_precompiled_headers(TARGET core|tests|cloud|cloud_tests)
# core:        the standard library and nlohmann/json (the core, the window)
# tests:       those and GoogleTest (the test programs and their helpers)
# cloud:       core's and cpp-httplib (the fake cloud and the sample cloud)
# cloud_tests: tests' and cpp-httplib (the tests that run a fake cloud)
# A set is only used by targets compiled with the same definitions as its
# donor: GoogleTest's target defines GTEST_HAS_PTHREAD, so a set holding
# GoogleTest would be refused by the fake cloud, which does not link it.
# Set KORVANE_PRECOMPILED_HEADERS=OFF to check that every file still
# includes what it uses.
option(KORVANE_PRECOMPILED_HEADERS "Precompile the heavy headers every source includes" ON)

set(KORVANE_PCH_CORE
  <algorithm> <array> <chrono> <cstddef> <cstdint> <cstdlib> <expected> <filesystem>
  <functional> <map> <memory> <mutex> <optional> <span> <string> <string_view>
  <thread> <utility> <variant> <vector>
  <nlohmann/json.hpp>)
set(KORVANE_PCH_TESTS ${KORVANE_PCH_CORE} <gtest/gtest.h>)
set(KORVANE_PCH_CLOUD ${KORVANE_PCH_CORE} <httplib.h>)
set(KORVANE_PCH_CLOUD_TESTS ${KORVANE_PCH_TESTS} <httplib.h>)

function(korvane_pch_donor kind)
  set(donor korvane_pch_${kind})
  if(TARGET ${donor})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/generated/pch_${kind}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Compiles the precompiled headers of kind \"${kind}\" for the targets that reuse them.\n")
  endif()
  add_library(${donor} STATIC EXCLUDE_FROM_ALL ${source})
  string(TOUPPER ${kind} upper)
  target_precompile_headers(${donor} PRIVATE ${KORVANE_PCH_${upper}})
  # clang stamps the header with its build time, which no compiler cache can
  # match from one build tree to the next.
  target_compile_options(${donor} PRIVATE "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
  if(kind STREQUAL "cloud_tests")
    target_link_libraries(${donor} PRIVATE nlohmann_json::nlohmann_json GTest::gtest PkgConfig::HTTPLIB)
  elseif(kind STREQUAL "cloud")
    target_link_libraries(${donor} PRIVATE nlohmann_json::nlohmann_json PkgConfig::HTTPLIB Threads::Threads)
  elseif(kind STREQUAL "tests")
    target_link_libraries(${donor} PRIVATE nlohmann_json::nlohmann_json GTest::gtest)
  else()
    target_link_libraries(${donor} PRIVATE nlohmann_json::nlohmann_json)
  endif()
endfunction()

function(korvane_precompiled_headers target kind)
  if(NOT KORVANE_PRECOMPILED_HEADERS)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  korvane_pch_donor(${kind})
  target_precompile_headers(${target} REUSE_FROM korvane_pch_${kind})
endfunction()
