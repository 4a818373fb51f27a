# Timing: step timers, id timers and the timer log.
zeb_add_test(timing_report)
zeb_add_test(timing_contexts)
zeb_add_test(timing_idtimers)

# The log's states need a fresh process each: a small child program.
add_executable(timing_log_child timing_log_child.cpp)
target_link_libraries(timing_log_child PRIVATE ZEBError::ZEBError zeb_private_headers)
zeb_add_test(timing_log)
target_compile_definitions(timing_log_test PRIVATE TIMING_LOG_CHILD="$<TARGET_FILE:timing_log_child>")
add_dependencies(timing_log_test timing_log_child)
zeb_add_test(timing_threads)

# The Linux stand-ins of the timer log, from the platform stand-ins: the
# library does not export them.
if(NOT WIN32)
  zeb_add_test(timing_platform LIBS ZEBErrorPlatform)
endif()

# exit() and fork() while threads time, in a child program (Linux: Windows
# ends the other threads before detach and has no fork).
if(NOT WIN32)
  add_executable(timing_process_child timing_process_child.cpp)
  target_link_libraries(timing_process_child PRIVATE ZEBError::ZEBError zeb_build_flags Threads::Threads)
  zeb_add_test(timing_process)
  target_compile_definitions(timing_process_test
                             PRIVATE TIMING_PROCESS_CHILD="$<TARGET_FILE:timing_process_child>")
  add_dependencies(timing_process_test timing_process_child)
endif()
