/*
 * Builds a modal window of on/off switches from one of three static tables, chosen by the
 * assistant's mode, and stores the positions as "true" or "false" strings in the assistant's
 * option map. Rows are filtered by what both the source and the target connection report as
 * supported, while group headings are kept regardless. Each switch carries its option key as its
 * widget name, which is how saving gets from the switch array back to map keys. The same tables
 * can also fill the map with defaults without opening a window. Mode and connections are read once
 * per call, so they must be set on the assistant beforehand.
 */
#include "Interface/Assistants/Transform/options_dialog.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <set>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/transform_widgets.hpp"

using namespace corvane;
namespace tw = corvane::ui::transform;
using Self = CorvaneInterfaceAssistantsTransformOptionsDialog;
using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;

struct _CorvaneInterfaceAssistantsTransformOptionsDialog {
    GtkWindow parent_instance;
    // Set by the constructor function after g_object_new, so it is still null while the instance
    // init runs.
    Assistant* assistant;  // not counted: the dialog lives shorter than the assistant's window
    GtkWidget* client;
    GtkWidget* button_cancel;
    GtkWidget* button_save;
    // Holds one reference per switch, in the order built: a group's switch comes before those of
    // its rows.
    GPtrArray* switches;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsTransformOptionsDialog, corvane_interface_assistants_transform_options_dialog, GTK_TYPE_WINDOW)

namespace {

// One line of a table. The key is either an option name or a heading of the form
// "GROUP:<name>:<true or false>", and value is the default as the map stores it. The label is only
// marked by N_ here; it is translated with _ when the window is built.
struct Row {
    const char* key;
    const char* value;
    const char* label;
};

// Order matters: a heading owns the rows up to the next heading. A heading's value is not a
// default for its rows: DROP_OBJECT defaults to "true" although its heading OTHERS has "false".
const Row candidates_transfer[] = {
    {"GROUP:TABLE:true", "true", N_("Create table")},
    {"AUTOINC", "true", N_("Include auto increment")},
    {"CHARSET", "true", N_("Include charsets")},
    {"CHECK", "true", N_("Include checks")},
    {"ENGINE", "true", N_("Include engine type")},
    {"FOREIGN", "true", N_("Include foreign keys")},
    {"INDEX", "true", N_("Include indexes")},
    {"OPTION", "true", N_("Include table options")},
    {"PARTITION", "true", N_("Include partitions")},
    {"PRIMARY", "true", N_("Include primary keys")},
    {"TRIGGER", "true", N_("Include triggers")},
    {"UNIQUE", "true", N_("Include Uniques")},
    {"GROUP:RECORD:true", "true", N_("Create records")},
    {"BLOB", "true", N_("Use hex format for BLOB")},
    {"INSERT", "true", N_("Use complete insert statements")},
    {"LOCK_TARGET", "true", N_("Lock target tables")},
    {"TRANSACTION", "true", N_("Use transaction")},
    {"GROUP:OTHERS:false", "false", N_("Other options")},
    {"CONTINUE", "false", N_("Continue on error")},
    {"CREATE_DATABASE", "false", N_("Create database")},
    {"CREATE_SCHEMA", "false", N_("Create schema")},
    {"DEFINER", "false", N_("Include definer")},
    {"DROP_OBJECT", "true", N_("Drop target objects before create")},
    {"LOCK_SOURCE", "false", N_("Lock source tables")},
};

// Keys are shared between modes but defaults need not be: DEFINER is "true" here and "false" in
// the transfer table. The stored key does not contain the mode.
const Row candidates_structure[] = {
    {"GROUP:TABLE:true", "true", N_("Compare tables")},
    {"AUTOINC", "true", N_("Compare auto increment")},
    {"CHARSET", "true", N_("Compare charsets")},
    {"CHECK", "true", N_("Compare checks")},
    {"ENGINE", "true", N_("Compare engine type")},
    {"FOREIGN", "true", N_("Compare foreign keys")},
    {"INDEX", "true", N_("Compare indexes")},
    {"OPTION", "true", N_("Compare table options")},
    {"PARTITION", "true", N_("Compare partitions")},
    {"PRIMARY", "true", N_("Compare primary keys")},
    {"TRIGGER", "true", N_("Compare triggers")},
    {"UNIQUE", "true", N_("Compare Uniques")},
    {"GROUP:OTHERS:false", "false", N_("Other components")},
    {"DEFINER", "true", N_("Include definer")},
    {"EVENT", "true", N_("Compare events")},
    {"FUNCTION", "true", N_("Compare functions")},
    {"VIEW", "true", N_("Compare views")},
    {"GROUP:METHOD:false", "false", N_("Compare method")},
    {"IDENTIFIER", "true", N_("Compare sensitive")},
};

// INSERT here chooses whether records are inserted, while in the transfer table the same key
// chooses the form of the insert statements.
const Row candidates_data[] = {
    {"GROUP:RECORD:false", "false", N_("Statement options")},
    {"DELETE", "true", N_("Delete records")},
    {"INSERT", "true", N_("Insert records")},
    {"UPDATE", "true", N_("Update records")},
};

// A view of one static table, which it does not own, with the kind number that is handed to the
// connections' inspectors for that table.
struct Table {
    const Row* rows;
    size_t count;
    guint kind;
};

Table table_of(Assistant* assistant) {
    switch (corvane_interface_assistants_transform_transform_assistant_get_mode(assistant)) {
        case CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA: return {candidates_data, G_N_ELEMENTS(candidates_data), 58};
        case CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE:
            return {candidates_structure, G_N_ELEMENTS(candidates_structure), 57};
        // Transfer, and any mode not named above, gets the transfer table.
        default: return {candidates_transfer, G_N_ELEMENTS(candidates_transfer), 56};
    }
}

// Asks one connection for its option names of this kind. A null connection or one without an
// inspector gives an empty set, which leaves the caller's intersection empty too.
std::set<std::string> supported_by(CorvaneBrennicContractsDatabaseIConnection* connection, guint kind) {
    std::set<std::string> out;
    if (!connection) return out;
    auto inspector = adopt(corvane_brennic_contracts_database_iconnection_inspector(connection));
    if (!inspector) return out;
    gint count = 0;
    gchar** names = corvane_brennic_contracts_database_iinspectable_support(inspector.get(), kind, &count);
    // The set copies each name, so the array can be freed afterwards; null entries are skipped
    // because a std::string cannot be built from null.
    for (gint i = 0; i < count; i++)
        if (names[i]) out.insert(names[i]);
    g_strfreev(names);
    return out;
}

// The option names both connections support for the mode's tool.
std::set<std::string> supported(Assistant* assistant, guint kind) {
    auto source = supported_by(corvane_interface_assistants_transform_transform_assistant_get_server_source(assistant), kind);
    auto target = supported_by(corvane_interface_assistants_transform_transform_assistant_get_server_target(assistant), kind);
    std::set<std::string> both;
    // With source {CHECK, INDEX} and target {INDEX}, only INDEX is kept.
    for (const auto& name : source)
        if (target.count(name)) both.insert(name);
    return both;
}

bool is_group(const Row& row) { return g_str_has_prefix(row.key, "GROUP:"); }
// Call it only for a row that is_group accepts. "GROUP:TABLE:true" loses its first 6 characters,
// the length of "GROUP:", leaving "TABLE:true", and the cut at the next colon gives "TABLE".
std::string group_name(const Row& row) {
    std::string key = row.key + 6;
    return key.substr(0, key.find(':'));
}
// The last part of the key decides whether the heading shows a switch of its own; it is separate
// from the row's value field.
bool group_has_switch(const Row& row) { return g_str_has_suffix(row.key, ":true"); }

GeeHashMap* options_of(Assistant* assistant) { return corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant)); }

// Creates a switch and registers it for saving. The name must be the bare option key, since
// save_clicked appends it to "OPTION|RESULT|".
GtkWidget* make_switch(Self* self, const std::string& name, bool active) {
    GtkWidget* widget = gtk_switch_new();
    gtk_widget_set_name(widget, name.c_str());
    gtk_widget_set_valign(widget, GTK_ALIGN_CENTER);
    gtk_switch_set_active(GTK_SWITCH(widget), active);
    // The array takes its own reference and leaves the floating one for the parent that the caller
    // adds the widget to.
    g_ptr_array_add(self->switches, g_object_ref(widget));
    return widget;
}

// Writes what the switches show now, so a switch named INDEX that is on becomes
// "OPTION|RESULT|INDEX" = "true". Unsupported rows and headings without a switch have no entry in
// the array, and their keys are left as they were.
void save_clicked(GtkButton*, Self* self) {
    GeeHashMap* options = options_of(self->assistant);
    for (guint i = 0; i < self->switches->len; i++) {
        auto* widget = GTK_WIDGET(g_ptr_array_index(self->switches, i));
        tw::put(options, std::string("OPTION|RESULT|") + gtk_widget_get_name(widget), gtk_switch_get_active(GTK_SWITCH(widget)) ? "true" : "false");
    }
    // Comes last: destroying the window can drop the final reference to the dialog, and finalize
    // then frees the array the loop reads.
    gtk_window_destroy(GTK_WINDOW(self));
}

void cancel_clicked(GtkButton*, Self* self) { gtk_window_destroy(GTK_WINDOW(self)); }

void finalize(GObject* object) {
    g_clear_pointer(&CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OPTIONS_DIALOG(object)->switches, g_ptr_array_unref);
    G_OBJECT_CLASS(corvane_interface_assistants_transform_options_dialog_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_transform_options_dialog_class_init(CorvaneInterfaceAssistantsTransformOptionsDialogClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

// Builds the frame that does not depend on the assistant; the groups are added to the client box
// later, once the assistant is known.
static void corvane_interface_assistants_transform_options_dialog_init(Self* self) {
    self->switches = g_ptr_array_new_with_free_func(g_object_unref);
    gtk_window_set_title(GTK_WINDOW(self), _("Options"));
    gtk_widget_set_size_request(GTK_WIDGET(self), 500, 500);
    gtk_window_set_modal(GTK_WINDOW(self), TRUE);
    gtk_window_set_deletable(GTK_WINDOW(self), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(self), TRUE);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    for (auto margin : {gtk_widget_set_margin_start, gtk_widget_set_margin_end, gtk_widget_set_margin_top, gtk_widget_set_margin_bottom})
        margin(box, 10);
    GtkWidget* scrolled = gtk_scrolled_window_new();
    // The scrolled area takes the spare height, so the buttons stay at the bottom however long the
    // list is.
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_widget_set_hexpand(scrolled, TRUE);
    self->client = gtk_box_new(GTK_ORIENTATION_VERTICAL, 20);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), self->client);
    gtk_box_append(GTK_BOX(box), scrolled);
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_widget_set_halign(buttons, GTK_ALIGN_CENTER);
    self->button_cancel = gtk_button_new_with_label(_("Cancel"));
    gtk_widget_set_size_request(self->button_cancel, 80, -1);
    gtk_widget_add_css_class(self->button_cancel, "destructive-action");
    self->button_save = gtk_button_new_with_label(_("Ok"));
    gtk_widget_set_size_request(self->button_save, 80, -1);
    gtk_widget_add_css_class(self->button_save, "suggested-action");
    g_signal_connect(self->button_cancel, "clicked", G_CALLBACK(cancel_clicked), self);
    g_signal_connect(self->button_save, "clicked", G_CALLBACK(save_clicked), self);
    gtk_box_append(GTK_BOX(buttons), self->button_cancel);
    gtk_box_append(GTK_BOX(buttons), self->button_save);
    gtk_box_append(GTK_BOX(box), buttons);
    gtk_window_set_child(GTK_WINDOW(self), box);
}

// Returns null without an assistant. The window is not presented here, and as with other toplevels
// GTK holds the initial reference until the window is destroyed.
Self* corvane_interface_assistants_transform_options_dialog_new(Assistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OPTIONS_DIALOG(g_object_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OPTIONS_DIALOG, nullptr));
    self->assistant = assistant;
    gtk_window_set_transient_for(GTK_WINDOW(self), GTK_WINDOW(assistant));
    GeeHashMap* options = options_of(assistant);
    const bool stored = tw::has_results(options);
    const Table table = table_of(assistant);
    const auto both = supported(assistant, table.kind);
    // Gives a switch its starting position. One stored result is enough to set the defaults aside
    // for the whole table: DROP_OBJECT starts on from its default "true" when nothing is stored,
    // but off if results exist and its own is "false".
    auto position = [&](const std::string& name, const char* fallback) {
        return stored ? tw::get(options, "OPTION|RESULT|" + name) == "true" : g_strcmp0(fallback, "true") == 0;
    };
    GtkWidget* group = nullptr;
    GtkWidget* group_switch = nullptr;
    for (size_t i = 0; i < table.count; i++) {
        const Row& row = table.rows[i];
        if (is_group(row)) {
            group = adw_preferences_group_new();
            adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(group), _(row.label));
            // Forgets the previous group's switch. Otherwise CONTINUE, under a heading without a
            // switch, would be bound to the RECORD switch above it.
            group_switch = nullptr;
            if (group_has_switch(row)) {
                group_switch = make_switch(self, group_name(row), position(group_name(row), row.value));
                adw_preferences_group_set_header_suffix(ADW_PREFERENCES_GROUP(group), group_switch);
            }
            gtk_box_append(GTK_BOX(self->client), group);
            continue;
        }
        // Skips options that either side lacks, and would skip a row placed before the first
        // heading, as it has no group to go into.
        if (!both.count(row.key) || !group) continue;
        GtkWidget* widget = make_switch(self, row.key, position(row.key, row.value));
        // The binding runs one way: toggling the group moves its rows, while toggling a row leaves
        // the group and the other rows alone.
        if (group_switch) g_object_bind_property(group_switch, "active", widget, "active", G_BINDING_SYNC_CREATE);
        GtkWidget* action = adw_action_row_new();
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(action), _(row.label));
        adw_preferences_row_set_title_selectable(ADW_PREFERENCES_ROW(action), TRUE);
        adw_action_row_set_icon_name(ADW_ACTION_ROW(action), "preferences-other-symbolic");
        adw_action_row_add_suffix(ADW_ACTION_ROW(action), widget);
        // Makes a click anywhere on the row toggle its switch.
        adw_action_row_set_activatable_widget(ADW_ACTION_ROW(action), widget);
        adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), action);
    }
    return self;
}

// Needs both connections in place: if one is missing, only the group keys are written, and their
// presence makes later calls return early.
void corvane_interface_assistants_transform_options_dialog_make_options_as_default(Assistant* assistant) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_TRANSFORM_ASSISTANT(assistant));
    GeeHashMap* options = options_of(assistant);
    if (tw::has_results(options)) return;
    const Table table = table_of(assistant);
    const auto both = supported(assistant, table.kind);
    for (size_t i = 0; i < table.count; i++) {
        const Row& row = table.rows[i];
        // Headings are stored whether or not they show a switch, so OTHERS gets "false" here
        // although the dialog never writes that key.
        if (is_group(row)) tw::put(options, "OPTION|RESULT|" + group_name(row), row.value);
        else if (both.count(row.key)) tw::put(options, std::string("OPTION|RESULT|") + row.key, row.value);
    }
}

// The array stays the dialog's and is released in finalize; a caller that needs it longer must
// take its own reference.
GPtrArray* corvane_interface_assistants_transform_options_dialog_get_switches(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OPTIONS_DIALOG(self), nullptr);
    return self->switches;
}

GtkWidget* corvane_interface_assistants_transform_options_dialog_get_button_save(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OPTIONS_DIALOG(self), nullptr);
    return self->button_save;
}

GtkWidget* corvane_interface_assistants_transform_options_dialog_get_button_cancel(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_OPTIONS_DIALOG(self), nullptr);
    return self->button_cancel;
}
