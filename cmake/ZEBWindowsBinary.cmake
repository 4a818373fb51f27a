# zeb_windows_binary(TARGET DESCRIPTION): what a shipped Windows DLL or
# program carries.
# - A version resource: file and product version from the project version,
#   product name "ZEBError", the description, the file name.
# - In an optimised build, the file is stripped after linking and its debug
#   information kept beside it in FILE.debug, which the stripped file names in
#   its .gnu_debuglink section (gdb and other debuggers find it there).
# Call it in the folder that defines TARGET. Nothing happens off Windows.
function(zeb_windows_binary target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(ZEB_FILE_TYPE VFT_APP)
    set(ZEB_FILE_NAME ${target}.exe)
  else()
    set(ZEB_FILE_TYPE VFT_DLL)
    set(ZEB_FILE_NAME ${target}.dll)
  endif()
  set(ZEB_INTERNAL_NAME ${target})
  set(ZEB_FILE_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionInfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})

  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
              $<TARGET_FILE:${target}>
      COMMENT "Stripping ${ZEB_FILE_NAME}, debug information in ${ZEB_FILE_NAME}.debug"
      VERBATIM)
  endif()
endfunction()
