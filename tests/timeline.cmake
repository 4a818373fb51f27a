# The timer log as a timeline: the reader, a round trip through the real
# timers, the trace and the page (headless Chromium), and the tool's exit status.
if(WIN32)
  return()
endif()
zeb_add_test(timeline_reader LIBS zebtimeline_core)
zeb_add_test(timeline_roundtrip LIBS zebtimeline_core Threads::Threads)

set(ZEB_TIMELINE_SAMPLE ${CMAKE_CURRENT_SOURCE_DIR}/data/timeline_sample.log)
foreach(check trace page cli)
  add_test(NAME timeline_${check}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/timeline_check.py ${check}
            $<TARGET_FILE:zebtimeline> ${ZEB_TIMELINE_SAMPLE})
  set_tests_properties(timeline_${check} PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
endforeach()
