# The Windows test suite under Wine (included by tests/CMakeLists.txt).
#
# - GoogleTest is built here with the cross compiler from the sources of the
#   Debian googletest package.
# - Every test needs the fixture "wine": a prefix of this build folder and a
#   persistent wine server, started before the first test and stopped after
#   the last one (tests/windows/wine-server.sh). Programs run through the
#   cross-compiling emulator tests/windows/wine-run.sh.
set(ZEB_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows build")
if(NOT EXISTS ${ZEB_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${ZEB_GOOGLETEST_SOURCE}: "
                      "install the googletest package (scripts/deps.sh --windows)")
endif()
find_package(Threads REQUIRED)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)

add_subdirectory(${ZEB_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock gmock_main)
  target_compile_options(${t} PRIVATE -Wno-error)
  if(NOT TARGET GTest::${t})
    add_library(GTest::${t} ALIAS ${t})
  endif()
endforeach()

set(ZEB_WINE_DIR ${CMAKE_CURRENT_LIST_DIR})
add_test(NAME wine_start COMMAND sh ${ZEB_WINE_DIR}/wine-server.sh start ${ZEB_WINEPREFIX})
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 400 LABELS windows)
add_test(NAME wine_stop COMMAND sh ${ZEB_WINE_DIR}/wine-server.sh stop ${ZEB_WINEPREFIX})
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 120 LABELS windows)

# zeb_add_wine_test(TEST PROGRAM [ARGS...]): one CTest test running a program
# of this build under Wine.
function(zeb_add_wine_test test program)
  add_test(NAME ${test} COMMAND ${program} ${ARGN})
  set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 LABELS windows)
endfunction()
