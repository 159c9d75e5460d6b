# Build-time settings: the endpoints the installer talks to. The defaults have the
# product's shapes; tests and the demo build point them at loopback servers.
set(NIVORA_INSTALL_BASE_URL "http://install.nivora.example/install/" CACHE STRING
    "Default base URL of the install server (manifest, images, packages)")
set(NIVORA_STATS_URL "http://stat.nivora.example/statistical/put/nivoraInstall" CACHE STRING
    "URL that receives the install report")
set(NIVORA_LICENCE_URL "http://www.nivora.example/templates/protocol.html" CACHE STRING
    "Licence page opened from the module page")
set(NIVORA_ABOUT_URL "www.nivora.example" CACHE STRING
    "Host name (no scheme) written as UrlInfoAbout of the uninstall entry")

option(NIVORA_BUILD_TESTS "Build the test programs" ON)

# The publisher's minisign public key (the key line, or the whole key file's text). With a
# key, every file the installer fetches must carry a valid signature of it. A release build
# refuses to configure without one (cmake/publisher_key.cmake).
set(NIVORA_PUBLISHER_KEY "" CACHE STRING
    "minisign public key whose signatures the installer requires on every download")
option(NIVORA_RELEASE_BUILD "A build to ship even with the tests (tools/build.sh sets it for i686)" OFF)
option(NIVORA_ALLOW_UNVERIFIED "Let a release build without NIVORA_PUBLISHER_KEY configure (it verifies nothing)" OFF)
include(publisher_key)
set(release_build OFF)
if(NOT NIVORA_BUILD_TESTS OR NIVORA_RELEASE_BUILD)
  set(release_build ON)
endif()
nivora_check_publisher_key("${NIVORA_PUBLISHER_KEY}" ${release_build} ${NIVORA_ALLOW_UNVERIFIED}
                           ${CMAKE_SOURCE_DIR}/samples/test-key/TEST-ONLY-nivora-sample.pub)
# 1 or 0 in build_settings.h: whether devconfig.ini may move the install server.
if(NIVORA_DEVCONFIG_HONOURED)
  set(NIVORA_DEVCONFIG_HONOURED_VALUE 1)
else()
  set(NIVORA_DEVCONFIG_HONOURED_VALUE 0)
endif()
# A key file's text keeps its line breaks inside the C string.
string(REPLACE "\r" "" NIVORA_PUBLISHER_KEY_TEXT "${NIVORA_PUBLISHER_KEY}")
string(REPLACE "\n" "\\n" NIVORA_PUBLISHER_KEY_TEXT "${NIVORA_PUBLISHER_KEY_TEXT}")

# The oldest manifest signing time (Unix seconds) the installer accepts, so that even a
# machine that never installed the product refuses releases older than this build.
set(NIVORA_MIN_MANIFEST_TIME "0" CACHE STRING
    "oldest accepted manifest signature timestamp, Unix seconds")
if(NOT NIVORA_MIN_MANIFEST_TIME MATCHES "^[0-9]+$")
  message(FATAL_ERROR "NIVORA_MIN_MANIFEST_TIME must be whole Unix seconds, not '${NIVORA_MIN_MANIFEST_TIME}'")
endif()

# Generated header that carries the settings into the code.
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
