/*
 * Pairs the parts of two table models and records what changed in each pair, as a patch or as
 * messages about edits that meet server changes. `diff_tables` does the work: it pairs columns
 * first, because the primary key needs the pairs and the constraints need the column renames. For
 * conflicts it runs twice from the same read table, so the address of a read part identifies it in
 * both results. Views are left to `diff_views`, and the patcher object itself holds no state.
 */
#include "Brennic/Transform/patcher.hpp"

#include <unordered_map>
#include <unordered_set>

#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_exclude.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Brennic/Supports/Database/postgre_sql_ddl.hpp"
#include "Brennic/Transform/table_diff.hpp"
#include "Brennic/Transform/view_diff.hpp"

struct _CorvaneBrennicTransformPatcher {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneBrennicTransformPatcher, corvane_brennic_transform_patcher, G_TYPE_OBJECT)

static void corvane_brennic_transform_patcher_class_init(CorvaneBrennicTransformPatcherClass*) {}
static void corvane_brennic_transform_patcher_init(CorvaneBrennicTransformPatcher*) {}

CorvaneBrennicTransformPatcher* corvane_brennic_transform_patcher_new(void) {
    return static_cast<CorvaneBrennicTransformPatcher*>(g_object_new(CORVANE_BRENNIC_TRANSFORM_TYPE_PATCHER, nullptr));
}

namespace {

namespace ddl = corvane::brennic::ddl;
using namespace corvane::brennic::transform;
using Column = CorvaneBrennicMetaModelMetaColumn;
using MetaObject = CorvaneBrennicMetaModelMetaObject;

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

// The version is a set of flags, so the insert bit is masked out and may stand beside others.
// `match` relies on this to leave a newly added part without a partner.
bool is_new(gpointer obj) {
    return (corvane_brennic_meta_model_meta_object_get_version(MO(obj)) & CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT) != 0;
}

// Finds the partners of `edited` among `catalog`: by `record` (an attribute the filler writes)
// when matching by identity, else by name. Each catalogue object is taken once; `same_kind` keeps
// apart objects that may share a name.
template <typename T, typename SameKind>
std::vector<std::pair<T*, T*>> match(const std::vector<T*>& catalog, const std::vector<T*>& edited, bool by_identity,
                                     const char* record, SameKind same_kind) {
    // Each key leads to a list of positions, because several catalogue objects may share a name.
    // The positions are in catalogue order, so the first free one wins.
    std::unordered_map<std::string, std::vector<size_t>> by_record, by_name;
    for (size_t i = 0; i < catalog.size(); i++) {
        std::string r = ddl::attr(catalog[i], record);
        // An object without a record is filed under its name, which keeps it reachable in this
        // index.
        by_record[r.empty() ? ddl::name_of(catalog[i]) : r].push_back(i);
        by_name[ddl::name_of(catalog[i])].push_back(i);
    }
    std::vector<bool> taken(catalog.size(), false);
    // Returns the first object under the key that is still free and of the right kind, and marks
    // it as taken. If a check and a foreign key share a name, an edited foreign key passes over
    // the check.
    auto take = [&](const std::unordered_map<std::string, std::vector<size_t>>& index, const std::string& key, T* e) -> T* {
        auto it = index.find(key);
        if (it == index.end()) return nullptr;
        for (size_t i : it->second)
            if (!taken[i] && same_kind(catalog[i], e)) {
                taken[i] = true;
                return catalog[i];
            }
        return nullptr;
    };
    std::vector<std::pair<T*, T*>> pairs;
    for (T* e : edited) {
        T* partner = nullptr;
        // Matching by name ignores the insert flag. Matching by identity gives a new part no
        // partner even if its name exists in the catalogue: a column dropped and added again under
        // the same name becomes one drop and one addition, not a change.
        if (!by_identity) {
            partner = take(by_name, ddl::name_of(e), e);
        } else if (!is_new(e)) {
            // The record survives a rename: a part with record "3" renamed from "a" to "b" still
            // finds the catalogue object with record "3". The name is used only when there is no
            // record.
            std::string r = ddl::attr(e, record);
            partner = r.empty() ? take(by_name, ddl::name_of(e), e) : take(by_record, r, e);
        }
        pairs.emplace_back(partner, e);
    }
    // Whatever was not taken has been dropped. The result is thus in edited order, followed by the
    // dropped parts in catalogue order, and no pair is null on both sides.
    for (size_t i = 0; i < catalog.size(); i++)
        if (!taken[i]) pairs.emplace_back(catalog[i], nullptr);
    return pairs;
}

std::string default_of(Column* c) { return ddl::trimmed(corvane_brennic_meta_model_meta_column_get_default_value(c)); }

// Returns a set of bits, one per aspect, with 0 for equal columns; several aspects can change at
// once.
unsigned column_changes(Column* a, Column* b) {
    unsigned changes = 0;
    if (ddl::name_of(a) != ddl::name_of(b)) changes |= kColumnRenamed;
    if (ddl::type_key(a) != ddl::type_key(b)) changes |= kColumnType;
    if (ddl::collation_key(corvane_brennic_meta_model_meta_column_get_collation(a)) !=
        ddl::collation_key(corvane_brennic_meta_model_meta_column_get_collation(b)))
        changes |= kColumnCollation;
    if (ddl::effective_not_null(a) != ddl::effective_not_null(b)) changes |= kColumnNotNull;
    if (ddl::identity_of(a) != ddl::identity_of(b)) changes |= kColumnIdentity;
    // The default value of a generated column is its expression. When either side is generated, a
    // difference sets the generated bit and not the default bit: a column with default "0" that
    // becomes generated reports `kColumnGenerated` alone of the two.
    if (ddl::is_generated(a) || ddl::is_generated(b)) {
        if (ddl::is_generated(a) != ddl::is_generated(b) || default_of(a) != default_of(b)) changes |= kColumnGenerated;
    } else if (ddl::identity_of(b).empty() && default_of(a) != default_of(b)) {
        // An identity column has no default of its own.
        changes |= kColumnDefault;
    }
    if (ddl::comment_of(a) != ddl::comment_of(b)) changes |= kColumnComment;
    return changes;
}

// The primary key is not among these kinds; `diff_tables` works it out from the flags on the
// columns.
bool is_constraint(gpointer obj) {
    return CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(obj) || CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(obj) ||
           CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(obj) || CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(obj);
}

std::vector<MetaObject*> constraints_of(CorvaneBrennicMetaModelMetaTable* table) {
    std::vector<MetaObject*> out;
    for (auto* obj : ddl::items<MetaObject>(corvane_brennic_meta_model_meta_table_get_constraints(table)))
        if (is_constraint(obj)) out.push_back(obj);
    return out;
}

// The parts of `edited` paired with those of `catalog`, and what changed in each pair.
TableDiff diff_tables(CorvaneBrennicMetaModelMetaTable* catalog, CorvaneBrennicMetaModelMetaTable* edited, bool by_identity) {
    TableDiff diff;
    diff.catalog = corvane::retain(catalog);
    diff.edited = corvane::retain(edited);

    // Columns.
    auto columns = match(ddl::items<Column>(corvane_brennic_meta_model_meta_table_get_columns(catalog)),
                         ddl::items<Column>(corvane_brennic_meta_model_meta_table_get_columns(edited)), by_identity, "ATTNUM",
                         [](Column*, Column*) { return true; });
    std::unordered_map<Column*, Column*> partner_of;  // edited column -> catalogue column
    for (auto& [before, after] : columns) {
        // A null `before` is a new column and a null `after` a dropped one. Both keep changes at
        // 0, so a reader must test the pointers as well as the bits.
        ColumnPair pair{corvane::retain(before), corvane::retain(after), 0};
        if (before && after) {
            pair.changes = column_changes(before, after);
            partner_of[after] = before;
        }
        diff.columns.push_back(std::move(pair));
    }

    // Two rename maps are built. If "a" becomes "c" and no column is called "a" any more, both map
    // a to c, so an edited constraint that still says "a" is read as "c". If "a" and "b" swap
    // names, only `catalog_renames` gets them: in the edited text "a" may already mean the new
    // "a", and mapping it again would be wrong.
    std::unordered_set<std::string> edited_names;
    for (const auto& pair : diff.columns)
        if (pair.after) edited_names.insert(ddl::name_of(pair.after.get()));
    for (const auto& pair : diff.columns) {
        // The rename bit is set only for pairs with both sides, so the two pointers below are not
        // null.
        if (!(pair.changes & kColumnRenamed)) continue;
        std::string old_name = ddl::name_of(pair.before.get());
        diff.catalog_renames[old_name] = ddl::name_of(pair.after.get());
        if (!edited_names.count(old_name)) diff.stale_renames[old_name] = ddl::name_of(pair.after.get());
    }

    // The primary key: the same key columns, or another set of them.
    std::unordered_set<Column*> old_key;
    // The old and new key are both kept as sets of catalogue columns, the edited ones translated
    // through `partner_of`. Renaming a key column therefore does not count as another key.
    for (auto* c : ddl::items<Column>(corvane_brennic_meta_model_meta_table_get_columns(catalog)))
        if (corvane_brennic_meta_model_meta_column_get_is_primary_key(c)) old_key.insert(c);
    std::unordered_set<Column*> new_key;
    bool key_added_column = false;
    for (auto* c : ddl::items<Column>(corvane_brennic_meta_model_meta_table_get_columns(edited))) {
        if (!corvane_brennic_meta_model_meta_column_get_is_primary_key(c)) continue;
        auto it = partner_of.find(c);
        // A key column without a partner cannot go into `new_key`. Without the flag, extending the
        // key from id to id plus a new column would leave both sets at {id} and the change would
        // be missed.
        if (it == partner_of.end()) key_added_column = true;
        else new_key.insert(it->second);
    }
    diff.primary_changed = key_added_column || old_key != new_key;
    // Name and comment are compared only for a key that exists and stays the same; otherwise both
    // flags keep their defaults and `primary_changed` tells the change. An empty edited name is
    // not a rename.
    if (!diff.primary_changed && !new_key.empty()) {
        std::string name = ddl::trimmed(ddl::attr(edited, "PRIMARY_NAME"));
        diff.primary_renamed = !name.empty() && name != ddl::trimmed(ddl::attr(catalog, "PRIMARY_NAME"));
        diff.primary_comment_changed = ddl::attr(edited, "PRIMARY_COMMENT") != ddl::attr(catalog, "PRIMARY_COMMENT");
    }

    // Checks, uniques, foreign keys and exclusions.
    const std::string schema = corvane_brennic_meta_model_meta_object_get_schema(MO(edited));
    // The two tables may be in different schemas, so each side's constraints are written out
    // against the schema of its own table.
    const std::string old_schema = corvane_brennic_meta_model_meta_object_get_schema(MO(catalog));
    // The type must match too: a check replaced by a unique constraint of the same name becomes a
    // drop and an addition, since one cannot be altered into the other.
    auto constraints = match(constraints_of(catalog), constraints_of(edited), by_identity, "CONNAME",
                             [](MetaObject* a, MetaObject* b) { return G_OBJECT_TYPE(a) == G_OBJECT_TYPE(b); });
    for (auto& [before, after] : constraints) {
        PartPair pair{corvane::retain(before), corvane::retain(after), 0};
        if (before && after) {
            if (ddl::name_of(before) != ddl::name_of(after)) pair.changes |= kPartRenamed;
            // Compared as they read once the columns carry their new names.
            if (ddl::constraint_body(before, old_schema, &diff.catalog_renames) != ddl::constraint_body(after, schema, &diff.stale_renames))
                pair.changes |= kPartDefinition;
            if (ddl::comment_of(before) != ddl::comment_of(after)) pair.changes |= kPartComment;
        }
        diff.constraints.push_back(std::move(pair));
    }

    // Indexes, matched by the name the catalogue gave them. Between two databases, a partition's
    // index that belongs to its parent's index changes with that one (the server refuses to drop it
    // alone), and so does a partition's copy of its parent's trigger.
    auto own = [by_identity](GeeArrayList* list, const char* parent) {
        // Parts with a parent are removed from both sides before matching, so they show up neither
        // as changed nor as dropped or new. By identity the whole list is kept.
        std::vector<MetaObject*> out;
        for (auto* part : ddl::items<MetaObject>(list))
            if (by_identity || ddl::trimmed(ddl::attr(part, parent)).empty()) out.push_back(part);
        return out;
    };
    auto indexes = match(own(corvane_brennic_meta_model_meta_table_get_indexes(catalog), "PARENT_INDEX"),
                         own(corvane_brennic_meta_model_meta_table_get_indexes(edited), "PARENT_INDEX"), by_identity, "INDEXNAME",
                         [](MetaObject*, MetaObject*) { return true; });
    for (auto& [before, after] : indexes) {
        PartPair pair{corvane::retain(before), corvane::retain(after), 0};
        if (before && after) {
            auto* a = CORVANE_BRENNIC_META_MODEL_META_INDEX(before);
            auto* b = CORVANE_BRENNIC_META_MODEL_META_INDEX(after);
            // Each aspect has its own bit, so a new name or tablespace can be told from a changed
            // definition.
            if (ddl::trimmed(ddl::name_of(a)) != ddl::trimmed(ddl::name_of(b))) pair.changes |= kPartRenamed;
            if (ddl::index_key(a) != ddl::index_key(b)) pair.changes |= kPartDefinition;
            if (ddl::trimmed(corvane_brennic_meta_model_meta_index_get_table_space(a)) !=
                ddl::trimmed(corvane_brennic_meta_model_meta_index_get_table_space(b)))
                pair.changes |= kPartTablespace;
            if (ddl::storage_options(corvane_brennic_meta_model_meta_index_get_with(a)) !=
                ddl::storage_options(corvane_brennic_meta_model_meta_index_get_with(b)))
                pair.changes |= kPartStorage;
            if (ddl::comment_of(a) != ddl::comment_of(b)) pair.changes |= kPartComment;
        }
        diff.indexes.push_back(std::move(pair));
    }

    // Rules, matched by the name the catalogue gave them.
    auto rules = match(ddl::items<MetaObject>(corvane_brennic_meta_model_meta_table_get_rules(catalog)),
                       ddl::items<MetaObject>(corvane_brennic_meta_model_meta_table_get_rules(edited)), by_identity, "RULENAME",
                       [](MetaObject*, MetaObject*) { return true; });
    for (auto& [before, after] : rules) {
        PartPair pair{corvane::retain(before), corvane::retain(after), 0};
        if (before && after) {
            auto* a = CORVANE_BRENNIC_META_MODEL_META_RULE(before);
            auto* b = CORVANE_BRENNIC_META_MODEL_META_RULE(after);
            if (ddl::trimmed(ddl::name_of(a)) != ddl::trimmed(ddl::name_of(b))) pair.changes |= kPartRenamed;
            if (ddl::rule_key(a) != ddl::rule_key(b)) pair.changes |= kPartDefinition;
            // The state without the name: "DISABLE RULE", "ENABLE REPLICA RULE", …
            auto state = [](CorvaneBrennicMetaModelMetaRule* r) {
                // "DISABLE RULE r" is cut at position 7 and leaves "DISABLE"; "ENABLE REPLICA RULE
                // r" leaves "ENABLE REPLICA". With the name left in, a plain rename would also set
                // the enabled bit. A text without " RULE " is kept whole.
                std::string s = ddl::rule_state(r);
                return s.substr(0, s.find(" RULE "));
            };
            if (state(a) != state(b)) pair.changes |= kPartEnabled;
            if (ddl::comment_of(a) != ddl::comment_of(b)) pair.changes |= kPartComment;
        }
        diff.rules.push_back(std::move(pair));
    }

    // Triggers, matched by the name the catalogue gave them.
    auto triggers = match(own(corvane_brennic_meta_model_meta_table_get_triggers(catalog), "PARENT_TRIGGER"),
                          own(corvane_brennic_meta_model_meta_table_get_triggers(edited), "PARENT_TRIGGER"), by_identity, "TRIGGERNAME",
                          [](MetaObject*, MetaObject*) { return true; });
    for (auto& [before, after] : triggers) {
        PartPair pair{corvane::retain(before), corvane::retain(after), 0};
        if (before && after) {
            auto* a = CORVANE_BRENNIC_META_MODEL_META_TRIGGER(before);
            auto* b = CORVANE_BRENNIC_META_MODEL_META_TRIGGER(after);
            if (ddl::trimmed(ddl::name_of(a)) != ddl::trimmed(ddl::name_of(b))) pair.changes |= kPartRenamed;
            if (ddl::trigger_key(a) != ddl::trigger_key(b)) pair.changes |= kPartDefinition;
            // The negations reduce the gbooleans to true or false before they are compared.
            if (!corvane_brennic_meta_model_meta_trigger_get_enable(a) != !corvane_brennic_meta_model_meta_trigger_get_enable(b))
                pair.changes |= kPartEnabled;
            if (ddl::comment_of(a) != ddl::comment_of(b)) pair.changes |= kPartComment;
        }
        diff.triggers.push_back(std::move(pair));
    }

    diff.comment_changed = ddl::comment_of(catalog) != ddl::comment_of(edited);
    {
        // Copies that can be written to, because operator[] adds a missing key. When the edited
        // owner is empty, both maps end up holding OWNER with the same value, so the comparison of
        // whole maps sees no difference there.
        auto was = ddl::table_options(catalog), now = ddl::table_options(edited);
        // An owner left empty keeps the table's owner.
        if (now["OWNER"].empty()) now["OWNER"] = was["OWNER"];
        diff.options_changed = was != now;
    }

    return diff;
}

}  // namespace

// Returns 1 when the tables are equal and 0 when they differ. A failed argument check also returns
// 0, and then `patch` is not written.
gint corvane_brennic_transform_patcher_diff_meta_table(CorvaneBrennicTransformPatcher* self, CorvaneBrennicMetaModelMetaTable* catalog,
                                                       CorvaneBrennicMetaModelMetaTable* edited, gboolean by_identity,
                                                       CorvaneBrennicTransformTablePatch** patch) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_PATCHER(self), 0);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(catalog), 0);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(edited), 0);
    TableDiff diff = diff_tables(catalog, edited, by_identity);
    // Read before the diff is moved into the patch, after which its contents can no longer be
    // relied on. The patch is handed out even when nothing changed.
    const bool same = diff.empty();
    if (patch) *patch = new_table_patch(std::move(diff));
    return same ? 1 : 0;
}

namespace {

// What one side (the user's edits, or the server's changes since the read) did to the parts of the
// table as read: the parts it changed or dropped, by the read part, and the names it brought in
// (new parts, and parts under a new name), by list.
struct Touched {
    // Addresses of parts of the read table, used only as keys. They match between two diffs
    // because both start from the same table object, and no reference is held, so the diff must
    // outlive its use. The names are split by list because a column and an index may share one.
    std::unordered_set<const void*> parts;
    std::unordered_set<std::string> names[5];
};

// The values index `Touched::names`, whose size must grow with a new list.
enum List { kColumns, kConstraints, kIndexes, kRules, kTriggers };

template <typename Pair>
void touched_in(const std::vector<Pair>& pairs, List list, unsigned renamed, Touched& out) {
    for (const auto& pair : pairs) {
        // A renamed part counts twice: if "a" becomes "b", the read part goes into `parts` and "b"
        // into `names`. The rename bit is a parameter because columns and other parts use
        // different sets of flags.
        if (pair.before && (!pair.after || pair.changes)) out.parts.insert(pair.before.get());
        if (pair.after && (!pair.before || (pair.changes & renamed))) {
            std::string name = ddl::trimmed(ddl::name_of(pair.after.get()));
            // A part without a name cannot clash by name, so it is left out.
            if (!name.empty()) out.names[list].insert(name);
        }
    }
}

Touched touched(const TableDiff& diff) {
    Touched out;
    touched_in(diff.columns, kColumns, kColumnRenamed, out);
    touched_in(diff.constraints, kConstraints, kPartRenamed, out);
    touched_in(diff.indexes, kIndexes, kPartRenamed, out);
    touched_in(diff.rules, kRules, kPartRenamed, out);
    touched_in(diff.triggers, kTriggers, kPartRenamed, out);
    return out;
}

// Quotes for messages only: a quote inside the name is not doubled, as an SQL identifier would
// need.
std::string shown(const std::string& name) { return "\"" + name + "\""; }

std::string kind_of(gpointer part, List list) {
    switch (list) {
    case kColumns: return "Column";
    case kIndexes: return "Index";
    case kRules: return "Rule";
    case kTriggers: return "Trigger";
    case kConstraints: break;
    }
    // Constraints come in several kinds, so the word is taken from the part itself; its first
    // letter is raised because it opens the message.
    std::string kind = ddl::constraint_kind(part);
    kind[0] = g_ascii_toupper(kind[0]);
    return kind;
}

// One line for every part both sides touched: the user's change meets the server's.
template <typename Pair>
void meeting(const std::vector<Pair>& mine, const std::vector<Pair>& theirs, List list, unsigned renamed, const Touched& server,
             std::vector<std::string>& out) {
    for (const auto& pair : mine) {
        const bool changed = pair.before && (!pair.after || pair.changes);
        // Both sides touched the same read part. It does not matter whether they changed the same
        // aspect: a new comment here and a new type there still meet.
        if (changed && server.parts.count(pair.before.get())) {
            const Pair* there = nullptr;
            for (const auto& t : theirs)
                if (t.before.get() == pair.before.get()) there = &t;
            // The name as read is shown, since either side may have renamed the part.
            const std::string what = kind_of(pair.before.get(), list) + " " + shown(ddl::name_of(pair.before.get()));
            if (there && there->after) out.push_back(what + " was changed on the server.");
            else out.push_back(what + " is no longer on the server.");
            // One message per part is enough, so a renamed part reported here is not checked for
            // its new name as well.
            continue;
        }
        // Catches clashes between names that were not there at the read: if the user adds column
        // "b" while the server renames "a" to "b", the message says "b" was added on the server.
        if (pair.after && (!pair.before || (pair.changes & renamed))) {
            std::string name = ddl::trimmed(ddl::name_of(pair.after.get()));
            if (!name.empty() && server.names[list].count(name))
                out.push_back(kind_of(pair.after.get(), list) + " " + shown(name) + " was added on the server.");
        }
    }
}

}  // namespace

// Returns a NULL-terminated array of strings that the caller frees with `g_strfreev`. No conflict
// gives an array with just the terminator; NULL is returned only when an argument check fails.
gchar** corvane_brennic_transform_patcher_table_conflicts(CorvaneBrennicTransformPatcher* self, CorvaneBrennicMetaModelMetaTable* read,
                                                          CorvaneBrennicMetaModelMetaTable* edited,
                                                          CorvaneBrennicMetaModelMetaTable* server) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_PATCHER(self), nullptr);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(read), nullptr);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(edited), nullptr);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(server), nullptr);
    // Both diffs start from `read` and match by identity, so a part that either side renamed is
    // still recognised as the same one.
    const TableDiff mine = diff_tables(read, edited, true);
    const TableDiff theirs = diff_tables(read, server, true);
    const Touched on_server = touched(theirs);
    std::vector<std::string> out;
    meeting(mine.columns, theirs.columns, kColumns, kColumnRenamed, on_server, out);
    // The primary key is not a pair in any list, so the flags of the two diffs are compared
    // directly and give one message for the whole key.
    if ((mine.primary_changed || mine.primary_renamed) && (theirs.primary_changed || theirs.primary_renamed))
        out.push_back("The primary key was changed on the server.");
    meeting(mine.constraints, theirs.constraints, kConstraints, kPartRenamed, on_server, out);
    meeting(mine.indexes, theirs.indexes, kIndexes, kPartRenamed, on_server, out);
    meeting(mine.rules, theirs.rules, kRules, kPartRenamed, on_server, out);
    meeting(mine.triggers, theirs.triggers, kTriggers, kPartRenamed, on_server, out);
    if (mine.options_changed && theirs.options_changed) {
        auto was = ddl::table_options(read), now = ddl::table_options(edited), there = ddl::table_options(server);
        // An owner left empty keeps the table's owner.
        if (now["OWNER"].empty()) now["OWNER"] = was["OWNER"];
        // An option without a phrase here is still reported, under its own key.
        static const std::map<std::string, const char*> names = {
            {"FLAG", "logging was"}, {"OWNER", "owner was"}, {"TABLESPACE", "tablespace was"}, {"INHERITS", "parent tables were"},
            {"WITH_OIDS", "OIDs were"}, {"WITH_ARGUMENTS", "storage parameters were"}, {"COMMIT", "commit action was"},
            {"PARTITION", "partitioning was"}, {"PARTITION_KEYS", "partition keys were"}};
        // An option meets only when both sides left the read value. With a new owner here and a
        // new tablespace there, nothing is reported; with two new owners there is a message, even
        // if they are the same.
        for (const auto& [key, value] : was)
            if (now[key] != value && there[key] != value) {
                auto it = names.find(key);
                out.push_back("The table's " + (it == names.end() ? key + " was" : std::string(it->second)) + " changed on the server.");
            }
    }
    if (mine.comment_changed && theirs.comment_changed) out.push_back("The table's comment was changed on the server.");
    // The array is zeroed and one slot longer than the messages, so the last slot stays NULL and
    // ends it.
    gchar** list = g_new0(gchar*, out.size() + 1);
    for (size_t i = 0; i < out.size(); i++) list[i] = g_strdup(out[i].c_str());
    return list;
}

// Returns 1 for equal views and 0 for different ones or a failed argument check. The last argument
// is ignored: the two views are given as a pair, so there is nothing to match.
gint corvane_brennic_transform_patcher_diff_meta_view(CorvaneBrennicTransformPatcher* self, CorvaneBrennicMetaModelMetaView* catalog,
                                                      CorvaneBrennicMetaModelMetaView* edited, gboolean) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_PATCHER(self), 0);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(catalog), 0);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(edited), 0);
    return corvane::brennic::transform::diff_views(catalog, edited).empty() ? 1 : 0;
}
