# The message lookup and its generated sources (included by the library's
# CMakeLists). Nothing generated is committed.
#
# - MessageLanguages.inc: the twelve languages and the code range as X-macro
#   rows, from the description the message tools share (tools/zebmsg.py).
#   Target ZEBMessageLanguages gives its folder to the library, zeberr and the
#   tests.
# - MessageTables.cpp: the twelve UTF-8 sources in messages/data/, checked
#   against every rule of the catalogue and the glossary in
#   messages/translation/ (a broken source stops the build) and stored as
#   8-bit text in each language's code page.
#
# ZEBErrorMessageLookup (an object library: the tables, the conversion rule and
# the lookup) goes into the library; the white-box tests and the fuzzers that
# pick the thread's locale through their own copy of the platform stand-ins
# link it too.
set(ZEB_TRANSLATION_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/messages/translation/reference.txt
                            ${CMAKE_CURRENT_SOURCE_DIR}/messages/translation/glossary.txt)

add_custom_command(
  OUTPUT ${ZEB_GENERATED_DIR}/MessageLanguages.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEB_GENERATED_DIR}
  COMMAND Python3::Interpreter ${ZEB_TOOLS_DIR}/gen_messages.py --languages
          ${ZEB_GENERATED_DIR}/MessageLanguages.inc
  DEPENDS ${ZEB_TOOLS_DIR}/gen_messages.py ${ZEB_TOOLS} ${CMAKE_CURRENT_SOURCE_DIR}/catalogue/ZEBErrorNames.inc
  COMMENT "Generating the message catalogue's language table"
  VERBATIM)
add_custom_target(ZEBMessageLanguagesInc DEPENDS ${ZEB_GENERATED_DIR}/MessageLanguages.inc)
add_library(ZEBMessageLanguages INTERFACE)
target_include_directories(ZEBMessageLanguages INTERFACE ${ZEB_GENERATED_DIR})
add_dependencies(ZEBMessageLanguages ZEBMessageLanguagesInc)

add_custom_command(
  OUTPUT ${ZEB_GENERATED_DIR}/MessageTables.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEB_GENERATED_DIR}
  COMMAND Python3::Interpreter ${ZEB_TOOLS_DIR}/gen_messages.py ${ZEB_GENERATED_DIR}/MessageTables.cpp
  DEPENDS ${ZEB_TOOLS_DIR}/gen_messages.py ${ZEB_TOOLS} ${ZEB_MESSAGE_SOURCES}
          ${ZEB_TRANSLATION_SOURCES} ${ZEB_CODEPAGE_REFERENCE}
          ${CMAKE_CURRENT_SOURCE_DIR}/catalogue/ZEBErrorNames.inc
  COMMENT "Checking the message sources and generating the message tables"
  VERBATIM)

add_library(ZEBErrorMessageLookup OBJECT
  ${CMAKE_CURRENT_SOURCE_DIR}/messages/ConversionCodePage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/messages/LookupBuffers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/messages/MessageLookup.cpp
  ${ZEB_GENERATED_DIR}/MessageTables.cpp)
target_link_libraries(ZEBErrorMessageLookup PUBLIC ZEBErrorPlatform ZEBMessageLanguages)
