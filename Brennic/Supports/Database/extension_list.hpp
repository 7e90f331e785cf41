// A database's EXTENSION text (C++ only): "name=version,name=version", as the catalogue filler
// writes what is installed and the extensions page writes what is switched on; the DDL builder and
// the editors' change items read it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace corvane::brennic::extensions {

// The extensions the text lists, in order: each name once (its first item wins), with its version
// ("" when the item names none); empty items are left out.
std::vector<std::pair<std::string, std::string>> items(const std::string& text);

}  // namespace corvane::brennic::extensions
