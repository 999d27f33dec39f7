# Installing the library for other programs: libtranko.so.1 (the component
# "library", Debian's libtranko1) and, for building with it, its link
# libtranko.so, libtranko.a, tranko.h, tranko.pc and the manual page
# tranko(3) (the component "development", libtranko-dev). The Debian package
# of the program leaves both out.
include(GNUInstallDirs)

install(TARGETS tranko_shared tranko_static
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES src/api/tranko.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
# Compressed as Debian wants it (see packaging.cmake).
install(FILES ${PROJECT_BINARY_DIR}/packaging/tranko.3.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man3
        COMPONENT development)

# The pkg-config file finds the prefix from where it lies, so that it is
# right for whatever prefix the install is given (cmake --install --prefix).
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH TRANKO_PC_PREFIX /prefix/${pkgconfig_dir} /prefix)
string(REGEX REPLACE "/$" "" TRANKO_PC_PREFIX "${TRANKO_PC_PREFIX}")
configure_file(packaging/tranko.pc.in ${PROJECT_BINARY_DIR}/tranko.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tranko.pc DESTINATION ${pkgconfig_dir} COMPONENT development)
