# The COM stand-in, the error-stack client against fake servers (and none),
# and the real error-stack server with the client and the sample error path.
if(NOT WIN32)
  zeb_add_test(com)
  zeb_add_test(errorstack_client)
  zeb_add_test(errorstack_server LIBS ErrorStack)
  target_include_directories(errorstack_client_test PRIVATE ${PROJECT_SOURCE_DIR}/Utilities/Src)
  # The server is loaded for its load-time registration alone.
  target_link_options(errorstack_server_test PRIVATE -Wl,--no-as-needed)
endif()
