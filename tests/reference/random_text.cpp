/*
 * Builds pseudo-random bytes of an exact length from a generator that the caller owns and seeds.
 * Pieces are appended until the length is reached, then the excess is cut off. The draws use the
 * generator's raw values with a modulo and no standard distribution, whose results may differ
 * between libraries, so one seed gives the same text everywhere. The caller's generator moves on,
 * so a second call continues its sequence.
 */
#include "reference/random_text.h"

#include <vector>

namespace tranko::reference {

std::string randomText(std::mt19937& random, std::size_t size) {
  // Well-formed pieces stand beside near misses: an accent over a letter that has no such form, an
  // open brace, a lone combining mark, and in UTF-8 an overlong form, a surrogate, a sequence cut
  // short and a value above U+10FFFF. Purely random bytes would seldom form these.
  static const std::vector<std::string> fragments = {"\\v{C}",
                                                     "\\v c",
                                                     "\\'{\\i}",
                                                     "\\'\\i ",
                                                     "\\softd{}",
                                                     "\\softL",
                                                     "\\accent23u",
                                                     "\\accent'27U",
                                                     "\\accent\"17u",
                                                     "\\accent 19e",
                                                     "\\^o",
                                                     "\\^a",
                                                     "\\\"{a}",
                                                     "\\hbox ",
                                                     "\\'{a}{}",
                                                     "\\v{\\i}",
                                                     "\\'{\\}}",
                                                     "\\r{}",
                                                     "\\v{c}{",
                                                     "\\v{x}{}",
                                                     "{}",
                                                     "\\\\",
                                                     "\r\n",
                                                     "  ",
                                                     "\t",
                                                     "\\r{u}",
                                                     "\\r U",
                                                     "\xC5\xBE",
                                                     "\xC3\xA1",
                                                     "z\xCC\x8C",
                                                     "u\xCC\x8A",
                                                     "O\xCC\x82",
                                                     "x\xCC\x8C",
                                                     "\xCC\x81",
                                                     "\xE2\x80\x9E",
                                                     "\xE2\x80\x93",
                                                     "\xF0\x9F\x98\x80",
                                                     "\xEF\xBB\xBF",
                                                     "\xC0\xAF",
                                                     "\xED\xA0\x80",
                                                     "\xE2\x82",
                                                     "\xF4\x90\x80\x80",
                                                     "\x80",
                                                     "\xFF",
                                                     "\xC2\xA0"};
  std::string text = "x";  // no byte order mark at the start
  while (text.size() < size) {
    // Of the eight values, five give printable ASCII (32 to 126), so runs of plain text form
    // between the rarer pieces. A NUL can come only from case 2.
    switch (random() % 8) {
      case 0:
        text += fragments[random() % fragments.size()];
        break;
      case 1:
        text += static_cast<char>(128 + random() % 128);
        break;
      case 2:
        text += static_cast<char>(random() % 256);
        break;
      default:
        text += static_cast<char>(32 + random() % 95);
    }
  }
  // The last piece may overshoot: 9 bytes plus a fragment of 4 make 13, cut to 10 for a size of
  // 10. The text can therefore end inside a sequence. For size 0 this also removes the initial
  // letter.
  text.resize(size);
  return text;
}

}  // namespace tranko::reference
