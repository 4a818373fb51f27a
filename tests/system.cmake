# System state tests.

# The counting logic is tested through a link-time seam: the test program is
# built from system/SystemState.cpp itself plus a recording fake of the
# platform calls (SystemParametersInfoW, SetThreadExecutionState), instead of
# the library, whose platform layer would talk to the real desktop services.
if(NOT WIN32)
  add_executable(system_state_test system_state_test.cpp system/FakeSystemPlatform.cpp
                 ${PROJECT_SOURCE_DIR}/Utilities/Src/ZEBError/system/SystemState.cpp)
  target_include_directories(system_state_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(system_state_test PRIVATE zeb_private_headers GTest::gtest GTest::gtest_main
                                                  Threads::Threads)
  gtest_discover_tests(system_state_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()

# The D-Bus stand-ins against private buses with mock services; each test
# starts its own dbus-daemons and python-dbusmock services and stops them.
if(ZEB_HAVE_SDBUS)
  zeb_add_test(system_dbus SOURCES system/DBusSandbox.cpp LIBS ${ZEB_SDBUS_LIBRARY})
  target_include_directories(system_dbus_test PRIVATE ${ZEB_SDBUS_INCLUDE_DIR})
  target_compile_definitions(system_dbus_test PRIVATE
    ZEB_SCREENSAVER_MOCK="${CMAKE_CURRENT_SOURCE_DIR}/system/screensaver_mock.py")
endif()

# Windows: the real screen-saver, execution-state and system-metrics calls
# through the DLL (under Wine).
if(WIN32)
  zeb_add_test(system_windows)
  target_link_libraries(system_windows_test PRIVATE user32)
endif()
