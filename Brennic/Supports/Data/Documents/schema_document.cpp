/*
 * Turns a database's meta objects into one readable document, as an HTML page or as Markdown.
 * Helper functions first flatten columns, constraints and indexes into rows of plain strings, and
 * a single template then walks schemas, tables and views and hands those strings to a writer. The
 * two writers share no base class: the template compiles against whichever is passed, so a method
 * added for one is needed in the other as soon as the template calls it. Escaping is the writers'
 * job, so the row builders must hand over raw text. The result is written to a file replacement
 * that is committed after the text was flushed without error.
 */
#include "Brennic/Supports/Data/Documents/schema_document.hpp"

#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_exclude.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Supports/Database/postgre_sql_ddl.hpp"
#include "Brennic/Supports/Data/data_format.hpp"
#include "Brennic/Supports/Data/data_text.hpp"
#include "Common/ref.hpp"

#include <string>
#include <vector>

namespace corvane::brennic::data {

namespace {

namespace ddl = corvane::brennic::ddl;

// Name, schema and comment are read through getters that take the general meta object, so the
// specific kinds are cast with this first.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

// Building a std::string from a null pointer is undefined, so an unset text becomes an empty one
// here. The rest of the code then tests for empty alone.
std::string s(const char* text) { return text ? text : ""; }

// Copies a Gee list into a vector that owns its elements. gee_list_get returns a new reference,
// which adopt takes over, so the references are dropped with the vector and callers free nothing.
// A null list gives an empty vector. T is not checked against the elements: the caller must name a
// type that all of them have.
template <typename T> std::vector<corvane::Ref<T>> items(GeeArrayList* list) {
    std::vector<corvane::Ref<T>> out;
    if (!list) return out;
    const gint n = gee_collection_get_size(GEE_COLLECTION(list));
    for (gint i = 0; i < n; ++i) out.push_back(corvane::adopt(static_cast<T*>(gee_list_get(GEE_LIST(list), i))));
    return out;
}

using Row = std::vector<std::string>;

// A column's type as the server writes it ("numeric(12,4)", "character varying(20)[]"); a type
// without its modifier (a column not read from the catalogue) gets its length and scale, when it
// has a length.
std::string type_text(CorvaneBrennicMetaModelMetaColumn* column) {
    // Worked example: raw type "numeric[]", length 12, scale 4. The text has no "(", the cut moves
    // from 9 to 7, the base is "numeric", the modifier becomes "(12,4)" and the result is
    // "numeric(12,4)[]".
    std::string type = s(corvane_brennic_meta_model_meta_column_get_raw_type(column));
    const guint64 length = corvane_brennic_meta_model_meta_column_get_length(column);
    if (length == 0 || type.find('(') != std::string::npos) return type;
    // The modifier belongs before the array brackets, so the cut steps back over each trailing
    // "[]": for "varchar[][]" it goes from 11 to 9 to 7.
    size_t cut = type.size();
    while (cut >= 2 && type.compare(cut - 2, 2, "[]") == 0) cut -= 2;
    const guint scale = corvane_brennic_meta_model_meta_column_get_scale(column);
    // Lower case serves the comparison alone; the returned text keeps the spelling of the raw
    // type.
    const std::string base = ddl::lower(type.substr(0, cut));
    std::string modifier;
    // A scale of 0 is left out, giving "numeric(12)". A base type in neither list keeps an empty
    // modifier even when it has a length, because a modifier there would not be valid SQL for
    // types such as integer.
    if (base == "numeric" || base == "decimal") modifier = "(" + std::to_string(length) + (scale ? "," + std::to_string(scale) : "") + ")";
    else if (base == "character varying" || base == "varchar" || base == "character" || base == "char" || base == "bpchar" ||
             base == "bit" || base == "bit varying" || base == "varbit")
        modifier = "(" + std::to_string(length) + ")";
    return type.substr(0, cut) + modifier + type.substr(cut);
}

// What fills a column when a row gives it no value: its identity ("GENERATED ALWAYS AS IDENTITY"),
// as the table's CREATE TABLE writes it, or its default expression.
std::string default_text(CorvaneBrennicMetaModelMetaColumn* column) {
    // An identity wins over a default expression, so a column that has one does not show its
    // default here.
    const std::string identity = ddl::identity_of(column);
    if (!identity.empty()) return identity + " AS IDENTITY";
    return s(corvane_brennic_meta_model_meta_column_get_default_value(column));
}

// Serves tables and views alike. The cells must stay in the order of kColumnHeads, since the grids
// match them by position and check nothing.
std::vector<Row> column_rows(GeeArrayList* columns) {
    std::vector<Row> out;
    int i = 0;
    for (auto& c : items<CorvaneBrennicMetaModelMetaColumn>(columns)) {
        // The number is the position in the list counted from 1, not the server's attribute
        // number, which can have gaps after a column was dropped.
        out.push_back({std::to_string(++i), s(corvane_brennic_meta_model_meta_object_get_name(MO(c.get()))), type_text(c.get()),
                       ddl::effective_not_null(c.get()) ? "YES" : "",
                       default_text(c.get()),
                       corvane_brennic_meta_model_meta_column_get_is_primary_key(c.get()) ? "PK" : "",
                       s(corvane_brennic_meta_model_meta_object_get_comment(MO(c.get())))});
    }
    return out;
}

// Heads for the three kinds of grid. The writers put them out without escaping, so they must hold
// no markup characters, and their count must equal the cells per row: 7 here, 5 for constraints
// and 6 for indexes.
const std::vector<const char*> kColumnHeads = {"#", "Column", "Type", "Not null", "Default", "Key", "Comment"};
const std::vector<const char*> kConstraintHeads = {"Constraint", "Type", "Columns", "Definition", "Comment"};
const std::vector<const char*> kIndexHeads = {"Index", "Unique", "Method", "Columns", "Condition", "Comment"};

// The separator goes in front of a name once there is text before it, so {"a", "b"} gives "a, b"
// and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// " INCLUDE (a, b)" of a constraint or index that includes columns.
std::string include_clause(const char* include) {
    // The clause brings its own leading space so that it can be appended directly; a blank list
    // gives nothing at all, not an empty pair of brackets.
    const std::string list = ddl::trimmed(s(include));
    return list.empty() ? "" : " INCLUDE (" + list + ")";
}

// The table's primary key, foreign keys (with the table and columns they refer to), unique, check
// and exclusion constraints, as the catalogue describes them.
std::vector<Row> constraint_rows(CorvaneBrennicMetaModelMetaTable* table) {
    std::vector<Row> out;
    // The primary key is read from the table itself and not from its constraint list, so its row
    // is added separately and comes first. A table without key columns gets no such row.
    const std::vector<std::string> key = ddl::primary_key(table);
    if (!key.empty()) out.push_back({ddl::attr(table, "PRIMARY_NAME"), "PRIMARY KEY", joined(key), "", ""});
    const std::string own_schema = s(corvane_brennic_meta_model_meta_object_get_schema(MO(table)));
    // The list mixes several kinds of constraint, so the elements are taken as plain meta objects
    // and their kind is tested one by one below.
    for (auto& c : items<CorvaneBrennicMetaModelMetaObject>(corvane_brennic_meta_model_meta_table_get_constraints(table))) {
        gpointer obj = c.get();
        // Name and comment are common to all kinds; the branches fill cells 1 to 3 (type, columns,
        // definition) and leave empty what does not apply.
        Row row = {s(corvane_brennic_meta_model_meta_object_get_name(c.get())), "", "", "", s(corvane_brennic_meta_model_meta_object_get_comment(c.get()))};
        if (CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(obj)) {
            auto* f = CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(obj);
            std::string schema = ddl::trimmed(s(corvane_brennic_meta_model_meta_foreign_key_get_refer_schema(f)));
            // A foreign key that names no schema is taken to refer to the schema of its own table,
            // so the definition is qualified either way, as in "REFERENCES sales.customer (id)".
            if (schema.empty()) schema = own_schema;
            std::string definition = "REFERENCES " + schema + "." + s(corvane_brennic_meta_model_meta_foreign_key_get_refer_table(f));
            const std::string refer = ddl::trimmed(s(corvane_brennic_meta_model_meta_foreign_key_get_refer_columns(f)));
            if (!refer.empty()) definition += " (" + refer + ")";
            // FULL is the one match method written out; the others, among them PostgreSQL's
            // default SIMPLE, add nothing.
            if (ddl::one_of(s(corvane_brennic_meta_model_meta_foreign_key_get_match_method(f)), {"FULL"}) == "FULL") definition += " MATCH FULL";
            for (auto [word, action] : {std::pair{" ON UPDATE ", corvane_brennic_meta_model_meta_foreign_key_get_update_action(f)},
                                        std::pair{" ON DELETE ", corvane_brennic_meta_model_meta_foreign_key_get_delete_action(f)}}) {
                // NO ACTION is PostgreSQL's default and not in the list, so it yields an empty
                // word and no clause. With CASCADE for delete alone, the definition gains just "
                // ON DELETE CASCADE".
                const std::string a = ddl::one_of(s(action), {"RESTRICT", "CASCADE", "SET NULL", "SET DEFAULT"});
                if (!a.empty()) definition += word + a;
            }
            row[1] = "FOREIGN KEY";
            row[2] = s(corvane_brennic_meta_model_meta_foreign_key_get_local_columns(f));
            row[3] = definition + ddl::deferrable_clause(s(corvane_brennic_meta_model_meta_foreign_key_get_deferrable(f)));
        } else if (CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(obj)) {
            auto* u = CORVANE_BRENNIC_META_MODEL_META_UNIQUE(obj);
            row[1] = "UNIQUE";
            row[2] = s(corvane_brennic_meta_model_meta_unique_get_columns(u));
            // Trimmed because the include clause starts with a space, and here nothing stands
            // before it in the cell.
            row[3] = ddl::trimmed(include_clause(corvane_brennic_meta_model_meta_unique_get_include(u)) +
                                  ddl::deferrable_clause(s(corvane_brennic_meta_model_meta_unique_get_deferrable(u))));
        } else if (CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(obj)) {
            auto* k = CORVANE_BRENNIC_META_MODEL_META_CHECK(obj);
            row[1] = "CHECK";
            // The columns cell stays empty for a check: its expression may involve several columns
            // or none, and it is shown in full here.
            row[3] = "CHECK (" + ddl::trimmed(s(corvane_brennic_meta_model_meta_check_get_check(k))) + ")" +
                     (corvane_brennic_meta_model_meta_check_get_no_inherit(k) ? " NO INHERIT" : "");
        } else if (CORVANE_BRENNIC_META_MODEL_IS_META_EXCLUDE(obj)) {
            auto* x = CORVANE_BRENNIC_META_MODEL_META_EXCLUDE(obj);
            const std::string method = ddl::trimmed(s(corvane_brennic_meta_model_meta_exclude_get_index_method(x)));
            const std::string where = ddl::trimmed(s(corvane_brennic_meta_model_meta_exclude_get_where(x)));
            row[1] = "EXCLUDE";
            // The clauses follow the order of PostgreSQL's own syntax: method, elements, INCLUDE,
            // WHERE, then deferrability. An example is "EXCLUDE USING gist (room WITH =, during
            // WITH &&) WHERE (active)".
            row[3] = std::string("EXCLUDE") + (method.empty() ? "" : " USING " + method) + " (" +
                     ddl::trimmed(s(corvane_brennic_meta_model_meta_exclude_get_elements(x))) + ")" +
                     include_clause(corvane_brennic_meta_model_meta_exclude_get_include(x)) + (where.empty() ? "" : " WHERE (" + where + ")") +
                     ddl::deferrable_clause(s(corvane_brennic_meta_model_meta_exclude_get_deferrable(x)));
        } else {
            // A kind not handled above is left out before the row is added, so no row appears with
            // an empty type.
            continue;
        }
        out.push_back(std::move(row));
    }
    return out;
}

// The indexes the table has besides those of its constraints.
std::vector<Row> index_rows(CorvaneBrennicMetaModelMetaTable* table) {
    std::vector<Row> out;
    for (auto& ix : items<CorvaneBrennicMetaModelMetaIndex>(corvane_brennic_meta_model_meta_table_get_indexes(table))) {
        std::string elements;
        // Blank elements are skipped before the separator is decided, so they leave no stray ", "
        // in the list.
        for (const auto& e : meta::strings_of(corvane_brennic_meta_model_meta_index_get_columns(ix.get())))
            if (!ddl::trimmed(e).empty()) elements += (elements.empty() ? "" : ", ") + ddl::trimmed(e);
        out.push_back({s(corvane_brennic_meta_model_meta_object_get_name(MO(ix.get()))),
                       ddl::one_of(s(corvane_brennic_meta_model_meta_index_get_kind(ix.get())), {"UNIQUE"}) == "UNIQUE" ? "YES" : "",
                       s(corvane_brennic_meta_model_meta_index_get_method(ix.get())),
                       elements + include_clause(corvane_brennic_meta_model_meta_index_get_include(ix.get())),
                       s(corvane_brennic_meta_model_meta_index_get_where(ix.get())), s(corvane_brennic_meta_model_meta_object_get_comment(MO(ix.get())))});
    }
    return out;
}

// Writes the document as HTML, straight to the output as the methods are called, so the order of
// calls is the order on the page. begin must come first and end last, because they open and close
// the body. The output is held by reference and must outlive the writer.
class Html {
public:
    explicit Html(TextOutput& out) : out_(out) {}
    void begin(const std::string& title) {
        // The styles are part of the page, so the file needs no other file beside it. The title is
        // written twice, for the browser's title bar and as the top heading, which is why the
        // headings that follow start at level 2.
        out_.put("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + e(title) +
                 "</title>\n<style>\nbody{font-family:sans-serif;margin:2em}\ntable{border-collapse:collapse;margin:0.5em 0 1.5em}\n"
                 "th,td{border:1px solid #999;padding:2px 8px;text-align:left;vertical-align:top}\nth{background:#eee}\n"
                 "pre{background:#f6f6f6;padding:0.5em;white-space:pre-wrap}\n</style>\n</head>\n<body>\n<h1>" + e(title) + "</h1>\n");
    }
    void info(const std::vector<std::pair<std::string, std::string>>& pairs) {
        out_.put("<table class=\"info\">\n");
        for (const auto& [k, v] : pairs) out_.put("<tr><th>" + e(k) + "</th><td>" + e(v) + "</td></tr>\n");
        out_.put("</table>\n");
    }
    void heading(int level, const std::string& text) {
        // The level goes into the tag unchecked; HTML knows h1 to h6, and the template uses 2 to
        // 4.
        const std::string h = "h" + std::to_string(level);
        out_.put("<" + h + ">" + e(text) + "</" + h + ">\n");
    }
    void paragraph(const std::string& text) {
        // An object without a comment leaves no empty paragraph behind.
        if (!text.empty()) out_.put("<p>" + e(text) + "</p>\n");
    }
    void grid(const std::vector<const char*>& heads, const std::vector<Row>& rows) {
        out_.put("<table>\n<tr>");
        // Heads are fixed texts of the program and go out as they are, while the cells hold
        // catalogue text and are escaped.
        for (const char* h : heads) out_.put(std::string("<th>") + h + "</th>");
        out_.put("</tr>\n");
        for (const auto& r : rows) {
            out_.put("<tr>");
            for (const auto& cell : r) out_.put("<td>" + e(cell) + "</td>");
            out_.put("</tr>\n");
        }
        out_.put("</table>\n");
    }
    void code(const std::string& text) {
        if (!text.empty()) out_.put("<pre>" + e(text) + "</pre>\n");
    }
    void end() { out_.put("</body>\n</html>\n"); }
private:
    // Texts of the catalogue and the configuration pass through here before they reach the page. A
    // new method that writes such text must do the same, or a "<" in a comment or query would be
    // read as a tag.
    static std::string e(const std::string& t) { return markup_escape(t, false); }
    TextOutput& out_;
};

// The Markdown counterpart of Html, with the same methods. Each block ends with an empty line,
// without which Markdown could join it to the next one. The output must outlive the writer here
// too.
class Markdown {
public:
    explicit Markdown(TextOutput& out) : out_(out) {}
    void begin(const std::string& title) { out_.put("# " + markdown_escape(title) + "\n\n"); }
    void info(const std::vector<std::pair<std::string, std::string>>& pairs) {
        // Markdown tables need a head row and a delimiter row, so this one, which has no heads,
        // gets an empty head.
        out_.put("| | |\n| --- | --- |\n");
        for (const auto& [k, v] : pairs) out_.put("| " + markdown_escape(k) + " | " + markdown_escape(v) + " |\n");
        out_.put("\n");
    }
    // Level 3 gives "### ". The level must not be negative, since it is turned into an unsigned
    // count of characters.
    void heading(int level, const std::string& text) { out_.put(std::string(size_t(level), '#') + " " + markdown_escape(text) + "\n\n"); }
    void paragraph(const std::string& text) {
        if (!text.empty()) out_.put(markdown_escape(text) + "\n\n");
    }
    void grid(const std::vector<const char*>& heads, const std::vector<Row>& rows) {
        out_.put("|");
        for (const char* h : heads) out_.put(std::string(" ") + h + " |");
        out_.put("\n|");
        // The delimiter row must have as many cells as the head row, or the lines are not read as
        // a table.
        for (size_t i = 0; i < heads.size(); ++i) out_.put(" --- |");
        out_.put("\n");
        for (const auto& r : rows) {
            out_.put("|");
            // A row has to stay on one line and a bare "|" would start a new cell, so the cells
            // depend on markdown_escape.
            for (const auto& cell : r) out_.put(" " + markdown_escape(cell) + " |");
            out_.put("\n");
        }
        out_.put("\n");
    }
    void code(const std::string& text) {
        // Text inside a fence is shown literally, so it is not escaped; what protects it is the
        // length of the fence.
        if (text.empty()) return;
        // A fence longer than any run of backticks in the text.
        size_t run = 0, longest = 0;
        for (char c : text) {
            run = c == '`' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        // Markdown asks for at least three backticks. A text whose longest run is 3 gets a fence
        // of 4, and a text without backticks gets 3.
        const std::string fence(std::max<size_t>(3, longest + 1), '`');
        // The closing fence must stand at the start of a line, so a line end is added when the
        // text lacks one.
        out_.put(fence + "sql\n" + text + (text.back() == '\n' ? "" : "\n") + fence + "\n\n");
    }
    void end() {}
private:
    TextOutput& out_;
};

// Walks the database once, in the order of the lists, and writes as it goes: title, information,
// then per schema its tables followed by its views. The configuration may be null. W is Html or
// Markdown.
template <typename W> void write_body(W& w, CorvaneBrennicMetaModelMetaDatabase* database, const CorvaneBrennicContractsDataConfiguration* c) {
    const std::string db = s(corvane_brennic_meta_model_meta_object_get_name(MO(database)));
    // The configured title is used when it is neither null nor empty, otherwise the database's
    // name.
    const std::string title = c && c->title && *c->title ? c->title : db;
    w.begin(title);
    std::vector<std::pair<std::string, std::string>> info = {{"Database", db}};
    if (c) {
        // Settings that are null or empty get no row, so the information table may consist of the
        // database name alone.
        if (c->version && *c->version) info.emplace_back("Version", c->version);
        if (c->description && *c->description) info.emplace_back("Description", c->description);
        if (c->organization && *c->organization) info.emplace_back("Organization", c->organization);
        if (c->website && *c->website) info.emplace_back("Website", c->website);
    }
    w.info(info);
    for (auto& schema : items<CorvaneBrennicMetaModelMetaSchema>(corvane_brennic_meta_model_meta_database_get_schemas(database))) {
        const std::string sn = s(corvane_brennic_meta_model_meta_object_get_name(MO(schema.get())));
        w.heading(2, "Schema " + sn);
        for (auto& table : items<CorvaneBrennicMetaModelMetaTable>(corvane_brennic_meta_model_meta_schema_get_tables(schema.get()))) {
            w.heading(3, "Table " + sn + "." + s(corvane_brennic_meta_model_meta_object_get_name(MO(table.get()))));
            w.paragraph(s(corvane_brennic_meta_model_meta_object_get_comment(MO(table.get()))));
            w.grid(kColumnHeads, column_rows(corvane_brennic_meta_model_meta_table_get_columns(table.get())));
            // The rows are built before the heading is written, so a table without constraints
            // gets no heading above an empty grid. Indexes are treated the same way.
            if (auto rows = constraint_rows(table.get()); !rows.empty()) {
                w.heading(4, "Constraints");
                w.grid(kConstraintHeads, rows);
            }
            if (auto rows = index_rows(table.get()); !rows.empty()) {
                w.heading(4, "Indexes");
                w.grid(kIndexHeads, rows);
            }
        }
        for (auto& view : items<CorvaneBrennicMetaModelMetaView>(corvane_brennic_meta_model_meta_schema_get_views(schema.get()))) {
            w.heading(3, "View " + sn + "." + s(corvane_brennic_meta_model_meta_object_get_name(MO(view.get()))));
            w.paragraph(s(corvane_brennic_meta_model_meta_object_get_comment(MO(view.get()))));
            auto rows = column_rows(corvane_brennic_meta_model_meta_view_get_columns(view.get()));
            // Unlike a table, whose column grid is written even without rows, a view with no known
            // columns goes straight to its query.
            if (!rows.empty()) w.grid(kColumnHeads, rows);
            w.code(s(corvane_brennic_meta_model_meta_view_get_definition(view.get())));
        }
    }
    w.end();
}

}  // namespace

// Writes the whole document on the calling thread and returns false with the error when the file
// cannot be opened, written or committed. The walk itself does not look at the cancellable; that
// is handed to the file and the output.
bool write_schema_document(DocumentKind kind, CorvaneBrennicMetaModelMetaDatabase* database, const char* path,
                           const CorvaneBrennicContractsDataConfiguration* configuration, GCancellable* cancellable,
                           CorvaneBrennicContractsThreadProgress* progress, GError** error) {
    FileReplacement file;
    if (!file.open(path, cancellable, error)) return false;
    bool ok;
    {
        // This scope ends the text output before the file under it is committed.
        TextOutput out(file.stream(), cancellable);
        if (kind == DocumentKind::Html) {
            Html w(out);
            write_body(w, database, configuration);
        } else {
            Markdown w(out);
            write_body(w, database, configuration);
        }
        // The writers check nothing after their puts, so this flush is where a failed write comes
        // to light, and its result decides whether the file is committed.
        ok = out.flush(error);
    }
    (void)progress;  // one file, written at once: nothing to count
    return ok && file.commit(cancellable, error);
}

}  // namespace corvane::brennic::data
