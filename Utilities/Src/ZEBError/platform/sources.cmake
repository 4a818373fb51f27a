# The platform layer's COM: on Linux the stand-in library libZEBCom (its BSTR
# calls stand in the public CComBSTR header, so users of the library link it
# too); on Windows the system's COM and OLE Automation.
if(WIN32)
  target_link_libraries(ZEBError PUBLIC ole32 oleaut32 uuid)
  # The timer log's path functions live in the shell's path library.
  target_link_libraries(ZEBError PRIVATE shlwapi)
else()
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/posix/com ${CMAKE_CURRENT_BINARY_DIR}/ZEBCom)
  target_link_libraries(ZEBError PUBLIC ZEBCom)
  # Installed side by side: the library finds libZEBCom wherever both go.
  set_target_properties(ZEBError PROPERTIES INSTALL_RPATH "\$ORIGIN")
endif()
# The error-stack server's interface, shared with the server.
target_include_directories(ZEBError PRIVATE ${PROJECT_SOURCE_DIR}/Utilities/Src)
