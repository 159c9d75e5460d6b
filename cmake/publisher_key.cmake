# The checks of the publisher key setting. A release build (any build without the tests, and
# tools/build.sh's i686 build, which passes -DNIVORA_RELEASE_BUILD=ON) must carry a key,
# unless -DNIVORA_ALLOW_UNVERIFIED=ON says that an installer verifying nothing is wanted. A
# key must parse: base64 of 42 bytes, "Ed", key id, Ed25519 key. The sample's TEST key is
# everyone's, so a build with it is for the demo and the tests only.
#
# Also runs as a script, so that the rules are tested without configuring a whole build:
#   cmake -DNIVORA_PUBLISHER_KEY=... -DNIVORA_BUILD_TESTS=OFF [-DNIVORA_RELEASE_BUILD=ON]
#         [-DNIVORA_ALLOW_UNVERIFIED=ON] -P cmake/publisher_key.cmake
# prints "devconfig honoured: ON|OFF" when the settings are accepted.

# The key line of the setting (a key line, or a whole key file's text); empty for no key.
function(nivora_publisher_key_line text out)
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(keys)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(NOT line STREQUAL "" AND NOT line MATCHES "^untrusted comment:")
      list(APPEND keys "${line}")
    endif()
  endforeach()
  list(LENGTH keys count)
  if(count GREATER 1)
    message(FATAL_ERROR "NIVORA_PUBLISHER_KEY holds more than one key line")
  endif()
  set(${out} "${keys}" PARENT_SCOPE)
endfunction()

# Sets NIVORA_DEVCONFIG_HONOURED in the caller: devconfig.ini may move the install server only
# for an installer that verifies what it fetches, or in a test build (never released).
function(nivora_check_publisher_key key release allow_unverified test_key_file)
  nivora_publisher_key_line("${key}" line)
  if(line STREQUAL "")
    if(release AND NOT allow_unverified)
      message(FATAL_ERROR "NIVORA_PUBLISHER_KEY is empty in a release build: its installer would verify "
              "nothing it downloads. Give the key line of your minisign public key "
              "(-DNIVORA_PUBLISHER_KEY=\"$(sed -n 2p release.pub)\"), or -DNIVORA_ALLOW_UNVERIFIED=ON "
              "for an installer that verifies nothing.")
    endif()
    message(WARNING "NIVORA_PUBLISHER_KEY is empty: this installer verifies nothing it downloads")
    if(release)
      set(NIVORA_DEVCONFIG_HONOURED OFF PARENT_SCOPE)
    else()
      set(NIVORA_DEVCONFIG_HONOURED ON PARENT_SCOPE)
    endif()
    return()
  endif()
  # 42 bytes are 56 base64 characters without padding; "Ed" makes them begin RW[Q-T].
  if(NOT line MATCHES "^RW[QRST][A-Za-z0-9+/][A-Za-z0-9+/]+$")
    message(FATAL_ERROR "NIVORA_PUBLISHER_KEY is not a minisign public key line "
            "(base64 of 42 bytes beginning with \"Ed\"): ${line}")
  endif()
  string(LENGTH "${line}" length)
  if(NOT length EQUAL 56)
    message(FATAL_ERROR "NIVORA_PUBLISHER_KEY is not a minisign public key line "
            "(base64 of 42 bytes beginning with \"Ed\"): ${line}")
  endif()
  if(EXISTS "${test_key_file}")
    file(STRINGS "${test_key_file}" test_line REGEX "^RW")
    if(line STREQUAL test_line)
      message(WARNING "\n!!! NIVORA_PUBLISHER_KEY is the sample's TEST key: anyone can sign with it. "
              "This installer is for the demo and the tests only; never publish it. !!!\n")
    endif()
  endif()
  set(NIVORA_DEVCONFIG_HONOURED ON PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(release OFF)
  if(NOT NIVORA_BUILD_TESTS OR NIVORA_RELEASE_BUILD)
    set(release ON)
  endif()
  nivora_check_publisher_key("${NIVORA_PUBLISHER_KEY}" ${release} "${NIVORA_ALLOW_UNVERIFIED}"
                             "${CMAKE_CURRENT_LIST_DIR}/../samples/test-key/TEST-ONLY-nivora-sample.pub")
  message(STATUS "devconfig honoured: ${NIVORA_DEVCONFIG_HONOURED}")
endif()
