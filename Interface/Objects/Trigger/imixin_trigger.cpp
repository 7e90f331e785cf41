/*
 * Fills an expander row with one switch per column of a relation, in two halves around an
 * asynchronous catalogue read. The first half checks the arguments, asks the connection's
 * statement object for the listing query and takes hold of what the second half will need. The
 * second half runs when the read ends: it swaps the old rows for new ones, or leaves them as they
 * are, and then completes the task. The expander is the object the read is started on, and the
 * caller's array is the only record of which rows to remove next time.
 */
#include "Interface/Objects/Trigger/imixin_trigger.hpp"

#include <set>
#include <string>
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/catalog_choices.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceObjectsIMixinTrigger, corvane_interface_objects_imixin_trigger, G_TYPE_OBJECT)

static void corvane_interface_objects_imixin_trigger_default_init(CorvaneInterfaceObjectsIMixinTriggerInterface*) {}

namespace {
namespace sql = corvane::brennic::sql;

// The names of a column list, unquoted.
std::set<std::string> names_of(const char* list) {
    // A set, so a column listed twice counts once; NULL gives an empty set and so no switch is on.
    std::set<std::string> out;
    for (const auto& item : sql::split_list(list ? list : "")) {
        std::string name = item;
        // The size test keeps a lone quote from passing as both the opening and the closing one.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
            std::string inner;
            for (size_t i = 1; i + 1 < name.size(); i++) {
                inner.push_back(name[i]);
                // A doubled quote inside the name stands for one: "a""b" keeps the first inner
                // quote, skips the second and gives a"b.
                if (name[i] == '"' && name[i + 1] == '"') i++;
            }
            name = inner;
        }
        out.insert(name);
    }
    return out;
}
}  // namespace

void corvane_interface_objects_imixin_trigger_build_expander_widgets(
    CorvaneInterfaceObjectsIMixinTrigger* self, AdwExpanderRow* expander, GPtrArray* switches,
    CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema, const gchar* relation,
    const gchar* columns, CorvaneInterfaceObjectsIMixinTriggerSwitcherHandler handler, gpointer target, GAsyncReadyCallback callback,
    gpointer user_data) {
    // A failed check returns before the task exists, so the callback does not run. `columns` is
    // not checked because NULL is allowed.
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_IMIXIN_TRIGGER(self));
    g_return_if_fail(expander != NULL);
    g_return_if_fail(switches != NULL);
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    g_return_if_fail(relation != NULL);
    g_return_if_fail(handler != NULL);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    gint column = 0;
    corvane::CString text(corvane_brennic_contracts_database_istatement_show_structure(statement.get(), database, schema, relation, &column));
    // The columns are read off the main thread; a rebuild started meanwhile replaces this one, which
    // then ends without touching the switches.
    auto expander_held = corvane::retain(GTK_WIDGET(expander));
    // Keeps the array alive until the read ends; each outcome reaches the matching unref below.
    // `target` is not held, so the caller must keep it valid.
    g_ptr_array_ref(switches);
    // Copied, as the caller's string need not outlive this call.
    std::string on_text = columns ? columns : "";
    corvane::ui::choices::read(G_OBJECT(expander), connection, {text.get() ? text.get() : "", guint(column)},
                               [task, expander_held, switches, on_text, handler, target](std::vector<std::string> names, const GError* error,
                                                                                          bool replaced) {
        auto* expander = ADW_EXPANDER_ROW(expander_held.get());
        if (replaced) {
            // A later rebuild shows the switches; this one only ends.
        } else if (error) {
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(expander), error->message, "");
        } else {
            // The rows must leave the expander before the array is emptied, since their pointers
            // are found only there.
            for (guint i = 0; i < switches->len; i++) adw_expander_row_remove(expander, GTK_WIDGET(g_ptr_array_index(switches, i)));
            g_ptr_array_set_size(switches, 0);
            std::set<std::string> on = names_of(on_text.c_str());
            for (const auto& name : names) {
                GtkWidget* row = adw_action_row_new();
                adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), name.c_str());
                // Column names are plain text: one like a&b must not be parsed as markup.
                adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
                adw_action_row_set_icon_name(ADW_ACTION_ROW(row), "media-playlist-shuffle-symbolic");
                GtkWidget* toggle = gtk_switch_new();
                // The handler receives only the switch, so the widget name tells it which column
                // changed.
                gtk_widget_set_name(toggle, name.c_str());
                gtk_widget_set_valign(toggle, GTK_ALIGN_CENTER);
                // Set before the handler is connected, so the initial state does not reach it as a
                // user's change.
                gtk_switch_set_active(GTK_SWITCH(toggle), on.count(name) > 0);
                adw_action_row_add_suffix(ADW_ACTION_ROW(row), toggle);
                adw_action_row_set_activatable_widget(ADW_ACTION_ROW(row), toggle);
                g_signal_connect(toggle, "notify::active", G_CALLBACK(handler), target);
                adw_expander_row_add_row(expander, row);
                g_ptr_array_add(switches, row);
            }
        }
        g_ptr_array_unref(switches);
        // TRUE also after an error or a replacement: it means the rebuild has ended, not that the
        // rows are new.
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
    });
}

void corvane_interface_objects_imixin_trigger_build_expander_widgets_finish(CorvaneInterfaceObjectsIMixinTrigger*, GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}
