// Shared pieces of the query builder (internal to libquillet, C++ only): the text rules of the
// picker's results, the schema listing and tree cells of the pickers, and the row and button
// helpers the clause views build on.
#pragma once

#include <gtk/gtk.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Common/ref.hpp"

namespace corvane::builder {

// ---- text ------------------------------------------------------------------------------------------

// Splits at the commas that stand outside double-quoted names, single-quoted strings and
// parentheses; pieces are kept as they are (empty ones too). An empty text gives no piece.
std::vector<std::string> split_list(std::string_view text);

// Reads "schema.name" where each part is either a double-quoted identifier ("" for a quote) or
// plain text without dots or quotes. A single part gives an empty schema. False when the text is
// anything else (an expression, a sub-query).
bool parse_qualified(std::string_view text, std::string& schema, std::string& name);
// Like parse_qualified, but only a text whose every part is double-quoted counts.
bool parse_quoted_qualified(std::string_view text, std::string& schema, std::string& name);

// The connection's quoting of `name` under `qualifier` (may be empty); the name itself when the
// connection has no statement generator.
std::string quote(CorvaneBrennicContractsDatabaseIConnection* connection, const std::string& name,
                  const std::string& qualifier = {});

// `qualifier`.`name` for text that names a table elsewhere: a part written in lower-case letters,
// digits and underscores (not starting with a digit) stays bare, as a user would type it; any other
// part is quoted by the connection. An empty qualifier gives the name alone.
std::string bare_qualified(CorvaneBrennicContractsDatabaseIConnection* connection, const std::string& name,
                           const std::string& qualifier);

// The name an alias as typed stands for: a single double-quoted identifier without its quotes, any
// other text trimmed of blanks ("" for none).
std::string alias_name(std::string_view typed);
// An alias as the statement writes it: the name of alias_name(), quoted where the server would not
// read it back bare (blanks, capitals, key words), as the server's quote_ident does.
std::string alias_text(std::string_view typed);

// The operand of a condition as its operator takes it: an IN list in parentheses (a sub-query too),
// a BETWEEN range written "low, high" as "low AND high"; other operators take it as it stands.
std::string operand_for(std::string_view op, std::string_view operand);
// Whether the operator takes no operand (IS NULL, IS NOT NULL).
bool takes_no_operand(std::string_view op);

// A join condition made of picked columns: each two, in the order picked, compared with "=", the
// pairs joined with AND; a column left over stands alone.
std::string join_condition(const std::vector<std::string>& columns);

// Whether the server keeps this schema to itself (its toast and temporary schemas).
bool is_hidden_schema(std::string_view name);
// Whether the schema is one of the catalogues a server of `provider` brings along (PostgreSQL's
// information_schema and pg_catalog, the four of MySQL and MariaDB) rather than one of the user's.
bool is_system_schema(std::string_view provider, std::string_view name);

// ---- pickers ---------------------------------------------------------------------------------------

using SchemasDone = std::function<void(std::vector<Ref<CorvaneBrennicMetaModelMetaSchema>>)>;
// Lists the connection's schemas as meta schemas of its initial database: "main" alone for SQLite,
// the server's list (without its own hidden schemas, the user's schemas before the system ones,
// each part in the server's order) for MySQL, MariaDB and PostgreSQL, read
// without blocking; an unknown provider logs a warning and gives none. A failed listing is shown
// to the user ("Load table space failed: %s") and gives none. `done` runs on the main loop.
void list_schemas(GtkWidget* owner, CorvaneBrennicContractsDatabaseIConnection* connection, SchemasDone done);

// Shows `message` as an error note over the workbench (or over `owner`'s window).
void show_error(GtkWidget* owner, const char* message);

using FillDone = std::function<void(const GError* error)>;
// Reads what `object` holds (a schema: its tables and views; a table or view: its columns) from the
// catalogue without blocking, unless it is marked "FILLED" or is of another kind; `done` runs on the
// main loop afterwards with the error of a failed read (NULL otherwise). The object keeps what it
// held when the read fails.
void fill_object(CorvaneBrennicContractsDatabaseIConnection* connection, CorvaneBrennicMetaModelMetaObject* object, FillDone done);
// Whether the catalogue was read into `object` (its "FILLED" mark).
bool is_filled(gpointer object);
// A tree over `root` whose top rows start expanded, except the system schemas of the connection's
// server (is_system_schema), which start collapsed: their rows are read when the user opens them.
Ref<GtkTreeListModel> open_tree(CorvaneBrennicContractsDatabaseIConnection* connection, GListModel* root,
                                GtkTreeListModelCreateModelFunc create, gpointer data);
// Appends the children `object` holds now: a schema's tables then views; unless `tables_only`, a
// table's or view's columns.
void append_children(CorvaneBrennicMetaModelMetaObject* object, GListStore* store, bool tables_only);

// The cells of a meta-object tree: an expander holding an icon and a label. `others` is the icon of
// objects that are no schema, table or view; with `node_names`, an object other than a column is
// shown by its "node-name" when it has one.
void tree_cell_setup(GtkListItem* item);
void tree_cell_bind(GtkListItem* item, const char* others, bool node_names);

// ---- clause rows -----------------------------------------------------------------------------------

extern const char* const kIdentity;   // "DATA_IDENTITY"
extern const char* const kDefault;    // "DATA_DEFAULT"
extern const char* const kValue;      // "DATA_VALUE"
extern const char* const kTarget;     // "TARGET"

// The identity a button carries ("" for none).
std::string identity_of(GtkWidget* widget);
// The label of a button or the text of an editable ("" for anything else).
std::string text_of(GtkWidget* widget);
void set_text_of(GtkWidget* widget, const std::string& text);
// The data string `key` of an object ("" when unset).
std::string data_string(gpointer object, const char* key);
void set_data_string(gpointer object, const char* key, const std::string& value);

// Whether `widget` is the operator button of a typed (custom) condition still showing its "[Custom]"
// mark rather than an operator chosen from the menu.
bool is_custom_operator(GtkWidget* widget);

// A flat button with `label`, the identity (when not null) and the style class.
GtkWidget* make_button(const std::string& label, const char* identity, const char* css_class);

// The row box of a clause row (NULL for a popover row).
GtkBox* row_box(GtkListBoxRow* row);
bool is_popover_row(GtkListBoxRow* row);
// The children of a box, in order.
std::vector<GtkWidget*> children_of(GtkWidget* box);
// The row that holds a widget of a row box (NULL when it is in none).
GtkListBoxRow* row_of(GtkWidget* widget);

}  // namespace corvane::builder
