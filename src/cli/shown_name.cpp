/*
 * Makes a file name fit for one line of output: a name without control characters is copied, and
 * any other is rebuilt character by character between single quotes.
 */
#include "cli/shown_name.h"

#include <algorithm>
#include <cstdio>

namespace tranko {
namespace {

bool isControl(char c) {
  // Where char is signed, bytes above 127 are negative and would pass as below 32; the cast keeps
  // UTF-8 names from being escaped.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 32 || byte == 127;
}

}  // namespace

std::string shownName(std::string_view name) {
  if (std::none_of(name.begin(), name.end(), isControl)) return std::string(name);
  std::string shown = "'";
  for (const char c : name) {
    switch (c) {
      case '\n':
        shown += "\\n";
        break;
      case '\t':
        shown += "\\t";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\\':
        shown += "\\\\";
        break;
      case '\'':
        shown += "\\'";
        break;
      default:
        if (isControl(c)) {
          char octal[8];
          // Three digits every time keep a following digit apart: byte 27 and then "1" give \0331.
          // The four characters and the final NUL fit in the buffer.
          std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
          shown += octal;
        } else {
          shown += c;
        }
    }
  }
  return shown + "'";
}

}  // namespace tranko
