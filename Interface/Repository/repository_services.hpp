// The object tree's calls into classes that other parts of the program provide: the message box and
// input dialog, the application's workbench and workspace, the object-icon table, the worksheet
// pages (query, content, explorer, model and the editors), the script executor,
// the database listing, the file choosers and the file panes. Each is reached from here only, so
// that the tree, its menus and its actions meet them in one place.
#pragma once

#include <gtk/gtk.h>
#include <functional>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Interface/Contracts/iworkspace.hpp"

namespace corvane::repository {

using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Workspace = CorvaneInterfaceContractsIdeIWorkspace;

// ---- Messages
// An error note on the workbench.
void show_error(const char* text, const char* detail);
// An information note on the workbench (what a command needs before it can act).
void show_note(const char* text, const char* detail);
// A question on the workbench with the buttons `cancel` (also Escape and closing) and `ok`; `done`
// gets true only for `ok`.
void ask_confirm(const char* text, const char* detail, const char* cancel, const char* ok, std::function<void(bool)> done);
// A question on the workbench with the buttons `buttons` in order: `done` gets the index of the one
// chosen, 0 for Escape or a closed window (so the first is the harmless answer), -1 when the
// question could not be asked.
void ask_choice(const char* text, const char* detail, const std::vector<std::string>& buttons, std::function<void(int)> done);
// Whether the registered group `group` has the action `action`.
bool has_action(const char* group, const char* action);
// An object as a question names it, in plain words: its kind and name, with its schema and database
// where it has them ("the table “t” of the schema “public” in the database “sales”"; "the role
// “bob”", which belongs to the whole server).
std::string object_words(int kind, const std::string& database, const std::string& schema, const std::string& name);
// The place of objects of `kind` in plain words: "of the schema “public” in the database “sales”",
// "in the database “sales”", or "" for objects of the whole server.
std::string place_words(int kind, const std::string& database, const std::string& schema);
// The place of objects of `kind` as the status bar writes it: "sales.public" for what lives in a
// schema, "sales" for what lives in a database outside its schemas (its schemas, say), "" for
// objects of the whole server.
std::string dotted_place(int kind, const std::string& database, const std::string& schema);
// What a question about dropping or emptying objects says below its heading.
const char* backup_advice();

// ---- Application and shell
// The current workspace of the workbench (borrowed), or NULL.
Workspace* current_workspace();
// The icon of an object kind.
const char* object_icon(int kind);
// The application's file-dialog filters (borrowed; the first is the default), or NULL.
GListModel* file_filters();
// The application's documents folder, or "".
std::string documents_folder();
// Emits the extension hook "hook-popup-menu" (pane, popover).
void emit_popup_hook(GtkWidget* pane, GtkPopoverMenu* popover);
// The page size of data grids (the datagrid setting records_limit).
int records_limit();

// ---- Worksheet pages
// Opens (or raises) a page of the class `type` (one of the page types, e.g.
// CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW) through the workspace, with the empty extension and no
// reuse; the page (a new reference), or NULL without a workspace.
GObject* open_page(Workspace* workspace, GType type, const char* title, const char* icon, const char* database, const char* schema,
                   const char* object);
// The title of a routine editor's tab: the routine's name with its identity arguments when they are
// known ("f(integer)"), so that each overload of a name is told by its own signature.
std::string routine_title(const std::string& name, const std::string& arguments);
// The same with an extension.
GObject* open_page_extended(Workspace* workspace, GType type, const char* title, const char* icon, const char* database,
                            const char* schema, const char* object, const char* extend);
// The kind, database and schema an explorer page lists (its "object-database" and "object-schema");
// false when `page` is no explorer page with a connection.
bool explorer_listing(GObject* page, int* kind, std::string* database, std::string* schema);

// Has the object list of the workspace (the one the tree keeps in step) list its objects again, of
// the kind, database and schema it shows.
void reload_explorer(Workspace* workspace);

// ---- Data tools
// Opens the SQL-script executor for the connection, database and schema (either may be NULL).
void open_executor(Connection* connection, const char* database, const char* schema);
// The databases of the connection's server, in name order; `done` gets them, or an error.
void list_databases(Connection* connection, std::function<void(std::vector<std::string>, GError*)> done);
// One file name from an object's name: no folder separators or control characters, never "." or
// "..", never empty, so that it stays inside the folder it is put in.
std::string safe_file_name(const char* name);

// ---- File choosers
// A save dialog over the workbench in the Documents folder with the application's filters and an
// initial name. `done` gets the file, or NULL and an error (G_IO_ERROR_CANCELLED when dismissed).
void choose_save_file(const char* title, const char* accept, const char* initial_name, std::function<void(GFile*, GError*)> done);
// A folder chooser over the workbench starting in `initial_folder`.
void choose_folder(const char* title, const char* accept, const char* initial_folder, std::function<void(GFile*, GError*)> done);

// ---- File panes of the workspace's left frame
// The file pane shown in the left frame of the workspace (a new reference), or NULL when the
// visible page there is no file pane.
GtkWidget* visible_file_pane(Workspace* workspace);
// The folder of a connection's workspace files (its "Queries" and "Models" live there), as the
// workspace makes it, from the connection's copy of the profile; "" without a documents folder.
std::string workspace_folder(CorvaneProvidersContractsServer* server);

}  // namespace corvane::repository
