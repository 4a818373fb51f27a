# The message lookup (included by the library's CMakeLists).
#
# MessageTables.cpp is generated from the twelve UTF-8 sources in
# messages/data/, checked against every rule of the catalogue (a broken source
# stops the build) and stored as 8-bit text in each language's code page.
# Nothing generated is committed.
#
# ZEBErrorMessageLookup (an object library: the tables, the conversion rule and
# the lookup) goes into the library; the white-box tests and the fuzzers that
# pick the thread's locale through their own copy of the platform stand-ins
# link it too.
add_custom_command(
  OUTPUT ${ZEB_GENERATED_DIR}/MessageTables.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEB_GENERATED_DIR}
  COMMAND Python3::Interpreter ${ZEB_TOOLS_DIR}/gen_messages.py ${ZEB_GENERATED_DIR}/MessageTables.cpp
  DEPENDS ${ZEB_TOOLS_DIR}/gen_messages.py ${ZEB_TOOLS} ${ZEB_MESSAGE_SOURCES}
          ${ZEB_CODEPAGE_REFERENCE} ${CMAKE_CURRENT_SOURCE_DIR}/catalogue/ZEBErrorNames.inc
  COMMENT "Checking the message sources and generating the message tables"
  VERBATIM)

add_library(ZEBErrorMessageLookup OBJECT
  ${CMAKE_CURRENT_SOURCE_DIR}/messages/ConversionCodePage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/messages/MessageLookup.cpp
  ${ZEB_GENERATED_DIR}/MessageTables.cpp)
target_link_libraries(ZEBErrorMessageLookup PUBLIC ZEBErrorPlatform)
