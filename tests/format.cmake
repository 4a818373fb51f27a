# Formatted error strings: the wide formatting engine against the Windows
# runtime's texts, and ZEBErrStr.
if(NOT WIN32)
  # The Linux engine, built from its sources: the library does not export it.
  set(ZEB_POSIX_DIR ${PROJECT_SOURCE_DIR}/Utilities/Src/ZEBError/platform/posix)
  zeb_add_test(wide_format SOURCES ${ZEB_POSIX_DIR}/WideFormat.cpp ${ZEB_POSIX_DIR}/WideFormatFloat.cpp)
  target_compile_definitions(wide_format_test PRIVATE ZEB_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
endif()
if(WIN32)
  # Windows: the same cases through the platform layer's runtime calls (msvcrt,
  # with the library's refusals); what only the Linux engine decides (huge
  # fields) is left out.
  zeb_add_test(wide_format)
  target_compile_definitions(wide_format_test PRIVATE ZEB_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                                      __USE_MINGW_ANSI_STDIO=0)
  set_tests_properties(wide_format PROPERTIES ENVIRONMENT
    "GTEST_FILTER=*-WideFormat.HugeFieldsAreMeasuredWithoutBeingBuilt")
endif()

# ZEBErrStr, twice: with no message language (names and hex texts as the
# formats) and with German messages, as a process sees them from its start.
add_executable(errstr_test errstr_test.cpp)
target_include_directories(errstr_test PRIVATE
  ${PROJECT_SOURCE_DIR}/Utilities/Src/ZEBError ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(errstr_test PRIVATE ZEBError::ZEBError GTest::gtest GTest::gtest_main)
gtest_discover_tests(errstr_test TEST_FILTER "-ErrStrGerman.*" DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300 ENVIRONMENT "LC_ALL=C")
gtest_discover_tests(errstr_test TEST_FILTER "ErrStrGerman.*" TEST_PREFIX "de_DE." DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300 ENVIRONMENT "LANG=de_DE.UTF-8;LC_ALL=;LC_MESSAGES=")
