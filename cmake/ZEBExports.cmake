# zeb_export_list(TARGET LIST): TARGET exports exactly the symbols of the
# export list LIST. The build makes the linker input from the list (a .def
# file for the 32-bit or the 64-bit DLL, a version script for Linux) with
# tools/exports.py; the test suite checks the built export table against the
# same list (tests/CMakeLists.txt, through the ZEB_EXPORT_LIST property).
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ZEB_EXPORT_PLATFORM windows64)
elseif(WIN32)
  set(ZEB_EXPORT_PLATFORM windows32)
else()
  set(ZEB_EXPORT_PLATFORM linux)
endif()
set(ZEB_EXPORTS_TOOL ${CMAKE_CURRENT_LIST_DIR}/../tools/exports.py)

function(zeb_export_list target list)
  set_target_properties(${target} PROPERTIES ZEB_EXPORT_LIST ${list})
  if(WIN32)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    add_custom_command(OUTPUT ${out}
      COMMAND Python3::Interpreter ${ZEB_EXPORTS_TOOL} def ${ZEB_EXPORT_PLATFORM} ${target}.dll ${list} ${out}
      DEPENDS ${list} ${ZEB_EXPORTS_TOOL}
      COMMENT "Export list of ${target}.dll (${ZEB_EXPORT_PLATFORM})")
    target_sources(${target} PRIVATE ${out})
  else()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    add_custom_command(OUTPUT ${out}
      COMMAND Python3::Interpreter ${ZEB_EXPORTS_TOOL} version-script ${ZEB_EXPORT_PLATFORM} ${list} ${out}
      DEPENDS ${list} ${ZEB_EXPORTS_TOOL}
      COMMENT "Version script of ${target}")
    add_custom_target(${target}_export_list DEPENDS ${out})
    add_dependencies(${target} ${target}_export_list)
    target_link_options(${target} PRIVATE -Wl,--version-script=${out})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${out})
  endif()
endfunction()
