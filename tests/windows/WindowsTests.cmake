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
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 400 LABELS windows
  ENVIRONMENT ZEB_WINEARCH=${ZEB_WINEARCH})
add_test(NAME wine_stop COMMAND sh ${ZEB_WINE_DIR}/wine-server.sh stop ${ZEB_WINEPREFIX})
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 120 LABELS windows)

# zeb_add_wine_test(TEST PROGRAM [ARGS...]): one CTest test running a program
# of this build under Wine.
function(zeb_add_wine_test test program)
  add_test(NAME ${test} COMMAND ${program} ${ARGN})
  set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 LABELS windows)
endfunction()

# Under Wine, gtest_discover_tests would run every test program at build time
# (starting a wine server from the build) and then once per test case. Here
# each call registers one test that runs the program once, with the call's
# filter, name prefix and properties.
function(gtest_discover_tests target)
  cmake_parse_arguments(ARG "" "TEST_PREFIX;TEST_SUFFIX;TEST_FILTER;DISCOVERY_TIMEOUT;DISCOVERY_MODE;WORKING_DIRECTORY"
                        "EXTRA_ARGS;PROPERTIES;TEST_LIST" ${ARGN})
  set(args ${ARG_EXTRA_ARGS})
  if(ARG_TEST_FILTER)
    list(APPEND args --gtest_filter=${ARG_TEST_FILTER})
  endif()
  set(test ${ARG_TEST_PREFIX}${target}${ARG_TEST_SUFFIX})
  zeb_add_wine_test(${test} ${target} ${args})
  if(ARG_WORKING_DIRECTORY)
    set_tests_properties(${test} PROPERTIES WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
  endif()
  # The properties arrive as one flat list: a property name is an upper-case
  # word, everything up to the next name is its value (ENVIRONMENT "A=1;B=").
  set(name "")
  foreach(item IN LISTS ARG_PROPERTIES)
    if(item MATCHES "^[A-Z_]+$")
      if(name)
        set_tests_properties(${test} PROPERTIES ${name} "${value}")
      endif()
      set(name ${item})
      set(value "")
    else()
      list(APPEND value "${item}")
    endif()
  endforeach()
  if(name)
    set_tests_properties(${test} PROPERTIES ${name} "${value}")
  endif()
endfunction()

# ErrorStack.dll registered as an in-process COM server for the tests that
# need the error stack, and unregistered after them.
add_test(NAME errorstack_register
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} regsvr32 /s $<TARGET_FILE:ErrorStack>)
set_tests_properties(errorstack_register PROPERTIES FIXTURES_SETUP errorstack FIXTURES_REQUIRED wine
  TIMEOUT 120 LABELS windows)
add_test(NAME errorstack_unregister
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} regsvr32 /u /s $<TARGET_FILE:ErrorStack>)
set_tests_properties(errorstack_unregister PROPERTIES FIXTURES_CLEANUP errorstack FIXTURES_REQUIRED wine
  TIMEOUT 120 LABELS windows)

# A client as the product's modules build it (C++11, the import library),
# under a German Wine with ErrorStack.dll registered.
add_executable(windows_consumer ${ZEB_WINE_DIR}/consumer.cpp)
target_link_libraries(windows_consumer PRIVATE ZEBError::ZEBError)
set_target_properties(windows_consumer PROPERTIES CXX_STANDARD 11)
zeb_add_wine_test(windows_consumer windows_consumer)
set_tests_properties(windows_consumer PROPERTIES FIXTURES_REQUIRED "wine;errorstack"
  ENVIRONMENT "LC_ALL=de_DE.UTF-8")

# What a Windows product ships: the version resource of each file, read back
# with GetFileVersionInfo, and, in an optimised build, stripped files with
# their debug information beside them.
add_executable(version_info_test ${ZEB_WINE_DIR}/version_info_test.cpp)
target_link_libraries(version_info_test PRIVATE GTest::gtest GTest::gtest_main version)
target_compile_definitions(version_info_test PRIVATE ZEB_VERSION="${PROJECT_VERSION}"
  ZEB_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} ZEB_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  ZEB_VERSION_PATCH=${PROJECT_VERSION_PATCH})
add_dependencies(version_info_test ZEBError ErrorStack zeberr)
zeb_add_wine_test(version_info version_info_test)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_test(NAME stripped
    COMMAND Python3::Interpreter ${ZEB_WINE_DIR}/check_stripped.py ${CMAKE_OBJDUMP}
            $<TARGET_FILE:ZEBError> $<TARGET_FILE:ErrorStack> $<TARGET_FILE:zeberr>)
  set_tests_properties(stripped PROPERTIES LABELS windows)
endif()
