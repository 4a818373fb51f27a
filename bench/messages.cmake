# ZEBGetErrorString against GNU gettext's dgettext of the same texts, from
# .mo catalogues that msgfmt makes from our message sources at build time.
find_program(ZEB_MSGFMT msgfmt REQUIRED)
set(ZEB_BENCH_LOCALE_DIR ${CMAKE_CURRENT_BINARY_DIR}/locale)
set(ZEB_BENCH_MO_FILES)
foreach(pair "de-DE:de" "zh-CN:zh_CN")
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 tag)
  list(GET pair 1 dir)
  set(mo ${ZEB_BENCH_LOCALE_DIR}/${dir}/LC_MESSAGES/zeberror.mo)
  add_custom_command(
    OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEB_BENCH_LOCALE_DIR}/${dir}/LC_MESSAGES
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/messages_po.py by-name ${tag}
            ${CMAKE_CURRENT_BINARY_DIR}/${tag}.po
    COMMAND ${ZEB_MSGFMT} -o ${mo} ${CMAKE_CURRENT_BINARY_DIR}/${tag}.po
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/messages_po.py ${PROJECT_SOURCE_DIR}/tools/zebmsg.py
            ${PROJECT_SOURCE_DIR}/Utilities/Src/ZEBError/messages/data/${tag}.txt
    VERBATIM)
  list(APPEND ZEB_BENCH_MO_FILES ${mo})
endforeach()
add_custom_target(messages_bench_catalogues DEPENDS ${ZEB_BENCH_MO_FILES})

zeb_add_bench(messages)
add_dependencies(messages_bench messages_bench_catalogues)
target_compile_definitions(messages_bench PRIVATE ZEB_BENCH_LOCALE_DIR="${ZEB_BENCH_LOCALE_DIR}")
