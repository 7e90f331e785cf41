// The cycle the object editors share (schema, database, and the function, index, trigger, view,
// role and user editors after them): pages chosen by the connection's provider and initialized one
// after another, load into the pages, make through the core library's builder, the SQL Preview on
// the last tab, and save as a statement list run on a worker under the wait cursor. Each editor keeps
// its own variant (which pages, what make asks the builder, how it saves); these are the pieces they
// have in common. Internal to libquillet; main thread only.
//
// The road of an edit and of a save, which every editor takes through here:
// - every edit a user makes on any page marks the editor modified and emits "changed" (follow_pages);
// - a save ends in save_succeeded or save_failed: only a save that succeeded clears the mark; a
//   failed one keeps the edits and the mark, the editor having told the user why, and a cancelled
//   name prompt ends it as G_IO_ERROR_CANCELLED with nothing to tell;
// - after a save the SQL Preview shows the new statement, and the workspace's object list and object
//   tree show the saved object.
#pragma once

#include <gtk/gtk.h>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Common/ref.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/work_page.hpp"
#include "Interface/Objects/worksheet.hpp"

typedef struct _CorvaneInterfaceActionsActionsBase CorvaneInterfaceActionsActionsBase;
typedef struct _CorvaneInterfaceWidgetsNameChooser CorvaneInterfaceWidgetsNameChooser;

namespace corvane::ui::editor {

using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Page = CorvaneInterfaceObjectsWorkPage;
using MetaObject = CorvaneBrennicMetaModelMetaObject;

// The provider name of the connection's profile ("" without one).
std::string provider_of(Connection* connection);

// Inserts `page` into `book` at `position` with a tab of the icon and the (already translated) title.
void insert_page(GtkNotebook* book, GtkWidget* page, int position, const char* title, const char* icon);

// The notebook's pages that are WorkPages, in tab order (borrowed).
std::vector<Page*> work_pages(GtkNotebook* book);

// Initializes `pages` one after another, never two at a time, with the connection, database and
// schema: each page's initialize completes before the next one starts. `ready` (may be empty) runs
// for each page once it is initialized, `done` once all are. `owner` (the editor) is kept alive
// until then.
void initialize_in_turn(GObject* owner, std::vector<Page*> pages, Connection* connection, const std::string& database,
                        const std::string& schema, std::function<void(Page*)> ready, std::function<void()> done);

// The `index`-th SQL text of the connection inspector's list for `code` ("" when there is none).
std::string inspector_sql(Connection* connection, guint code, guint index = 0);

// One list of a page: the combo or chooser, and the SQL whose result column `column` fills it.
struct ComboFill {
    ComboFill(GtkComboBoxText* combo, std::string sql, guint column = 0) : combo(GTK_WIDGET(combo)), sql(std::move(sql)), column(column) {}
    ComboFill(CorvaneInterfaceWidgetsNameChooser* chooser, std::string sql, guint column = 0)
        : combo(reinterpret_cast<GtkWidget*>(chooser)), sql(std::move(sql)), column(column) {}
    GtkWidget* combo;
    std::string sql;
    guint column = 0;
};
// Fills the combos and choosers one after another from their SQL texts (a leading empty entry
// unless `empty` is false), then runs `done`: a combo through the page's meta loader, a chooser read
// off the main thread and filled a slice at a time. A failing list is reported (as the meta loader
// reports it) and leaves that list with its empty entry; the next one is filled all the same.
// `page` is kept alive until `done`.
void fill_combos_in_turn(Page* page, std::vector<ComboFill> combos, std::function<void()> done, bool empty = true);

// Makes the combo show the entry of `id`, or no entry when it has none of that id (so that a save
// writes the empty text, which the builders read as "unchanged").
void set_combo_id(GtkComboBoxText* combo, const std::string& id);
// Makes the combo show `id`; a value its list lacks (a stored value the list does not offer) is
// added to the list first, so that it is shown and saved as it was.
void show_combo_id(GtkComboBoxText* combo, const std::string& id);
// The combo's active id, or "" when no entry is active.
std::string combo_id(GtkComboBoxText* combo);
// The same for a chooser: set_combo_id shows `id` when its names hold it, else nothing;
// show_combo_id shows `id` whatever its names; combo_id is its value.
void set_combo_id(CorvaneInterfaceWidgetsNameChooser* chooser, const std::string& id);
void show_combo_id(CorvaneInterfaceWidgetsNameChooser* chooser, const std::string& id);
std::string combo_id(CorvaneInterfaceWidgetsNameChooser* chooser);

// Loads `object` into each page / saves each page into it, in the order given.
void load_pages(const std::vector<Page*>& pages, MetaObject* object);
void save_pages(const std::vector<Page*>& pages, MetaObject* object);

// Points the worksheet at another object (a saved editor edits what it saved): sets its database,
// schema and object (which retitles the panel) and composes its message as initialize does.
void retarget(CorvaneInterfaceObjectsWorksheet* sheet, const std::string& database, const std::string& schema,
              const std::string& object);

// Gives the SQL Preview's editor the user's editor settings and makes it read-only.
void prepare_preview(CorvaneInterfaceEditorCodeView* preview);

// Shows the notebook's first tab; a notebook not yet in a window does so once it is in one (a switch
// before that would ask a window that isn't there for its focus).
void show_first_tab(GtkNotebook* book);

// Whether tab `page_num` is the notebook's last, the SQL Preview.
bool is_last_tab(GtkNotebook* book, guint page_num);

// What the SQL Preview shows for a statement list: the statements joined as a script, or, when the
// builder refused (`statements` NULL), the reason as an SQL comment.
std::string script_text(const gchar* const* statements, const GError* error);

// The worksheet in front of the current workspace, found anew at each call; NULL without one.
GObject* current_worksheet(CorvaneInterfaceActionsActionsBase* group);

// ---- Edits and saves -------------------------------------------------------------------------------

// Every "changed" of the pages marks the editor: panel "modified" set, the editor's "changed" emitted.
void follow_pages(CorvaneInterfaceObjectsWorksheet* sheet, const std::vector<Page*>& pages);
// How the editor tells that what its pages hold is the object as it read it, so that a save would
// send nothing (TRUE only for an object it read). With it, an edit that brings the pages back there
// (typing undone, a switch turned back) takes the modified mark away again, once the edits of a
// burst are in. `as_read` may save the pages of `book` into an object: their dirty flags are kept
// as they were.
void measure_edits(CorvaneInterfaceObjectsWorksheet* sheet, GtkNotebook* book, std::function<bool()> as_read);
// An edit in the editor outside its pages (follow_pages does this for theirs): it marks the editor
// as a page's edit does.
void edited(CorvaneInterfaceObjectsWorksheet* sheet);
// The editor goes: measure_edits' test is dropped (dispose_editor does this).
void forget_edits(GObject* sheet);

// The editor's SQL Preview, the last tab of `book`: `preview` (a CodeView or a PreviewPage) shows
// `make`'s text on every switch to that tab (the editor's "switch-page" handler calls switch_page)
// and again after every save while it is shown.
void bind_preview(CorvaneInterfaceObjectsWorksheet* sheet, GtkNotebook* book, GtkWidget* preview, std::function<std::string()> make);
void switch_page(CorvaneInterfaceObjectsWorksheet* sheet, guint page_num);
// Makes the preview anew when it is the tab on show.
void refresh_preview(CorvaneInterfaceObjectsWorksheet* sheet);
// An editor's dispose: its notebook's handlers let go of it and the preview binding is dropped
// before the template (and the notebook, whose pages switch as they go) is torn down; then the
// parent class's dispose.
void dispose_editor(GObject* sheet, GType type, GObjectClass* parent);

// ---- An object that could not be read ------------------------------------------------------------

// How the editor's load of its object ended: `read` tells whether it read it. After a load that
// could not (the object was dropped or renamed since the editor opened it, say) the editor holds
// nothing it may change: its statements are refused with the reason `readable` gives, so that the
// SQL Preview shows no statement, only why, and a save sends nothing. A load that reads the object
// takes that back.
void load_ended(CorvaneInterfaceObjectsWorksheet* sheet, bool read);
// FALSE with the reason ("The view v could not be read, so it is not changed from here.") when the
// editor's last load could not read its object; `kind` names the kind as the user knows it
// (translated), the name is the editor's object.
bool readable(CorvaneInterfaceObjectsWorksheet* sheet, const char* kind, GError** error);
// That reason for the object `name` of `kind`, for an editor that keeps its own account of what it
// read (the table designer).
void set_not_read_error(GError** error, const char* kind, const std::string& name);

// An editor's load of its object, which never waits on the main thread: `start` fills the editor's
// fresh object (a new one of its names) on a worker through the adapter it is given (an
// iadaptable's fill_meta_*_async, passing on the callback and data), `finish` is that fill's
// _finish. Only a fill that read the object makes it the editor's: `take` stores it and loads the
// pages, and the modified mark is cleared. A fill that failed is told ("Failed to dump schema: …")
// and leaves the editor holding nothing it may change (load_ended). A page closed meanwhile is left
// as it is. The load's `callback` runs once the fill has ended.
using FillStart = std::function<void(CorvaneBrennicContractsDatabaseIAdaptable*, GAsyncReadyCallback, gpointer)>;
using FillFinish = gboolean (*)(CorvaneBrennicContractsDatabaseIAdaptable*, GAsyncResult*, GError**);
void load_object(CorvaneInterfaceObjectsWorksheet* sheet, FillStart start, FillFinish finish, std::function<void()> take,
                 GAsyncReadyCallback callback, gpointer user_data);

// The end of a save that succeeded (the editor edits the saved object already, reloaded): clears
// the modified mark, emits "changed", refreshes the SQL Preview, has the workspace's object list and
// object tree show the saved object, and returns TRUE on `task` (which it takes).
void save_succeeded(CorvaneInterfaceObjectsWorksheet* sheet, GTask* task);
// The same without a task: for a save step that reports through a task of its own.
void saved(CorvaneInterfaceObjectsWorksheet* sheet);
// Returns TRUE on `task` (which it takes).
void complete_task(GTask* task);
// The end of a save that did not happen: returns `error` on `task` (which it takes); the edits and the
// mark stay. The editor has shown the failure itself.
void save_failed(GTask* task, const GError* error);
// A save of `sheet` starts: FALSE with the reason when it cannot (no connection; no name when
// `named`; a save of it under way). end_save marks it ended.
bool begin_save(CorvaneInterfaceObjectsWorksheet* sheet, bool named, GError** error);
void end_save(CorvaneInterfaceObjectsWorksheet* sheet);
// Whether the editor's statements could be made (`made`); when not, the save ends before anything
// runs: the reason `error` is shown and the edits stay. Returns `made`.
bool planned(CorvaneInterfaceObjectsWorksheet* sheet, bool made, const GError* error);
// Whether a save may send its statements. When items it would write again changed on the server
// since the editor read the object (`items`, named as object_changes.hpp names them), nothing is
// sent: the editor says which items of `what` (the object, as the user knows it) changed and offers
// to read the object again (the edits here then go) or to keep editing; FALSE with that reason, the
// save's mark ended. TRUE when `items` is empty.
bool unchanged_on_server(CorvaneInterfaceObjectsWorksheet* sheet, const std::string& what, const std::vector<std::string>& items,
                         GError** error);
// What reads an object of the editor's kind again: it calls `done` once, with the object as the
// server has it now, or with NULL and the reason.
using ReadAgain = std::function<void(std::function<void(MetaObject* current, const GError* error)> done)>;
// Before a save sends its statements: when the user changed `user_items` of the object (changed_items
// from `loaded`, the object as the editor read it, to what the pages built), the object is read again
// and the save stops as unchanged_on_server does when one of the items it writes changed on the
// server since; `stop` then gets the reason. A read that fails stops it too, the reason shown. `go`
// runs when the save may send its statements: at once when the user changed no item.
void go_unless_changed_on_server(CorvaneInterfaceObjectsWorksheet* sheet, MetaObject* loaded, const std::vector<std::string>& user_items,
                                 ReadAgain read, std::function<void()> go, std::function<void(const GError*)> stop);
// Ends a save that cannot start (`error`, never NULL) at once, as save_failed does.
void refuse_save(CorvaneInterfaceObjectsWorksheet* sheet, GAsyncReadyCallback callback, gpointer user_data, const GError* error);
// Completes an asynchronous step of `source` (a load, or a save with nothing to do) at once, with TRUE.
void complete(gpointer source, GAsyncReadyCallback callback, gpointer user_data);
// The error of a cancelled name prompt or file dialog.
GError* cancelled_error();
// The action group registered as `name` when it is of `type`, else a new one of `type` (an editor
// outside the program's window saves through a group of its own).
Ref<GObject> action_group(const char* name, GType type);

// Asks for the name of a new object (the name prompt of the editors' save): `named` with the text
// typed (as typed, not empty) after OK, or `cancelled` when the prompt closes without a name. The
// prompt is transient for the editor's window.
void ask_name(GtkWidget* sheet, const char* label, const char* placeholder, std::function<void(const std::string&)> named,
              std::function<void()> cancelled, const char* entry_default = "");

// The names of the object an editor (any worksheet) works on, "" for none, and its connection.
std::string object_of(gpointer sheet);
std::string database_of(gpointer sheet);
std::string schema_of(gpointer sheet);
std::string extend_of(gpointer sheet);
Connection* connection_of(gpointer sheet);
// An object's definition without its closing semicolons and trailing blanks.
std::string without_semicolon(std::string text);
// The texts of a NULL-terminated list, which it frees.
std::vector<std::string> to_vector(gchar** list);

// The action group and the editor types a save call of an action group takes (unevaluated).
template <typename A, typename T>
A* save_actions_of(void (*)(A*, T*, GAsyncReadyCallback, gpointer));
template <typename A, typename T>
T* save_target_of(void (*)(A*, T*, GAsyncReadyCallback, gpointer));

// The worksheet save of an editor whose save step names a new object first: a named editor runs
// `step` at once; an unnamed one asks for the name (`label`, `placeholder`), makes it the object's
// and then runs `step`, or ends the save as cancelled when the prompt closes without one. `step`
// gets the save's task and ends it (complete_task or save_failed).
void save_named(CorvaneInterfaceObjectsWorksheet* sheet, GAsyncReadyCallback callback, gpointer user_data, const char* label,
                const char* placeholder, std::function<void(GTask*)> step);

// The worksheet save of an editor whose action group does the saving: save_named with a step that
// runs `Save` of the group registered as `group` (of `type`) on the editor, and ends the save with
// the outcome `Finish` reports.
template <auto Save, auto Finish>
void save_through_actions(CorvaneInterfaceObjectsWorksheet* sheet, GAsyncReadyCallback callback, gpointer user_data, const char* label,
                          const char* placeholder, const char* group, GType type) {
    save_named(sheet, callback, user_data, label, placeholder, [sheet, group, type](GTask* task) {
        auto actions = action_group(group, type);
        using Actions = std::remove_pointer_t<decltype(save_actions_of(Save))>;
        using Target = std::remove_pointer_t<decltype(save_target_of(Save))>;
        Save(reinterpret_cast<Actions*>(actions.get()), reinterpret_cast<Target*>(sheet),
             [](GObject* source, GAsyncResult* result, gpointer data) {
                 corvane::Error error;
                 if (Finish(reinterpret_cast<Actions*>(source), result, error.out())) complete_task(static_cast<GTask*>(data));
                 else save_failed(static_cast<GTask*>(data), error.get());
             },
             task);
    });
}

// Has the object list and the object tree of the workspace that shows `sheet` (or of the current
// one) list their objects again, so that a saved, new or renamed object shows.
void refresh_objects(GtkWidget* sheet);
// The object tree of that workspace shows a schema of `database` as its editor saved it: `name`,
// called `old_name` before ("" for a new schema).
void schema_saved(GtkWidget* sheet, const std::string& database, const std::string& old_name, const std::string& name);

// Runs the statement list of a save on a worker thread (in one transaction, or each statement on its
// own), showing the wait cursor on `sheet` meanwhile. `done` runs on the main loop with NULL or the
// error and the index of the failing statement (-1 when none, or when BEGIN/COMMIT failed); the
// cursor is back to default by then. `sheet` is kept alive until then.
void run_statements(GtkWidget* sheet, Connection* connection, const gchar* const* statements, bool transaction,
                    std::function<void(const GError* error, int failed)> done);

}  // namespace corvane::ui::editor
