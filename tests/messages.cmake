# Message catalogue: the lookup through the library under many locales (a
# probe program started with each locale environment), the Linux locale and
# code-page stand-ins, zeberr's messages, and the message data.
add_executable(messages_probe messages_probe.cpp)
target_include_directories(messages_probe PRIVATE ${PROJECT_SOURCE_DIR}/Utilities/Src/ZEBError)
target_link_libraries(messages_probe PRIVATE ZEBError::ZEBError Threads::Threads)
