# The COM stand-in, the error-stack client against fake servers (and none),
# and the real error-stack server with the client and the sample error path.
if(NOT WIN32)
  zeb_add_test(com)
endif()
