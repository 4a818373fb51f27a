# A report and its read-back through the error-stack server against a plain
# in-process stack doing the same job.
if(NOT WIN32)
  zeb_add_bench(errorstack LIBS ErrorStack)
  # The server is loaded for its load-time registration alone.
  target_link_options(errorstack_bench PRIVATE -Wl,--no-as-needed)
endif()
