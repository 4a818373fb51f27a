# The timer log's path functions live in the shell's path library on Windows.
if(WIN32)
  target_link_libraries(ZEBError PRIVATE shlwapi)
endif()
