# Cross build of the 32-bit Windows DLLs with MinGW-w64 (i686).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(ZEB_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
