// What --help and --version print.
#pragma once

#include <string>

namespace tranko {

// Every page with its number and names, every option, and examples.
std::string helpText();

// The program's name and version.
std::string versionText();

}  // namespace tranko
