/*
 * Packs an object's kind, names and setting into one options-map key, unpacks such a key again,
 * and works out which schema moved objects arrive in. Building and parsing rest on the same
 * quoting, so a "." or "|" inside a quoted name survives the round trip. Placement settles its
 * answers in its constructor and afterwards just looks them up.
 */
#include "Brennic/Transform/transfer_keys.hpp"

#include "Brennic/Supports/Database/sql_text.hpp"

namespace corvane::brennic::transfer {

namespace {

// Reads one double-quoted identifier at `pos` (doubled quotes inside); false when there is none.
bool read_quoted(std::string_view text, size_t& pos, std::string& out) {
    if (pos >= text.size() || text[pos] != '"') return false;
    out.clear();
    for (size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] != '"') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '"') {
            out += '"';
            ++i;
            continue;
        }
        pos = i + 1;
        return true;
    }
    return false;
}

}  // namespace

std::string object_key(std::string_view kind, std::string_view schema, std::string_view name, std::string_view setting) {
    std::string middle = schema.empty() ? sql::quote_ident(name) : sql::quote_ident(schema) + "." + sql::quote_ident(name);
    return std::string(kind) + "|" + middle + "|" + std::string(setting);
}

std::optional<ObjectKey> parse_object_key(std::string_view key) {
    // A name may hold "|" itself, so only the outer two bars split the key: table|"app"."a|b"|MODE
    // gives the middle "app"."a|b". With a single bar, first equals last and the key is refused.
    const size_t first = key.find('|');
    const size_t last = key.rfind('|');
    if (first == std::string_view::npos || last == first) return std::nullopt;
    ObjectKey out;
    out.kind = std::string(key.substr(0, first));
    if (out.kind == "OPTION") return std::nullopt;
    out.setting = std::string(key.substr(last + 1));
    std::string_view middle = key.substr(first + 1, last - first - 1);
    size_t pos = 0;
    std::string a;
    if (read_quoted(middle, pos, a)) {
        std::string b;
        // The comma steps over the dot before the second name is read; text left after that name
        // rules the pair out.
        if (pos < middle.size() && middle[pos] == '.' && (++pos, read_quoted(middle, pos, b)) && pos == middle.size()) {
            out.schema = a;
            out.name = b;
            return out;
        }
        if (pos == middle.size()) {
            out.name = a;
            return out;
        }
        return std::nullopt;
    }
    out.name = std::string(middle);
    return out;
}

bool moved_kind(std::string_view kind) {
    return kind == "table" || kind == "view" || kind == "materialized" || kind == "function" || kind == "procedure";
}

Placement::Placement(std::string source_schema, std::string target_schema, const std::set<std::string>& object_schemas)
    : source_schema_(std::move(source_schema)), target_schema_(std::move(target_schema)) {
    several_ = object_schemas.size() > 1;
    // With several schemas this holds the source schema, and target_schema_of does not read it. It
    // must be set before the fallback below copies it.
    moved_schema_ = object_schemas.size() == 1 ? *object_schemas.begin() : source_schema_;
    if (target_schema_.empty()) target_schema_ = moved_schema_;
}

std::string Placement::target_schema_of(const std::string& source_schema) const {
    if (several_) return source_schema;
    return source_schema == moved_schema_ ? target_schema_ : source_schema;
}

}  // namespace corvane::brennic::transfer
