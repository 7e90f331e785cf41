/*
 * Fills list stores, tree stores, list models, string lists and combo boxes with text from the
 * connection's inspector or from a query's cells. A public function checks its pointers and calls
 * a slot in the implementer's interface table; default_init puts the real_ functions into those
 * slots, and most of these lean on templates that reach each kind of target through the overloaded
 * clear and add. The connection is asked for anew on each fill and is not kept here. Asynchronous
 * fills empty the target at once, carry a GTask through the query, add the rows when it answers
 * and then complete the task.
 */
#include "Interface/Contracts/imeta_loader.hpp"

#include <glib/gi18n-lib.h>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Brennic/Helpers/string_helper.hpp"

using corvane::Ref;
using Loader = CorvaneInterfaceContractsIMetaLoader;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Table = CorvaneProvidersContractsTableModel;

// Generates the get_type function and ties it to default_init further down. The G_TYPE_OBJECT
// prerequisite limits implementers to GObject classes, which the installed property and the GTask
// source object both rely on.
G_DEFINE_INTERFACE(CorvaneInterfaceContractsIMetaLoader, corvane_interface_contracts_imeta_loader, G_TYPE_OBJECT)

namespace {

// ---- the five kinds of target ------------------------------------------------------------------

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void clear(GtkListStore* t) { gtk_list_store_clear(t); }
// Position -1 appends. The pair 0, text sets column 0, and the last -1 ends the argument list.
// Inserting row and value in one call means that listeners see the new row with its text already
// in place.
void add(GtkListStore* t, const char* text) { gtk_list_store_insert_with_values(t, nullptr, -1, 0, text, -1); }
void clear(GtkTreeStore* t) { gtk_tree_store_clear(t); }
// The null parent puts the row at the top level, so the flat fills never nest anything in a tree
// store.
void add(GtkTreeStore* t, const char* text) { gtk_tree_store_insert_with_values(t, nullptr, nullptr, -1, 0, text, -1); }
void clear(GtkComboBoxText* t) { gtk_combo_box_text_remove_all(t); }
// The text is passed twice, as the entry's id and as its label, so an entry can be selected by its
// own text through the combo box's active id.
void add(GtkComboBoxText* t, const char* text) { gtk_combo_box_text_append(t, text, text); }
G_GNUC_END_IGNORE_DEPRECATIONS
void clear(GListStore* t) { g_list_store_remove_all(t); }
// The store receives GtkStringObject items, so its item type has to accept them.
// g_list_store_append takes a reference of its own, which is why the creation reference is held in
// `item` and not simply handed over.
void add(GListStore* t, const char* text) {
    auto item = corvane::adopt(gtk_string_object_new(text));
    g_list_store_append(t, item.get());
}
// Replaces all present items with nothing: the splice starts at 0, removes the full count and has
// a null list of additions.
void clear(GtkStringList* t) { gtk_string_list_splice(t, 0, g_list_model_get_n_items(G_LIST_MODEL(t)), nullptr); }
void add(GtkStringList* t, const char* text) { gtk_string_list_append(t, text); }

// Runs before any lookup or query, so the old rows are gone even if the fill then fails. The empty
// entry is added directly, since add_column would drop an empty text.
template <typename T> void start(T* target, gboolean empty) {
    clear(target);
    if (empty) add(target, "");
}

// ---- sources -------------------------------------------------------------------------------------

Connection* connection_of(Loader* self) { return corvane_interface_contracts_imeta_loader_get_connection(self); }

// Returns a new error that the receiver must take over; g_propagate_error and g_task_return_error
// both do so.
GError* no_connection() { return g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, _("No connection")); }

// The inspector's list of `code`; empty without a connection.
std::vector<std::string> support_list(Loader* self, guint code) {
    std::vector<std::string> out;
    Connection* connection = connection_of(self);
    // The fills by type have no error parameter, so a lack of connection shows only as an empty
    // list.
    if (!connection) return out;
    auto inspector = corvane::adopt(corvane_brennic_contracts_database_iconnection_inspector(connection));
    if (!inspector) return out;
    gint count = 0;
    corvane::StrV list(corvane_brennic_contracts_database_iinspectable_support(inspector.get(), code, &count));
    // Stops at the reported count or at the first null entry, whichever comes first, and a null
    // list gives nothing. With a count of 3 and the entries "a", null, "c", only "a" is taken.
    for (gint i = 0; list && i < count && list.get()[i]; i++) out.emplace_back(list.get()[i]);
    return out;
}

// The text of a cell; SQL NULL and cells that do not exist read as "".
std::string cell_text(Table* table, guint row, guint column, std::string& scratch) {
    // Copies the text into a new string, so the result stays valid when the caller reuses
    // `scratch` for its next cell.
    auto text = corvane::dravon::table_model_cell_text(table, row, column, scratch);
    return text ? std::string(*text) : std::string();
}

// Appends the column in row order and skips empty texts, without removing duplicates: the cells
// "a", NULL, "b", "a" add "a", "b", "a". A column that the table does not have reads as empty
// throughout and so adds nothing.
template <typename T> void add_column(T* target, Table* table, guint column) {
    std::string scratch;
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(table));
    for (guint row = 0; row < n; row++) {
        std::string text = cell_text(table, row, column, scratch);
        if (!text.empty()) add(target, text.c_str());
    }
}

// Returns a table that the caller must adopt, or null. The call waits for the answer, so it serves
// only the synchronous fills.
Table* run_query(Loader* self, const char* sql, GError** error) {
    Connection* connection = connection_of(self);
    if (!connection) {
        // Hands the new error to the caller, or frees it if the caller passed a null `error`.
        g_propagate_error(error, no_connection());
        return nullptr;
    }
    return corvane_brennic_contracts_database_iconnection_execute_as_model(connection, sql, FALSE, error);
}

// ---- defaults ------------------------------------------------------------------------------------

template <typename T> void fill_with_type(Loader* self, T* target, guint code, gboolean empty) {
    start(target, empty);
    // Entries that begin with "##" are left out, because a flat target has no place for headings.
    // The list "##Text", "char", "##Numbers", "int" adds just "char" and "int". The level fill
    // below turns such entries into parent rows instead.
    for (auto& entry : support_list(self, code))
        if (!g_str_has_prefix(entry.c_str(), "##")) add(target, entry.c_str());
}

template <typename T> void fill_with_sql(Loader* self, T* target, const char* sql, guint column, gboolean empty,
                                         GError** error) {
    start(target, empty);
    // On a null table nothing more is added. The target then holds at most the empty entry, and
    // the reason travels in `error`.
    auto table = corvane::adopt(run_query(self, sql, error));
    if (table) add_column(target, table.get(), column);
}

// What an asynchronous fill holds until its query has answered.
struct AsyncFill {
    // A counted reference, so the target outlives the query even if its owner drops it in the
    // meantime.
    Ref<GObject> target;
    guint column;
};

// The task's single reference travels from here through the connection's user data into the
// lambda. The lambda captures nothing, as it must convert to a plain C callback, so all it needs
// is in the AsyncFill attached to the task. T is fixed for each instantiation, which lets the
// lambda restore the target's type.
template <typename T> void fill_with_sql_async(Loader* self, T* target, const char* sql, guint column, gboolean empty,
                                               GAsyncReadyCallback callback, gpointer user_data, gpointer tag) {
    start(target, empty);
    // The task holds a reference on the loader as its source object, so the loader stays alive
    // until the task is gone. The same object is checked later by the finish functions.
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, tag);
    // The task owns this block and runs the deleter when it is finalized or its data is replaced,
    // which also releases the target.
    g_task_set_task_data(task, new AsyncFill{corvane::retain(G_OBJECT(target)), column},
                         [](gpointer d) { delete static_cast<AsyncFill*>(d); });
    Connection* connection = connection_of(self);
    // Even with no query to run, the outcome goes through the task, so the callback is called and
    // the finish function reports the error. GTask keeps itself alive until that callback has run,
    // hence the reference from g_task_new can be dropped right away.
    if (!connection) {
        g_task_return_error(task, no_connection());
        g_object_unref(task);
        return;
    }
    corvane_brennic_contracts_database_iconnection_execute_as_model_async(connection, sql,
        [](GObject* src, GAsyncResult* res, gpointer data) {
            // Takes over the reference passed as user data, so it is released on both the early
            // return and the normal one.
            auto task = corvane::adopt(static_cast<GTask*>(data));
            auto* fill = static_cast<AsyncFill*>(g_task_get_task_data(task.get()));
            GError* error = nullptr;
            auto table = corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_as_model_finish(
                CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(src), res, &error));
            if (!table) {
                // g_task_return_error needs a real error and takes ownership of it. If the query
                // gave neither a table nor an error, a "No connection" error stands in.
                g_task_return_error(task.get(), error ? error : no_connection());
                return;
            }
            // The cast undoes the G_OBJECT conversion made when the block was built, for the same
            // T. The rows are added before the task returns, so the caller's callback finds the
            // target filled.
            add_column(reinterpret_cast<T*>(fill->target.get()), table.get(), fill->column);
            g_task_return_boolean(task.get(), TRUE);
        }, task);
}

// Serves the list store, tree store, list model and string list alike, since their tasks all carry
// a plain boolean. That value is dropped: the caller judges success by whether `error` was set.
void finish_fill(Loader* self, GAsyncResult* result, GError** error) {
    // Rejects a result that is not a GTask or that was started on another loader.
    g_return_if_fail(g_task_is_valid(result, self));
    g_task_propagate_boolean(G_TASK(result), error);
}

void report_combo_error(GtkComboBoxText* combobox, const GError* error) {
    // The inner temporary owns the sentence until the end of this statement, by which time
    // g_strdup_printf has copied it into the new text. `error` must not be null, as its message is
    // read directly.
    corvane::CString text(g_strdup_printf(_("Failed to fill the list: %s"), corvane::CString(corvane_brennic_helpers_string_helper_sentence(error->message)).get()));
    // The text is passed as an argument to "%s" and not as the format, so percent signs in a
    // server message are not read as conversions.
    corvane::ui::main_log(corvane::ui::LogLevel::Error, "%s", text.get());
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(combobox), text.get(), "");
}

// Interface slots need plain functions with fixed signatures, so each wrapper here only picks the
// template instantiation through the type of its model argument.
void real_fill_list_store_with_type(Loader* s, GtkListStore* m, guint c, gboolean e) { fill_with_type(s, m, c, e); }
void real_fill_tree_store_with_type(Loader* s, GtkTreeStore* m, guint c, gboolean e) { fill_with_type(s, m, c, e); }
void real_fill_list_model_with_type(Loader* s, GListStore* m, guint c, gboolean e) { fill_with_type(s, m, c, e); }
void real_fill_text_model_with_type(Loader* s, GtkStringList* m, guint c, gboolean e) { fill_with_type(s, m, c, e); }
void real_fill_combo_with_type(Loader* s, GtkComboBoxText* m, guint c, gboolean e) { fill_with_type(s, m, c, e); }

// The wrappers for queries pass `err` through untouched, so a caller sees exactly what run_query
// reported.
void real_fill_list_store_with_sql(Loader* s, GtkListStore* m, const gchar* q, guint c, gboolean e, GError** err) {
    fill_with_sql(s, m, q, c, e, err);
}
void real_fill_tree_store_with_sql(Loader* s, GtkTreeStore* m, const gchar* q, guint c, gboolean e, GError** err) {
    fill_with_sql(s, m, q, c, e, err);
}
void real_fill_list_model_with_sql(Loader* s, GListStore* m, const gchar* q, guint c, gboolean e, GError** err) {
    fill_with_sql(s, m, q, c, e, err);
}
void real_fill_text_model_with_sql(Loader* s, GtkStringList* m, const gchar* q, guint c, gboolean e, GError** err) {
    fill_with_sql(s, m, q, c, e, err);
}

void real_fill_list_store_with_sql_async(Loader* s, GtkListStore* m, const gchar* q, guint c, gboolean e,
                                         GAsyncReadyCallback cb, gpointer d) {
    // Each wrapper gives its own address as the source tag, which tells its tasks apart from those
    // of the other fills.
    fill_with_sql_async(s, m, q, c, e, cb, d, reinterpret_cast<gpointer>(real_fill_list_store_with_sql_async));
}
void real_fill_tree_store_with_sql_async(Loader* s, GtkTreeStore* m, const gchar* q, guint c, gboolean e,
                                         GAsyncReadyCallback cb, gpointer d) {
    fill_with_sql_async(s, m, q, c, e, cb, d, reinterpret_cast<gpointer>(real_fill_tree_store_with_sql_async));
}
void real_fill_list_model_with_sql_async(Loader* s, GListStore* m, const gchar* q, guint c, gboolean e,
                                         GAsyncReadyCallback cb, gpointer d) {
    fill_with_sql_async(s, m, q, c, e, cb, d, reinterpret_cast<gpointer>(real_fill_list_model_with_sql_async));
}
void real_fill_text_model_with_sql_async(Loader* s, GtkStringList* m, const gchar* q, guint c, gboolean e,
                                         GAsyncReadyCallback cb, gpointer d) {
    fill_with_sql_async(s, m, q, c, e, cb, d, reinterpret_cast<gpointer>(real_fill_text_model_with_sql_async));
}

// Runs the same steps as fill_with_sql but keeps the error local and reports it to the user, as
// this slot has no way to return one. A null table without an error leaves the combo box quietly
// with at most its empty entry.
void real_fill_combo_with_sql(Loader* self, GtkComboBoxText* combobox, const gchar* statement, guint column,
                              gboolean empty) {
    start(combobox, empty);
    corvane::Error error;
    auto table = corvane::adopt(run_query(self, statement, error.out()));
    if (table) add_column(combobox, table.get(), column);
    else if (error) report_combo_error(combobox, error.get());
}

// Two tasks are chained. The outer one belongs to the caller; the inner one is made by
// fill_with_sql_async and has the lambda below as its callback. The lambda collects the inner
// error, reports it and completes the outer task. A missing connection takes the same path.
void real_fill_combo_with_sql_async(Loader* self, GtkComboBoxText* combobox, const gchar* statement, guint column,
                                    gboolean empty, GAsyncReadyCallback callback, gpointer user_data) {
    // The query's error is shown here; the caller's finish never sees it.
    GTask* outer = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(outer, reinterpret_cast<gpointer>(real_fill_combo_with_sql_async));
    // The lambda gets only the outer task, so the combo box travels with it, with a reference that
    // keeps the widget alive for a possible error message.
    g_task_set_task_data(outer, g_object_ref(combobox), g_object_unref);
    fill_with_sql_async(self, combobox, statement, column, empty,
        [](GObject* src, GAsyncResult* res, gpointer data) {
            auto outer = corvane::adopt(static_cast<GTask*>(data));
            corvane::Error error;
            // Takes the inner result. A failure moves into the local `error`, which does not leave
            // this lambda.
            g_task_propagate_boolean(G_TASK(res), error.out());
            (void)src;
            if (error) report_combo_error(GTK_COMBO_BOX_TEXT(g_task_get_task_data(outer.get())), error.get());
            // Returns success even after a reported failure, so a completed task tells the caller
            // that the attempt is over, not that rows were added.
            g_task_return_boolean(outer.get(), TRUE);
        }, outer, reinterpret_cast<gpointer>(real_fill_combo_with_sql));
}

void real_fill_combo_with_sql_finish(Loader* self, GAsyncResult* result) {
    g_return_if_fail(g_task_is_valid(result, self));
    // Collects the result with nowhere to put an error, which fits the outer task, as it is
    // completed only with TRUE.
    g_task_propagate_boolean(G_TASK(result), nullptr);
}

// Builds parents and children in one pass over the inspector's list. The entries "any",
// "##Numbers", "int", "real" give a top-level row "any", then a row "Numbers" with the children
// "int" and "real".
void real_fill_tree_store_with_level_type(Loader* self, GtkTreeStore* model, guint code, gboolean empty) {
    start(model, empty);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkTreeIter group;
    // `group` has no value until the first heading is inserted, so this flag decides whether it
    // may be used as a parent.
    bool has_group = false;
    for (auto& entry : support_list(self, code)) {
        // Matches "##" anywhere in the entry, whereas the flat fills skip only entries that begin
        // with it.
        if (entry.find("##") != std::string::npos) {
            std::string heading = entry.size() >= 2 ? entry.substr(2) : std::string();
            // Writes the new row's position into `group` for the entries that follow. Iterators of
            // a GtkTreeStore stay valid while their row exists, so it can be reused across later
            // inserts.
            gtk_tree_store_insert_with_values(model, &group, nullptr, -1, 0, heading.c_str(), -1);
            has_group = true;
        } else {
            gtk_tree_store_insert_with_values(model, nullptr, has_group ? &group : nullptr, -1, 0, entry.c_str(), -1);
        }
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Reads two cells of each row and nests the second under the first. The order of the query
// matters, because a group text is compared only with the one before it: the groups A, A, B, A
// give three parent rows, the last being a second A.
void real_fill_tree_store_with_level_sql(Loader* self, GtkTreeStore* model, const gchar* sql, guint group_column,
                                         guint item_column, gboolean empty, GError** error) {
    start(model, empty);
    auto table = corvane::adopt(run_query(self, sql, error));
    // The error is already set by run_query, and the target has been emptied by then.
    if (!table) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkTreeIter group;
    bool has_group = false;
    std::string previous, scratch;
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(table.get()));
    for (guint row = 0; row < n; row++) {
        std::string group_text = cell_text(table.get(), row, group_column, scratch);
        // An empty or NULL group text does not close the current group. The rows (A, x), (NULL,
        // y), (B, z) put x and y under A and z under B.
        if (!group_text.empty() && group_text != previous) {
            gtk_tree_store_insert_with_values(model, &group, nullptr, -1, 0, group_text.c_str(), -1);
            has_group = true;
            previous = group_text;
        }
        std::string item_text = cell_text(table.get(), row, item_column, scratch);
        // A row with a group text but no item still opens its group above, which may then stay
        // without children.
        if (!item_text.empty())
            gtk_tree_store_insert_with_values(model, nullptr, has_group ? &group : nullptr, -1, 0, item_text.c_str(), -1);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace

// Fills the default table from which each implementing class gets its own copy, so a class
// replaces just the slots it wants to change. get_connection is not set here and stays null until
// an implementer provides it.
static void corvane_interface_contracts_imeta_loader_default_init(CorvaneInterfaceContractsIMetaLoaderInterface* iface) {
    // Every implementing class has to provide this property too, by overriding it. Nothing here
    // links it to the get_connection slot, which is what the fills read.
    g_object_interface_install_property(iface, g_param_spec_object("connection", "connection", "connection",
        CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    iface->fill_list_store_with_type = real_fill_list_store_with_type;
    iface->fill_tree_store_with_type = real_fill_tree_store_with_type;
    iface->fill_list_model_with_type = real_fill_list_model_with_type;
    iface->fill_text_model_with_type = real_fill_text_model_with_type;
    iface->fill_combo_with_type = real_fill_combo_with_type;
    iface->fill_list_store_with_sql = real_fill_list_store_with_sql;
    iface->fill_tree_store_with_sql = real_fill_tree_store_with_sql;
    iface->fill_list_model_with_sql = real_fill_list_model_with_sql;
    iface->fill_text_model_with_sql = real_fill_text_model_with_sql;
    iface->fill_list_store_with_sql_async = real_fill_list_store_with_sql_async;
    // The same finish function goes into four slots. A class that replaces one of the asynchronous
    // fills with a task of another kind must replace its finish slot as well.
    iface->fill_list_store_with_sql_finish = finish_fill;
    iface->fill_tree_store_with_sql_async = real_fill_tree_store_with_sql_async;
    iface->fill_tree_store_with_sql_finish = finish_fill;
    iface->fill_list_model_with_sql_async = real_fill_list_model_with_sql_async;
    iface->fill_list_model_with_sql_finish = finish_fill;
    iface->fill_text_model_with_sql_async = real_fill_text_model_with_sql_async;
    iface->fill_text_model_with_sql_finish = finish_fill;
    iface->fill_combo_with_sql = real_fill_combo_with_sql;
    iface->fill_combo_with_sql_async = real_fill_combo_with_sql_async;
    iface->fill_combo_with_sql_finish = real_fill_combo_with_sql_finish;
    iface->fill_tree_store_with_level_type = real_fill_tree_store_with_level_type;
    iface->fill_tree_store_with_level_sql = real_fill_tree_store_with_level_sql;
}

// Finds the table of the object's actual class, so overrides take effect. The object must
// implement the interface.
#define IFACE(self) CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER_GET_IFACE(self)

void corvane_interface_contracts_imeta_loader_fill_list_store_with_type(Loader* self, GtkListStore* model, guint code,
                                                                        gboolean empty) {
    // The public functions share one pattern: a null argument is logged as a critical message and
    // ends the call, and an empty slot makes the call do nothing.
    g_return_if_fail(self != NULL);
    g_return_if_fail(model != NULL);
    if (auto fn = IFACE(self)->fill_list_store_with_type) fn(self, model, code, empty);
}
void corvane_interface_contracts_imeta_loader_fill_tree_store_with_type(Loader* self, GtkTreeStore* model, guint code,
                                                                        gboolean empty) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(model != NULL);
    if (auto fn = IFACE(self)->fill_tree_store_with_type) fn(self, model, code, empty);
}
void corvane_interface_contracts_imeta_loader_fill_list_model_with_type(Loader* self, GListStore* model, guint code,
                                                                        gboolean empty) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(model != NULL);
    if (auto fn = IFACE(self)->fill_list_model_with_type) fn(self, model, code, empty);
}
void corvane_interface_contracts_imeta_loader_fill_text_model_with_type(Loader* self, GtkStringList* model, guint code,
                                                                        gboolean empty) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(model != NULL);
    if (auto fn = IFACE(self)->fill_text_model_with_type) fn(self, model, code, empty);
}
void corvane_interface_contracts_imeta_loader_fill_combo_with_type(Loader* self, GtkComboBoxText* combobox, guint code,
                                                                   gboolean empty) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(combobox != NULL);
    if (auto fn = IFACE(self)->fill_combo_with_type) fn(self, combobox, code, empty);
}

// `name` is used twice, pasted into the public function's name and as the slot to call, so the two
// must match. If a check fails, `error` is left untouched, and an unset error then does not mean
// that rows were added.
#define SYNC_SQL(name, Target)                                                                              \
    void corvane_interface_contracts_imeta_loader_##name(Loader* self, Target* model, const gchar* sql,     \
                                                         guint column, gboolean empty, GError** error) {    \
        g_return_if_fail(self != NULL);                                                                     \
        g_return_if_fail(model != NULL);                                                                    \
        g_return_if_fail(sql != NULL);                                                                      \
        if (auto fn = IFACE(self)->name) fn(self, model, sql, column, empty, error);                        \
    }
// The combo box is not generated here, since its functions take no error parameter.
SYNC_SQL(fill_list_store_with_sql, GtkListStore)
SYNC_SQL(fill_tree_store_with_sql, GtkTreeStore)
SYNC_SQL(fill_list_model_with_sql, GListStore)
SYNC_SQL(fill_text_model_with_sql, GtkStringList)

#define ASYNC_SQL(name, Target)                                                                             \
    void corvane_interface_contracts_imeta_loader_##name##_async(Loader* self, Target* model, const gchar* sql, \
                                                                 guint column, gboolean empty,               \
                                                                 GAsyncReadyCallback callback, gpointer user_data) { \
        g_return_if_fail(self != NULL);                                                                     \
        g_return_if_fail(model != NULL);                                                                    \
        g_return_if_fail(sql != NULL);                                                                      \
        if (auto fn = IFACE(self)->name##_async) fn(self, model, sql, column, empty, callback, user_data);   \
    }                                                                                                       \
    void corvane_interface_contracts_imeta_loader_##name##_finish(Loader* self, GAsyncResult* result,       \
                                                                  GError** error) {                         \
        g_return_if_fail(self != NULL);                                                                     \
        g_return_if_fail(result != NULL);                                                                   \
        if (auto fn = IFACE(self)->name##_finish) fn(self, result, error);                                  \
    }
ASYNC_SQL(fill_list_store_with_sql, GtkListStore)
ASYNC_SQL(fill_tree_store_with_sql, GtkTreeStore)
ASYNC_SQL(fill_list_model_with_sql, GListStore)
ASYNC_SQL(fill_text_model_with_sql, GtkStringList)

void corvane_interface_contracts_imeta_loader_fill_combo_with_sql(Loader* self, GtkComboBoxText* combobox,
                                                                  const gchar* statement, guint column, gboolean empty) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(combobox != NULL);
    g_return_if_fail(statement != NULL);
    if (auto fn = IFACE(self)->fill_combo_with_sql) fn(self, combobox, statement, column, empty);
}
void corvane_interface_contracts_imeta_loader_fill_combo_with_sql_async(Loader* self, GtkComboBoxText* combobox,
                                                                        const gchar* statement, guint column,
                                                                        gboolean empty, GAsyncReadyCallback callback,
                                                                        gpointer user_data) {
    // A failed check returns before any task exists, so the callback is not called in that case.
    g_return_if_fail(self != NULL);
    g_return_if_fail(combobox != NULL);
    g_return_if_fail(statement != NULL);
    if (auto fn = IFACE(self)->fill_combo_with_sql_async) fn(self, combobox, statement, column, empty, callback, user_data);
}
void corvane_interface_contracts_imeta_loader_fill_combo_with_sql_finish(Loader* self, GAsyncResult* result) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(result != NULL);
    // The result must come from the asynchronous call on the same loader, which the default checks
    // before it reads it.
    if (auto fn = IFACE(self)->fill_combo_with_sql_finish) fn(self, result);
}
void corvane_interface_contracts_imeta_loader_fill_tree_store_with_level_type(Loader* self, GtkTreeStore* model,
                                                                              guint code, gboolean empty) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(model != NULL);
    if (auto fn = IFACE(self)->fill_tree_store_with_level_type) fn(self, model, code, empty);
}
void corvane_interface_contracts_imeta_loader_fill_tree_store_with_level_sql(Loader* self, GtkTreeStore* model,
                                                                             const gchar* sql, guint group, guint item,
                                                                             gboolean empty, GError** error) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(model != NULL);
    g_return_if_fail(sql != NULL);
    // The two column numbers are passed on unchecked; a column that does not exist reads as empty
    // text and so gives no rows.
    if (auto fn = IFACE(self)->fill_tree_store_with_level_sql) fn(self, model, sql, group, item, empty, error);
}
// Every default fill gets its connection through here. A null self or an empty slot gives null,
// which the fills treat as not being connected.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_contracts_imeta_loader_get_connection(Loader* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto fn = IFACE(self)->get_connection;
    return fn ? fn(self) : nullptr;
}
