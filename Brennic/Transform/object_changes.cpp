/*
 * Compares two states of one database object, names the items that differ, and works out which
 * items a save writes again. `changed_items` picks a comparer by the object's type;
 * `conflicting_items` widens the user's items through `restated_items` and keeps those that also
 * changed on the server. The functions pass plain strings to each other, so an item must be
 * spelled alike in the comparers, in `kFunctionDefinition` and in the list inside
 * `restated_items`. Nothing is kept between calls.
 */
#include "Brennic/Transform/object_changes.hpp"

#include <algorithm>

#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Meta/meta_role.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Supports/Database/extension_list.hpp"
#include "Brennic/Supports/Database/postgre_sql_ddl.hpp"
#include "Brennic/Transform/view_diff.hpp"

namespace corvane::brennic::transform {

namespace {

namespace ddl = corvane::brennic::ddl;
namespace meta = corvane::brennic::meta;
using Items = std::vector<std::string>;

// A null string reads as empty, so a value that is not set and one set to "" compare as equal.
std::string text(const char* s) { return s ? s : ""; }
// Tests for the key and not its value, which lets the comparers skip an item that one of the two
// sides does not carry.
bool has(gpointer object, const char* key) { return meta::map_has(corvane_brennic_meta_model_meta_object_get_attributes(CORVANE_BRENNIC_META_MODEL_META_OBJECT(object)), key); }
bool contains(const Items& items, const std::string& item) { return std::find(items.begin(), items.end(), item) != items.end(); }

// A function's definition items, each with the attribute it is kept in ("" for a member).
struct FunctionItem {
    const char* name;
    const char* key;
};
// `function_changes` reports in this order. A row with an empty key needs a branch of its own
// there; a row with a key is compared by its trimmed attribute without further code.
const FunctionItem kFunctionDefinition[] = {
    {"kind", ""}, {"parameters", ""}, {"result type", ""}, {"body", ""}, {"language", "LANGUAGE"}, {"security", "EXTERNAL SECURITY"},
    {"volatility", "VOLATILITY"}, {"strictness", "STRICT"}, {"leakproof", "LEAKPROOF"}, {"parallel safety", "PARALLEL"},
    {"cost", "COST"}, {"rows", "ROWS"}, {"settings", "SET"},
};

// One trimmed parameter per line, blank entries left out: " a int ", "" and "b text" give "a
// int\nb text\n". A blank row is therefore no change, while another order of the parameters is
// one.
std::string parameters_of(CorvaneBrennicMetaModelMetaFunction* f) {
    std::string out;
    for (const auto& p : meta::strings_of(corvane_brennic_meta_model_meta_function_get_parameters(f)))
        if (std::string t = ddl::trimmed(p); !t.empty()) out += t + "\n";
    return out;
}

Items function_changes(CorvaneBrennicMetaModelMetaFunction* a, CorvaneBrennicMetaModelMetaFunction* b) {
    Items out;
    // Taken from `a` alone: when `a` is a procedure the result type is not compared, so a
    // procedure turned into a function reports "kind" and not "result type".
    const bool is_function = corvane_brennic_meta_model_meta_function_get_is_function(a);
    for (const auto& item : kFunctionDefinition) {
        const std::string name = item.name;
        bool differs;
        // The negations reduce each gboolean to true or false, since two different nonzero values
        // both mean true.
        if (name == "kind") differs = !is_function != !corvane_brennic_meta_model_meta_function_get_is_function(b);
        else if (name == "parameters") differs = parameters_of(a) != parameters_of(b);
        else if (name == "result type")
            differs = is_function && ddl::trimmed(text(corvane_brennic_meta_model_meta_function_get_return_type(a))) !=
                                         ddl::trimmed(text(corvane_brennic_meta_model_meta_function_get_return_type(b)));
        // The body is the routine's text as it stands, its first and last line breaks included.
        else if (name == "body")
            differs = text(corvane_brennic_meta_model_meta_function_get_body(a)) != text(corvane_brennic_meta_model_meta_function_get_body(b));
        else differs = ddl::trimmed(ddl::attr(a, item.key)) != ddl::trimmed(ddl::attr(b, item.key));
        if (differs) out.push_back(name);
    }
    // Owner and comment stay out of the table above because `changes_definition` must not count
    // them: changing them alone does not restate the routine.
    if (ddl::trimmed(ddl::attr(a, "OWNER")) != ddl::trimmed(ddl::attr(b, "OWNER"))) out.emplace_back("owner");
    if (ddl::comment_of(a) != ddl::comment_of(b)) out.emplace_back("comment");
    return out;
}

Items index_changes(CorvaneBrennicMetaModelMetaIndex* a, CorvaneBrennicMetaModelMetaIndex* b) {
    Items out;
    if (ddl::trimmed(text(corvane_brennic_meta_model_meta_index_get_entity(a))) != ddl::trimmed(text(corvane_brennic_meta_model_meta_index_get_entity(b))))
        out.emplace_back("table");
    // Kept apart from name, tablespace and storage parameters: "definition" and "table" are the
    // two items that make `restated_items` restate the whole index.
    if (ddl::index_key(a) != ddl::index_key(b)) out.emplace_back("definition");
    if (ddl::trimmed(ddl::name_of(a)) != ddl::trimmed(ddl::name_of(b))) out.emplace_back("name");
    if (ddl::trimmed(text(corvane_brennic_meta_model_meta_index_get_table_space(a))) !=
        ddl::trimmed(text(corvane_brennic_meta_model_meta_index_get_table_space(b))))
        out.emplace_back("tablespace");
    if (ddl::storage_options(text(corvane_brennic_meta_model_meta_index_get_with(a))) !=
        ddl::storage_options(text(corvane_brennic_meta_model_meta_index_get_with(b))))
        out.emplace_back("storage parameters");
    if (ddl::comment_of(a) != ddl::comment_of(b)) out.emplace_back("comment");
    return out;
}

Items trigger_changes(CorvaneBrennicMetaModelMetaTrigger* a, CorvaneBrennicMetaModelMetaTrigger* b) {
    Items out;
    if (ddl::trimmed(text(corvane_brennic_meta_model_meta_trigger_get_target(a))) != ddl::trimmed(text(corvane_brennic_meta_model_meta_trigger_get_target(b))))
        out.emplace_back("table");
    if (ddl::trigger_key(a) != ddl::trigger_key(b)) out.emplace_back("definition");
    if (ddl::trimmed(ddl::name_of(a)) != ddl::trimmed(ddl::name_of(b))) out.emplace_back("name");
    // A side without the attribute says nothing about the trigger's state, so the item is skipped
    // instead of being reported as a change.
    if (has(a, "ENABLED") && has(b, "ENABLED") && ddl::attr(a, "ENABLED") != ddl::attr(b, "ENABLED")) out.emplace_back("enabled state");
    if (ddl::comment_of(a) != ddl::comment_of(b)) out.emplace_back("comment");
    return out;
}

// A materialized view's columns as far as making it again restates them: names, comments, grants.
std::string view_columns(CorvaneBrennicMetaModelMetaView* view) {
    // The separator keeps neighbouring fields apart: name "ab" with no comment and name "a" with
    // comment "b" would otherwise give the same text. Each column ends with a line break, so the
    // order of the columns counts too.
    std::string out;
    for (auto* column : ddl::items<CorvaneBrennicMetaModelMetaObject>(corvane_brennic_meta_model_meta_view_get_columns(view)))
        out += ddl::name_of(column) + "\x1f" + ddl::comment_of(column) + "\x1f" + ddl::attr(column, "GRANTS") + "\n";
    return out;
}

Items view_changes(CorvaneBrennicMetaModelMetaView* a, CorvaneBrennicMetaModelMetaView* b) {
    Items out;
    // The view diff has already decided what counts as a change; here its fields are only turned
    // into item names. Its text fields are empty when there is nothing to change.
    const ViewDiff d = diff_views(a, b);
    if (d.definition) out.emplace_back("definition");
    if (!d.set.empty() || !d.reset.empty()) out.emplace_back("options");
    if (d.check_changed) out.emplace_back("check option");
    if (!d.owner.empty()) out.emplace_back("owner");
    if (!d.tablespace.empty()) out.emplace_back("tablespace");
    if (!d.fillfactor.empty()) out.emplace_back("fill factor");
    if (!d.withdata.empty()) out.emplace_back("data");
    if (d.comment) out.emplace_back("comment");
    // These items matter for a materialized view because a changed query restates all of it, so a
    // server change to any of them could be written over.
    if (d.materialized) {
        for (const char* key : {"INDEXES", "GRANTS"})
            if (has(a, key) && has(b, key) && ddl::attr(a, key) != ddl::attr(b, key))
                out.emplace_back(std::string(key) == "INDEXES" ? "indexes" : "grants");
        // Columns have no key of their own to test, so INDEXES on both sides decides whether they
        // are compared.
        if (has(a, "INDEXES") && has(b, "INDEXES") && view_columns(a) != view_columns(b)) out.emplace_back("columns");
    }
    return out;
}

// The items below are compared as the schema, database and role statements read them: a value
// `after` leaves empty (an owner, a limit, a switch not written) is no change.
std::string word(const std::string& value) { return ddl::upper(ddl::trimmed(value)); }
// The test is one-sided: "bob" against an empty `b` gives false, while an empty `a` against "bob"
// gives true. Swapping the arguments changes the answer.
bool set_and_differs(gpointer a, gpointer b, const char* key) {
    const std::string after = ddl::trimmed(ddl::attr(b, key));
    return !after.empty() && after != ddl::trimmed(ddl::attr(a, key));
}
// Unlike an empty owner, an emptied comment is a change. White space around the text is ignored.
bool comment_differs(gpointer a, gpointer b) { return ddl::trimmed(ddl::comment_of(a)) != ddl::trimmed(ddl::comment_of(b)); }

Items schema_changes(CorvaneBrennicMetaModelMetaSchema* a, CorvaneBrennicMetaModelMetaSchema* b) {
    Items out;
    if (ddl::name_of(a) != ddl::name_of(b)) out.emplace_back("name");
    if (set_and_differs(a, b, "OWNER")) out.emplace_back("owner");
    if (comment_differs(a, b)) out.emplace_back("comment");
    return out;
}

Items database_changes(CorvaneBrennicMetaModelMetaDatabase* a, CorvaneBrennicMetaModelMetaDatabase* b) {
    Items out;
    if (ddl::name_of(a) != ddl::name_of(b)) out.emplace_back("name");
    if (set_and_differs(a, b, "OWNER")) out.emplace_back("owner");
    if (set_and_differs(a, b, "TABLESPACE")) out.emplace_back("tablespace");
    if (set_and_differs(a, b, "CONNECTION LIMIT")) out.emplace_back("connection limit");
    for (const auto& [key, item] : {std::pair{"ALLOW_CONNECTIONS", "allow connections"}, std::pair{"IS_TEMPLATE", "is template"}}) {
        // Just the two words count in `after`; an empty or other value is no change. Case and
        // outer spaces are ignored, so "true " equals "TRUE", but an empty value before and
        // "false" after is reported.
        const std::string after = word(ddl::attr(b, key));
        if ((after == "TRUE" || after == "FALSE") && after != word(ddl::attr(a, key))) out.emplace_back(item);
    }
    if (comment_differs(a, b)) out.emplace_back("comment");
    // Each extension is an item of its own: installed, dropped, or another version ("extension
    // hstore"). Only a database whose extensions were read (the connected one) has them.
    if (has(a, "EXTENSION") && has(b, "EXTENSION")) {
        // Both lists must stay alive through the loop below, because `version_in` returns pointers
        // into them.
        const auto before = extensions::items(ddl::attr(a, "EXTENSION"));
        const auto after = extensions::items(ddl::attr(b, "EXTENSION"));
        // Null means the extension is not listed; a pointer to an empty string means it is listed
        // without a version. The test below needs that difference.
        auto version_in = [](const auto& list, const std::string& name) -> const std::string* {
            for (const auto& e : list)
                if (e.first == name) return &e.second;
            return nullptr;
        };
        // The union of both lists, each name once and sorted, so the result does not depend on the
        // order in which either side lists its extensions.
        std::vector<std::string> names;
        for (const auto* list : {&before, &after})
            for (const auto& e : *list)
                if (!contains(names, e.first)) names.push_back(e.first);
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            const std::string* was = version_in(before, name);
            const std::string* is = version_in(after, name);
            // Reported when one side alone lists it, or when both versions are known and differ:
            // "1.7" to "1.8" is a change, "1.7" to an empty version is not, and unlisted to an
            // empty version is.
            if (!was != !is || (was && is && !was->empty() && !is->empty() && *was != *is)) out.push_back("extension " + name);
        }
    }
    return out;
}

Items role_changes(CorvaneBrennicMetaModelMetaRole* a, CorvaneBrennicMetaModelMetaRole* b) {
    Items out;
    if (ddl::name_of(a) != ddl::name_of(b)) out.emplace_back("name");
    const std::pair<const char*, const char*> flags[] = {
        {"SUPER_USER", "super user"}, {"CREATE_DATABASE", "create database"}, {"CREATE_ROLE", "create role"},
        {"INHERIT", "inherit privileges"}, {"LOGIN", "can login"}, {"REPLICATION", "replication"}, {"BYPASS", "bypass RLS"}};
    // Only the exact text "true" is on; missing, empty and "false" all read as off. A flag that
    // `after` leaves out is thus a change if it was on, unlike the limit below.
    for (const auto& [key, item] : flags)
        if ((ddl::attr(a, key) == "true") != (ddl::attr(b, key) == "true")) out.emplace_back(item);
    if (set_and_differs(a, b, "CONNECTION_LIMIT")) out.emplace_back("connection limit");
    // An expiry date cleared in the editor becomes 'infinity' on the server.
    const std::string until = ddl::trimmed(ddl::attr(b, "VALID_UNTIL")), was = ddl::trimmed(ddl::attr(a, "VALID_UNTIL"));
    // With no new date, the key must be present and a finite date must have been set before:
    // clearing a date is a change, clearing "infinity" or nothing is not. A new date is compared
    // as text with the old one.
    if (until.empty() ? has(b, "VALID_UNTIL") && !was.empty() && g_ascii_strcasecmp(was.c_str(), "infinity") != 0 : until != was)
        out.emplace_back("expire date");
    if (ddl::trimmed(ddl::attr(a, "COMMENT")) != ddl::trimmed(ddl::attr(b, "COMMENT"))) out.emplace_back("comment");
    return out;
}

}  // namespace

Items changed_items(CorvaneBrennicMetaModelMetaObject* before, CorvaneBrennicMetaModelMetaObject* after) {
    // The comparers cast `after` on the strength of a type test on `before`, so the types must be
    // equal first. Null or mixed objects give an empty list, which a caller cannot tell from no
    // change.
    if (!before || !after || G_OBJECT_TYPE(before) != G_OBJECT_TYPE(after)) return {};
    if (CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(before))
        return function_changes(CORVANE_BRENNIC_META_MODEL_META_FUNCTION(before), CORVANE_BRENNIC_META_MODEL_META_FUNCTION(after));
    if (CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(before))
        return index_changes(CORVANE_BRENNIC_META_MODEL_META_INDEX(before), CORVANE_BRENNIC_META_MODEL_META_INDEX(after));
    if (CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(before))
        return trigger_changes(CORVANE_BRENNIC_META_MODEL_META_TRIGGER(before), CORVANE_BRENNIC_META_MODEL_META_TRIGGER(after));
    if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(before))
        return view_changes(CORVANE_BRENNIC_META_MODEL_META_VIEW(before), CORVANE_BRENNIC_META_MODEL_META_VIEW(after));
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(before))
        return schema_changes(CORVANE_BRENNIC_META_MODEL_META_SCHEMA(before), CORVANE_BRENNIC_META_MODEL_META_SCHEMA(after));
    if (CORVANE_BRENNIC_META_MODEL_IS_META_DATABASE(before))
        return database_changes(CORVANE_BRENNIC_META_MODEL_META_DATABASE(before), CORVANE_BRENNIC_META_MODEL_META_DATABASE(after));
    if (CORVANE_BRENNIC_META_MODEL_IS_META_ROLE(before))
        return role_changes(CORVANE_BRENNIC_META_MODEL_META_ROLE(before), CORVANE_BRENNIC_META_MODEL_META_ROLE(after));
    // An object of another kind also gives an empty list, the same answer as two equal objects.
    return {};
}

bool changes_definition(CorvaneBrennicMetaModelMetaObject* object, const Items& items) {
    // For other kinds the single item "definition" decides. The comparers for schemas, databases
    // and roles do not produce it, so their changes give false.
    if (!CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object)) return contains(items, "definition");
    return std::any_of(std::begin(kFunctionDefinition), std::end(kFunctionDefinition), [&](const auto& i) { return contains(items, i.name); });
}

Items restated_items(CorvaneBrennicMetaModelMetaObject* object, const Items& items) {
    Items out;
    // The steps below overlap, so an item already present is skipped; the first addition fixes its
    // place in the result.
    auto add = [&](const std::string& item) {
        if (!contains(out, item)) out.push_back(item);
    };
    // Lists the items of functions, indexes, triggers and views together, whatever the object is.
    // Foreign names do no harm in `conflicting_items`, which only looks up items the comparer
    // reported. A new item in one of those comparers has to be added here as well, or a conflict
    // on it goes unnoticed.
    auto every = [&] {
        for (const char* item : {"kind", "parameters", "result type", "body", "language", "security", "volatility", "strictness",
                                 "leakproof", "parallel safety", "cost", "rows", "settings", "table", "definition", "name",
                                 "enabled state", "options", "check option", "owner", "tablespace", "storage parameters",
                                 "fill factor", "data", "indexes", "grants", "columns", "comment"})
            add(item);
    };
    if (CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object)) {
        // A change to owner or comment alone skips this. {"cost"} yields the definition items
        // without owner and comment; {"parameters"} yields everything.
        if (changes_definition(object, items)) {
            for (const auto& i : kFunctionDefinition) add(i.name);
            // Another signature or result may make the routine anew, with its owner and comment.
            if (contains(items, "kind") || contains(items, "parameters") || contains(items, "result type")) every();
        }
    } else if (CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(object) || CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(object)) {
        // A new name, tablespace or comment is applied to the existing object, so those items
        // bring in nothing else.
        if (contains(items, "definition") || contains(items, "table")) every();
    } else if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(object)) {
        // For a plain view {"definition"} becomes definition, options and check option, leaving
        // owner and comment out. For a materialized one everything is already in and the loop adds
        // nothing.
        if (contains(items, "definition")) {
            if (corvane_brennic_meta_model_meta_view_get_materialized(CORVANE_BRENNIC_META_MODEL_META_VIEW(object))) every();
            for (const char* item : {"definition", "options", "check option"}) add(item);
        }
    }
    // The changed items themselves are always included. For schemas, databases and roles, which
    // have no branch above, they are the whole result.
    for (const auto& item : items) add(item);
    return out;
}

Items conflicting_items(CorvaneBrennicMetaModelMetaObject* loaded, CorvaneBrennicMetaModelMetaObject* current, const Items& user_items) {
    Items out;
    // Without user items nothing would be written, so server changes do not matter and the
    // comparison is skipped.
    if (user_items.empty()) return out;
    const Items restated = restated_items(loaded, user_items);
    // If the user changed "body" and the server "cost", the result is {"cost"}, since the save
    // restates the cost. A server change to "owner" alone gives nothing. The user's values are not
    // known here, so an item both sides changed to the same value is still listed.
    for (const auto& item : changed_items(loaded, current))
        if (contains(restated, item)) out.push_back(item);
    return out;
}

}  // namespace corvane::brennic::transform
