# Delay-loaded DLLs: a program linked with nivora_link_delay_imports(TARGET) loads these on
# their first call instead of at start-up.
# - Not KnownDLLs of Windows 7 (bcrypt comctl32 crypt32 gdiplus): they must load after
#   wWinMain has restricted the DLL search to System32. Linked statically, the loader would
#   look for them in the executable's folder first, where anyone can put a DLL beside a
#   downloaded installer.
# - KnownDLLs the start page does not need (oleaut32 shell32 ws2_32): under Wine each
#   loads with its own imports before main, on the way to the first frame.
# Their delay-load import libraries come first in the library search
# (tools/check-imports.sh fails a build that imports one of the first kind anyway).
set(NIVORA_DELAY_LOADED_DLLS bcrypt comctl32 crypt32 gdiplus oleaut32 shell32 ws2_32)
set(NIVORA_DELAY_IMPORT_DIR ${CMAKE_BINARY_DIR}/delay-imports)
set(nivora_delay_import_libs)
foreach(dll ${NIVORA_DELAY_LOADED_DLLS})
  list(APPEND nivora_delay_import_libs ${NIVORA_DELAY_IMPORT_DIR}/lib${dll}.a)
endforeach()
add_custom_command(
  OUTPUT ${nivora_delay_import_libs}
  COMMAND ${PROJECT_SOURCE_DIR}/tools/make-delay-imports.sh ${NIVORA_TRIPLE} ${NIVORA_DELAY_IMPORT_DIR}
          ${NIVORA_DELAY_LOADED_DLLS}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make-delay-imports.sh
  COMMENT "Delay-load import libraries: ${NIVORA_DELAY_LOADED_DLLS}")
add_custom_target(nivora_delay_imports DEPENDS ${nivora_delay_import_libs})

# The i686 linker drops the loading stub of a delay-loaded function that is named only
# through its import slot (__imp_), as dllimport calls (curl's, the 7-Zip engine's, ours)
# name it: the slot stays empty and the first call (curl's WSAStartup) jumps to address 0.
# Naming each such stub keeps it: before each link, the static libraries (curl, the 7-Zip
# engine and those of this build) are searched for those slots (delay_stub_names.cmake).
# tools/check-import-slots.py checks the linked program.
function(nivora_keep_delay_stubs target)
  if(NOT NIVORA_TRIPLE STREQUAL "i686-w64-mingw32")
    return()
  endif()
  set(options ${CMAKE_CURRENT_BINARY_DIR}/${target}-delay-stubs.rsp)
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND ${CMAKE_COMMAND} -DTRIPLE=${NIVORA_TRIPLE} -DOUT=${options}
            "-DDLLS=${NIVORA_DELAY_LOADED_DLLS}"
            "-DLIBRARIES=${NIVORA_DEPS_PREFIX}/lib/libcurl.a;${NIVORA_DEPS_PREFIX}/lib/lib7zengine.a"
            -DBUILD_DIR=${CMAKE_BINARY_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/delay_stub_names.cmake
    VERBATIM)
  if(NOT EXISTS ${options})
    file(WRITE ${options} "")
  endif()
  target_link_options(${target} PRIVATE "@${options}")
endfunction()

function(nivora_link_delay_imports target)
  add_dependencies(${target} nivora_delay_imports)
  nivora_keep_delay_stubs(${target})
  target_link_directories(${target} BEFORE PRIVATE ${NIVORA_DELAY_IMPORT_DIR})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${nivora_delay_import_libs})
endfunction()
