# The timer log reader and the trace writer on a generated log of 200 MB or
# more, beside counting its lines (what `wc -l` does) and `wc -l` itself.
if(NOT WIN32)
  zeb_add_bench(timeline LIBS zebtimeline_core)
endif()
