# System state. On Linux the screen-saver, sleep and remote-session stand-ins
# of the platform layer talk D-Bus through sd-bus from libsystemd; without it
# they fail quietly (no hold is taken, the remote-session query falls back to
# the environment).
if(WIN32)
  target_link_libraries(ZEBError PRIVATE user32)
  set(ZEB_HAVE_SDBUS OFF CACHE INTERNAL "sd-bus in use")
  return()
endif()

option(ZEB_WITH_SDBUS "Use sd-bus (libsystemd) for the screen saver, sleep and remote-session queries" ON)
if(ZEB_WITH_SDBUS)
  find_path(ZEB_SDBUS_INCLUDE_DIR systemd/sd-bus.h)
  find_library(ZEB_SDBUS_LIBRARY systemd)
endif()
if(ZEB_WITH_SDBUS AND ZEB_SDBUS_INCLUDE_DIR AND ZEB_SDBUS_LIBRARY)
  message(STATUS "ZEBError: libsystemd found (${ZEB_SDBUS_LIBRARY}): screen saver, sleep and "
                 "remote-session queries go over D-Bus")
  target_include_directories(ZEBError PRIVATE ${ZEB_SDBUS_INCLUDE_DIR})
  target_link_libraries(ZEBError PRIVATE ${ZEB_SDBUS_LIBRARY})
  target_compile_definitions(ZEBError PRIVATE ZEB_HAVE_SDBUS=1)
  set(ZEB_HAVE_SDBUS ON CACHE INTERNAL "sd-bus in use")
else()
  if(ZEB_WITH_SDBUS)
    set(reason "libsystemd not found (install libsystemd-dev)")
  else()
    set(reason "ZEB_WITH_SDBUS is OFF")
  endif()
  message(STATUS "ZEBError: ${reason}: screen-saver and sleep holds fail quietly, the "
                 "remote-session query reads the environment only")
  target_compile_definitions(ZEBError PRIVATE ZEB_HAVE_SDBUS=0)
  set(ZEB_HAVE_SDBUS OFF CACHE INTERNAL "sd-bus in use")
endif()
