# Installs the built project into a scratch prefix, moves the installed tree to
# a second prefix, and uses it from there as an outside project would: each
# installed header compiles alone, the installed files name no folder of the
# build, the installed zeberr runs, a CMake project finds the package, and a
# program built with pkg-config alone links and runs. Nothing may still point
# at the first prefix.
#
# A Windows build passes EMULATOR (its programs' runner, "|"-separated) and
# TOOLCHAIN: its consumers are built with the cross compiler, placed beside the
# installed DLLs and run under Wine. The headers are checked by the Linux build
# alone (with the MinGW compiler too).
if(EMULATOR)
  string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
  set(exe .exe)
  set(consumer_source ${SOURCE_DIR}/tests/windows/consumer.cpp)
else()
  set(exe "")
  set(consumer_source ${SOURCE_DIR}/tests/consumer/consumer.cpp)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
set(first ${WORK_DIR}/first)
set(prefix ${WORK_DIR}/moved)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${first}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed")
endif()
file(RENAME ${first} ${prefix})

# Each installed header compiles alone and included twice, with nothing but the
# installed include folder, with strict warnings as errors: in every language
# standard a client may use with the compiler of the build and with clang,
# without exceptions, and as C++11 with the 32-bit MinGW compiler (the Windows
# builds install the same headers; <windows.h> makes that compiler the slow
# one). One more unit includes them all in reverse order.
if(NOT EMULATOR)
  file(GLOB headers RELATIVE ${prefix}/include ${prefix}/include/ZEBError/*.h)
  list(LENGTH headers count)
  if(count LESS 10)
    message(FATAL_ERROR "the package installs only these headers: ${headers}")
  endif()
  set(units)
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${header} name)
    file(WRITE ${WORK_DIR}/headers/${name}.cpp "#include <${header}>\n#include <${header}>\n")
    list(APPEND units ${WORK_DIR}/headers/${name}.cpp)
  endforeach()
  list(REVERSE headers)
  list(TRANSFORM headers REPLACE "(.+)" "#include <\\1>\n" OUTPUT_VARIABLE all)
  string(JOIN "" all ${all})
  file(WRITE ${WORK_DIR}/headers/all.cpp "${all}")
  list(APPEND units ${WORK_DIR}/headers/all.cpp)
  find_program(CLANGXX NAMES clang++)
  find_program(MINGW NAMES i686-w64-mingw32-g++)
  # Each check: the compiler, its standards, then any further flags.
  set(checks "CXX 11 14 17 20" "CLANGXX 11 14 17 20" "CXX 11 -fno-exceptions -fno-rtti"
             "MINGW 11")
  foreach(check IN LISTS checks)
    separate_arguments(check UNIX_COMMAND "${check}")
    list(POP_FRONT check compiler)
    set(flags ${check})
    list(FILTER flags INCLUDE REGEX "^-")
    list(FILTER check EXCLUDE REGEX "^-")
    if(NOT ${compiler})
      continue()
    endif()
    foreach(standard IN LISTS check)
      execute_process(COMMAND ${${compiler}} -std=c++${standard} ${flags} -fsyntax-only -Werror
                              -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wconversion
                              -Wsign-conversion -Wzero-as-null-pointer-constant -Wundef
                              -Wmissing-noreturn -I${prefix}/include ${units}
                      RESULT_VARIABLE rc ERROR_VARIABLE err)
      if(rc)
        message(FATAL_ERROR "the installed headers do not compile alone (${${compiler}} "
                            "-std=c++${standard} ${flags}):\n${err}")
      endif()
    endforeach()
  endforeach()
endif()

# No installed file names the source or build folder (debug information
# included).
file(GLOB_RECURSE installed LIST_DIRECTORIES false ${prefix}/*)
set(folders)
foreach(folder IN ITEMS ${SOURCE_DIR} ${BINARY_DIR})
  string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" folder "${folder}")
  list(APPEND folders "${folder}")
endforeach()
list(JOIN folders "|" folders)
foreach(file IN LISTS installed)
  if(NOT IS_SYMLINK ${file})
    file(STRINGS ${file} paths REGEX "${folders}")
    if(paths)
      message(FATAL_ERROR "${file} names the build machine's folders: ${paths}")
    endif()
  endif()
endforeach()

# The installed tool finds its libraries from where it lies.
execute_process(COMMAND ${EMULATOR} ${prefix}/bin/zeberr${exe} 0xC201001B
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc OR NOT out MATCHES "E_FILE_NOT_FOUND")
  message(FATAL_ERROR "the installed zeberr failed (${rc}): ${out}${err}")
endif()

# A CMake project.
# A cross build searches packages only under its root: it is told where this one is.
set(toolchain)
if(TOOLCHAIN)
  set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DZEBError_DIR=${prefix}/lib/cmake/ZEBError)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${WORK_DIR}/build
                        -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix} ${toolchain}
                        -DCMAKE_CXX_FLAGS=-I${SOURCE_DIR}/Utilities/Src/ZEBError
                        -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${prefix}/bin
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configuring the consumer failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the consumer failed")
endif()
execute_process(COMMAND ${EMULATOR} ${prefix}/bin/consumer${exe} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the consumer failed")
endif()

# pkg-config: the package's prefix is where it now lies.
file(GLOB_RECURSE pcfile ${prefix}/*/zeberror.pc)
get_filename_component(pcdir "${pcfile}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pcdir})
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
macro(pkg_config var)
  execute_process(COMMAND ${PKG_CONFIG} ${ARGN} zeberror RESULT_VARIABLE rc
                  OUTPUT_VARIABLE ${var} OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc)
    message(FATAL_ERROR "pkg-config ${ARGN} zeberror failed")
  endif()
endmacro()
pkg_config(pc_prefix --variable=prefix)
file(REAL_PATH "${pc_prefix}" pc_prefix)
file(REAL_PATH "${prefix}" real_prefix)
if(NOT pc_prefix STREQUAL real_prefix)
  message(FATAL_ERROR "zeberror.pc names the prefix ${pc_prefix}, not ${real_prefix}")
endif()
pkg_config(cflags --cflags)
pkg_config(libs --libs)
pkg_config(libdir --variable=libdir)
separate_arguments(cflags UNIX_COMMAND "${cflags}")
separate_arguments(libs UNIX_COMMAND "${libs}")
# As C++11, and as C++17 in the debug mode of libstdc++ (whose checked
# std::vector differs from the one the library fills) linked --as-needed.
set(variants "-std=c++11" "-std=c++17 -D_GLIBCXX_DEBUG -Wl,--as-needed")
if(EMULATOR)
  # The MinGW runtime linked in, as the Windows build links its own programs;
  # the package's libraries are import libraries.
  set(link -static -Wl,-Bdynamic ${libs} -Wl,-Bstatic)
else()
  list(APPEND cflags -I${SOURCE_DIR}/Utilities/Src/ZEBError)
  set(link ${libs} -Wl,-rpath,${libdir})
endif()
set(variant 0)
foreach(flags IN LISTS variants)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  math(EXPR variant "${variant} + 1")
  set(program ${prefix}/bin/pkgconfig-consumer-${variant}${exe})
  execute_process(COMMAND ${CXX} ${flags} ${cflags} ${consumer_source} -o ${program} ${link}
                  RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "building the consumer with pkg-config failed (${flags})")
  endif()
  execute_process(COMMAND ${EMULATOR} ${program} RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "the consumer built with pkg-config failed (${flags}): ${rc}")
  endif()
endforeach()
