// The new names of a walk's names: names that are not UTF-8 read in the page
// of the names, and with the repair UTF-8 names that spell another page's
// bytes mended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tranko {

struct NameChange {
  enum class Kind : std::uint8_t {
    Kept,     // right as it is
    Renamed,  // `name` is the new name
    Left,     // not UTF-8, and its page cannot be told
  };
  Kind kind = Kind::Kept;
  std::string name;
};

// One change for each name, in order. One name is short: the page of the
// names that are not UTF-8 is guessed over all of them together, unless
// `page` gives it (0: guessed); a name that does not read in it as a Czech
// or Slovak name reads in the page it does, or is left.
std::vector<NameChange> planNames(const std::vector<std::string>& names, std::uint8_t page,
                                  bool repair);

}  // namespace tranko
