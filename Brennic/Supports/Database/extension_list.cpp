/*
 * Splits a comma-separated extension text into name and version pairs; "a=1, b,a=2" gives a with
 * "1" and b with "".
 */
#include "Brennic/Supports/Database/extension_list.hpp"

#include <algorithm>

#include "Brennic/Supports/Database/sql_text.hpp"

namespace corvane::brennic::extensions {

std::vector<std::pair<std::string, std::string>> items(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // One past the end stops the loop, as `start` equal to the size still reads a last, empty
        // piece.
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        size_t eq = piece.find('=');
        // Without "=", eq is npos and the whole piece is the name.
        std::string name(sql::trim(piece.substr(0, eq)));
        std::string version = eq == std::string::npos ? "" : std::string(sql::trim(piece.substr(eq + 1)));
        if (name.empty()) continue;
        if (std::none_of(out.begin(), out.end(), [&](const auto& e) { return e.first == name; })) out.emplace_back(name, version);
    }
    return out;
}

}  // namespace corvane::brennic::extensions
