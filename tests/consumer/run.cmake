# Installs the built project into a scratch prefix, moves the installed tree to
# a second prefix, and uses it from there as an outside project would: the
# installed zeberr runs, a CMake project finds the package, and a program built
# with pkg-config alone links and runs. Nothing may still point at the first
# prefix.
file(REMOVE_RECURSE ${WORK_DIR})
set(first ${WORK_DIR}/first)
set(prefix ${WORK_DIR}/moved)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${first}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed")
endif()
file(RENAME ${first} ${prefix})

# The installed tool finds its libraries from where it lies.
execute_process(COMMAND ${prefix}/bin/zeberr 0xC201001B
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc OR NOT out MATCHES "E_FILE_NOT_FOUND")
  message(FATAL_ERROR "the installed zeberr failed (${rc}): ${out}${err}")
endif()

# A CMake project.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${WORK_DIR}/build
                        -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix}
                        -DCMAKE_CXX_FLAGS=-I${SOURCE_DIR}/Utilities/Src/ZEBError
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configuring the consumer failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the consumer failed")
endif()
execute_process(COMMAND ${WORK_DIR}/build/consumer RESULT_VARIABLE rc)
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
execute_process(COMMAND ${CXX} -std=c++11 -I${SOURCE_DIR}/Utilities/Src/ZEBError ${cflags}
                        ${SOURCE_DIR}/tests/consumer/consumer.cpp -o ${WORK_DIR}/pkgconfig-consumer
                        ${libs} -Wl,-rpath,${libdir}
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the consumer with pkg-config failed")
endif()
execute_process(COMMAND ${WORK_DIR}/pkgconfig-consumer RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the consumer built with pkg-config failed")
endif()
