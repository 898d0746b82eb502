# Builds the Vite front end into this build tree and turns it into a compiled,
# brotli-compressed asset table. Each build tree gets its own dist folder so
# several build trees (debug, sanitizers, release) never race on one output.
set(KORVANE_FRONTEND_DIR ${CMAKE_SOURCE_DIR}/frontend)
set(KORVANE_FRONTEND_DIST ${CMAKE_BINARY_DIR}/frontend-dist)
set(KORVANE_EMBEDDED_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)

if(NOT EXISTS ${KORVANE_FRONTEND_DIR}/node_modules)
  message(FATAL_ERROR "frontend/node_modules is missing: run scripts/setup (npm ci) first")
endif()

find_program(NPM_PROGRAM npm REQUIRED)

file(GLOB_RECURSE KORVANE_FRONTEND_INPUTS CONFIGURE_DEPENDS
  ${KORVANE_FRONTEND_DIR}/src/*
  ${KORVANE_FRONTEND_DIR}/public/*
  ${KORVANE_FRONTEND_DIR}/config/*)
list(APPEND KORVANE_FRONTEND_INPUTS
  ${KORVANE_FRONTEND_DIR}/index.html
  ${KORVANE_FRONTEND_DIR}/package.json
  ${KORVANE_FRONTEND_DIR}/package-lock.json
  ${KORVANE_FRONTEND_DIR}/vite.config.ts
  ${KORVANE_FRONTEND_DIR}/tsconfig.json)
list(FILTER KORVANE_FRONTEND_INPUTS EXCLUDE REGEX "/__tests__/|\\.test\\.tsx?$")

add_custom_command(
  OUTPUT ${KORVANE_FRONTEND_DIST}/index.html
  COMMAND ${CMAKE_COMMAND} -E env VITE_API_BASE_URL=${KORVANE_WORKSTATION_CLOUD_URL}
          ${NPM_PROGRAM} run --silent build -- --outDir ${KORVANE_FRONTEND_DIST} --emptyOutDir
  WORKING_DIRECTORY ${KORVANE_FRONTEND_DIR}
  DEPENDS ${KORVANE_FRONTEND_INPUTS}
  COMMENT "Building the front end"
  VERBATIM)

add_executable(embed_assets ${CMAKE_SOURCE_DIR}/tools/embed_assets.cpp)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI OpenSSL::Crypto)

add_custom_command(
  OUTPUT ${KORVANE_EMBEDDED_ASSETS_CPP}
  COMMAND embed_assets ${KORVANE_FRONTEND_DIST} ${KORVANE_EMBEDDED_ASSETS_CPP}
  DEPENDS embed_assets ${KORVANE_FRONTEND_DIST}/index.html
  COMMENT "Compressing the front end into the executable"
  VERBATIM)
