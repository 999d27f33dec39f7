/*
 * Holds the short usage screen as one constant text, joined from its literals at compile time, and
 * hands out a view of it without copying.
 */
#include "cli/usage.h"

namespace tranko {

// Lists pages 0 to 6 and the basic options only; the named pages and the long options are in
// helpText. Each line spells out its \r\n because kLineEnd is a pointer, and only literals can be
// joined this way.
std::string_view usageScreen() {
  // The trailing blanks belong to the lines.
  static constexpr std::string_view kScreen =
      "\r\n"
      "TRANKOv. 1.0 convertor of various coding schemes.            \r\n"
      "\r\n"
      "     TRANKO [options] i_file [options] [o_file] [options]\r\n"
      "\r\n"
      "Options:\r\n"
      "-in       n is the coding page of input file (obligatory!)   \r\n"
      "-om       m is the coding page of output file out_file       \r\n"
      "-u        conversion to upper case                           \r\n"
      "-l        conversion to lower case                           \r\n"
      "-a        conversion to ascii (alphabet)                     \r\n"
      "i_file    input file                                         \r\n"
      "o_file    output file                                        \r\n"
      "-n        doesn't check if input file starts with           \r\n"
      "          definitions of special characters                  \r\n"
      "Coding pages:     0 - TeX sequences           \r\n"
      "                  1 - Kamenicky               4 - KOI8\r\n"
      "                  2 - PC-Latin 2              5 - IBM page 852\r\n"
      "                  3 - ISO8859-Latin 2         6 - Cork scheme\r\n"
      "Return code: 0 succesful run,  1 bad number of parameters       \r\n"
      "             2 bad code page,  3 bad input file, 5 warnings\r\n"
      "             6 errors \r\n";
  // kScreen is static, so the view stays valid after the return and callers need not copy it.
  return kScreen;
}

}  // namespace tranko
