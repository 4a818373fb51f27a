# Robustness across the library: many threads on every shared service at once,
# and loading and unloading the library with timers still open.
if(NOT WIN32)
  # The stress test brings its own copy of the locale stand-ins to give each
  # thread a locale (the library's copy is hidden), and loads the error-stack
  # server for its load-time registration.
  zeb_add_test(stress LIBS ZEBErrorMessageLookup ErrorStack Threads::Threads ${CMAKE_DL_LIBS})
  target_link_options(stress_test PRIVATE -Wl,--no-as-needed)
endif()

# Loading and unloading with timers open. The program reaches the library
# through dlopen alone, so that nothing else keeps it loaded.
if(NOT WIN32)
  add_executable(lifetime_test lifetime_test.cpp)
  target_include_directories(lifetime_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(lifetime_test PRIVATE zeb_private_headers GTest::gtest GTest::gtest_main
                                              ${CMAKE_DL_LIBS})
  target_compile_definitions(lifetime_test PRIVATE ZEB_LIBRARY="$<TARGET_FILE:ZEBError>")
  add_dependencies(lifetime_test ZEBError)
  gtest_discover_tests(lifetime_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endif()

# The Linux debugger channel, from the platform stand-ins (the library hides it).
if(NOT WIN32)
  zeb_add_test(debugger_output LIBS ZEBErrorPlatform)
endif()
