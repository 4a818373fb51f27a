# Message catalogue: the lookup through the library under many locales (a
# probe program started with each locale environment), the Linux locale and
# code-page stand-ins, zeberr's messages, and the message data.

add_executable(messages_probe messages_probe.cpp)
target_include_directories(messages_probe PRIVATE ${PROJECT_SOURCE_DIR}/Utilities/Src/ZEBError)
target_link_libraries(messages_probe PRIVATE ZEBError::ZEBError Threads::Threads)

if(WIN32)
  # Windows: every message of every language through the DLL under Wine, one
  # probe run per locale, each started from Linux with its locale variables
  # (a Wine process's children keep its language, so the programs below that
  # start the probe under other locales are Linux-only).
  add_test(NAME messages_catalogue
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/messages_catalogue_test.py
            $<TARGET_FILE:messages_probe> $<TARGET_FILE:zeberr>)
  string(JOIN " " ZEB_EMULATOR_COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(messages_catalogue PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED wine
    LABELS windows ENVIRONMENT "ZEB_TEST_EMULATOR=${ZEB_EMULATOR_COMMAND}")
  return()
endif()

# The message sources keep every rule of the catalogue (the build checks the
# same when it makes the tables; this names each broken rule in the test log).
add_test(NAME messages_data COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/check_messages.py)

# The translators' round trip: every language exported as a PO file that
# msgfmt accepts, imported back unchanged (also after a PO tool rewrapped it);
# one edited text changes its own line only; a text that breaks a rule is
# refused with its code named.
find_program(ZEB_MSGFMT msgfmt REQUIRED)
find_program(ZEB_MSGCAT msgcat REQUIRED)
add_test(NAME messages_po
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/messages_po_test.py ${ZEB_MSGFMT} ${ZEB_MSGCAT})
set_tests_properties(messages_po PROPERTIES TIMEOUT 300 LABELS no-tsan)

# The rest starts processes with a chosen Linux locale environment.

zeb_add_test(messages LIBS ZEBMessageLanguages)
target_compile_definitions(messages_test PRIVATE MESSAGES_PROBE="$<TARGET_FILE:messages_probe>")
add_dependencies(messages_test messages_probe)

# The Linux stand-ins, the conversion rule and the lookup, built from their sources.
zeb_add_test(messages_platform LIBS ZEBErrorLocaleStandIns ZEBErrorGeneratedTables Threads::Threads)
target_compile_definitions(messages_platform_test PRIVATE
  CODEPAGE_DIR="${PROJECT_SOURCE_DIR}/Utilities/Src/ZEBError/platform/codepages")

# Every message of every language through the library against the sources,
# also read with every other code page, and as zeberr shows them.
add_test(NAME messages_catalogue
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/messages_catalogue_test.py
          $<TARGET_FILE:messages_probe> $<TARGET_FILE:zeberr>)
# It checks data, not threads: ThreadSanitizer would only slow its 85 processes.
set_tests_properties(messages_catalogue PROPERTIES TIMEOUT 300 LABELS no-tsan)

zeb_add_test(zeberr_messages LIBS zeberr_args)
target_compile_definitions(zeberr_messages_test PRIVATE ZEBERR_EXE="$<TARGET_FILE:zeberr>")
add_dependencies(zeberr_messages_test zeberr)
