# The COM stand-in, the error-stack client against fake servers (and none),
# and the real error-stack server with the client and the sample error path.
if(NOT WIN32)
  zeb_add_test(com)
  zeb_add_test(errorstack_client)
  # Loaded only by child processes of the test, through dlopen.
  target_compile_definitions(errorstack_client_test PRIVATE
    ZEB_ERRORSTACK_LIBRARY="$<TARGET_FILE:ErrorStack>")
  add_dependencies(errorstack_client_test ErrorStack)
  target_link_libraries(errorstack_client_test PRIVATE GTest::gmock)
  zeb_add_test(errorstack_server LIBS ErrorStack)
  # The server is loaded for its load-time registration alone.
  target_link_options(errorstack_server_test PRIVATE -Wl,--no-as-needed)
endif()

# Windows: the client and the sample error path with the real error-stack
# server through real COM; ErrorStack.dll is registered with regsvr32 first.
if(WIN32)
  # The client against fake servers registered in the process, while
  # ErrorStack.dll is not registered (before the errorstack fixture).
  zeb_add_test(errorstack_client)
  set_tests_properties(errorstack_register PROPERTIES DEPENDS errorstack_client)
  # Left out: other threads' reports reaching a class object of the test's
  # single-threaded apartment would wait for it to pump messages while it
  # waits for them (a Linux test covers the order of clear and push).
  set_tests_properties(errorstack_client PROPERTIES ENVIRONMENT
    "GTEST_FILTER=-ErrorStackClient.AReportAfterAClearRequestIsNotWipedByThatClear")
  zeb_add_test(errorstack_server)
  target_include_directories(errorstack_server_test PRIVATE ${PROJECT_SOURCE_DIR}/Utilities/Src/ErrorStack)
  add_dependencies(errorstack_server_test ErrorStack)
  set_tests_properties(errorstack_server PROPERTIES FIXTURES_REQUIRED "wine;errorstack")
endif()
