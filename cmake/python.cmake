# The Python package: tranko/_tranko (the C interface over the static
# engine, so that it needs no libtranko.so) and the Python files beside it,
# put together in build/.../python/tranko, where the tests import it. Built
# for Debian's own Python when its headers are there; installed, as the
# component "python", into lib/python3/dist-packages, where Debian's python3
# looks for a prefix.
set(TRANKO_PYTHON /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
option(TRANKO_PYTHON_MODULE "Build the Python module where its Python's headers are found" ON)

set(TRANKO_PYTHON_FOUND OFF)
# An instrumented build would need the sanitizers' run-time in the interpreter.
if(TRANKO_SANITIZE OR TRANKO_SANITIZE_THREAD OR TRANKO_FUZZ OR NOT TRANKO_PYTHON_MODULE)
  message(STATUS "The Python module is not built in this configuration")
  return()
endif()
if(EXISTS ${TRANKO_PYTHON})
  execute_process(
    COMMAND ${TRANKO_PYTHON} -c
            "import sysconfig; print(sysconfig.get_paths()['include']); print(sysconfig.get_config_var('EXT_SUFFIX'))"
    OUTPUT_VARIABLE python_facts
    RESULT_VARIABLE python_status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(python_status EQUAL 0)
    string(REPLACE "\n" ";" python_facts "${python_facts}")
    list(GET python_facts 0 TRANKO_PYTHON_INCLUDE)
    list(GET python_facts 1 TRANKO_PYTHON_SUFFIX)
    if(EXISTS ${TRANKO_PYTHON_INCLUDE}/Python.h)
      set(TRANKO_PYTHON_FOUND ON)
    endif()
  endif()
endif()
if(NOT TRANKO_PYTHON_FOUND)
  message(STATUS "No Python headers for ${TRANKO_PYTHON} (python3-dev): the Python module is not built")
  return()
endif()

set(TRANKO_PYTHON_PACKAGE ${PROJECT_BINARY_DIR}/python/tranko)
add_library(tranko_python MODULE python/src/tranko_module.c)
target_include_directories(tranko_python PRIVATE ${TRANKO_PYTHON_INCLUDE})
target_link_libraries(tranko_python PRIVATE tranko_static)
# The engine is C++: its run-time comes with the C++ linker. Only the
# module's entry point leaves it.
set_target_properties(tranko_python PROPERTIES
  OUTPUT_NAME _tranko
  PREFIX ""
  SUFFIX ${TRANKO_PYTHON_SUFFIX}
  LIBRARY_OUTPUT_DIRECTORY ${TRANKO_PYTHON_PACKAGE}
  LINKER_LANGUAGE CXX
  C_STANDARD 11
  C_VISIBILITY_PRESET hidden
  LINK_DEPENDS ${PROJECT_SOURCE_DIR}/python/module.map)
target_link_options(tranko_python PRIVATE
  -Wl,--version-script=${PROJECT_SOURCE_DIR}/python/module.map -Wl,--no-undefined-version)

# Every .py file of python/tranko goes beside the module, whoever adds it.
file(GLOB TRANKO_PYTHON_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/python/tranko/*.py)
set(copied)
foreach(source ${TRANKO_PYTHON_FILES})
  cmake_path(GET source FILENAME name)
  add_custom_command(
    OUTPUT ${TRANKO_PYTHON_PACKAGE}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${TRANKO_PYTHON_PACKAGE}/${name}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND copied ${TRANKO_PYTHON_PACKAGE}/${name})
endforeach()
add_custom_target(tranko_python_files ALL DEPENDS ${copied})
add_dependencies(tranko_python tranko_python_files)

set(TRANKO_PYTHON_DESTINATION lib/python3/dist-packages
    CACHE STRING "Where under the prefix the Python package goes")
install(TARGETS tranko_python LIBRARY DESTINATION ${TRANKO_PYTHON_DESTINATION}/tranko COMPONENT python)
install(FILES ${TRANKO_PYTHON_FILES} DESTINATION ${TRANKO_PYTHON_DESTINATION}/tranko COMPONENT python)
