#include "archive/report.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "codepages/utf8.h"

namespace tranko {
namespace {

// The length of the well-formed UTF-8 character at the start, or 0.
std::size_t utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char b = byte(i);
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

// A JSON string of the text; malformed UTF-8 becomes U+FFFD, and `exact` says
// whether none was.
std::string jsonString(std::string_view text, bool* exact = nullptr) {
  std::string json = "\"";
  bool whole = true;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8Length(text.substr(i));
    if (length == 0) {
      json += "\xEF\xBF\xBD";
      whole = false;
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\t') {
      json += "\\t";
    } else if (c == '\r') {
      json += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
    } else {
      json.append(text.substr(i, length));
    }
    i += length;
  }
  if (exact != nullptr) *exact = whole;
  return json + "\"";
}

std::string hexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

// Indexed by ProblemKind; the names of the counts they make, where they match one.
constexpr std::array<std::string_view, kProblemKinds> kKindKeys = {
    "non_alphabet", "transliterated", "filled", "collisions", "unconvertible", "malformed",
};

// {"code_point":216,"text":"Ø"}, {"byte":164,"code_point":164,"text":"¤"}, or
// {"byte":195} for a byte that stands for no character.
std::string characterJson(const ProblemCharacter& character) {
  std::string json = "{";
  if (character.isByte) json += "\"byte\":" + std::to_string(character.byte);
  if (character.character != 0) {
    if (character.isByte) json += ',';
    json += "\"code_point\":" + std::to_string(static_cast<std::uint32_t>(character.character));
    json += ",\"text\":" + jsonString(utf8Sequence(character.character).view());
  }
  return json + "}";
}

// A list of the kinds counted, in the order -v names them.
std::string problemsJson(const ProblemRecords& records) {
  std::string json = "[";
  for (std::size_t kind = 0; kind < kProblemKinds; ++kind) {
    const ProblemRecord& record = records[kind];
    if (record.count == 0) continue;
    if (json.size() > 1) json += ',';
    json += "{\"kind\":\"" + std::string(kKindKeys[kind]) + "\"";
    json += ",\"count\":" + std::to_string(record.count);
    json += ",\"characters\":[";
    for (std::size_t i = 0; i < record.exampleCount; ++i) {
      if (i > 0) json += ',';
      json += characterJson(record.examples[i]);
    }
    json += "],\"more\":";
    json += record.moreExamples ? "true" : "false";
    json += ",\"line\":" + std::to_string(record.first.line);
    json += ",\"column\":" + std::to_string(record.first.column) + "}";
  }
  return json + "]";
}

}  // namespace

const char* outcomeName(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::Converted:
      return "converted";
    case FileOutcome::Unchanged:
      return "unchanged";
    case FileOutcome::Skipped:
      return "skipped";
    case FileOutcome::Failed:
      return "failed";
    case FileOutcome::NotBegun:
      break;
  }
  return "not begun";
}

std::string reportLine(const FileResult& result) {
  bool exact = true;
  std::string line = "{\"path\":" + jsonString(result.path, &exact);
  if (!exact) line += ",\"path_hex\":\"" + hexOf(result.path) + "\"";
  line += ",\"input\":" + jsonString(result.input);
  line += ",\"output\":" + jsonString(result.output);
  if (!result.repair.empty()) line += ",\"repair\":" + jsonString(result.repair);
  line += ",\"outcome\":\"" + std::string(outcomeName(result.outcome)) + "\"";
  line += ",\"status\":" + std::to_string(result.status);
  line += ",\"counts\":{\"non_alphabet\":" + std::to_string(result.counts.nonAlphabet) +
          ",\"collisions\":" + std::to_string(result.counts.collisions) +
          ",\"unconvertible\":" + std::to_string(result.counts.unconvertible);
  // Only runs with -t or --fill have these.
  if (result.counts.transliterated > 0) {
    line += ",\"transliterated\":" + std::to_string(result.counts.transliterated);
  }
  if (result.counts.filled > 0) line += ",\"filled\":" + std::to_string(result.counts.filled);
  line += "}";
  if (result.problems) line += ",\"problems\":" + problemsJson(*result.problems);
  line += ",\"reason\":" + jsonString(result.reason) + "}\n";
  return line;
}

std::string reportJsonString(std::string_view text, bool* exact) {
  return jsonString(text, exact);
}

std::string reportHex(std::string_view bytes) {
  return hexOf(bytes);
}

}  // namespace tranko
