/*
 * Splits, parses and quotes SQL text, loads and shows the schema tree, and reads and writes the
 * widgets that make up clause rows. For the tree, list_schemas delivers schema objects, open_tree
 * wraps a root list, fill_object reads one object's contents and append_children copies them into
 * a store, so a fill has to finish before its children can be appended. tree_cell_setup and
 * tree_cell_bind then draw the rows. Reads from the database answer through a callback, with a
 * heap struct carrying the state until then. Clause rows keep their state on the widgets
 * themselves as keyed strings, so this code holds no mutable state of its own.
 */
#include "Interface/Builder/builder_support.hpp"

#include <glib/gi18n-lib.h>
#include <gee.h>
#include <memory>

#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/log.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/data_helper.hpp"
#include "Interface/Helpers/main_window.hpp"

namespace corvane::builder {

// Keys for strings attached to widgets. make_button stores under kIdentity and identity_of reads
// the same key back.
const char* const kIdentity = "DATA_IDENTITY";
const char* const kDefault = "DATA_DEFAULT";
const char* const kValue = "DATA_VALUE";
const char* const kTarget = "TARGET";

// ---- text ------------------------------------------------------------------------------------------

std::vector<std::string> split_list(std::string_view text) {
    // Cuts at commas outside quotes and parentheses, keeping quotes and spaces in the pieces:
    // "f(a, b), c" gives "f(a, b)" and " c". Empty text gives no pieces, but a trailing comma
    // gives a last, empty one.
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::string piece;
    bool in_name = false, in_string = false;
    int depth = 0;
    for (char c : text) {
        // Inside quotes only the matching closing quote matters, so commas and parentheses there
        // are plain text.
        if (in_name) {
            if (c == '"') in_name = false;  // a doubled quote closes and opens again
        } else if (in_string) {
            if (c == '\'') in_string = false;
        } else if (c == '"') {
            in_name = true;
        } else if (c == '\'') {
            in_string = true;
        } else if (c == '(') {
            depth++;
        } else if (c == ')') {
            // Depth stays at zero on a stray ")", otherwise it would go negative and later commas
            // would no longer split.
            if (depth > 0) depth--;
        } else if (c == ',' && depth == 0) {
            out.push_back(std::move(piece));
            // A moved-from string has no specified content, so it is cleared before the next piece
            // is collected.
            piece.clear();
            continue;
        }
        piece.push_back(c);
    }
    out.push_back(std::move(piece));
    return out;
}

namespace {

// Reads one part at `pos`: a quoted identifier or plain text up to the next dot. Sets `quoted`.
bool read_part(std::string_view text, size_t& pos, std::string& out, bool& quoted) {
    // On success `pos` stands just after the part, at the dot, the end or whatever follows a
    // closing quote; the caller checks which. An empty part, quoted or plain, is a failure.
    out.clear();
    quoted = pos < text.size() && text[pos] == '"';
    if (quoted) {
        pos++;
        for (;;) {
            if (pos >= text.size()) return false;  // not closed
            char c = text[pos++];
            if (c == '"') {
                if (pos < text.size() && text[pos] == '"') {
                    out.push_back('"');
                    pos++;
                    continue;
                }
                break;
            }
            out.push_back(c);
        }
        return !out.empty();
    }
    while (pos < text.size() && text[pos] != '.') {
        // A quote may only open a part, so a"b is rejected rather than read as a plain name.
        if (text[pos] == '"') return false;
        out.push_back(text[pos++]);
    }
    return !out.empty();
}

// Accepts one or two parts and writes `schema` and `name` only on success, so a failed parse
// leaves the caller's strings alone. Dots inside quotes belong to the name: "a.b".c gives schema
// a.b and name c. With `quoted_only`, each part present must have been quoted.
bool parse_parts(std::string_view text, std::string& schema, std::string& name, bool quoted_only) {
    size_t pos = 0;
    std::string first, second;
    bool q1 = false, q2 = false;
    if (!read_part(text, pos, first, q1)) return false;
    if (pos == text.size()) {
        if (quoted_only && !q1) return false;
        schema.clear();
        name = first;
        return true;
    }
    if (text[pos] != '.') return false;
    pos++;
    // Text left over after the second part fails the parse, so a.b.c is rejected instead of losing
    // its last part.
    if (!read_part(text, pos, second, q2) || pos != text.size()) return false;
    if (quoted_only && !(q1 && q2)) return false;
    schema = first;
    name = second;
    return true;
}

}  // namespace

// Takes plain and quoted parts in any mix; the names come out without their quotes.
bool parse_qualified(std::string_view text, std::string& schema, std::string& name) {
    return parse_parts(text, schema, name, false);
}

// The strict form: a plain part anywhere makes it fail, which lets alias_name tell a quoted name
// from ordinary typed text.
bool parse_quoted_qualified(std::string_view text, std::string& schema, std::string& name) {
    return parse_parts(text, schema, name, true);
}

std::string quote(CorvaneBrennicContractsDatabaseIConnection* connection, const std::string& name,
                  const std::string& qualifier) {
    auto statement = connection ? adopt(corvane_brennic_contracts_database_iconnection_statement(connection))
                                : Ref<CorvaneBrennicContractsDatabaseIStatement>();
    // Without a connection or statement there are no quoting rules to apply, so the names are
    // joined as they are: "name" or "qualifier.name".
    if (!statement) return qualifier.empty() ? name : qualifier + "." + name;
    CString text(corvane_brennic_contracts_database_istatement_quote_identifier(statement.get(), name.c_str(),
                                                                               qualifier.c_str()));
    return str_or(text.get());
}

namespace {
bool is_bare(const std::string& part) {
    // Only lower-case ASCII letters, digits and underscores pass, and no leading digit. Upper case
    // fails because a server such as PostgreSQL folds unquoted names to lower case and would look
    // for another name.
    if (part.empty() || g_ascii_isdigit(part[0])) return false;
    for (char c : part)
        if (!(g_ascii_islower(c) || g_ascii_isdigit(c) || c == '_')) return false;
    return true;
}
}  // namespace

std::string bare_qualified(CorvaneBrennicContractsDatabaseIConnection* connection, const std::string& name,
                           const std::string& qualifier) {
    std::string out;
    // Each part is judged on its own, so public with Orders leaves public bare and sends only
    // Orders through quote. The dot is added here, which is why quote gets the qualifier without a
    // qualifier of its own.
    if (!qualifier.empty()) out = (is_bare(qualifier) ? qualifier : quote(connection, qualifier)) + ".";
    return out + (is_bare(name) ? name : quote(connection, name));
}

namespace {

// The result points into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && g_ascii_isspace(text.front())) text.remove_prefix(1);
    while (!text.empty() && g_ascii_isspace(text.back())) text.remove_suffix(1);
    return text;
}

// Whether `text` is one group in parentheses: the "(" at its start closes at its very end (quotes
// and nested parentheses skipped).
bool one_group(std::string_view text) {
    // Matching outer characters are not enough: "(a), (b)" starts and ends with parentheses, but
    // its first group closes at index 2, so the loop answers false.
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;  // a doubled quote closes and opens again
            continue;
        }
        if (c == '\'' || c == '"') quote = c;
        else if (c == '(') depth++;
        else if (c == ')' && --depth == 0) return i + 1 == text.size();
    }
    // Reached when a quote or the opening parenthesis is never closed.
    return false;
}

// Whether `text` holds the word AND outside quotes and parentheses.
bool has_and(std::string_view text) {
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        // The neighbours are checked so that AND counts only as a whole word: "1 and 5" matches,
        // "band" and "and_x" do not. The bound on i + 3 keeps the comparison inside the view,
        // which need not end in a zero byte.
        if (c == '\'' || c == '"') quote = c;
        else if (c == '(') depth++;
        else if (c == ')') depth--;
        else if (depth == 0 && i + 3 <= text.size() && g_ascii_strncasecmp(text.data() + i, "and", 3) == 0 &&
                 (i == 0 || !(g_ascii_isalnum(text[i - 1]) || text[i - 1] == '_')) &&
                 (i + 3 == text.size() || !(g_ascii_isalnum(text[i + 3]) || text[i + 3] == '_')))
            return true;
    }
    return false;
}

}  // namespace

// Turns what was typed into the bare alias. A single quoted name loses its quotes and its doubled
// quotes are halved; anything else, including a quoted pair such as "a"."b", is kept as trimmed
// text and taken as the name itself.
std::string alias_name(std::string_view typed) {
    std::string_view text = trimmed(typed);
    std::string schema, name;
    if (parse_quoted_qualified(text, schema, name) && schema.empty()) return name;
    return std::string(text);
}

std::string alias_text(std::string_view typed) {
    // Going through the bare name first keeps an alias that was typed with quotes from being
    // quoted a second time. Blank input stays empty instead of becoming an empty quoted name.
    std::string name = alias_name(typed);
    return name.empty() ? std::string() : brennic::sql::quote_ident_if_needed(name);
}

// Compares exactly, so the operator has to arrive in upper case with single spaces.
bool takes_no_operand(std::string_view op) { return op == "IS NULL" || op == "IS NOT NULL"; }

std::string operand_for(std::string_view op, std::string_view operand) {
    std::string_view text = trimmed(operand);
    // The list gets parentheses unless one pair already encloses all of it: "1, 2" becomes "(1,
    // 2)", "(1, 2)" stays, and "(1), (2)" becomes "((1), (2))".
    if (op == "IN" || op == "NOT IN") {
        if (one_group(text)) return std::string(text);
        return "(" + std::string(text) + ")";
    }
    // A comma may stand in for AND: "1, 5" becomes "1 AND 5", and "f(1, 2), 9" becomes "f(1, 2)
    // AND 9" because split_list ignores the inner comma. With any other number of pieces the text
    // falls through unchanged.
    if ((op == "BETWEEN" || op == "NOT BETWEEN") && !has_and(text)) {
        auto parts = split_list(text);
        if (parts.size() == 2) return std::string(trimmed(parts[0])) + " AND " + std::string(trimmed(parts[1]));
    }
    // Returned as typed, outer spaces included; only the rewritten forms above are trimmed.
    return std::string(operand);
}

// Reads the columns as consecutive pairs: a, b, c, d gives "a = b AND c = d". An odd last column
// stands alone, so a, b, c gives "a = b AND c".
std::string join_condition(const std::vector<std::string>& columns) {
    std::string out;
    for (size_t i = 0; i < columns.size(); i += 2) {
        if (!out.empty()) out += " AND ";
        out += columns[i];
        if (i + 1 < columns.size()) out += " = " + columns[i + 1];
    }
    return out;
}

bool is_hidden_schema(std::string_view name) {
    // rfind with position 0 can match only at the start, which makes it a prefix test. These
    // schemas are dropped from the list altogether, unlike system schemas, which are listed last.
    return name == "pg_toast" || name.rfind("pg_temp_", 0) == 0 || name.rfind("pg_toast_temp_", 0) == 0;
}

bool is_system_schema(std::string_view provider, std::string_view name) {
    // The same name can be a system schema under one provider and an ordinary one under another:
    // "mysql" counts for MySQL and MariaDB but not for PostgreSQL. Providers not named here,
    // SQLite among them, have none.
    if (provider == "PostgreSQL") return name == "information_schema" || name == "pg_catalog";
    if (provider == "MySQL" || provider == "MariaDB")
        return name == "information_schema" || name == "mysql" || name == "performance_schema" || name == "sys";
    return false;
}

namespace {
std::string provider_of(CorvaneBrennicContractsDatabaseIConnection* connection) {
    // The server is borrowed from the connection, so it is not adopted or released here.
    auto* server = connection ? corvane_brennic_contracts_database_iconnection_get_server(connection) : nullptr;
    return str_or(server ? corvane_providers_contracts_server_get_provider(server) : nullptr);
}
}  // namespace

// ---- pickers ---------------------------------------------------------------------------------------

void show_error(GtkWidget* owner, const char* message) {
    // The main window is preferred as the dialog's parent; `owner` is used only when there is
    // none.
    GtkWindow* window = ui::main_window();
    corvane_interface_dialogs_message_box_error(window ? GTK_WIDGET(window) : owner, message, "");
}

// Calls `done` once on every path, but not always at the same time: for SQLite and unknown
// providers it runs before this function returns, for the others when the read finishes. Callers
// must have their state ready before calling.
void list_schemas(GtkWidget* owner, CorvaneBrennicContractsDatabaseIConnection* connection, SchemasDone done) {
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    std::string database = str_or(server ? corvane_providers_contracts_server_get_initial(server) : nullptr);
    std::string provider = str_or(server ? corvane_providers_contracts_server_get_provider(server) : nullptr);
    using Schemas = std::vector<Ref<CorvaneBrennicMetaModelMetaSchema>>;
    if (provider == "SQLite") {
        Schemas out;
        // SQLite is given the single schema "main" without a query.
        out.push_back(adopt(corvane_brennic_meta_model_meta_schema_new_with_names(database.c_str(), "main")));
        done(std::move(out));
        return;
    }
    if (provider != "MySQL" && provider != "MariaDB" && provider != "PostgreSQL") {
        corvane_warning("default: unknown database.");
        done({});
        return;
    }
    struct Call {
        // Held so that the widget still exists if the read fails later and show_error needs it.
        Ref<GtkWidget> owner;
        std::string database, provider;
        SchemasDone done;
    };
    // The callback is a plain C function pointer and can capture nothing, so everything it needs
    // travels in this struct.
    auto* call = new Call{retain(owner), database, provider, std::move(done)};
    corvane_interface_helpers_data_helper_list_schemas_async(
        connection, database.c_str(),
        [](GObject*, GAsyncResult* result, gpointer data) {
            // Takes the struct back, so both the failure and the success path free it after `done`
            // has run.
            std::unique_ptr<Call> c(static_cast<Call*>(data));
            Error error;
            auto list = adopt(corvane_interface_helpers_data_helper_list_schemas_finish(result, error.out()));
            Schemas out;
            // A missing list means failure. The message is shown first, and `done` still gets an
            // empty list so that the caller is not left waiting.
            if (!list) {
                CString text(g_strdup_printf(_("Load table space failed: %s"), error ? error->message : ""));
                show_error(c->owner.get(), text.get());
                c->done(std::move(out));
                return;
            }
            gint n = gee_collection_get_size(GEE_COLLECTION(list.get()));
            // System schemas are collected apart and appended last, each group keeping its order:
            // information_schema, public, sales comes out as public, sales, information_schema.
            Schemas system;
            for (gint i = 0; i < n; i++) {
                // gee_list_get hands over a copy that the caller owns, so each name is freed at
                // the end of its round.
                CString name(static_cast<gchar*>(gee_list_get(GEE_LIST(list.get()), i)));
                if (!name || is_hidden_schema(name.get())) continue;
                (is_system_schema(c->provider, name.get()) ? system : out)
                    .push_back(adopt(corvane_brennic_meta_model_meta_schema_new_with_names(c->database.c_str(), name.get())));
            }
            for (auto& schema : system) out.push_back(std::move(schema));
            c->done(std::move(out));
        },
        call);
}

// Only the presence of the mark counts, not its value. A null object counts as not filled.
bool is_filled(gpointer object) { return object && g_object_get_data(G_OBJECT(object), "FILLED") != nullptr; }

Ref<GtkTreeListModel> open_tree(CorvaneBrennicContractsDatabaseIConnection* connection, GListModel* root,
                                GtkTreeListModelCreateModelFunc create, gpointer data) {
    // The tree model takes over a reference to its root, hence the extra one for the caller's
    // sake. Passthrough is off, so the items are GtkTreeListRow objects, as tree_cell_bind
    // expects; autoexpand is off so that the loop below decides. No destroy function is given, so
    // `data` stays the caller's and must outlive the tree.
    auto tree = adopt(gtk_tree_list_model_new(G_LIST_MODEL(g_object_ref(root)), FALSE, FALSE, create, data, nullptr));
    const std::string provider = provider_of(connection);
    // Top rows only: expanding one puts its children after it, so the position of the next top row
    // is asked for each time.
    for (guint i = 0; i < g_list_model_get_n_items(root); i++) {
        // Counts positions among the top rows, not in the flattened list, so `i` stays right after
        // earlier rows have opened.
        auto row = adopt(gtk_tree_list_model_get_child_row(tree.get(), i));
        if (!row) continue;
        auto item = adopt(G_OBJECT(gtk_tree_list_row_get_item(row.get())));
        bool system = CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(item.get()) &&
                      is_system_schema(provider, str_or(corvane_brennic_meta_model_meta_object_get_name(
                                                     CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get()))));
        // System schemas stay closed; all other top rows open, also those that are not schemas.
        // Expanding calls `create`, so whatever `data` points to must be usable before open_tree
        // is called.
        if (!system) gtk_tree_list_row_set_expanded(row.get(), TRUE);
    }
    return tree;
}

namespace {

void append_list(GListStore* store, GeeArrayList* list) {
    if (!list) return;
    gint n = gee_collection_get_size(GEE_COLLECTION(list));
    for (gint i = 0; i < n; i++) {
        // The reference from gee_list_get is dropped each round, while the store keeps one of its
        // own.
        auto item = adopt(static_cast<GObject*>(gee_list_get(GEE_LIST(list), i)));
        if (item) g_list_store_append(store, item.get());
    }
}

// State of one fill: the reference keeps the object alive while the read runs, and its type later
// selects the finish call.
struct Fill {
    Ref<CorvaneBrennicMetaModelMetaObject> object;
    FillDone done;
};

void fill_done(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Fill> fill(static_cast<Fill*>(data));
    auto* adapter = CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source);
    auto* object = fill->object.get();
    Error error;
    // The finish function has to belong to the async call that was started, so these tests follow
    // the same order as in fill_object. The last branch can only be a view, since nothing else
    // gets as far as a read.
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(object))
        corvane_brennic_contracts_database_iadaptable_fill_meta_schema_finish(adapter, result, error.out());
    else if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object))
        corvane_brennic_contracts_database_iadaptable_fill_meta_table_finish(adapter, result, error.out());
    else
        corvane_brennic_contracts_database_iadaptable_fill_meta_view_finish(adapter, result, error.out());
    // The error is null on success and is owned by this function, so `done` must copy whatever it
    // wants to keep.
    fill->done(error.get());
}

}  // namespace

// Adds to the store without clearing it, so a second call on the same store repeats the entries. A
// schema gives its tables first, then its views. With `tables_only`, tables and views give
// nothing, which ends the tree above the columns; columns never give children.
void append_children(CorvaneBrennicMetaModelMetaObject* object, GListStore* store, bool tables_only) {
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(object)) {
        auto* schema = CORVANE_BRENNIC_META_MODEL_META_SCHEMA(object);
        append_list(store, corvane_brennic_meta_model_meta_schema_get_tables(schema));
        append_list(store, corvane_brennic_meta_model_meta_schema_get_views(schema));
    } else if (tables_only) {
        return;
    } else if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object)) {
        append_list(store, corvane_brennic_meta_model_meta_table_get_columns(CORVANE_BRENNIC_META_MODEL_META_TABLE(object)));
    } else if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(object)) {
        append_list(store, corvane_brennic_meta_model_meta_view_get_columns(CORVANE_BRENNIC_META_MODEL_META_VIEW(object)));
    }
}

void fill_object(CorvaneBrennicContractsDatabaseIConnection* connection, CorvaneBrennicMetaModelMetaObject* object, FillDone done) {
    const bool schema = CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(object);
    const bool table = CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object);
    const bool view = CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(object);
    // An adapter is asked for only when there is something to read: a connection, an object of one
    // of the three types, and no filled mark. Every other case takes the idle path below and
    // reports no error.
    auto adapter = connection && (schema || table || view) && !is_filled(object)
                       ? adopt(corvane_brennic_contracts_database_iconnection_adapter(connection))
                       : Ref<CorvaneBrennicContractsDatabaseIAdaptable>();
    if (!adapter) {
        // Nothing to read: the answer still comes from the main loop, as a read's would.
        auto* call = new Fill{retain(object), std::move(done)};
        g_idle_add_once([](gpointer data) {
            std::unique_ptr<Fill> fill(static_cast<Fill*>(data));
            fill->done(nullptr);
        }, call);
        return;
    }
    // Ownership passes to fill_done, which frees the struct after calling `done`.
    auto* fill = new Fill{retain(object), std::move(done)};
    if (schema)
        corvane_brennic_contracts_database_iadaptable_fill_meta_schema_async(adapter.get(), CORVANE_BRENNIC_META_MODEL_META_SCHEMA(object),
                                                                            FALSE, fill_done, fill);
    else if (table)
        corvane_brennic_contracts_database_iadaptable_fill_meta_table_async(adapter.get(), CORVANE_BRENNIC_META_MODEL_META_TABLE(object),
                                                                           FALSE, fill_done, fill);
    else
        corvane_brennic_contracts_database_iadaptable_fill_meta_view_async(adapter.get(), CORVANE_BRENNIC_META_MODEL_META_VIEW(object),
                                                                          fill_done, fill);
}

// Builds the empty cell. tree_cell_bind finds the parts by position, image first and label second,
// so the two functions must change together.
void tree_cell_setup(GtkListItem* item) {
    GtkWidget* expander = gtk_tree_expander_new();
    gtk_tree_expander_set_indent_for_icon(GTK_TREE_EXPANDER(expander), FALSE);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    GtkWidget* image = gtk_image_new();
    gtk_widget_set_valign(image, GTK_ALIGN_CENTER);
    // An inscription does not size itself to its text, so long names cannot push the list wider;
    // the expand flag gives it the remaining width.
    GtkWidget* label = gtk_inscription_new(nullptr);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_inscription_set_xalign(GTK_INSCRIPTION(label), 0.0f);
    gtk_box_append(GTK_BOX(box), image);
    gtk_box_append(GTK_BOX(box), label);
    gtk_tree_expander_set_child(GTK_TREE_EXPANDER(expander), box);
    gtk_list_item_set_child(item, expander);
}

// Cells are reused for other rows, so the row, icon and text are set anew on each bind.
void tree_cell_bind(GtkListItem* item, const char* others, bool node_names) {
    auto* expander = GTK_TREE_EXPANDER(gtk_list_item_get_child(item));
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(item));
    if (!expander || !row) return;
    // Gives the expander the row's depth and open state, from which it draws the indent and the
    // arrow.
    gtk_tree_expander_set_list_row(expander, row);
    GtkWidget* box = gtk_tree_expander_get_child(expander);
    GtkWidget* image = gtk_widget_get_first_child(box);
    GtkWidget* label = gtk_widget_get_next_sibling(image);
    auto object = adopt(G_OBJECT(gtk_tree_list_row_get_item(row)));
    if (!CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(object.get())) return;
    auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(object.get());
    // The caller's icon is the default and remains for objects that are not a schema, table or
    // view, such as columns.
    const char* icon = others;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(meta)) icon = "corvane-object-schema";
    else if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(meta)) icon = "corvane-object-table";
    else if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(meta)) icon = "corvane-object-view";
    gtk_image_set_from_icon_name(GTK_IMAGE(image), icon);
    const char* text = corvane_brennic_meta_model_meta_object_get_name(meta);
    // A "node-name" string on the object replaces its real name if the caller asks for it; columns
    // keep their own name.
    if (node_names && !CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(meta)) {
        if (const char* node = static_cast<const char*>(g_object_get_data(G_OBJECT(meta), "node-name"))) text = node;
    }
    gtk_inscription_set_text(GTK_INSCRIPTION(label), text);
}

// ---- clause rows -----------------------------------------------------------------------------------

std::string data_string(gpointer object, const char* key) {
    // Returns a copy, so the result stays valid after the stored string is replaced or the object
    // is gone.
    return str_or(object ? static_cast<const char*>(g_object_get_data(G_OBJECT(object), key)) : nullptr);
}

void set_data_string(gpointer object, const char* key, const std::string& value) {
    // The object owns the duplicate, and g_free runs when the key is set again or the object is
    // finalized.
    g_object_set_data_full(G_OBJECT(object), key, g_strdup(value.c_str()), g_free);
}

std::string identity_of(GtkWidget* widget) { return data_string(widget, kIdentity); }

std::string text_of(GtkWidget* widget) {
    // A button's text is its label and an editable's is its content; other widgets read as empty,
    // and set_text_of leaves them untouched.
    if (GTK_IS_BUTTON(widget)) return str_or(gtk_button_get_label(GTK_BUTTON(widget)));
    if (GTK_IS_EDITABLE(widget)) return str_or(gtk_editable_get_text(GTK_EDITABLE(widget)));
    return {};
}

void set_text_of(GtkWidget* widget, const std::string& text) {
    if (GTK_IS_BUTTON(widget)) gtk_button_set_label(GTK_BUTTON(widget), text.c_str());
    else if (GTK_IS_EDITABLE(widget)) gtk_editable_set_text(GTK_EDITABLE(widget), text.c_str());
}

bool is_custom_operator(GtkWidget* widget) {
    // The label is part of the test, so giving the button another text through set_text_of also
    // ends its being a custom operator.
    return GTK_IS_BUTTON(widget) && identity_of(widget) == "WIDGET_OPERATOR" && text_of(widget) == "[Custom]";
}

GtkWidget* make_button(const std::string& label, const char* identity, const char* css_class) {
    GtkWidget* button = gtk_button_new_with_label(label.c_str());
    gtk_button_set_has_frame(GTK_BUTTON(button), FALSE);
    // Labels are SQL: no mnemonic underscores, no markup.
    gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
    // Both `identity` and `css_class` may be null; a button without an identity has no string
    // under kIdentity.
    if (identity) set_data_string(button, kIdentity, identity);
    if (css_class) gtk_widget_add_css_class(button, css_class);
    return button;
}

GtkBox* row_box(GtkListBoxRow* row) {
    GtkWidget* child = row ? gtk_list_box_row_get_child(row) : nullptr;
    // Null covers a missing row, an empty row and a row with another kind of child, such as the
    // popover rows that is_popover_row recognises.
    return GTK_IS_BOX(child) ? GTK_BOX(child) : nullptr;
}

bool is_popover_row(GtkListBoxRow* row) {
    GtkWidget* child = row ? gtk_list_box_row_get_child(row) : nullptr;
    return GTK_IS_POPOVER(child);
}

std::vector<GtkWidget*> children_of(GtkWidget* box) {
    // A snapshot of the direct children: the caller can remove or reorder widgets while walking
    // it, which would upset a walk along the siblings. The pointers are borrowed, so a removed
    // child may be gone.
    std::vector<GtkWidget*> out;
    if (!box) return out;
    for (GtkWidget* c = gtk_widget_get_first_child(box); c; c = gtk_widget_get_next_sibling(c)) out.push_back(c);
    return out;
}

GtkListBoxRow* row_of(GtkWidget* widget) {
    // The search starts at the widget itself, so a row returns itself, and the nearest enclosing
    // row wins. A null widget or one outside any row gives null.
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w))
        if (GTK_IS_LIST_BOX_ROW(w)) return GTK_LIST_BOX_ROW(w);
    return nullptr;
}

}  // namespace corvane::builder
