# A Debian package: cpack -G DEB in the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tranko)
set(CPACK_PACKAGE_VENDOR "tranko developers")
set(CPACK_PACKAGE_CONTACT "tranko developers <tranko@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert Czech and Slovak text files between coding pages")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "tranko converts Czech and Slovak text files between the coding pages that\n"
  "were used for these languages: Kamenicky, PC-Latin 2 (code page 852),\n"
  "ISO 8859-2, KOI8-CS, the IBM page 852 variant, the TeX Cork (T1) font\n"
  "encoding and TeX accent sequences. It changes only the 44 accented letters,\n"
  "counts what it cannot convert and never puts a result in place that would\n"
  "not convert back.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
