# Cross build for Windows x86_64 with mingw-w64 (POSIX thread model, so that
# std::thread and std::mutex are available to the tests).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KS_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${KS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KS_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs and DLLs carry their own run-time libraries: no mingw DLLs are
# needed next to them, under Wine or on Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Every Windows program and test runs through Wine's 64-bit loader.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
