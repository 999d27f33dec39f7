// The new names of a walk's names: names that are not UTF-8 read in the page
// of the names, and with the repair UTF-8 names that spell another page's
// bytes mended.
#pragma once

#include <cstddef>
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

// The folder of a name directly below a directory argument.
inline constexpr std::size_t kTopFolder = static_cast<std::size_t>(-1);

// One change for each name, in order; `folders` gives for each name the
// index of the directory's name it is in, or kTopFolder. One name is short:
// a name that reads as a Czech or Slovak name in one way only is read so;
// one that reads in several is read in the page guessed over the names
// written with it: its own contents (of a directory), its folder, the
// folders above, the whole walk, the nearest that names a page which reads
// all their names. Where none does, it is left. `page` gives the page of
// every name that is not UTF-8 instead (0: guessed).
std::vector<NameChange> planNames(const std::vector<std::string>& names,
                                  const std::vector<std::size_t>& folders, std::uint8_t page,
                                  bool repair);

}  // namespace tranko
