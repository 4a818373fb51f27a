# Generated sources of the messages subsystem (included by the library's
# CMakeLists; target ZEBError). Nothing generated is committed.
#
# - MessageLanguages.inc: the twelve languages and the code range as X-macro
#   rows, from the description the message tools share (tools/zebmsg.py).
#   Target ZEBMessageLanguages gives its folder to the library, zeberr and the
#   tests.
# - MessageTables.cpp: the twelve UTF-8 sources in messages/data/, checked
#   against every rule of the catalogue and the glossary in
#   messages/translation/ (a broken source stops the build) and stored as
#   8-bit text in each language's code page.
# - CodePageTables.cpp (Linux): the conversion tables of the seven code pages,
#   from the reference tables in platform/codepages/.
#
# Both live in the object library ZEBErrorGeneratedTables. The white-box tests
# also get ZEBErrorLocaleStandIns: their own copy of the Linux locale and
# code-page stand-ins, the conversion rule and the message lookup.
set(ZEB_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(ZEB_TOOLS_DIR ${PROJECT_SOURCE_DIR}/tools)
file(GLOB ZEB_MESSAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/messages/data/*.txt)
file(GLOB ZEB_CODEPAGE_REFERENCE CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/codepages/*.tsv)
set(ZEB_TOOLS ${ZEB_TOOLS_DIR}/zebmsg.py ${ZEB_TOOLS_DIR}/check_messages.py)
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
target_link_libraries(ZEBError PRIVATE ZEBMessageLanguages)

add_custom_command(
  OUTPUT ${ZEB_GENERATED_DIR}/MessageTables.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEB_GENERATED_DIR}
  COMMAND Python3::Interpreter ${ZEB_TOOLS_DIR}/gen_messages.py ${ZEB_GENERATED_DIR}/MessageTables.cpp
  DEPENDS ${ZEB_TOOLS_DIR}/gen_messages.py ${ZEB_TOOLS} ${ZEB_MESSAGE_SOURCES}
          ${ZEB_TRANSLATION_SOURCES} ${ZEB_CODEPAGE_REFERENCE}
          ${CMAKE_CURRENT_SOURCE_DIR}/catalogue/ZEBErrorNames.inc
  COMMENT "Checking the message sources and generating the message tables"
  VERBATIM)
set(ZEB_GENERATED_SOURCES ${ZEB_GENERATED_DIR}/MessageTables.cpp)

if(NOT WIN32)
  add_custom_command(
    OUTPUT ${ZEB_GENERATED_DIR}/CodePageTables.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEB_GENERATED_DIR}
    COMMAND Python3::Interpreter ${ZEB_TOOLS_DIR}/gen_codepages.py
            ${ZEB_GENERATED_DIR}/CodePageTables.cpp ${CMAKE_CURRENT_SOURCE_DIR}/platform/codepages
    DEPENDS ${ZEB_TOOLS_DIR}/gen_codepages.py ${ZEB_TOOLS} ${ZEB_CODEPAGE_REFERENCE}
    COMMENT "Generating the code-page conversion tables"
    VERBATIM)
  list(APPEND ZEB_GENERATED_SOURCES ${ZEB_GENERATED_DIR}/CodePageTables.cpp)
endif()

add_library(ZEBErrorGeneratedTables OBJECT ${ZEB_GENERATED_SOURCES})
target_include_directories(ZEBErrorGeneratedTables PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ZEBErrorGeneratedTables PUBLIC ZEBMessageLanguages)
target_link_libraries(ZEBError PRIVATE ZEBErrorGeneratedTables)

if(NOT WIN32)
  add_library(ZEBErrorLocaleStandIns OBJECT
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/posix/CodePages.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/posix/LastError.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/posix/Locale.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/posix/LocaleNames.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/messages/ConversionCodePage.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/messages/LookupBuffers.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/messages/MessageLookup.cpp)
  target_include_directories(ZEBErrorLocaleStandIns PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(ZEBErrorLocaleStandIns PUBLIC ZEBMessageLanguages)
  set_target_properties(ZEBErrorLocaleStandIns PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
