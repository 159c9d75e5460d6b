# Imported targets for the libraries that tools/deps/build-deps.sh cross-builds
# into ${NIVORA_DEPS_PREFIX}.
if(NOT EXISTS ${NIVORA_DEPS_PREFIX}/lib/libcurl.a)
  message(FATAL_ERROR "Dependencies missing in ${NIVORA_DEPS_PREFIX}: run tools/setup.sh")
endif()

add_library(deps::curl STATIC IMPORTED GLOBAL)
set_target_properties(deps::curl PROPERTIES
  IMPORTED_LOCATION ${NIVORA_DEPS_PREFIX}/lib/libcurl.a
  INTERFACE_INCLUDE_DIRECTORIES ${NIVORA_DEPS_PREFIX}/include
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "bcrypt;advapi32;crypt32;ws2_32")

add_library(deps::jsoncpp STATIC IMPORTED GLOBAL)
set_target_properties(deps::jsoncpp PROPERTIES
  IMPORTED_LOCATION ${NIVORA_DEPS_PREFIX}/lib/libjsoncpp.a
  INTERFACE_INCLUDE_DIRECTORIES ${NIVORA_DEPS_PREFIX}/include)

add_library(deps::pugixml STATIC IMPORTED GLOBAL)
set_target_properties(deps::pugixml PROPERTIES
  IMPORTED_LOCATION ${NIVORA_DEPS_PREFIX}/lib/libpugixml.a
  INTERFACE_INCLUDE_DIRECTORIES ${NIVORA_DEPS_PREFIX}/include)

# The engine's format and codec registrations are static initialisers nothing
# references: link the archive whole or they are dropped.
add_library(deps::sevenzip INTERFACE IMPORTED GLOBAL)
set_target_properties(deps::sevenzip PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${NIVORA_DEPS_PREFIX}/include/7zip/CPP;${NIVORA_DEPS_PREFIX}/include/7zip"
  INTERFACE_LINK_LIBRARIES "-Wl,--whole-archive;${NIVORA_DEPS_PREFIX}/lib/lib7zengine.a;-Wl,--no-whole-archive;oleaut32;uuid")

# Peers of the benchmarks (x86_64 only), built from the same sources.
set(NIVORA_PEERS_DIR ${NIVORA_DEPS_DIR}/${NIVORA_TRIPLE}/peers)

# libsodium's minimal build: Ed25519 and BLAKE2b for the publisher signatures.
if(NOT EXISTS ${NIVORA_DEPS_PREFIX}/lib/libsodium.a)
  message(FATAL_ERROR "libsodium missing in ${NIVORA_DEPS_PREFIX}: run tools/setup.sh")
endif()
add_library(deps::sodium STATIC IMPORTED GLOBAL)
set_target_properties(deps::sodium PROPERTIES
  IMPORTED_LOCATION ${NIVORA_DEPS_PREFIX}/lib/libsodium.a
  INTERFACE_INCLUDE_DIRECTORIES ${NIVORA_DEPS_PREFIX}/include
  INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
  INTERFACE_LINK_LIBRARIES advapi32)

# nivora_require_program(VAR NAME PACKAGE package [PATHS folder...])
#   Finds a program that the build or the tests run and keeps its path in VAR. Without it
#   the configure stops and names the Debian package that brings it (tools/setup.sh installs
#   them all), rather than leaving out what needs it. Searched on every configure, so a
#   program removed since the last one is noticed.
function(nivora_require_program var name)
  cmake_parse_arguments(P "" "PACKAGE" "PATHS" ${ARGN})
  unset(nivora_required_program CACHE)
  find_program(nivora_required_program ${name} PATHS ${P_PATHS} NO_CMAKE_FIND_ROOT_PATH)
  set(found ${nivora_required_program})
  unset(nivora_required_program CACHE)
  if(NOT found)
    message(FATAL_ERROR "${name} not found: install the Debian package ${P_PACKAGE} (tools/setup.sh installs everything)")
  endif()
  set(${var} ${found} CACHE INTERNAL "Path of ${name}")
endfunction()
