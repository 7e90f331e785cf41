// The per-object keys of the transfer options map (C++ only): kind|"schema"."name"|setting, both
// names quoted as identifiers, so two objects of the same name in different schemas keep separate
// settings. A reader takes the kind up to the first "|" and the setting after the last one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::brennic::transfer {

struct ObjectKey {
    std::string kind, schema, name, setting;
};

// kind|"schema"."name"|setting; kind|"name"|setting for an object outside a schema (a database or a
// schema itself).
std::string object_key(std::string_view kind, std::string_view schema, std::string_view name, std::string_view setting);
// The parts of a per-object key; nullopt for a key of another form (the "OPTION|..." keys). A middle
// part that is a plain name (a profile written by hand) has an empty schema.
std::optional<ObjectKey> parse_object_key(std::string_view key);

}  // namespace corvane::brennic::transfer
