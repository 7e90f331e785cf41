/*
 * Lets the user pick, table by table, which columns an export writes and under which titles.
 * Choosing a table starts an asynchronous metadata load, and its callback turns the loaded columns
 * into switch/title rows. Edits only raise a flag; the rows are packed into a per-table text map
 * when another table is chosen, when the table list is rebuilt or when the page completes, and
 * completion joins that map into the COLUMNS option. A generation counter ties each load to the
 * choice that started it, so a late answer cannot overwrite the rows of a newer choice.
 */
#include "Interface/Assistants/Export/columns_page.hpp"

#include <glib/gi18n-lib.h>
#include <map>
#include <memory>
#include <string>

#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Assistants/page_shown.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_window.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsExportColumnsPage;
using Row = CorvaneProvidersContractsRowModel;

// GObject allocates this struct as zeroed memory and runs no C++ constructors, so the map and
// strings are held by pointer, created in init and deleted in finalize. The widget pointers are
// borrowed from the widget tree.
struct _CorvaneInterfaceAssistantsExportColumnsPage {
    CorvaneInterfaceAssistantsBasePage parent_instance;
    CorvaneInterfaceAssistantsExportExportAssistant* assistant;  // owns the page
    AdwComboRow* combo_row_tables;
    // Borrowed: the combo row holds the reference. Null until the page is first initialised.
    GtkStringList* tables;
    GtkColumnView* mapping;
    // Borrowed from the column view, which took over the reference made in init.
    GtkSingleSelection* selection;
    CorvaneInterfaceCompatSwitchRow* switch_row_all;
    // Kept so that fill_rows can move the switch without running all_changed.
    gulong all_handler;
    // Owned. Dispose sets it to null, and table_filled reads that null as the sign that the page
    // is gone.
    CorvaneProvidersContractsTableModel* columns;
    // No entry and an empty entry differ: without one the table was not edited and its rows start
    // switched on, while an empty text means that every column was switched off.
    std::map<std::string, std::string>* saved;  // table name -> mapping text (escaped)
    std::string* shown;                         // the table whose columns are listed
    // Set by edits to the rows and cleared once they are saved. While it is FALSE nothing is
    // stored, so a table that was merely looked at gets no entry.
    gboolean changed;
    guint generation;                           // the latest table change; older fills are dropped
    std::string* made_from;                     // the schema and tables the list was made for
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsExportColumnsPage, corvane_interface_assistants_export_columns_page,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)

namespace {

// Field positions in a row; they must match the order of the list given to new_list in init.
enum { kState = 0, kSource = 1, kTarget = 2 };

// The map belongs to the assistant and is shared by its pages; it is how TABLELIST arrives here
// and how COLUMNS leaves.
GeeHashMap* options_of(Self* self) {
    return corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant));
}

// g_strstrip works in place and returns the pointer it was given, so the CString frees exactly the
// copy that g_strdup made.
std::string trimmed(const std::string& text) {
    CString copy(g_strstrip(g_strdup(text.c_str())));
    return copy.get();
}

// The mapping of the table shown: "column=title" for each column switched on, escaped.
void save_shown(Self* self) {
    // Rows "id" (on, title "ID"), "note" (off) and "name" (on, blank title) give
    // "id=ID,name=name": a row switched off is left out, and a blank title falls back to the
    // column's own name.
    std::string mapping;
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(self->columns));
    for (guint i = 0; i < n; i++) {
        auto row = adopt(pl::row_at(self->columns, i));
        if (!pl::bool_at(row.get(), kState)) continue;
        std::string source = pl::text_at(row.get(), kSource);
        std::string target = trimmed(pl::text_at(row.get(), kTarget));
        // Names and titles are escaped one by one, before the separators are added, so that
        // fill_rows can split at ',' and '=' first and unescape the pieces afterwards.
        mapping += pl::escape(source) + "=" + pl::escape(target.empty() ? source : target) + ",";
    }
    // Drops the trailing comma. With no row switched on the text stays empty, which is what
    // real_refusal looks for.
    if (!mapping.empty()) mapping.pop_back();
    (*self->saved)[*self->shown] = mapping;
}

// Rebuilds the rows from the loaded metadata, then lays the saved mapping over them. The column
// list and its order come from the metadata, so a saved entry whose column no longer exists has no
// effect.
void fill_rows(Self* self, CorvaneBrennicMetaModelMetaTable* table, const std::string& name) {
    corvane_providers_contracts_table_model_clear(self->columns, FALSE);
    // The switch goes back to on for the new table. With the handler live this could run
    // all_changed, which would mark the table as edited without the user having touched it.
    g_signal_handler_block(self->switch_row_all, self->all_handler);
    corvane_interface_compat_switch_row_set_active(self->switch_row_all, TRUE);
    g_signal_handler_unblock(self->switch_row_all, self->all_handler);
    // The view is detached while rows are appended and attached again at the end, so it takes in
    // the finished list once instead of following each append.
    gtk_single_selection_set_model(self->selection, nullptr);
    std::map<std::string, std::string> entries;
    auto found = self->saved->find(name);
    bool has_saved = found != self->saved->end();
    if (has_saved) {
        for (const auto& item : pl::split(found->second, ',')) {
            auto pair = pl::split(item, '=');
            // An item without '=' uses the column name as its title too.
            if (!pair.empty()) entries[pl::unescape(pair[0])] = pl::unescape(pair.size() > 1 ? pair[1] : pair[0]);
        }
    }
    GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_columns(table);
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list));
    for (gint i = 0; i < n; i++) {
        // gee_abstract_list_get returns a new reference, which adopt takes over and releases at
        // the end of the pass.
        auto column = adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
        std::string source = str_or(corvane_brennic_meta_model_meta_object_get_name(column.get()));
        auto row = adopt(pl::blank_row(self->columns));
        pl::set_text_at(row.get(), kSource, source);
        auto entry = entries.find(source);
        // Without a saved mapping each column starts on. With "id=ID" saved, "id" is on with the
        // title "ID", while "note" is off and shows its own name as title.
        bool on = !has_saved || entry != entries.end();
        pl::set_bool_at(row.get(), kState, on);
        pl::set_text_at(row.get(), kTarget, has_saved && entry != entries.end() ? entry->second : source);
        corvane_providers_contracts_table_model_append(self->columns, row.get());
    }
    *self->shown = name;
    gtk_single_selection_set_model(self->selection, G_LIST_MODEL(self->columns));
}

// What one load needs when it returns. It holds a reference to the page, so the page's memory
// outlives the load even if the assistant is closed meanwhile.
struct Fill {
    Ref<Self> page;
    Ref<CorvaneBrennicMetaModelMetaTable> table;
    std::string name;
    guint generation;
};

// Runs when the load ends, in success or failure. The unique_ptr takes the Fill back from the void
// pointer, so each return path frees it and drops its references.
void table_filled(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Fill> fill(static_cast<Fill*>(data));
    Self* self = fill->page.get();
    Error error;
    // The result is collected before the staleness test, so that an outdated load is finished too
    // and its error, if there is one, is released.
    gboolean ok = corvane_brennic_contracts_database_iadaptable_fill_meta_table_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                      result, error.out());
    if (!self->columns || fill->generation != self->generation) return;  // gone, or another table was chosen since
    if (!ok) {
        // A failed load leaves the previous rows and the name they belong to in place, so the two
        // still match.
        CString text(g_strdup_printf(_("load table columns failed: %s"), error ? error->message : ""));
        GtkWindow* main = corvane::ui::main_window();
        corvane_interface_dialogs_message_box_error(main ? GTK_WIDGET(main) : GTK_WIDGET(self), text.get(), "");
        return;
    }
    fill_rows(self, fill->table.get(), fill->name);
}

// Runs on the combo row's notify::selected and is also called directly. The rows on screen stay
// those of the old table until the load returns.
void table_changed(Self* self) {
    // Must come before the new load: `shown` still names the table whose rows are listed, so the
    // edits are stored under the right name.
    if (self->changed) {
        save_shown(self);
        self->changed = FALSE;
    }
    guint position = adw_combo_row_get_selected(self->combo_row_tables);
    // With an empty list nothing is selected, and there is no table to load.
    const char* name = position == GTK_INVALID_LIST_POSITION ? nullptr : gtk_string_list_get_string(self->tables, position);
    if (!name) return;
    GeeHashMap* options = options_of(self);
    auto* connection = corvane_interface_assistants_export_export_assistant_get_connection(self->assistant);
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection));
    if (!adapter) return;
    // Raising the counter here makes loads started earlier stale. If A is chosen as 1 and B as 2,
    // A's answer arriving last carries 1 against 2 and is dropped.
    auto* fill = new Fill{retain(self),
                          adopt(corvane_brennic_meta_model_meta_table_new_with_names(pl::option(options, "DATABASE").c_str(),
                                                                                     pl::option(options, "SCHEMA").c_str(), name)),
                          name, ++self->generation};
    // From here on the Fill belongs to table_filled, which deletes it.
    corvane_brennic_contracts_database_iadaptable_fill_meta_table_async(adapter.get(), fill->table.get(), FALSE, table_filled, fill);
}

// Copies the state of the switch to each row of the table shown. Titles are left as they are, so
// switching off and on again keeps them.
void all_changed(Self* self) {
    bool all = corvane_interface_compat_switch_row_get_active(self->switch_row_all);
    // Setting a new model at the end makes the view read the rows afresh; the row values are
    // changed here without a change report from the list.
    gtk_single_selection_set_model(self->selection, nullptr);
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(self->columns));
    for (guint i = 0; i < n; i++) {
        auto row = adopt(pl::row_at(self->columns, i));
        pl::set_bool_at(row.get(), kState, all);
    }
    gtk_single_selection_set_model(self->selection, G_LIST_MODEL(self->columns));
    self->changed = TRUE;
}

void cell_changed(Row*, gint, gpointer data) { static_cast<Self*>(data)->changed = TRUE; }

// The choices of the tables page the list of tables is made from.
std::string table_choices(Self* self) {
    // The '\x1f' between the parts lets shown() cut the schema off again: "public" and "a,b" give
    // "public\x1fa,b", of which the part before the separator is the schema.
    GeeHashMap* options = options_of(self);
    return pl::option(options, "SCHEMA") + '\x1f' + pl::option(options, "TABLELIST");
}

// Runs on the first initialisation and again from shown(). It records the choices the list is made
// from, so that the next showing can tell whether they changed.
void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_COLUMNS_PAGE(page);
    *self->made_from = table_choices(self);
    auto* names = gtk_string_list_new(nullptr);
    for (const auto& item : pl::split(pl::option(options_of(self), "TABLELIST"), ',')) gtk_string_list_append(names, pl::unescape(item).c_str());
    // Must be set before the model is given to the combo row: the selection change it causes runs
    // table_changed, which looks the name up in this list.
    self->tables = names;
    // The page counts as complete at once, because a table left untouched needs no mapping.
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
    adw_combo_row_set_model(self->combo_row_tables, G_LIST_MODEL(names));  // selects the first: its table is shown
    g_object_unref(names);
    // Covers a first initialisation in which the selection signal did not fire: a counter still at
    // 0 means that no load was started. The combo row keeps the list alive after the unref above.
    if (g_list_model_get_n_items(G_LIST_MODEL(names)) > 0 && self->generation == 0) table_changed(self);
}

// Shown again after the user went Back and chose other tables (or another schema): the list follows.
// The mappings kept for tables still chosen stay; another schema's tables start afresh.
void shown(GtkWidget* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_COLUMNS_PAGE(page);
    // Before its first initialisation the page has no list to bring up to date; real_initialize
    // will make it.
    if (!self->assistant || !corvane_interface_assistants_base_page_get_is_initialized(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self))) return;
    const std::string now = table_choices(self);
    if (*self->made_from == now) return;
    // The edits are saved while the rows and `shown` still belong to the old list; both are
    // emptied below.
    if (self->changed) save_shown(self);
    // Left set, the flag would make table_changed save the emptied rows under an empty name.
    self->changed = FALSE;
    if (self->made_from->substr(0, self->made_from->find('\x1f')) != now.substr(0, now.find('\x1f'))) self->saved->clear();
    self->shown->clear();
    corvane_providers_contracts_table_model_clear(self->columns, FALSE);
    ++self->generation;  // a fill still running is for the old list
    real_initialize(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self));
    // The counter is above 0 by now, so real_initialize does not start a load itself. If the combo
    // row's signal already started one, this later load replaces it through the counter.
    if (g_list_model_get_n_items(G_LIST_MODEL(self->tables)) > 0) table_changed(self);
}

// A table of which no column is ticked would be written with nothing to show for it: Next says so.
gchar* real_refusal(CorvaneInterfaceAssistantsBasePage* page) {
    // Returns a new string with the reason to stay on the page, or null to let Next go on.
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_COLUMNS_PAGE(page);
    auto none_chosen = [](const std::string& name) {
        return g_strdup_printf(_("No column of %s is chosen: choose at least one, or leave the table out on the tables page."), name.c_str());
    };
    const guint rows = g_list_model_get_n_items(G_LIST_MODEL(self->columns));
    // The table on screen is judged by its live rows, since its saved text may be older than the
    // latest edits. With no rows listed, for instance while a load is running, this test is passed
    // over.
    if (!self->shown->empty() && rows > 0) {
        bool any = false;
        for (guint i = 0; i < rows && !any; i++) {
            auto row = adopt(pl::row_at(self->columns, i));
            any = pl::bool_at(row.get(), kState);
        }
        if (!any) return none_chosen(*self->shown);
    }
    const guint n = self->tables ? g_list_model_get_n_items(G_LIST_MODEL(self->tables)) : 0;
    for (guint i = 0; i < n; i++) {
        std::string name = gtk_string_list_get_string(self->tables, i);
        if (name == *self->shown) continue;
        auto found = self->saved->find(name);
        // Other tables are judged by their saved text. One without an entry was not edited and
        // passes; an empty entry means that its columns were all switched off.
        if (found != self->saved->end() && found->second.empty()) return none_chosen(name);
    }
    return nullptr;
}

// Writes "items#id=ID;orders#id=id,total=Sum" for two edited tables, in the map's name order. If
// no table was edited, COLUMNS becomes an empty text.
void real_completion(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_COLUMNS_PAGE(page);
    if (self->changed) {
        save_shown(self);
        self->changed = FALSE;
    }
    std::string text;
    // The mapping is already escaped by save_shown and must not be escaped again; only the table
    // name is escaped here.
    for (const auto& [name, mapping] : *self->saved) text += pl::escape(name) + "#" + mapping + ";";
    if (!text.empty()) text.pop_back();
    pl::set_option(options_of(self), "COLUMNS", text);
}

// Dispose may run more than once, and a load may still hold the page after it, so only the row
// list goes here; the map and strings wait for finalize.
void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_COLUMNS_PAGE(object);
    g_clear_object(&self->columns);
    G_OBJECT_CLASS(corvane_interface_assistants_export_columns_page_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_COLUMNS_PAGE(object);
    delete self->saved;
    delete self->shown;
    delete self->made_from;
    G_OBJECT_CLASS(corvane_interface_assistants_export_columns_page_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_export_columns_page_class_init(CorvaneInterfaceAssistantsExportColumnsPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->completion = real_completion;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->refusal = real_refusal;
}

// The assistant is not set yet at this point, so nothing here may read the options; work that
// needs them waits for real_initialize.
static void corvane_interface_assistants_export_columns_page_init(Self* self) {
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Mapping columns"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    self->saved = new std::map<std::string, std::string>;
    self->shown = new std::string;
    self->made_from = new std::string;
    pl::when_shown(GTK_WIDGET(self), shown);
    self->columns = pl::new_list({{"state", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN},
                                  {"source", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                  {"target", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING}});

    auto* group = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
    self->combo_row_tables = ADW_COMBO_ROW(adw_combo_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->combo_row_tables), _("Selected table"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(self->combo_row_tables), "x-office-document-symbolic");
    // Connected while the combo row has no model, so the first selection made in real_initialize
    // already reaches table_changed.
    g_signal_connect_swapped(self->combo_row_tables, "notify::selected", G_CALLBACK(table_changed), self);
    adw_preferences_group_add(group, GTK_WIDGET(self->combo_row_tables));
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(group));

    // The selection takes over the reference it is given; the extra one keeps `columns` owned by
    // the page as well.
    self->selection = gtk_single_selection_new(G_LIST_MODEL(g_object_ref(self->columns)));
    // Otherwise the selection would pick the first row by itself after each refill.
    gtk_single_selection_set_autoselect(self->selection, FALSE);
    self->mapping = GTK_COLUMN_VIEW(gtk_column_view_new(GTK_SELECTION_MODEL(self->selection)));
    gtk_column_view_set_show_column_separators(self->mapping, TRUE);
    gtk_column_view_set_show_row_separators(self->mapping, TRUE);
    gtk_column_view_set_enable_rubberband(self->mapping, FALSE);
    gtk_column_view_set_reorderable(self->mapping, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(self->mapping), "list");
    GtkColumnViewColumn* column = pl::add_switch_column(self->mapping, _("All/None"), kState, cell_changed, self);
    gtk_column_view_column_set_fixed_width(column, 80);
    gtk_column_view_column_set_resizable(column, FALSE);
    column = pl::add_text_column(self->mapping, _("Source column"), kSource, false, false);
    gtk_column_view_column_set_resizable(column, TRUE);
    gtk_column_view_column_set_expand(column, TRUE);
    column = pl::add_text_column(self->mapping, _("Target title"), kTarget, true, false, cell_changed, self);
    gtk_column_view_column_set_resizable(column, TRUE);
    gtk_column_view_column_set_expand(column, TRUE);
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_scrolled_window_set_has_frame(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(self->mapping));
    gtk_box_append(GTK_BOX(self), scrolled);

    auto* bottom = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
    self->switch_row_all = CORVANE_INTERFACE_COMPAT_SWITCH_ROW(corvane_interface_compat_switch_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->switch_row_all), _("All columns"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(self->switch_row_all), "applications-system-symbolic");
    self->all_handler = g_signal_connect_swapped(self->switch_row_all, "notify::active", G_CALLBACK(all_changed), self);
    adw_preferences_group_add(bottom, GTK_WIDGET(self->switch_row_all));
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(bottom));
}

Self* corvane_interface_assistants_export_columns_page_new(CorvaneInterfaceAssistantsExportExportAssistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_COLUMNS_PAGE(g_object_new(CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_COLUMNS_PAGE, nullptr));
    // Stored without a reference: the assistant holds the page, and a reference back would keep
    // both alive forever.
    self->assistant = assistant;
    return self;
}

CorvaneProvidersContractsTableModel* corvane_interface_assistants_export_columns_page_get_columns(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_COLUMNS_PAGE(self), nullptr);
    return self->columns;
}

// The rows change only when the load returns, so get_columns still gives the old table's rows
// right after this call.
void corvane_interface_assistants_export_columns_page_select_table(Self* self, guint position) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_COLUMNS_PAGE(self));
    adw_combo_row_set_selected(self->combo_row_tables, position);
}

void corvane_interface_assistants_export_columns_page_set_state(Self* self, guint position, gboolean state) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_COLUMNS_PAGE(self));
    auto row = adopt(pl::row_at(self->columns, position));
    if (!row) return;
    pl::set_bool_at(row.get(), kState, state);
    self->changed = TRUE;
    // Reports the row as replaced, so that the view binds it again and shows the new state.
    g_list_model_items_changed(G_LIST_MODEL(self->columns), position, 1, 1);
}

void corvane_interface_assistants_export_columns_page_set_target(Self* self, guint position, const gchar* target) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_COLUMNS_PAGE(self));
    auto row = adopt(pl::row_at(self->columns, position));
    if (!row) return;
    // A null title is stored as an empty one, which save_shown turns into the column's own name.
    pl::set_text_at(row.get(), kTarget, target ? target : "");
    self->changed = TRUE;
    g_list_model_items_changed(G_LIST_MODEL(self->columns), position, 1, 1);
}

void corvane_interface_assistants_export_columns_page_set_all(Self* self, gboolean all) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_COLUMNS_PAGE(self));
    // The rows are not touched here: the switch's notify::active runs all_changed, which sets them
    // and marks the table as edited.
    corvane_interface_compat_switch_row_set_active(self->switch_row_all, all);
}
