# The files that every installed copy carries besides the program, and the
# Debian package: cpack -G DEB in the build directory. Debian wants the man
# page and the changelog compressed with gzip -9n (no name, no time stamp, so
# that two builds give the same bytes) and the licence as
# /usr/share/doc/tranko/copyright in its machine-readable format.

set(TRANKO_CONTACT "tranko developers <tranko-devel@tranko.org>")

# The copyright file is made from LICENSE, so that the two cannot differ: the
# holder is the rest of its "Copyright (c)" line and the licence text is all
# that follows, each line indented by one space and each empty line written as
# " .", as the format asks.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n+(.+)$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c)\" line followed by the licence text")
endif()
set(TRANKO_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" body)
string(REPLACE "\n" "\n " body " ${body}")
# One pass leaves every second line of a run of empty lines; the second takes
# the rest.
string(REPLACE "\n \n" "\n .\n" body "${body}")
string(REPLACE "\n \n" "\n .\n" body "${body}")
set(TRANKO_LICENSE_BODY "${body}")
set(staged ${PROJECT_BINARY_DIR}/packaging)
configure_file(packaging/copyright.in ${staged}/copyright @ONLY)

# The newest changelog entry must be the version being built: a package whose
# changelog stops at an older version misinforms whoever reads it.
file(READ packaging/changelog changelog)
string(FIND "${changelog}" "tranko (${PROJECT_VERSION}) " at)
if(NOT at EQUAL 0)
  string(REGEX MATCH "^[^\n]*" newest "${changelog}")
  message(FATAL_ERROR "packaging/changelog: the first entry is not for version "
                      "${PROJECT_VERSION}: ${newest}")
endif()

find_program(TRANKO_GZIP gzip REQUIRED)
set(compressed)
foreach(source docs/tranko.1 docs/tranko.3 packaging/changelog)
  cmake_path(GET source FILENAME name)
  add_custom_command(
    OUTPUT ${staged}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${staged}/${name}
    COMMAND ${TRANKO_GZIP} -9nf ${staged}/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
  list(APPEND compressed ${staged}/${name}.gz)
endforeach()
add_custom_target(tranko_compressed_docs ALL DEPENDS ${compressed})

# Directories made while installing get 0755 whatever the umask: under umask
# 002 they would be 0775, which Debian does not accept in a package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(FILES ${staged}/tranko.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${staged}/changelog.gz ${staged}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A stripped install (cmake --install --strip, and every package, as
# CPACK_STRIP_FILES is on) drops the symbols but keeps the compiler's version
# strings in .comment and .note; Debian's own tools strip those too.
if(CMAKE_STRIP AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(
        COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tranko>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

# The documents every Debian package carries, for the packages beside the
# program's: the library, its development files and the Python module.
set(TRANKO_OTHER_PACKAGES libtranko1 library libtranko-dev development)
if(TRANKO_PYTHON_FOUND)
  list(APPEND TRANKO_OTHER_PACKAGES python3-tranko python)
endif()
set(TRANKO_COMPONENTS Unspecified)
while(TRANKO_OTHER_PACKAGES)
  list(POP_FRONT TRANKO_OTHER_PACKAGES package component)
  install(FILES ${staged}/changelog.gz ${staged}/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  list(APPEND TRANKO_COMPONENTS ${component})
endwhile()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tranko)
set(CPACK_PACKAGE_VENDOR "tranko developers")
set(CPACK_PACKAGE_CONTACT "${TRANKO_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert Czech and Slovak text files between coding pages")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "tranko converts Czech and Slovak text files between the coding pages that\n"
  "were used for these languages: Kamenicky, PC-Latin 2 (code page 852),\n"
  "ISO 8859-2, KOI8-CS, the IBM page 852 variant, the TeX Cork (T1) font\n"
  "encoding and TeX accent sequences. It changes only the 44 accented letters,\n"
  "counts what it cannot convert and never puts a result in place that would\n"
  "not convert back.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TRANKO_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)

# One package for each component: the program (the files of no component),
# the shared library, its development files and the Python module.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${TRANKO_COMPONENTS})
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME tranko)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SECTION text)
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# The summary, CPACK_PACKAGE_DESCRIPTION_SUMMARY, is the same for every
# package; the first line of each description says what it holds.

string(CONCAT library_text
  "tranko converts Czech and Slovak text between coding pages: Kamenicky,\n"
  "PC-Latin 2, ISO 8859-2, KOI8-CS, Cork, TeX sequences, UTF-8, Windows-1250,\n"
  "Mac Central European and LaTeX.")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libtranko1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# Its shlibs file tells the packages built against it what to depend on; the
# trigger has ldconfig update the cache of libraries once a run of dpkg ends.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
file(WRITE ${staged}/library/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${staged}/library/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(CONCAT CPACK_DEBIAN_LIBRARY_DESCRIPTION
  ${library_text} "\n"
  "This package holds the shared library, libtranko.so.1, for programs that\n"
  "convert as the tranko program does.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtranko-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libtranko1 (= ${PROJECT_VERSION})")
string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  ${library_text} "\n"
  "This package holds the header tranko.h, the static library, the link to\n"
  "the shared one, the pkg-config file and the manual page tranko(3).")

if(TRANKO_PYTHON_FOUND)
  execute_process(
    COMMAND ${TRANKO_PYTHON} -c "import sys; print('%d.%d' % sys.version_info[:2]); print('%d.%d' % (sys.version_info[0], sys.version_info[1] + 1))"
    OUTPUT_VARIABLE python_versions OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" python_versions "${python_versions}")
  list(GET python_versions 0 python_version)
  list(GET python_versions 1 python_next)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-tranko)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # The module is built for one version of Python's interface.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= ${python_version}), python3 (<< ${python_next})")
  string(CONCAT CPACK_DEBIAN_PYTHON_DESCRIPTION
    ${library_text} "\n"
    "This package holds the Python module tranko: tranko.convert,\n"
    "tranko.Converter and tranko.guess, codecs for Kamenicky, KOI8-CS, Cork,\n"
    "IBM page 852 and Mac Central European, and tranko.cluster, which spreads\n"
    "an archive run over a Dask cluster.")
  # tranko.cluster runs the program on Dask's workers.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "tranko (= ${PROJECT_VERSION}), python3-distributed")
endif()
include(CPack)
