// The per-object keys of the transfer options map (C++ only): kind|"schema"."name"|setting, both
// names quoted as identifiers, so two objects of the same name in different schemas keep separate
// settings. A reader takes the kind up to the first "|" and the setting after the last one.
#pragma once

#include <optional>
#include <set>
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

// Whether a transfer moves objects of `kind` (tables, views, materialized views, functions and
// procedures); the databases and schemas the object page marks only hold them.
bool moved_kind(std::string_view kind);

// Where a transfer's objects arrive, as its run places them, from the connection page's source and
// target schemas and the schemas the moved objects come from: the objects of one schema go to the
// target schema (their own when none is chosen), the objects of several schemas each to the schema
// of their own schema's name.
class Placement {
public:
    Placement(std::string source_schema, std::string target_schema, const std::set<std::string>& object_schemas);
    // The schema an object of a key with `key_schema` comes from (the source schema for a key
    // without one).
    std::string source_schema_of(const std::string& key_schema) const { return key_schema.empty() ? source_schema_ : key_schema; }
    // The target schema of the objects of `source_schema`.
    std::string target_schema_of(const std::string& source_schema) const;
    bool several() const { return several_; }
    const std::string& moved_schema() const { return moved_schema_; }
    const std::string& target_schema() const { return target_schema_; }

private:
    std::string source_schema_, target_schema_, moved_schema_;
    bool several_ = false;
};

}  // namespace corvane::brennic::transfer
