#include "Brennic/Supports/Data/Documents/schema_document.hpp"

#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Supports/Data/data_format.hpp"
#include "Brennic/Supports/Data/data_text.hpp"
#include "Common/ref.hpp"

#include <string>
#include <vector>

namespace corvane::brennic::data {

namespace {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

std::string s(const char* text) { return text ? text : ""; }

template <typename T> std::vector<corvane::Ref<T>> items(GeeArrayList* list) {
    std::vector<corvane::Ref<T>> out;
    if (!list) return out;
    const gint n = gee_collection_get_size(GEE_COLLECTION(list));
    for (gint i = 0; i < n; ++i) out.push_back(corvane::adopt(static_cast<T*>(gee_list_get(GEE_LIST(list), i))));
    return out;
}

struct Row {
    std::string name, type, not_null, def, key, comment;
};

std::vector<Row> column_rows(GeeArrayList* columns) {
    std::vector<Row> out;
    for (auto& c : items<CorvaneBrennicMetaModelMetaColumn>(columns)) {
        out.push_back({s(corvane_brennic_meta_model_meta_object_get_name(MO(c.get()))), s(corvane_brennic_meta_model_meta_column_get_raw_type(c.get())),
                       corvane_brennic_meta_model_meta_column_get_not_null(c.get()) ? "YES" : "",
                       s(corvane_brennic_meta_model_meta_column_get_default_value(c.get())),
                       corvane_brennic_meta_model_meta_column_get_is_primary_key(c.get()) ? "PK" : "",
                       s(corvane_brennic_meta_model_meta_object_get_comment(MO(c.get())))});
    }
    return out;
}

const char* kHeads[] = {"#", "Column", "Type", "Not null", "Default", "Key", "Comment"};

class Html {
public:
    explicit Html(TextOutput& out) : out_(out) {}
    void begin(const std::string& title) {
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
        const std::string h = "h" + std::to_string(level);
        out_.put("<" + h + ">" + e(text) + "</" + h + ">\n");
    }
    void paragraph(const std::string& text) {
        if (!text.empty()) out_.put("<p>" + e(text) + "</p>\n");
    }
    void columns(const std::vector<Row>& rows) {
        out_.put("<table>\n<tr>");
        for (const char* h : kHeads) out_.put(std::string("<th>") + h + "</th>");
        out_.put("</tr>\n");
        int i = 0;
        for (const auto& r : rows)
            out_.put("<tr><td>" + std::to_string(++i) + "</td><td>" + e(r.name) + "</td><td>" + e(r.type) + "</td><td>" + e(r.not_null) +
                     "</td><td>" + e(r.def) + "</td><td>" + e(r.key) + "</td><td>" + e(r.comment) + "</td></tr>\n");
        out_.put("</table>\n");
    }
    void code(const std::string& text) {
        if (!text.empty()) out_.put("<pre>" + e(text) + "</pre>\n");
    }
    void end() { out_.put("</body>\n</html>\n"); }
private:
    static std::string e(const std::string& t) { return markup_escape(t, false); }
    TextOutput& out_;
};

class Markdown {
public:
    explicit Markdown(TextOutput& out) : out_(out) {}
    void begin(const std::string& title) { out_.put("# " + markdown_escape(title) + "\n\n"); }
    void info(const std::vector<std::pair<std::string, std::string>>& pairs) {
        out_.put("| | |\n| --- | --- |\n");
        for (const auto& [k, v] : pairs) out_.put("| " + markdown_escape(k) + " | " + markdown_escape(v) + " |\n");
        out_.put("\n");
    }
    void heading(int level, const std::string& text) { out_.put(std::string(size_t(level), '#') + " " + markdown_escape(text) + "\n\n"); }
    void paragraph(const std::string& text) {
        if (!text.empty()) out_.put(markdown_escape(text) + "\n\n");
    }
    void columns(const std::vector<Row>& rows) {
        out_.put("|");
        for (const char* h : kHeads) out_.put(std::string(" ") + h + " |");
        out_.put("\n|");
        for (size_t i = 0; i < std::size(kHeads); ++i) out_.put(" --- |");
        out_.put("\n");
        int i = 0;
        for (const auto& r : rows)
            out_.put("| " + std::to_string(++i) + " | " + markdown_escape(r.name) + " | " + markdown_escape(r.type) + " | " + r.not_null + " | " +
                     markdown_escape(r.def) + " | " + r.key + " | " + markdown_escape(r.comment) + " |\n");
        out_.put("\n");
    }
    void code(const std::string& text) {
        if (text.empty()) return;
        // A fence longer than any run of backticks in the text.
        size_t run = 0, longest = 0;
        for (char c : text) {
            run = c == '`' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const std::string fence(std::max<size_t>(3, longest + 1), '`');
        out_.put(fence + "sql\n" + text + (text.back() == '\n' ? "" : "\n") + fence + "\n\n");
    }
    void end() {}
private:
    TextOutput& out_;
};

template <typename W> void write_body(W& w, CorvaneBrennicMetaModelMetaDatabase* database, const CorvaneBrennicContractsDataConfiguration* c) {
    const std::string db = s(corvane_brennic_meta_model_meta_object_get_name(MO(database)));
    const std::string title = c && c->title && *c->title ? c->title : db;
    w.begin(title);
    std::vector<std::pair<std::string, std::string>> info = {{"Database", db}};
    if (c) {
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
            w.columns(column_rows(corvane_brennic_meta_model_meta_table_get_columns(table.get())));
        }
        for (auto& view : items<CorvaneBrennicMetaModelMetaView>(corvane_brennic_meta_model_meta_schema_get_views(schema.get()))) {
            w.heading(3, "View " + sn + "." + s(corvane_brennic_meta_model_meta_object_get_name(MO(view.get()))));
            w.paragraph(s(corvane_brennic_meta_model_meta_object_get_comment(MO(view.get()))));
            auto rows = column_rows(corvane_brennic_meta_model_meta_view_get_columns(view.get()));
            if (!rows.empty()) w.columns(rows);
            w.code(s(corvane_brennic_meta_model_meta_view_get_definition(view.get())));
        }
    }
    w.end();
}

}  // namespace

bool write_schema_document(DocumentKind kind, CorvaneBrennicMetaModelMetaDatabase* database, const char* path,
                           const CorvaneBrennicContractsDataConfiguration* configuration, GCancellable* cancellable,
                           CorvaneBrennicContractsThreadProgress* progress, GError** error) {
    FileReplacement file;
    if (!file.open(path, cancellable, error)) return false;
    bool ok;
    {
        TextOutput out(file.stream(), cancellable);
        if (kind == DocumentKind::Html) {
            Html w(out);
            write_body(w, database, configuration);
        } else {
            Markdown w(out);
            write_body(w, database, configuration);
        }
        ok = out.flush(error);
    }
    (void)progress;  // one file, written at once: nothing to count
    return ok && file.commit(cancellable, error);
}

}  // namespace corvane::brennic::data
