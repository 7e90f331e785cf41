/*
 * Builds PostgreSQL DDL text from the metadata objects for columns, constraints, indexes, rules,
 * triggers and tables; nothing here runs a statement. Text read from an object is first trimmed,
 * matched against fixed keywords or quoted as identifiers, then joined in the order PostgreSQL's
 * grammar asks for. Beside the statement builders stand key functions, which reduce a type,
 * collation, index, rule or trigger to one spelling so that two definitions can be compared as
 * strings. A builder that lacks a required piece returns an empty string, so callers must test for
 * that before using the result. The functions share no changing state, just constant tables, and
 * can be called in any order.
 */
#include "Brennic/Supports/Database/postgre_sql_ddl.hpp"

#include <algorithm>

#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_exclude.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"

namespace corvane::brennic::ddl {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

std::string name_of(gpointer o) { return corvane_brennic_meta_model_meta_object_get_name(MO(o)); }
std::string comment_of(gpointer o) { return corvane_brennic_meta_model_meta_object_get_comment(MO(o)); }
std::string attr(gpointer o, const char* key) { return meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(o)), key); }
// Folds ASCII letters only, whatever the locale, so the bytes of a UTF-8 name pass through
// unchanged.
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(g_ascii_toupper(c));
    return s;
}
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(g_ascii_tolower(c));
    return s;
}
std::string trimmed(std::string_view s) { return std::string(sql::trim(s)); }

// Matches a value against a keyword list after trimming and upper-casing it, and returns the
// keyword itself. Text outside the list gives an empty string, so free text cannot reach a
// statement through here: " cascade " gives CASCADE, "cascade x" gives nothing.
std::string one_of(const std::string& value, std::initializer_list<const char*> allowed) {
    std::string v = upper(trimmed(value));
    for (const char* a : allowed)
        if (v == a) return v;
    return "";
}

// Gives the clause with a blank in front, ready to append to a finished line. Text that is not one
// of the accepted spellings counts as no clause.
std::string deferrable_clause(const std::string& value) {
    std::string v = one_of(value, {"NOT DEFERRABLE", "DEFERRABLE", "DEFERRABLE INITIALLY IMMEDIATE", "DEFERRABLE INITIALLY DEFERRED",
                                   "INITIALLY IMMEDIATE", "INITIALLY DEFERRED"});
    // Spelled one way: INITIALLY DEFERRED implies DEFERRABLE, and INITIALLY IMMEDIATE is the default.
    if (v == "DEFERRABLE INITIALLY IMMEDIATE") v = "DEFERRABLE";
    if (v == "INITIALLY DEFERRED") v = "DEFERRABLE INITIALLY DEFERRED";
    if (v == "INITIALLY IMMEDIATE") v = "";
    // NOT DEFERRABLE is what PostgreSQL assumes anyway, so it is left out and compares equal to an
    // unset value.
    return v.empty() || v == "NOT DEFERRABLE" ? "" : " " + v;
}

// Rebuilds a comma-separated column list with its names quoted. With a rename map, an item whose
// plain name is a key is replaced by its new name: with a mapped to b, the list "a, c" gives b and
// c.
std::string ident_list(const std::string& list, const Renames* renames) {
    std::string out;
    for (const auto& item : sql::split_list(list)) {
        if (!out.empty()) out += ", ";
        std::string ident = sql::ident_from_list_item(item);
        if (renames && !renames->empty()) {
            // The map is keyed by plain names, so the item is unquoted for the lookup and the new
            // name quoted again afterwards.
            auto it = renames->find(list_names(item).front());
            if (it != renames->end()) ident = sql::quote_ident(it->second);
        }
        out += ident;
    }
    return out;
}

namespace {
// The name a quoted identifier stands for ("a""b" gives a"b).
std::string unquote(std::string_view q) {
    std::string name;
    // The loop starts after the opening quote and stops before the closing one, so the argument
    // must be quoted already. A quote met inside is the first of a doubled pair, and its twin is
    // skipped.
    for (size_t i = 1; i + 1 < q.size(); i++) {
        name.push_back(q[i]);
        if (q[i] == '"') i++;
    }
    return name;
}

// The parts of `t` when it is one quoted identifier, or two joined by a dot ("schema"."name").
bool quoted_reference(std::string_view t, std::vector<std::string>* parts) {
    // Reads one quoted part per round. A third part, a trailing dot or an unclosed quote ends in
    // false; by then `parts` may hold the parts read so far, so use it only when the result is
    // true.
    size_t i = 0;
    for (int n = 1; n <= 2; n++) {
        if (i >= t.size() || t[i] != '"') return false;
        size_t j = i + 1;
        for (;; j++) {
            if (j >= t.size()) return false;
            if (t[j] != '"') continue;
            // A doubled quote belongs to the name; only a single one closes it.
            if (j + 1 < t.size() && t[j + 1] == '"') { j++; continue; }
            break;
        }
        if (j == i + 1) return false;  // "" names nothing
        if (parts) parts->push_back(unquote(t.substr(i, j + 1 - i)));
        i = j + 1;
        if (i == t.size()) return true;
        if (t[i] != '.') return false;
        i++;
    }
    return false;
}
}  // namespace

// The reverse of ident_list: plain names without quotes, in list order, for comparing and for
// looking up renames.
std::vector<std::string> list_names(const std::string& list) {
    std::vector<std::string> out;
    for (const auto& item : sql::split_list(list)) out.push_back(unquote(sql::ident_from_list_item(item)));
    return out;
}

// Text that is already a quoted reference is kept as it is. Anything else is quoted as one name,
// dot included, because a collation such as en_US.utf8 has a dot that does not separate a schema.
std::string collation_ref(const std::string& c) {
    std::string t = trimmed(c);
    return quoted_reference(t, nullptr) ? t : sql::quote_ident(t);
}

// Comparison form of a collation, not meant for SQL. The pg_catalog schema is dropped, so
// "pg_catalog"."C", "C" in quotes and a bare C give the same key, while another schema stays in
// front of the name.
std::string collation_key(const std::string& c) {
    std::string t = trimmed(c);
    if (t.empty()) return "";
    std::vector<std::string> parts;
    if (!quoted_reference(t, &parts)) return t;
    if (parts.size() == 2 && parts[0] != "pg_catalog") return parts[0] + "." + parts[1];
    return parts.back();
}

namespace {
bool is_in(const std::string& value, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(), [&](const char* s) { return value == s; });
}

// Splits "numeric(10,2)[][]" into the base type and its array brackets.
void split_array(const std::string& type, std::string& base, std::string& brackets) {
    // Cuts one pair of brackets at a time from the end. Only empty pairs count, so a sized
    // dimension such as [3] stays in the base.
    size_t cut = type.size();
    while (cut >= 2 && type.compare(cut - 2, 2, "[]") == 0) cut -= 2;
    base = trimmed(type.substr(0, cut));
    brackets = type.substr(cut);
}
}  // namespace

// Writes the type as it appears in DDL: base name, modifier, then array brackets. The brackets are
// split off first because the modifier has to stand before them, as in varchar(20)[].
std::string column_type(CorvaneBrennicMetaModelMetaColumn* col) {
    std::string type = trimmed(corvane_brennic_meta_model_meta_column_get_raw_type(col));
    // A column without a type is written as text, so the result is not empty.
    if (type.empty()) type = "text";
    guint64 length = corvane_brennic_meta_model_meta_column_get_length(col);
    guint scale = corvane_brennic_meta_model_meta_column_get_scale(col);
    std::string base, brackets;
    split_array(type, base, brackets);
    // A sized kind's length and scale are its modifier, whether the raw type names one too or not
    // (the catalogue gives both, the same; an edit of the length changes the type).
    const size_t open = base.find('(');
    // Length 0 means no length is set and leaves the raw type alone. A modifier in the raw type is
    // replaced only where it ends the type: "numeric(10,2)" with length 12 and scale 2 becomes
    // "numeric(12, 2)", and with scale 0 "numeric(12)".
    if (length > 0 && (open == std::string::npos || base.back() == ')')) {
        const std::string name = open == std::string::npos ? base : trimmed(base.substr(0, open));
        const std::string low = lower(name);
        if (is_in(low, {"varchar", "character varying", "char", "character", "bpchar", "bit", "varbit", "bit varying"}))
            base = name + "(" + std::to_string(length) + ")";
        else if (is_in(low, {"numeric", "decimal"}))
            base = name + "(" + std::to_string(length) + (scale ? ", " + std::to_string(scale) : "") + ")";
    }
    // The dimension count matters only when the raw type shows no brackets itself; otherwise
    // "int[]" with one dimension would become "int[][]".
    guint dims = corvane_brennic_meta_model_meta_column_get_dimension(col);
    if (brackets.empty() && base.find('[') == std::string::npos)
        for (guint i = 0; i < dims; i++) brackets += "[]";
    return base + brackets;
}

// Comparison form of a column's type. It starts from column_type, so length, scale and dimensions
// count, and then evens out case, blanks and aliases: "VARCHAR" with length 20 and "character
// varying(20)" both give "character varying(20)".
std::string type_key(CorvaneBrennicMetaModelMetaColumn* col) {
    std::string base, brackets;
    split_array(column_type(col), base, brackets);
    // Lower case, one blank between words, none next to parentheses and commas.
    std::string spaced;
    for (char c : lower(base)) {
        if (g_ascii_isspace(c)) {
            if (!spaced.empty() && spaced.back() != ' ') spaced.push_back(' ');
        } else {
            spaced.push_back(c);
        }
    }
    std::string t;
    for (size_t i = 0; i < spaced.size(); i++) {
        char c = spaced[i];
        auto tight = [](char x) { return x == '(' || x == ')' || x == ','; };
        // Drops a blank that follows or precedes a parenthesis or comma, or ends the text, so
        // "numeric(12, 2)" and "numeric( 12,2 )" both become "numeric(12,2)".
        if (c == ' ' && ((!t.empty() && tight(t.back())) || (i + 1 < spaced.size() && tight(spaced[i + 1])) || i + 1 == spaced.size()))
            continue;
        t.push_back(c);
    }
    // Name and modifier are separated so that the alias table has to match the name alone.
    std::string word = t.substr(0, t.find('('));
    std::string modifier = t.find('(') == std::string::npos ? "" : t.substr(t.find('('));
    static const struct { const char* alias; const char* name; } aliases[] = {
        {"varchar", "character varying"}, {"char", "character"}, {"bpchar", "character"}, {"int", "integer"}, {"int4", "integer"},
        {"int2", "smallint"}, {"int8", "bigint"}, {"bool", "boolean"}, {"float8", "double precision"}, {"float4", "real"},
        {"decimal", "numeric"}, {"varbit", "bit varying"}, {"timestamptz", "timestamp with time zone"},
        {"timetz", "time with time zone"},
    };
    // None of the full names is itself an alias, so one pass is enough and the order of the table
    // does not matter. Keep that true when adding a row.
    for (const auto& a : aliases)
        if (word == a.alias) word = a.name;
    // In PostgreSQL a bare timestamp or time is the one without time zone, so the words are added
    // to match the long spelling.
    if (word == "timestamp" || word == "time") return word + modifier + " without time zone" + brackets;
    // The modifier goes after the first word, where PostgreSQL writes it: "timestamptz(3)" gives
    // "timestamp(3) with time zone".
    if (word == "timestamp with time zone" || word == "time with time zone") {
        std::string head = word.substr(0, word.find(' '));
        return head + modifier + word.substr(word.find(' ')) + brackets;
    }
    return word + modifier + brackets;
}

// The attribute must be exactly STORED, in upper case. For such a column the default value holds
// the generation expression, as column_line shows.
bool is_generated(CorvaneBrennicMetaModelMetaColumn* col) { return attr(col, "GENERATED") == "STORED"; }

// Returns the identity keyword in one spelling. An empty result stands for a column that is not an
// identity, and other functions test it that way.
std::string identity_of(CorvaneBrennicMetaModelMetaColumn* col) {
    return one_of(corvane_brennic_meta_model_meta_column_get_identity(col), {"GENERATED ALWAYS", "GENERATED BY DEFAULT"});
}

// PostgreSQL makes an identity column NOT NULL by itself, so it counts as such even when the flag
// is off. Without this, the flag alone would make the column look nullable.
bool effective_not_null(CorvaneBrennicMetaModelMetaColumn* col) {
    return corvane_brennic_meta_model_meta_column_get_not_null(col) || !identity_of(col).empty();
}

// Builds one column definition as used in a column list: name, type, collation, NOT NULL, then at
// most one source for the value.
std::string column_line(CorvaneBrennicMetaModelMetaColumn* col) {
    std::string line = sql::quote_ident(name_of(col)) + " " + column_type(col);
    std::string collation = corvane_brennic_meta_model_meta_column_get_collation(col);
    if (!trimmed(collation).empty()) line += " COLLATE " + collation_ref(collation);
    std::string def = trimmed(corvane_brennic_meta_model_meta_column_get_default_value(col));
    std::string identity = identity_of(col);
    if (corvane_brennic_meta_model_meta_column_get_not_null(col)) line += " NOT NULL";
    // PostgreSQL takes just one of identity, generation expression and default, hence the chain.
    // Identity wins, and a default value set beside it is not written.
    if (!identity.empty()) {
        line += " " + identity + " AS IDENTITY";
        // The options of a column read from the server (its START WITH, INCREMENT BY…), which are
        // only ever the server's own words and numbers.
        const std::string options = trimmed(attr(col, "IDENTITY_OPTIONS"));
        // Options holding any other character, a lower-case letter or a parenthesis for instance,
        // are left out as a whole, and the column keeps a plain AS IDENTITY.
        if (!options.empty() && options.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789- ") == std::string::npos)
            line += " (" + options + ")";
    }
    else if (!def.empty() && is_generated(col)) line += " GENERATED ALWAYS AS (" + def + ") STORED";
    else if (!def.empty()) line += " DEFAULT " + def;
    return line;
}

namespace {
// The index clauses shared by unique and exclusion constraints, in the order the grammar fixes.
// The storage text is inserted as given, while INCLUDE columns go through the rename map.
std::string index_tail(const std::string& include, const std::string& with, const std::string& space, const Renames* renames) {
    std::string out;
    if (!trimmed(include).empty()) out += " INCLUDE (" + ident_list(include, renames) + ")";
    if (!trimmed(with).empty()) out += " WITH (" + trimmed(with) + ")";
    // Within a constraint the tablespace needs the words USING INDEX; index_statement writes plain
    // TABLESPACE for a standalone index.
    if (!trimmed(space).empty()) out += " USING INDEX TABLESPACE " + sql::quote_ident(trimmed(space));
    return out;
}
}  // namespace

// Ends in a blank so that constraint_body can follow directly. An unnamed constraint gets no head,
// and PostgreSQL then picks a name.
std::string constraint_head(gpointer obj) {
    std::string name = trimmed(name_of(obj));
    return name.empty() ? "" : "CONSTRAINT " + sql::quote_ident(name) + " ";
}

// Finds the constraint's kind by its GObject type and writes the part after the name. An empty
// result means that a required piece is blank or the kind is not handled. Renames reach column
// lists only; check expressions, exclusion elements and WHERE conditions are SQL text and are
// inserted unchanged.
std::string constraint_body(gpointer obj, const std::string& schema, const Renames* renames) {
    if (CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(obj)) {
        auto* c = CORVANE_BRENNIC_META_MODEL_META_CHECK(obj);
        std::string expr = trimmed(corvane_brennic_meta_model_meta_check_get_check(c));
        if (expr.empty()) return "";
        // PostgreSQL refuses DEFERRABLE on a check; it is left out.
        return "CHECK (" + expr + ")" + (corvane_brennic_meta_model_meta_check_get_no_inherit(c) ? " NO INHERIT" : "");
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(obj)) {
        auto* u = CORVANE_BRENNIC_META_MODEL_META_UNIQUE(obj);
        std::string cols = ident_list(corvane_brennic_meta_model_meta_unique_get_columns(u), renames);
        if (cols.empty()) return "";
        return "UNIQUE (" + cols + ")" +
               index_tail(corvane_brennic_meta_model_meta_unique_get_include(u), corvane_brennic_meta_model_meta_unique_get_with(u),
                          corvane_brennic_meta_model_meta_unique_get_table_space(u), renames) +
               deferrable_clause(corvane_brennic_meta_model_meta_unique_get_deferrable(u));
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(obj)) {
        auto* f = CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(obj);
        std::string local = ident_list(corvane_brennic_meta_model_meta_foreign_key_get_local_columns(f), renames);
        std::string refer = ident_list(corvane_brennic_meta_model_meta_foreign_key_get_refer_columns(f));
        std::string table = trimmed(corvane_brennic_meta_model_meta_foreign_key_get_refer_table(f));
        if (local.empty() || table.empty()) return "";
        std::string rschema = trimmed(corvane_brennic_meta_model_meta_foreign_key_get_refer_schema(f));
        // A reference without a schema is taken to lie in the schema passed in.
        if (rschema.empty()) rschema = schema;
        std::string line = "FOREIGN KEY (" + local + ") REFERENCES " + sql::quote_qualified(rschema, table);
        if (!refer.empty()) line += " (" + refer + ")";
        // MATCH SIMPLE is PostgreSQL's default, so only FULL needs writing.
        if (one_of(corvane_brennic_meta_model_meta_foreign_key_get_match_method(f), {"FULL"}) == "FULL") line += " MATCH FULL";
        static const std::initializer_list<const char*> actions = {"NO ACTION", "RESTRICT", "CASCADE", "SET NULL", "SET DEFAULT"};
        std::string on_update = one_of(corvane_brennic_meta_model_meta_foreign_key_get_update_action(f), actions);
        std::string on_delete = one_of(corvane_brennic_meta_model_meta_foreign_key_get_delete_action(f), actions);
        // NO ACTION is the default too; leaving it out makes an unset action and an explicit one
        // give the same text.
        if (!on_update.empty() && on_update != "NO ACTION") line += " ON UPDATE " + on_update;
        if (!on_delete.empty() && on_delete != "NO ACTION") line += " ON DELETE " + on_delete;
        return line + deferrable_clause(corvane_brennic_meta_model_meta_foreign_key_get_deferrable(f));
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(obj)) {
        auto* x = CORVANE_BRENNIC_META_MODEL_META_EXCLUDE(obj);
        std::string elements = trimmed(corvane_brennic_meta_model_meta_exclude_get_elements(x));
        if (elements.empty()) return "";
        std::string method = trimmed(corvane_brennic_meta_model_meta_exclude_get_index_method(x));
        // The elements carry their own operators and may be expressions, so they are not run
        // through ident_list.
        std::string line = std::string("EXCLUDE") + (method.empty() ? "" : " USING " + sql::quote_ident(method)) + " (" + elements + ")" +
                           index_tail(corvane_brennic_meta_model_meta_exclude_get_include(x), corvane_brennic_meta_model_meta_exclude_get_with(x),
                                      corvane_brennic_meta_model_meta_exclude_get_table_space(x), renames);
        std::string where = trimmed(corvane_brennic_meta_model_meta_exclude_get_where(x));
        // An exclusion constraint needs parentheses around its predicate, unlike CREATE INDEX.
        if (!where.empty()) line += " WHERE (" + where + ")";
        return line + deferrable_clause(corvane_brennic_meta_model_meta_exclude_get_deferrable(x));
    }
    return "";
}

const char* constraint_kind(gpointer obj) {
    if (CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(obj)) return "check constraint";
    if (CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(obj)) return "unique constraint";
    if (CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(obj)) return "foreign key";
    if (CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(obj)) return "exclusion constraint";
    return "constraint";
}

// Combines two sources: the flags on the columns say which columns are in the key, and the table's
// PRIMARY attribute remembers their order.
std::vector<std::string> primary_key(CorvaneBrennicMetaModelMetaTable* table) {
    std::vector<std::string> flagged;
    for (auto* col : items<CorvaneBrennicMetaModelMetaColumn>(corvane_brennic_meta_model_meta_table_get_columns(table)))
        if (corvane_brennic_meta_model_meta_column_get_is_primary_key(col)) flagged.push_back(name_of(col));
    std::vector<std::string> recorded = list_names(attr(table, "PRIMARY"));
    // Sorted copies compare the two as sets, leaving the originals in their own order.
    auto sorted_a = flagged, sorted_b = recorded;
    std::sort(sorted_a.begin(), sorted_a.end());
    std::sort(sorted_b.begin(), sorted_b.end());
    // With columns a and b both flagged and PRIMARY "b, a", the result is b, a. If b is no longer
    // flagged the sets differ, the recorded list is out of date, and the flags win with a alone.
    return sorted_a == sorted_b ? recorded : flagged;
}

}  // namespace corvane::brennic::ddl

namespace corvane::brennic::ddl {

namespace {
// Joins the index elements as written, since one may be an expression or carry a sort order. Blank
// entries are skipped so that no stray comma appears.
std::string index_elements(CorvaneBrennicMetaModelMetaIndex* ix) {
    std::string elements;
    for (const auto& e : meta::strings_of(corvane_brennic_meta_model_meta_index_get_columns(ix)))
        if (!trimmed(e).empty()) elements += (elements.empty() ? "" : ", ") + trimmed(e);
    return elements;
}
bool index_unique(CorvaneBrennicMetaModelMetaIndex* ix) { return one_of(corvane_brennic_meta_model_meta_index_get_kind(ix), {"UNIQUE"}) == "UNIQUE"; }
}  // namespace

// Writes CREATE INDEX without a closing semicolon, or an empty string when there are no elements.
// `qname` is inserted as it is, so it must arrive quoted. A non-null `storage` replaces the
// index's own storage text, and pointing it at an empty string leaves out the WITH clause.
std::string index_statement(CorvaneBrennicMetaModelMetaIndex* ix, const std::string& qname, const std::string* storage) {
    std::string elements = index_elements(ix);
    if (elements.empty()) return "";
    std::string method = trimmed(corvane_brennic_meta_model_meta_index_get_method(ix));
    std::string name = trimmed(name_of(ix));
    std::string line = std::string("CREATE ") + (index_unique(ix) ? "UNIQUE " : "") + "INDEX " +
                       (corvane_brennic_meta_model_meta_index_get_is_concurrent(ix) ? "CONCURRENTLY " : "") +
                       (name.empty() ? "" : sql::quote_ident(name) + " ") + "ON " +
                       (corvane_brennic_meta_model_meta_index_get_is_only(ix) ? "ONLY " : "") + qname +
                       (method.empty() ? "" : " USING " + sql::quote_ident(method)) + " (" + elements + ")";
    if (std::string include = trimmed(corvane_brennic_meta_model_meta_index_get_include(ix)); !include.empty())
        line += " INCLUDE (" + ident_list(include) + ")";
    if (std::string with = storage ? *storage : trimmed(corvane_brennic_meta_model_meta_index_get_with(ix)); !with.empty())
        line += " WITH (" + with + ")";
    if (std::string space = trimmed(corvane_brennic_meta_model_meta_index_get_table_space(ix)); !space.empty())
        line += " TABLESPACE " + sql::quote_ident(space);
    if (std::string where = trimmed(corvane_brennic_meta_model_meta_index_get_where(ix)); !where.empty()) line += " WHERE " + where;
    return line;
}

// Comparison form of an index. Name, CONCURRENTLY, ONLY, storage parameters and tablespace are not
// part of it, so a difference in those has to be looked for separately. A blank method counts as
// btree, PostgreSQL's default.
std::string index_key(CorvaneBrennicMetaModelMetaIndex* ix) {
    std::string method = lower(trimmed(corvane_brennic_meta_model_meta_index_get_method(ix)));
    if (method.empty()) method = "btree";
    return std::string(index_unique(ix) ? "UNIQUE " : "") + method + " (" + index_elements(ix) + ") INCLUDE (" +
           ident_list(trimmed(corvane_brennic_meta_model_meta_index_get_include(ix))) + ") WHERE " +
           trimmed(corvane_brennic_meta_model_meta_index_get_where(ix));
}

namespace {
// How a parameter's value is checked: digits only, an on/off word, or ON, OFF or AUTO.
enum class Value { Number, Switch, Buffering };
// One storage parameter, with the index methods that accept it. Names and methods are in lower
// case because index_storage compares them with lowered text.
struct Parameter {
    const char* name;
    Value value;
    std::initializer_list<const char*> methods;
};
// This table also decides which methods count as known: index_storage drops parameters missing
// here for a method that any row names. A new parameter of such a method needs a row.
const Parameter kIndexParameters[] = {
    {"fillfactor", Value::Number, {"btree", "hash", "gist", "spgist"}},
    {"deduplicate_items", Value::Switch, {"btree"}},
    {"buffering", Value::Buffering, {"gist"}},
    {"fastupdate", Value::Switch, {"gin"}},
    {"gin_pending_list_limit", Value::Number, {"gin"}},
    {"pages_per_range", Value::Number, {"brin"}},
    {"autosummarize", Value::Switch, {"brin"}},
};
// Accepts text that can stand unquoted in a WITH list. Blanks, quotes, parentheses and semicolons
// are refused, and so is an empty value.
bool plain_value(const std::string& v) {
    if (v.empty()) return false;
    for (char c : v)
        if (!g_ascii_isalnum(c) && c != '_' && c != '.' && c != '-') return false;
    return true;
}
}  // namespace

// Filters storage text down to what the given method takes, for instance after the method has
// changed. For btree, "fillfactor=70, fastupdate=on" gives "fillfactor=70". Entries are dropped
// silently, and a name without a value is among them.
std::string index_storage(const std::string& method, const std::string& with) {
    const std::string m = lower(trimmed(method.empty() ? "btree" : method));
    // A method no row names, such as one added by an extension, has parameters that cannot be
    // checked by name.
    bool known_method = false;
    for (const auto& p : kIndexParameters)
        for (const char* each : p.methods) known_method = known_method || m == each;
    std::string out;
    for (const auto& [key, raw] : storage_options(with)) {
        std::string value = raw;
        bool keep = false;
        const Parameter* known = nullptr;
        for (const auto& p : kIndexParameters)
            if (key == p.name) known = &p;
        if (known) {
            bool accepted = false;
            for (const char* each : known->methods) accepted = accepted || m == each;
            // The digits test refuses signs, blanks and fractions. In the two branches below, the
            // comma operator upper-cases the value after `keep` has been set, so "on" is written
            // as ON.
            if (known->value == Value::Number) keep = accepted && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
            else if (known->value == Value::Buffering) keep = accepted && !one_of(value, {"ON", "OFF", "AUTO"}).empty(), value = upper(value);
            else keep = accepted && !one_of(value, {"ON", "OFF", "TRUE", "FALSE"}).empty(), value = upper(value);
        } else {
            // For an unlisted method the unlisted names pass if name and value are plain text; for
            // a listed method they are dropped.
            keep = !known_method && plain_value(value) && plain_value(key);
        }
        if (keep) out += (out.empty() ? "" : ", ") + key + "=" + value;
    }
    return out;
}

// Splits "FillFactor = 70, , autosummarize" into fillfactor with 70 and autosummarize with an
// empty value. Order and repeated names are kept. Commas always separate, so a value cannot
// contain one.
std::vector<std::pair<std::string, std::string>> storage_options(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    gchar** parts = g_strsplit(text.c_str(), ",", -1);
    for (gchar** p = parts; *p; p++) {
        std::string piece = *p;
        size_t eq = piece.find('=');
        std::string key = lower(trimmed(piece.substr(0, eq)));
        if (key.empty()) continue;
        out.emplace_back(key, eq == std::string::npos ? "" : trimmed(piece.substr(eq + 1)));
    }
    // GLib allocated the pieces and they must be released with g_strfreev; the pairs hold their
    // own copies by now.
    g_strfreev(parts);
    return out;
}

}  // namespace corvane::brennic::ddl

namespace corvane::brennic::ddl {

namespace {
std::string rule_event(CorvaneBrennicMetaModelMetaRule* rule) {
    return one_of(trimmed(corvane_brennic_meta_model_meta_rule_get_event(rule)), {"SELECT", "INSERT", "UPDATE", "DELETE"});
}
// ALSO is what PostgreSQL assumes when neither word is given, so blank and ALSO compare equal.
std::string rule_action(CorvaneBrennicMetaModelMetaRule* rule) {
    std::string action = one_of(trimmed(corvane_brennic_meta_model_meta_rule_get_action(rule)), {"ALSO", "INSTEAD"});
    return action.empty() ? "ALSO" : action;
}
// Strips closing semicolons and the blanks between them, so "DELETE FROM a; ;" equals "DELETE FROM
// a" in a key.
std::string rule_commands(CorvaneBrennicMetaModelMetaRule* rule) {
    std::string commands = trimmed(corvane_brennic_meta_model_meta_rule_get_commands(rule));
    while (!commands.empty() && commands.back() == ';') commands = trimmed(commands.substr(0, commands.size() - 1));
    return commands;
}
}  // namespace

// Returns an empty string if the event is not recognised or no command is left. Whether the rule
// is enabled is not part of CREATE RULE and comes from rule_state.
std::string rule_statement(CorvaneBrennicMetaModelMetaRule* rule, const std::string& qname) {
    std::string commands = rule_commands(rule);
    std::string event = rule_event(rule);
    if (commands.empty() || event.empty()) return "";
    std::string line = "CREATE OR REPLACE RULE " + sql::quote_ident(trimmed(name_of(rule))) + " AS ON " + event + " TO " + qname;
    if (std::string where = trimmed(corvane_brennic_meta_model_meta_rule_get_where(rule)); !where.empty()) line += " WHERE " + where;
    return line + " DO " + rule_action(rule) + " " + commands;
}

// Comparison form of a rule, without its name and enabled state, built from the same helpers as
// the statement.
std::string rule_key(CorvaneBrennicMetaModelMetaRule* rule) {
    return rule_event(rule) + " " + rule_action(rule) + " WHERE " + trimmed(corvane_brennic_meta_model_meta_rule_get_where(rule)) +
           " DO " + rule_commands(rule);
}

// Gives an action for ALTER TABLE, not a full statement. Being disabled takes priority over the
// apply mode, and a mode other than REPLICA or ALWAYS gives plain ENABLE RULE.
std::string rule_state(CorvaneBrennicMetaModelMetaRule* rule) {
    const std::string name = sql::quote_ident(trimmed(name_of(rule)));
    if (!corvane_brennic_meta_model_meta_rule_get_enable(rule)) return "DISABLE RULE " + name;
    std::string apply = one_of(trimmed(corvane_brennic_meta_model_meta_rule_get_apply(rule)), {"REPLICA", "ALWAYS"});
    return "ENABLE " + (apply.empty() ? "" : apply + " ") + "RULE " + name;
}

}  // namespace corvane::brennic::ddl

namespace corvane::brennic::ddl {

// Reads a name or schema.name the way PostgreSQL would and quotes the result. Unquoted parts are
// folded to lower case and quoted ones keep theirs, so Audit.Log_Row refers to log_row in schema
// audit. Text that cannot be read so, such as "my func" or a name in three parts, is quoted whole
// as one name.
std::string function_ref(const std::string& text) {
    const std::string t = trimmed(text);
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < t.size() && parts.size() < 2) {
        if (t[i] == '"') {
            size_t j = i + 1;
            std::string name;
            for (; j < t.size(); j++) {
                if (t[j] != '"') { name.push_back(t[j]); continue; }
                if (j + 1 < t.size() && t[j + 1] == '"') { name.push_back('"'); j++; continue; }
                break;
            }
            if (j >= t.size() || name.empty()) return sql::quote_ident(t);
            parts.push_back(name);
            i = j + 1;
        } else {
            size_t j = i;
            while (j < t.size() && (g_ascii_isalnum(t[j]) || t[j] == '_' || t[j] == '$' || static_cast<unsigned char>(t[j]) >= 0x80)) j++;
            // An unquoted identifier cannot start with a digit or a dollar sign, although both may
            // follow later.
            if (j == i || g_ascii_isdigit(t[i]) || t[i] == '$') return sql::quote_ident(t);
            parts.push_back(lower(t.substr(i, j - i)));
            i = j;
        }
        if (i == t.size()) break;
        if (t[i] != '.' || parts.size() == 2) return sql::quote_ident(t);
        i++;
    }
    if (parts.empty() || i != t.size()) return sql::quote_ident(t);
    return parts.size() == 2 ? sql::quote_qualified(parts[0], parts[1]) : sql::quote_ident(parts[0]);
}

// Picks the event words out of free text. Separators and words such as OR are ignored, repeats
// collapse, and the result follows the fixed order below: "update or insert" gives INSERT, UPDATE.
std::vector<std::string> trigger_events(const std::string& text) {
    std::vector<std::string> words;
    gchar** pieces = g_strsplit_set(text.c_str(), ", \t\n", -1);
    for (gchar** p = pieces; *p; p++) words.push_back(upper(trimmed(*p)));
    g_strfreev(pieces);
    std::vector<std::string> out;
    for (const char* known : {"INSERT", "UPDATE", "DELETE", "TRUNCATE"})
        if (std::find(words.begin(), words.end(), known) != words.end()) out.push_back(known);
    return out;
}

// PostgreSQL allows a deferrable clause and a FROM table on constraint triggers only, so setting
// either makes the trigger one even without the flag. NOT DEFERRABLE yields an empty clause and
// does not count.
bool is_constraint_trigger(CorvaneBrennicMetaModelMetaTrigger* trigger) {
    return corvane_brennic_meta_model_meta_trigger_get_constraint(trigger) ||
           !deferrable_clause(trimmed(corvane_brennic_meta_model_meta_trigger_get_deferrable(trigger))).empty() ||
           !trimmed(corvane_brennic_meta_model_meta_trigger_get_refer_table(trigger)).empty();
}

namespace {
std::string trigger_timing(CorvaneBrennicMetaModelMetaTrigger* trigger) {
    return one_of(trimmed(corvane_brennic_meta_model_meta_trigger_get_timing(trigger)), {"BEFORE", "AFTER", "INSTEAD OF"});
}
// Falls back to STATEMENT, PostgreSQL's own default, so an unset level and an explicit one compare
// equal.
std::string trigger_level(CorvaneBrennicMetaModelMetaTrigger* trigger) {
    std::string level = one_of(trimmed(corvane_brennic_meta_model_meta_trigger_get_for_each(trigger)), {"ROW", "STATEMENT"});
    return level.empty() ? "STATEMENT" : level;
}
// The events with the UPDATE OF list: "INSERT OR UPDATE OF \"a\", \"b\"".
std::string trigger_event_clause(CorvaneBrennicMetaModelMetaTrigger* trigger) {
    std::string out;
    for (const auto& e : trigger_events(corvane_brennic_meta_model_meta_trigger_get_event(trigger))) {
        out += (out.empty() ? "" : " OR ") + e;
        std::string columns = ident_list(trimmed(corvane_brennic_meta_model_meta_trigger_get_columns(trigger)));
        // Only UPDATE takes a column list; with another event the columns are ignored.
        if (e == "UPDATE" && !columns.empty()) out += " OF " + columns;
    }
    return out;
}
std::string refer_table_ref(CorvaneBrennicMetaModelMetaTrigger* trigger) {
    std::string t = trimmed(corvane_brennic_meta_model_meta_trigger_get_refer_table(trigger));
    return t.empty() ? "" : function_ref(t);  // a table named the same way: schema and name
}
}  // namespace

// Writes CREATE TRIGGER, or returns an empty string and names the first missing piece in
// `missing`, which may be null. On success `missing` is set to empty, so no old reason stays
// behind.
std::string trigger_statement(CorvaneBrennicMetaModelMetaTrigger* trigger, const std::string& qname, std::string* missing) {
    std::string timing = trigger_timing(trigger), events = trigger_event_clause(trigger);
    std::string function = trimmed(corvane_brennic_meta_model_meta_trigger_get_function(trigger));
    std::string why = timing.empty() ? "a fire time (BEFORE, AFTER or INSTEAD OF)"
                      : events.empty() ? "an event (INSERT, UPDATE, DELETE or TRUNCATE)"
                      : function.empty() ? "a function" : "";
    if (missing) *missing = why;
    if (!why.empty()) return "";
    const bool constraint = is_constraint_trigger(trigger);
    std::string line = std::string("CREATE ") + (constraint ? "CONSTRAINT " : "") + "TRIGGER " +
                       sql::quote_ident(trimmed(name_of(trigger))) + " " + timing + " " + events + " ON " + qname;
    // FROM and the deferrable clause must stand between the table and FOR EACH.
    if (constraint) {
        if (std::string refer = refer_table_ref(trigger); !refer.empty()) line += " FROM " + refer;
        line += deferrable_clause(trimmed(corvane_brennic_meta_model_meta_trigger_get_deferrable(trigger)));
    }
    line += " FOR EACH " + trigger_level(trigger);
    if (std::string when = trimmed(corvane_brennic_meta_model_meta_trigger_get_when(trigger)); !when.empty()) line += " WHEN (" + when + ")";
    // The arguments are inserted as SQL text, so string literals must bring their own quotes.
    return line + " EXECUTE FUNCTION " + function_ref(function) + "(" + trimmed(corvane_brennic_meta_model_meta_trigger_get_arguments(trigger)) + ")";
}

// Comparison form of a trigger, without name and table. It uses the statement's helpers, so
// "update, insert" and "INSERT OR UPDATE" give the same key. Keep the two in step: a clause added
// to the statement alone would change without the key showing it.
std::string trigger_key(CorvaneBrennicMetaModelMetaTrigger* trigger) {
    const bool constraint = is_constraint_trigger(trigger);
    return std::string(constraint ? "CONSTRAINT " : "") + trigger_timing(trigger) + " " + trigger_event_clause(trigger) + " FROM " +
           (constraint ? refer_table_ref(trigger) : "") +
           (constraint ? deferrable_clause(trimmed(corvane_brennic_meta_model_meta_trigger_get_deferrable(trigger))) : "") + " FOR EACH " +
           trigger_level(trigger) + " WHEN " + trimmed(corvane_brennic_meta_model_meta_trigger_get_when(trigger)) + " EXECUTE " +
           function_ref(trimmed(corvane_brennic_meta_model_meta_trigger_get_function(trigger))) + "(" +
           trimmed(corvane_brennic_meta_model_meta_trigger_get_arguments(trigger)) + ")";
}

}  // namespace corvane::brennic::ddl

namespace corvane::brennic::ddl {

// Normalises each parent through function_ref, then drops blanks and repeats while keeping the
// first occurrence's place. "Base, base, public.base" leaves two entries, because a name with a
// schema is not matched to one without.
std::vector<std::string> parent_tables(const std::string& list) {
    std::vector<std::string> out;
    for (const auto& item : sql::split_list(list))
        if (std::string ref = function_ref(item); ref != "\"\"" && std::find(out.begin(), out.end(), ref) == out.end()) out.push_back(ref);
    return out;
}

// Copies the table's options into a map in comparable form. The keys below are set even when their
// option is missing or not recognised, so two maps can be compared key by key.
std::map<std::string, std::string> table_options(CorvaneBrennicMetaModelMetaTable* table) {
    GeeHashMap* options = corvane_brennic_meta_model_meta_table_get_options(table);
    std::map<std::string, std::string> out;
    out["FLAG"] = one_of(trimmed(meta::map_get(options, "FLAG")), {"TEMPORARY", "UNLOGGED"});
    out["OWNER"] = trimmed(meta::map_get(options, "OWNER"));
    out["TABLESPACE"] = trimmed(meta::map_get(options, "TABLESPACE"));
    std::string parents;
    for (const auto& p : parent_tables(meta::map_get(options, "INHERITS"))) parents += (parents.empty() ? "" : ", ") + p;
    out["INHERITS"] = parents;
    // Anything but TRUE becomes empty, so FALSE and an unset option are the same.
    out["WITH_OIDS"] = upper(trimmed(meta::map_get(options, "WITH_OIDS"))) == "TRUE" ? "TRUE" : "";
    std::string with;
    // Rebuilding the list evens out blanks and the case of names. Order still counts, and a name
    // without a value becomes "name=".
    for (const auto& [key, value] : storage_options(meta::map_get(options, "WITH_ARGUMENTS"))) with += (with.empty() ? "" : ",") + key + "=" + value;
    out["WITH_ARGUMENTS"] = with;
    out["COMMIT"] = one_of(trimmed(meta::map_get(options, "COMMIT")), {"PRESERVE ROWS", "DELETE ROWS", "DROP"});
    out["PARTITION"] = upper(trimmed(meta::map_get(options, "PARTITION")));
    out["PARTITION_KEYS"] = trimmed(meta::map_get(options, "PARTITION_KEYS"));
    out["ROW_SECURITY"] = trimmed(meta::map_get(options, "ROW_SECURITY"));
    // Taken over untrimmed, so even a difference in blanks shows up as a change.
    out["POLICIES"] = meta::map_get(options, "POLICIES");
    return out;
}

}  // namespace corvane::brennic::ddl
