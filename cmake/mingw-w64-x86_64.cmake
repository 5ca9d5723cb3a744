# Cross-builds the 64-bit Windows module on Debian with mingw-w64. The posix-threads compiler is
# used because the win32-threads one has no std::thread; the targets link the runtime statically,
# so the module needs no compiler DLLs beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PLINKET_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PLINKET_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLINKET_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PLINKET_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PLINKET_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
