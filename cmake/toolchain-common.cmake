# Shared by both MinGW toolchain files. The -posix compilers are the ones whose
# libstdc++ has std::thread and std::mutex.
set(CMAKE_C_COMPILER   ${NIVORA_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NIVORA_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${NIVORA_TRIPLE}-windres)
set(CMAKE_AR           /usr/bin/${NIVORA_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB       /usr/bin/${NIVORA_TRIPLE}-ranlib CACHE FILEPATH "")

# Dependencies built from Debian source packages by tools/deps/build-deps.sh.
if(NOT DEFINED NIVORA_DEPS_DIR)
  if(DEFINED ENV{NIVORA_DEPS_DIR})
    set(NIVORA_DEPS_DIR $ENV{NIVORA_DEPS_DIR})
  else()
    set(NIVORA_DEPS_DIR $ENV{HOME}/.cache/nivora-deps)
  endif()
endif()
set(NIVORA_DEPS_PREFIX ${NIVORA_DEPS_DIR}/${NIVORA_TRIPLE}/prefix)

set(CMAKE_FIND_ROOT_PATH /usr/${NIVORA_TRIPLE} ${NIVORA_DEPS_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${NIVORA_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only the x86_64 build can run here (wine64); the i686 one is compiled and linked only.
if(NIVORA_TRIPLE STREQUAL "x86_64-w64-mingw32")
  find_program(NIVORA_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine NO_CMAKE_FIND_ROOT_PATH)
  if(NIVORA_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${NIVORA_WINE64})
  endif()
endif()
