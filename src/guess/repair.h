// Text that an earlier conversion broke: written in one page, read by a
// program as another and saved so, perhaps twice. Finding such a chain in
// a text, and undoing it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tranko::guess {

// One misreading: the text was in `original` and was read as `readAs`.
struct RepairStep {
  std::uint8_t original = 0;
  std::uint8_t readAs = 0;
};

struct Repair {
  std::uint8_t written = 0;       // the page the text is in as it is
  std::vector<RepairStep> steps;  // the latest misreading first
  // The page of the text once the chain is undone.
  std::uint8_t page() const { return steps.back().original; }
};

// The chain that the text whose first bytes these are went through, when
// undoing it reads plainly better than the text as it is; `complete` says
// that they are the whole text. Clean text gives none.
std::optional<Repair> findRepair(std::span<const std::uint8_t> bytes, bool complete);

// The bytes of the text with the chain undone, in the repair's page; false
// when a character of the text has no byte in a page the chain read it as.
bool undoRepair(const Repair& repair, std::span<const std::uint8_t> bytes,
                std::vector<std::uint8_t>& out);

// How a chain is shown: "once utf8 read as cp1250", "twice utf8 read as
// cp1252", steps apart by ", ", the latest first.
std::string repairName(const Repair& repair);

}  // namespace tranko::guess
