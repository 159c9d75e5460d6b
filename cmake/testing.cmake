# Test programs are Windows executables: ctest runs the x86_64 ones under wine64 in a
# throwaway session (WINEPREFIX, HOME, a persistent wineserver and an Xvfb display),
# made fresh for each ctest run by tests/harness/session.sh. The i686 build compiles
# and links them only.
enable_testing()
set(NIVORA_RUN_TESTS OFF)
if(NIVORA_BUILD_TESTS AND NIVORA_TRIPLE STREQUAL "x86_64-w64-mingw32")
  set(NIVORA_RUN_TESTS ON)
  # What every run needs besides Python (samples/): Wine and the private X display.
  if(NOT NIVORA_WINE64)
    message(FATAL_ERROR "wine64 not found: install the Debian package wine64 (tools/setup.sh installs everything)")
  endif()
  nivora_require_program(NIVORA_XVFB Xvfb PACKAGE xvfb)
endif()
if(NIVORA_BUILD_TESTS)
  find_package(GTest REQUIRED CONFIG)
endif()

set(NIVORA_TEST_SESSION ${CMAKE_BINARY_DIR}/test-session)
set(NIVORA_HARNESS ${CMAKE_SOURCE_DIR}/tests/harness)

if(NIVORA_RUN_TESTS)
  add_test(NAME harness_session_start
           COMMAND ${NIVORA_HARNESS}/session.sh start ${NIVORA_TEST_SESSION} ${NIVORA_WINE64})
  add_test(NAME harness_session_stop
           COMMAND ${NIVORA_HARNESS}/session.sh stop ${NIVORA_TEST_SESSION})
  set_tests_properties(harness_session_start PROPERTIES FIXTURES_SETUP wine_session TIMEOUT 180)
  set_tests_properties(harness_session_stop PROPERTIES FIXTURES_CLEANUP wine_session)
endif()

# nivora_add_test(NAME SOURCES src... [LIBS lib...] [SERVER] [PREPARE script] [TIMEOUT s])
#   SERVER   starts tests/server/test_server.py for the test; its address is in the
#            environment as NIVORA_TEST_SERVER (http://127.0.0.1:PORT) and the folder it
#            serves as NIVORA_TEST_SERVER_ROOT (a Unix path; Z:\... from Windows).
#   PREPARE  a shell script run first with the test's scratch folder as argument
#            (for fixtures made by Linux tools, such as archives made by 7zz).
# Every test sees NIVORA_SOURCE_DIR, NIVORA_BINARY_DIR and NIVORA_TEST_SCRATCH (Unix paths).
function(nivora_add_test name)
  cmake_parse_arguments(T "SERVER;NO_MAIN" "PREPARE;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${T_LIBS})
  endif()
  target_link_libraries(${name} PRIVATE nivora_test_support)
  if(NOT NIVORA_RUN_TESTS)
    return()
  endif()
  set(args)
  if(T_SERVER)
    list(APPEND args --server)
  endif()
  if(T_PREPARE)
    list(APPEND args --prepare ${CMAKE_CURRENT_SOURCE_DIR}/${T_PREPARE})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name}
           COMMAND ${NIVORA_HARNESS}/run-test.sh ${NIVORA_TEST_SESSION} ${args} -- $<TARGET_FILE:${name}>)
  # A program whose tests all passed but some skipped shows as skipped, with the harness's
  # list of the skipped tests and their reasons (tests/harness/read_report.py prints the
  # mark only when nothing failed, so a skip never hides a failure).
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_session TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "NIVORA_SOURCE_DIR=${CMAKE_SOURCE_DIR};NIVORA_BINARY_DIR=${CMAKE_BINARY_DIR}"
                       SKIP_REGULAR_EXPRESSION "run-test\\.sh: \\[  SKIPPED \\]")
endfunction()
