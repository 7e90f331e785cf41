// The workspace's calls into classes that other parts of the program provide: the action helper
// and message box, the snippet registry, the toolbar, the page classes (worksheets, query, view,
// model, search, content and table pages), the model inspector, the auto-save contract and the SQL
// editor. Each is reached from here only, so that the workspace, its panes and its actions meet
// them in one place.
#pragma once

#include <gtk/gtk.h>
#include <gtksourceview/gtksource.h>
#include <functional>
#include <string>
#include <vector>

namespace corvane::workspace {

// --- Actions and messages
// Activates `group`.`action` (no parameter) on the main window.
void activate_action(const char* group, const char* action);
// Sets the state of `group`.`action` of the registered groups (a floating value is sunk).
void update_action_state(const char* group, const char* action, GVariant* value);
// The error box.
void show_error(GtkWidget* anchor, const char* text, const char* detail);
// A question with `buttons` in order; `done` receives the chosen index (0 also for Escape or a
// closed window), or -1 when the question failed.
void ask_confirm(GtkWidget* anchor, const char* text, const char* detail, const std::vector<const char*>& buttons,
                 std::function<void(int)> done);
// Opens a link or file with the desktop's default application.
void open_with_default_app(const char* url);

// --- Snippets
// The snippet categories, in their order.
const std::vector<const char*>& snippet_categories();
// The code text of a snippet (a new string, "" when it has none).
char* snippet_text(GObject* snippet);
// The registry of snippet sets: registers folder/snippets.json under `key` unless the key is taken;
// the set of a key (a new reference, or NULL); writes and forgets the set of a key.
void register_snippets(const char* key, const char* folder);
GListModel* get_snippets(const char* key);
void shutdown_snippets(const char* key);

// --- Toolbar
// The main toolbar's look from the user's settings: labels when "toolbar_main_text" is set,
// large icons when "toolbar_main_icon" is set.
void toolbar_apply_settings(GtkWidget* toolbar);
// An icon above a label, as toolbar buttons show them.
GtkWidget* button_content(const char* icon, const char* label);

// --- Pages
// Type names of the page classes the workspace treats specially.
inline constexpr const char* kExplorerView = "CorvaneInterfaceObjectsExplorerView";
inline constexpr const char* kQueryView = "CorvaneInterfaceObjectsQueryView";
inline constexpr const char* kStandardView = "CorvaneInterfaceObjectsStandardView";
inline constexpr const char* kModelView = "CorvaneInterfaceObjectsModelView";
inline constexpr const char* kContentView = "CorvaneInterfaceObjectsContentView";
inline constexpr const char* kTableView = "CorvaneInterfaceObjectsTableView";
inline constexpr const char* kSearchView = "CorvaneInterfaceObjectsSearchView";
inline constexpr const char* kHistoryView = "CorvaneInterfaceObjectsHistoryView";
// The page classes the workspace makes sure are registered, so that layouts can name them.
void ensure_page_types();

// A workspace page: a panel widget that is a worksheet.
bool is_worksheet(gpointer object);
// Whether `object` is of the page class named `type_name` (or of a subclass unless `exact`).
bool is_page(gpointer object, const char* type_name, bool exact = false);
// A new object list page (floating), or NULL while that class is not available.
GtkWidget* new_explorer_view();

// Integer and string properties of a page ("position", "filename", "keyword"); 0 or "" when the
// page has no such property.
int page_int(GObject* page, const char* property);
void set_page_int(GObject* page, const char* property, int value);
std::string page_string(GObject* page, const char* property);
void set_page_string(GObject* page, const char* property, const char* value);

// The diagram of a model page (not owned), its model file, and the model inspector bound to it.
GObject* model_diagram(GObject* page);
std::string diagram_filename(GObject* diagram);
void set_diagram_filename(GObject* diagram, const char* filename);
// The type of the model inspector panel, ensured before the workspace template is built.
GType inspector_type();
void inspector_bind(GtkWidget* inspector, GObject* diagram);
void inspector_unbind(GtkWidget* inspector, GObject* diagram);

// --- Auto-save of unsaved pages
bool is_recoverable(gpointer page);
// Writes the page's unsaved content into `folder`; `done` gets the path to restore from ("" when
// nothing was written).
void backup(GObject* page, const char* folder, std::function<void(std::string)> done);
// Loads the page from `path` and gives it the modified state `dirty`; `done` gets whether the
// content was loaded.
void restore(GObject* page, const char* path, bool dirty, std::function<void(bool)> done);

// --- SQL editor of a page
// The SQL editor (a CodeView) of a page that runs SQL, or NULL.
GtkWidget* page_code_view(GtkWidget* page);
// The source view of a code view.
GtkSourceView* code_view_source(GtkWidget* code_view);
// "line:column" of the cursor.
std::string code_view_position(GtkWidget* code_view);
void code_view_set_position(GtkWidget* code_view, const char* position);
int code_view_line_ending(GtkWidget* code_view);
void code_view_set_line_ending(GtkWidget* code_view, int line_ending);
const GtkSourceEncoding* code_view_encoding(GtkWidget* code_view);
void code_view_set_encoding(GtkWidget* code_view, const GtkSourceEncoding* encoding);
// The display name of the highlight language, or NULL.
const char* code_view_language(GtkWidget* code_view);
void code_view_set_language(GtkWidget* code_view, const char* id);

}  // namespace corvane::workspace
