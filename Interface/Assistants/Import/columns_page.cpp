/*
 * Maps the columns of an imported file to those of a target table, and picks that table and how
 * its rows are written. The database, schema and table combos form a cascade: each choice refills
 * the next, and a chosen table has its columns read into the assistant's table object, from which
 * the target names and a proposed mapping are made. Each mapping row is an object whose target
 * notifies the page, which then looks for two sources sharing one column. Completion writes the
 * options and marks each fed table column with its source. The constructor must store the
 * assistant before any combo is filled.
 */
#include "Interface/Assistants/Import/columns_page.hpp"

#include <glib/gi18n-lib.h>
#include <string>
#include <vector>

#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Assistants/page_shown.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/value_object.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;

// ---------------------------------------------------------------- ColumnMapping

using Mapping = CorvaneInterfaceAssistantsImportColumnMapping;

// One row of the mapping list: a column of the file and the name of the table column it feeds.
// Both strings are owned and start as null. A null or empty target means the source feeds no
// column.
struct _CorvaneInterfaceAssistantsImportColumnMapping {
    GObject parent_instance;
    gchar* source;
    gchar* target;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsImportColumnMapping, corvane_interface_assistants_import_column_mapping, G_TYPE_OBJECT)

namespace {

// GObject reserves property id 0, so the real properties start at 1 and slot 0 of the array stays
// unused.
enum { MAP_PROP_0, MAP_PROP_SOURCE, MAP_PROP_TARGET, MAP_N_PROPS };
GParamSpec* map_props[MAP_N_PROPS];

void mapping_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMN_MAPPING(object);
    switch (id) {
        case MAP_PROP_SOURCE: g_value_set_string(value, self->source); break;
        case MAP_PROP_TARGET: g_value_set_string(value, self->target); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

void mapping_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMN_MAPPING(object);
    switch (id) {
        // Goes through the setter, which compares, copies and notifies, so a property write and a
        // direct call behave alike.
        case MAP_PROP_SOURCE: corvane_interface_assistants_import_column_mapping_set_source(self, g_value_get_string(value)); break;
        case MAP_PROP_TARGET: corvane_interface_assistants_import_column_mapping_set_target(self, g_value_get_string(value)); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

void mapping_finalize(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMN_MAPPING(object);
    g_free(self->source);
    g_free(self->target);
    G_OBJECT_CLASS(corvane_interface_assistants_import_column_mapping_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_import_column_mapping_class_init(CorvaneInterfaceAssistantsImportColumnMappingClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = mapping_get_property;
    oc->set_property = mapping_set_property;
    oc->finalize = mapping_finalize;
    // With explicit notify, GObject sends no signal of its own on a property write. The setters
    // send it, and only when the value differs, so listeners are not run for nothing.
    const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    map_props[MAP_PROP_SOURCE] = g_param_spec_string("source", nullptr, nullptr, nullptr, rw);
    map_props[MAP_PROP_TARGET] = g_param_spec_string("target", nullptr, nullptr, nullptr, rw);
    g_object_class_install_properties(oc, MAP_N_PROPS, map_props);
}

static void corvane_interface_assistants_import_column_mapping_init(Mapping*) {}

Mapping* corvane_interface_assistants_import_column_mapping_new(void) {
    return CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMN_MAPPING(g_object_new(CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_COLUMN_MAPPING, nullptr));
}

const gchar* corvane_interface_assistants_import_column_mapping_get_source(Mapping* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_COLUMN_MAPPING(self), nullptr);
    return self->source;
}

void corvane_interface_assistants_import_column_mapping_set_source(Mapping* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_COLUMN_MAPPING(self));
    // Null compares equal to null but differs from "". The early return also covers being handed
    // the object's own string, which would otherwise be freed before it is copied.
    if (g_strcmp0(self->source, value) == 0) return;
    g_free(self->source);
    self->source = g_strdup(value);
    g_object_notify_by_pspec(G_OBJECT(self), map_props[MAP_PROP_SOURCE]);
}

const gchar* corvane_interface_assistants_import_column_mapping_get_target(Mapping* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_COLUMN_MAPPING(self), nullptr);
    return self->target;
}

void corvane_interface_assistants_import_column_mapping_set_target(Mapping* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_COLUMN_MAPPING(self));
    // The same comparison as for the source. Here it matters more: each notification makes the
    // page search the whole mapping for conflicts again.
    if (g_strcmp0(self->target, value) == 0) return;
    g_free(self->target);
    self->target = g_strdup(value);
    g_object_notify_by_pspec(G_OBJECT(self), map_props[MAP_PROP_TARGET]);
}

// ---------------------------------------------------------------- ColumnsPage

using Self = CorvaneInterfaceAssistantsImportColumnsPage;

// Holds a std::string, so GObject's zeroed memory is not enough: the init function constructs this
// struct and finalize destroys it. The widgets are borrowed from the widget tree, while mappings
// and targets are references that dispose drops.
struct CorvaneInterfaceAssistantsImportColumnsPagePrivate {
    GtkColumnView* mapping;
    GtkSingleSelection* selection;
    GtkComboBoxText* combo_database;
    GtkComboBoxText* combo_schema;
    GtkComboBoxText* combo_table;
    GtkComboBoxText* combo_action;
    CorvaneInterfaceCompatSwitchRow* switch_inconvertible;
    CorvaneInterfaceCompatSwitchRow* switch_error_continue;
    // The rows of ColumnMapping objects; the selection shown in the view holds a reference of its
    // own.
    GListStore* mappings;
    // One list of target names shared by the combos of the target cells, so rebuilding it changes
    // the choices in each of them.
    GtkListStore* targets;
    CorvaneInterfaceAssistantsImportImportAssistant* assistant;  // owns the page
    // A counter, raised and lowered in pairs, so that one refill inside another would not lift the
    // block too early.
    gint filling;  // a combo being refilled runs no cascade until its new choice is made
    std::string made_from;  // the preview columns the mapping was made for
    GtkLabel* label_conflict;  // two columns of the file mapped to one of the table, named
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceAssistantsImportColumnsPage, corvane_interface_assistants_import_columns_page,
                           CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsImportColumnsPage, corvane_interface_assistants_import_columns_page)

namespace {

// Keys of data attached to objects: the first marks a table column with the source that feeds it,
// the second ties a target combo to its mapping row.
constexpr const char* kSource = "SOURCE";
constexpr const char* kRow = "ROW";

// This and the two accessors below go through the assistant, so they may be called only after the
// constructor has stored it.
GeeHashMap* options_of(Self* self) {
    return corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(priv(self)->assistant));
}

CorvaneBrennicContractsDatabaseIConnection* connection_of(Self* self) {
    return corvane_interface_assistants_import_import_assistant_get_connection(priv(self)->assistant);
}

CorvaneBrennicMetaModelMetaTable* table_of(Self* self) { return corvane_interface_assistants_import_import_assistant_get_table(priv(self)->assistant); }

void show_error(Self* self, const std::string& text) {
    GtkWindow* main = corvane::ui::main_window();
    corvane_interface_dialogs_message_box_error(main ? GTK_WIDGET(main) : GTK_WIDGET(self), text.c_str(), "");
}

// Gives "" both when nothing is active and when the active row is blank, so callers treat the two
// alike.
std::string active_text(GtkComboBoxText* combo) {
    CString text(gtk_combo_box_text_get_active_text(combo));
    return text ? text.get() : "";
}

// Keeps one entry for each column, even a null one, so that an index into the names is also an
// index into the table's column list. real_completion relies on this.
std::vector<std::string> column_names(CorvaneBrennicMetaModelMetaTable* table) {
    std::vector<std::string> names;
    if (!table) return names;
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(table);
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns));
    for (gint i = 0; i < n; i++) {
        auto column = adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        names.push_back(str_or(column ? corvane_brennic_meta_model_meta_object_get_name(column.get()) : nullptr));
    }
    return names;
}

std::string strip(const char* text) {
    CString copy(g_strdup(text ? text : ""));
    // Trims in place and returns the start of the copy. The std::string is built from it before
    // the copy is freed.
    return g_strstrip(copy.get());
}

// The column of `names` a target names: the one of that very name, else the first equal to it
// ignoring ASCII case; -1 for none. (Two columns "A" and "a" are each their own target.)
gint column_of(const std::vector<std::string>& names, const std::string& target) {
    // An empty target means "not mapped" and must not match a column whose name came out empty.
    if (target.empty()) return -1;
    // The exact pass has to finish before case is ignored. With names "ID" and "id", the target
    // "id" gives 1; one pass ignoring case would stop at 0.
    for (size_t i = 0; i < names.size(); i++)
        if (names[i] == target) return gint(i);
    for (size_t i = 0; i < names.size(); i++)
        if (g_ascii_strcasecmp(names[i].c_str(), target.c_str()) == 0) return gint(i);
    return -1;
}

}  // namespace

namespace {

// Fills `combo` from a listing and picks `selected`; without it, the first row when `first` is set,
// else nothing (the combo waits for the user's choice). True when the listing filled the combo.
bool fill_combo(Self* self, GtkComboBoxText* combo, const gchar* sql, gint column, const gchar* selected, bool first) {
    Error error;
    auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection_of(self), sql, FALSE, error.out()));
    if (!model) {
        CString text(g_strdup_printf(_("Execute SQL failed: %s"), error ? error->message : ""));
        if (error) show_error(self, text.get());
        return false;
    }
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(model.get()));
    if (n == 0) return false;
    // Clearing and appending can emit "changed" while the combo is half filled, and the handlers
    // would start queries for passing choices. They return early while this counter is above zero.
    priv(self)->filling++;
    gtk_combo_box_text_remove_all(combo);
    // For a listing of "a" and "b", selected "b" gives 1. Selected "c" gives 0 when `first` is
    // set, else -1, which leaves the combo without a choice.
    gint pick = first ? 0 : -1;
    for (guint i = 0; i < n; i++) {
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(G_LIST_MODEL(model.get()), i)));
        auto value = adopt(row ? corvane_providers_contracts_row_model_get_value_at(row.get(), column) : nullptr);
        CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        gtk_combo_box_text_append_text(combo, text ? text.get() : "");
        if (selected && *selected && g_strcmp0(text.get(), selected) == 0) pick = gint(i);
    }
    // Lowered before the choice is made, so that the "changed" of this one set_active call runs
    // the cascade to the next combo.
    priv(self)->filling--;
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), pick);
    return true;
}

}  // namespace

void corvane_interface_assistants_import_columns_page_load_database_meta(Self* self, GtkComboBoxText* combo, const gchar* sql, gint column,
                                                                          const gchar* selected) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_COLUMNS_PAGE(self));
    // Passes `first` as true, so a listing without the wanted name settles on its first row and
    // the cascade goes on.
    fill_combo(self, combo, sql, column, selected, true);
}

namespace {

// Two rows feeding one column of the table: a column takes one value a row, so one of the two would
// be dropped. Names the first such pair; "" when every target has one source at most.
std::string mapping_conflict(Self* self) {
    // The list is null once dispose has run, and then there is nothing to compare.
    GListModel* mappings = G_LIST_MODEL(priv(self)->mappings);
    const guint n = mappings ? g_list_model_get_n_items(mappings) : 0;
    const std::vector<std::string> names = column_names(table_of(self));
    std::vector<std::pair<gint, std::string>> seen;  // (column, source)
    for (guint i = 0; i < n; i++) {
        auto row = adopt(static_cast<Mapping*>(g_list_model_get_item(mappings, i)));
        const gint column = column_of(names, strip(row->target));
        if (column < 0) continue;
        // For rows a to id, b to name and c to id, the third finds the index of id already seen
        // and the message names a and c.
        for (const auto& [other, source] : seen) {
            if (other != column) continue;
            CString text(g_strdup_printf(_("The file's columns “%s” and “%s” are both mapped to the column “%s”."), source.c_str(),
                                         str_or(row->source), names[size_t(column)].c_str()));
            return text.get();
        }
        seen.emplace_back(column, str_or(row->source));
    }
    return "";
}

void show_conflict(Self* self) {
    GtkLabel* label = priv(self)->label_conflict;
    // The label is made late in the init function; before that there is nowhere to show a
    // conflict.
    if (!label) return;
    const std::string conflict = mapping_conflict(self);
    const std::string text =
        conflict.empty() ? conflict : conflict + " " + _("A column of the table takes the values of one column of the file: map one of them elsewhere.");
    gtk_label_set_text(label, text.c_str());
    // Hidden when there is no conflict, so the empty label takes no room.
    gtk_widget_set_visible(GTK_WIDGET(label), !text.empty());
}

// Runs for each changed target, whether it was set by the user in a cell or by the code that
// proposes a mapping.
void target_notified(GObject*, GParamSpec*, Self* self) { show_conflict(self); }

// Fills a combo and preselects the value that the options hold under `key`.
void load(Self* self, GtkComboBoxText* combo, const std::string& sql, gint column, const char* key) {
    corvane_interface_assistants_import_columns_page_load_database_meta(self, combo, sql.c_str(), column,
                                                                         pl::option(options_of(self), key).c_str());
}

// Clearing the shared list takes the active row away from the combos bound to it, which may write
// a null target into their rows. Callers therefore set the targets again and have the cells bound
// anew afterwards.
void rebuild_targets(Self* self, const std::vector<std::string>& names) {
    gtk_list_store_clear(priv(self)->targets);
    GtkTreeIter iter;
    // The blank first row is the choice that leaves a source column unmapped; it is also what a
    // cell selects for an empty target.
    gtk_list_store_insert_with_values(priv(self)->targets, &iter, -1, 0, "", -1);
    for (const auto& name : names) gtk_list_store_insert_with_values(priv(self)->targets, &iter, -1, 0, name.c_str(), -1);
}

bool has_table(Self* self) { return !active_text(priv(self)->combo_table).empty(); }

// Next leads on from this page only to a table the user has: the one the import was started from,
// or one picked here.
void update_next(Self* self) {
    auto* assistant = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(priv(self)->assistant);
    const guint index = corvane_interface_assistants_assistant_get_index(assistant);
    // The Next button belongs to the assistant and is shared by its pages, so it is touched only
    // while this page is the current one.
    if (corvane_interface_assistants_assistant_get_page(assistant, index) != CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self)) return;
    gtk_widget_set_sensitive(corvane_interface_assistants_assistant_get_button_next(assistant), has_table(self));
}

// No target table: no target columns, and no source column fed into one.
void wait_for_table(Self* self) {
    if (auto* table = table_of(self)) {
        // The table object stays in place and is emptied, so code that asks the assistant for it
        // finds no columns of an earlier choice.
        gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(table)));
        corvane_brennic_meta_model_meta_object_set_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(table), "");
        corvane_brennic_meta_model_meta_object_set_schema(CORVANE_BRENNIC_META_MODEL_META_OBJECT(table), active_text(priv(self)->combo_schema).c_str());
    }
    rebuild_targets(self, {});
    GListModel* mappings = G_LIST_MODEL(priv(self)->mappings);
    const guint n = g_list_model_get_n_items(mappings);
    for (guint i = 0; i < n; i++) {
        auto row = adopt(static_cast<Mapping*>(g_list_model_get_item(mappings, i)));
        // Targets left over from an earlier table would name columns that are no longer offered.
        corvane_interface_assistants_import_column_mapping_set_target(row.get(), "");
    }
    // Reports all n rows as replaced by n rows. The target cells do not watch their row, so this
    // is what makes them show the new values.
    g_list_model_items_changed(mappings, 0, n, n);
    update_next(self);
}

// Reads the chosen table's columns into the assistant's table object, then offers them as targets
// and proposes a mapping. It is connected to the combo but also called directly, with a null
// combo, by real_initialize and the schema handler.
void combo_table_changed_handler(GtkComboBox*, Self* self) {
    if (priv(self)->filling) return;
    auto* table = table_of(self);
    if (!table) return;
    if (!has_table(self)) {
        wait_for_table(self);
        return;
    }
    // The old columns go before the new ones are read, so those of two tables are not mixed in one
    // list.
    gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(table)));
    // Name and schema are set before the fill, because the adapter is given just this object to
    // know which table to read.
    corvane_brennic_meta_model_meta_object_set_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(table), active_text(priv(self)->combo_table).c_str());
    corvane_brennic_meta_model_meta_object_set_schema(CORVANE_BRENNIC_META_MODEL_META_OBJECT(table), active_text(priv(self)->combo_schema).c_str());
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection_of(self)));
    if (!adapter) return;
    Error error;
    if (!corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), table, TRUE, error.out())) {
        show_error(self, std::string("load table columns failed: ") + (error ? error->message : ""));
        return;
    }
    rebuild_targets(self, column_names(table));
    // While the page is being constructed there are no mapping rows yet. real_initialize calls
    // this handler again once it has added them.
    if (g_list_model_get_n_items(G_LIST_MODEL(priv(self)->mappings)) > 0) corvane_interface_assistants_import_columns_page_update_target_columns(self);
    update_next(self);
}

void combo_schema_changed_handler(GtkComboBox*, Self* self) {
    if (priv(self)->filling) return;
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection_of(self)));
    if (!statement) return;
    gint column = 0;
    std::string database = active_text(priv(self)->combo_database), schema = active_text(priv(self)->combo_schema);
    CString sql(corvane_brennic_contracts_database_istatement_show_tables(statement.get(), database.c_str(), schema.c_str(), &column));
    if (!sql || !*sql.get()) return;
    // The table the import was started from, when this schema holds it; else none until the user
    // picks one: the import never aims at a table the user did not choose.
    const bool filled = fill_combo(self, priv(self)->combo_table, sql.get(), column, pl::option(options_of(self), "TABLENAME").c_str(), false);
    // With no table picked, the cleared combo goes from no choice to no choice and may emit no
    // "changed". The handler is run by hand so that the old target columns are dropped and Next is
    // updated.
    if (filled && !has_table(self)) combo_table_changed_handler(nullptr, self);
}

void combo_database_changed_handler(GtkComboBox*, Self* self) {
    if (priv(self)->filling) return;
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection_of(self)));
    if (!statement) return;
    gint column = 0;
    std::string database = active_text(priv(self)->combo_database);
    CString sql(corvane_brennic_contracts_database_istatement_show_table_schemas(statement.get(), database.c_str(), &column));
    // When the statement gives SQL to list schemas, filling the combo picks one and its "changed"
    // goes on to the tables.
    if (sql && *sql.get()) {
        load(self, priv(self)->combo_schema, sql.get(), column, "SCHEMA");
        return;
    }
    // Without such SQL a single blank schema stands in. Making it active emits "changed", so the
    // schema handler still runs and lists the tables with "" as the schema.
    gtk_combo_box_text_remove_all(priv(self)->combo_schema);
    gtk_combo_box_text_append_text(priv(self)->combo_schema, "");
    gtk_combo_box_set_active(GTK_COMBO_BOX(priv(self)->combo_schema), 0);
}

// ---- Target cells: a combo over the target names, writing its choice into the row.
void target_combo_changed(GtkComboBox* combo, Self*) {
    // Set by the bind handler; a combo that was never bound has no row to write to.
    auto* row = static_cast<Mapping*>(g_object_get_data(G_OBJECT(combo), kRow));
    if (!row) return;
    // Null when no row is active, which g_strcmp0 and the setter both accept.
    const char* id = gtk_combo_box_get_active_id(combo);
    if (g_strcmp0(row->target, id) != 0) corvane_interface_assistants_import_column_mapping_set_target(row, id);
}

void column_target_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    // The same model goes into each cell's combo, so one rebuild of the list serves them all.
    GtkWidget* combo = gtk_combo_box_new_with_model(GTK_TREE_MODEL(priv(self)->targets));
    // Column 0 is both the id and the text shown, so the active id is the target column's name
    // itself.
    gtk_combo_box_set_id_column(GTK_COMBO_BOX(combo), 0);
    GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), renderer, TRUE);
    gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(combo), renderer, "text", 0);
    gtk_list_item_set_child(item, combo);
}

// Cells are reused for other rows, so binding first cuts the old link, then sets the row and its
// choice, and only then listens again.
void column_target_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    auto* row = static_cast<Mapping*>(gtk_list_item_get_item(item));
    GtkWidget* combo = gtk_list_item_get_child(item);
    if (!row || !GTK_IS_COMBO_BOX(combo)) return;
    // Without this, setting the choice below could write back into the row being bound, and each
    // new bind would add one more handler.
    g_signal_handlers_disconnect_by_func(combo, reinterpret_cast<gpointer>(target_combo_changed), self);
    // The combo holds a reference to its row until the next bind replaces it, so the handler
    // cannot meet a freed row.
    g_object_set_data_full(G_OBJECT(combo), kRow, g_object_ref(row), g_object_unref);
    // A target that is not in the list selects nothing, so the cell does not keep showing the
    // choice of the row it held before.
    if (!gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), row->target ? row->target : "")) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), -1);
    g_signal_connect(combo, "changed", G_CALLBACK(target_combo_changed), self);
}

void column_source_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_list_item_set_child(item, label);
}

void column_source_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    auto* row = static_cast<Mapping*>(gtk_list_item_get_item(item));
    GtkWidget* label = gtk_list_item_get_child(item);
    if (row && GTK_IS_LABEL(label)) gtk_label_set_text(GTK_LABEL(label), str_or(row->source));
}

// The source columns of the preview: what the mapping is made for ("" without a preview).
std::string preview_columns(Self* self) {
    auto* model = corvane_interface_assistants_import_import_assistant_get_model(priv(self)->assistant);
    if (!model) return "";
    // The leading "+" tells a preview without columns ("+") from no preview at all ("").
    std::string out = "+";
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model);
    for (gint i = 0, n = columns ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns)) : 0; i < n; i++) {
        auto column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        out += str_or(corvane_providers_contracts_column_model_get_name(column.get()));
        // The separator keeps different splits apart: one column "ab" and two columns "a" and "b"
        // would otherwise both give "+ab".
        out += '\x1f';
    }
    return out;
}

// Rebuilds the mapping from the preview: one row for each file column, then the table handler
// proposes the targets. Earlier choices in the list are lost, which is why shown calls this only
// when the columns differ.
void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMNS_PAGE(page);
    auto* model = corvane_interface_assistants_import_import_assistant_get_model(priv(self)->assistant);
    // Remembered here so that shown can later tell whether the preview still has the columns this
    // mapping was made for.
    priv(self)->made_from = preview_columns(self);
    g_list_store_remove_all(priv(self)->mappings);
    if (model) {
        GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model);
        gint n = columns ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns)) : 0;
        for (gint i = 0; i < n; i++) {
            auto column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
            auto mapping = adopt(corvane_interface_assistants_import_column_mapping_new());
            corvane_interface_assistants_import_column_mapping_set_source(mapping.get(),
                                                                          str_or(corvane_providers_contracts_column_model_get_name(column.get())));
            // Connected through the page object, so the handler is dropped when the page is
            // finalized even if a row lives longer.
            g_signal_connect_object(mapping.get(), "notify::target", G_CALLBACK(target_notified), self, GConnectFlags(0));
            g_list_store_append(priv(self)->mappings, mapping.get());
        }
        // Called directly because the combo's choice has not changed and emits nothing. It reads
        // the columns again and, now that there are rows, proposes their targets.
        combo_table_changed_handler(nullptr, self);
    }
    show_conflict(self);
    // Completed even with no table or with a conflict; update_next and real_refusal are what hold
    // the user back in those cases.
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

// Shown again after the preview was read from another file whose columns differ: the mapping is made
// again for them, so the run never reads a file through the mapping of another.
void shown(GtkWidget* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMNS_PAGE(page);
    // The first showing is left alone until the page has been initialized; from then on this
    // handler watches for a changed preview.
    if (!priv(self)->assistant || !corvane_interface_assistants_base_page_get_is_initialized(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self))) return;
    if (priv(self)->made_from != preview_columns(self)) real_initialize(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self));
    // Run on each showing, as the Next button may have been left in another state by another page.
    update_next(self);
}

// Next leads on to a table chosen, each of whose columns takes one column of the file at most.
gchar* real_refusal(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMNS_PAGE(page);
    if (!has_table(self)) return g_strdup(_("Choose the target table first."));
    const std::string conflict = mapping_conflict(self);
    return conflict.empty() ? nullptr : g_strdup(conflict.c_str());
}

// Writes the target and the choices, and marks each target column with the source that feeds it.
// The marks of an earlier pass are cleared first, so a column unmapped since is fed no more.
void real_completion(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMNS_PAGE(page);
    GeeHashMap* options = options_of(self);
    auto* table = table_of(self);
    GeeArrayList* columns = table ? corvane_brennic_meta_model_meta_table_get_columns(table) : nullptr;
    gint n_columns = columns ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns)) : 0;
    // The marks live on the column objects, which outlast one pass through the page when the user
    // goes back and forth.
    for (gint i = 0; i < n_columns; i++) {
        auto column = adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        if (column) g_object_set_data(column.get(), kSource, nullptr);
    }
    std::string list;
    const std::vector<std::string> names = column_names(table);
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(priv(self)->mappings));
    for (guint i = 0; i < n; i++) {
        auto row = adopt(static_cast<Mapping*>(g_list_model_get_item(G_LIST_MODEL(priv(self)->mappings), i)));
        // Each file column goes into the list in file order, mapped or not. The mapping itself
        // travels in the marks on the table's columns.
        list += str_or(row->source);
        list += ",";
        // Uses the same lookup as mapping_conflict, so what was checked for conflicts is what gets
        // marked.
        const gint c = column_of(names, strip(row->target));
        if (c < 0 || c >= n_columns) continue;
        auto column = adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), c)));
        // The column gets its own copy of the name, freed when the mark is replaced or the column
        // goes away, so it does not depend on the mapping row.
        if (column) g_object_set_data_full(column.get(), kSource, g_strdup(str_or(row->source)), g_free);
    }
    if (!list.empty()) list.pop_back();
    pl::set_option(options, "COLUMNS", list);
    pl::set_option(options, "DATABASE", active_text(priv(self)->combo_database));
    pl::set_option(options, "SCHEMA", active_text(priv(self)->combo_schema));
    pl::set_option(options, "TABLENAME", active_text(priv(self)->combo_table));
    const char* action = gtk_combo_box_get_active_id(GTK_COMBO_BOX(priv(self)->combo_action));
    // Falls back to "append" when no action is active.
    pl::set_option(options, "ACTION", action ? action : "append");
    pl::set_option(options, "CONTINUE", corvane_interface_compat_switch_row_get_active(priv(self)->switch_error_continue) ? "true" : "false");
    pl::set_option(options, "INCONVERTIBLE", corvane_interface_compat_switch_row_get_active(priv(self)->switch_inconvertible) ? "null" : "default");
}

void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMNS_PAGE(object);
    // Drops the page's own references and sets them to null, so a repeated dispose does no harm;
    // mapping_conflict tests for this null.
    g_clear_object(&priv(self)->mappings);
    g_clear_object(&priv(self)->targets);
    G_OBJECT_CLASS(corvane_interface_assistants_import_columns_page_parent_class)->dispose(object);
}

GtkComboBoxText* labelled_combo(GtkBox* box, const char* title, GCallback handler, Self* self) {
    GtkWidget* cell = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_widget_set_hexpand(cell, TRUE);
    gtk_box_append(GTK_BOX(cell), gtk_label_new(title));
    auto* combo = GTK_COMBO_BOX_TEXT(gtk_combo_box_text_new());
    gtk_widget_set_hexpand(GTK_WIDGET(combo), TRUE);
    // Connected while the combo is still empty, so the first fill already runs the cascade.
    if (handler) g_signal_connect(combo, "changed", handler, self);
    gtk_box_append(GTK_BOX(cell), GTK_WIDGET(combo));
    gtk_box_append(box, cell);
    return combo;
}

// Builds a view column whose cells are made by `setup` and filled by `bind`. Both are connected
// before the column joins the view, so the first cells are served too.
GtkColumnViewColumn* add_column(GtkColumnView* view, const char* title, GCallback setup, GCallback bind, gpointer data) {
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    g_signal_connect(factory, "setup", setup, data);
    g_signal_connect(factory, "bind", bind, data);
    GtkColumnViewColumn* column = gtk_column_view_column_new(title, factory);
    gtk_column_view_column_set_resizable(column, TRUE);
    gtk_column_view_column_set_expand(column, TRUE);
    gtk_column_view_append_column(view, column);
    // The view took its own reference on append, so the local one is dropped. The returned pointer
    // is borrowed and valid as long as the view keeps the column.
    g_object_unref(column);
    return column;
}

}  // namespace

static void columns_page_finalize(GObject* object) {
    // Done in finalize rather than dispose: an object may still be used after dispose, and dispose
    // can run twice, while the private struct must be destroyed exactly once.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMNS_PAGE(object)));
    G_OBJECT_CLASS(corvane_interface_assistants_import_columns_page_parent_class)->finalize(object);
}

static void corvane_interface_assistants_import_columns_page_class_init(CorvaneInterfaceAssistantsImportColumnsPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = columns_page_finalize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->completion = real_completion;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->refusal = real_refusal;
}

static void corvane_interface_assistants_import_columns_page_init(Self* self) {
    // Must come before anything that touches the private data, since made_from needs its
    // constructor run.
    auto* p = corvane::priv_construct(priv(self));
    pl::when_shown(GTK_WIDGET(self), shown);
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Mapping columns"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    p->targets = gtk_list_store_new(1, G_TYPE_STRING);
    p->mappings = g_list_store_new(CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_COLUMN_MAPPING);

    GtkWidget* names = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    // The three combos are made in the order of the cascade, and each handler uses the combos to
    // its right.
    p->combo_database = labelled_combo(GTK_BOX(names), _("Database"), G_CALLBACK(combo_database_changed_handler), self);
    p->combo_schema = labelled_combo(GTK_BOX(names), _("Schema"), G_CALLBACK(combo_schema_changed_handler), self);
    p->combo_table = labelled_combo(GTK_BOX(names), _("Table"), G_CALLBACK(combo_table_changed_handler), self);
    gtk_box_append(GTK_BOX(self), names);

    // The selection takes over a reference, hence the added one. The column view in turn takes
    // over the selection, so the page's pointer to it is borrowed.
    p->selection = gtk_single_selection_new(G_LIST_MODEL(g_object_ref(p->mappings)));
    p->mapping = GTK_COLUMN_VIEW(gtk_column_view_new(GTK_SELECTION_MODEL(p->selection)));
    add_column(p->mapping, _("Source column"), G_CALLBACK(column_source_setup_handler), G_CALLBACK(column_source_bind_handler), nullptr);
    add_column(p->mapping, _("Target column"), G_CALLBACK(column_target_setup_handler), G_CALLBACK(column_target_bind_handler), self);
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_widget_set_size_request(scrolled, -1, 200);
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(p->mapping));
    gtk_box_append(GTK_BOX(self), scrolled);
    p->label_conflict = GTK_LABEL(gtk_label_new(nullptr));
    gtk_label_set_xalign(p->label_conflict, 0);
    gtk_label_set_wrap(p->label_conflict, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(p->label_conflict), "error");
    gtk_widget_set_visible(GTK_WIDGET(p->label_conflict), FALSE);
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(p->label_conflict));

    auto* group = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _("Import action"));
    p->combo_action = GTK_COMBO_BOX_TEXT(gtk_combo_box_text_new());
    gtk_widget_set_valign(GTK_WIDGET(p->combo_action), GTK_ALIGN_CENTER);
    // Each pair is an id and its label. The ids are the values written to ACTION, so they must
    // stay as they are when a label is reworded. The first one is the default.
    const std::pair<const char*, const char*> actions[] = {
        {"append", _("Append: add records to the destination table")},
        {"update", _("Update: update records in the table where matching from source")},
        {"merge", _("Merge: update if records exist in the table, or append them")},
        {"delete", _("Delete: delete records in table where matching from source")},
        {"replace", _("Replace: delete all records in destination table, then append all records")}};
    for (const auto& [id, label] : actions) gtk_combo_box_text_append(p->combo_action, id, label);
    gtk_combo_box_set_active(GTK_COMBO_BOX(p->combo_action), 0);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), GTK_WIDGET(p->combo_action));
    adw_preferences_group_add(group, row);
    p->switch_inconvertible = CORVANE_INTERFACE_COMPAT_SWITCH_ROW(corvane_interface_compat_switch_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(p->switch_inconvertible), _("Insert inconvertible values as null"));
    adw_preferences_group_add(group, GTK_WIDGET(p->switch_inconvertible));
    p->switch_error_continue = CORVANE_INTERFACE_COMPAT_SWITCH_ROW(corvane_interface_compat_switch_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(p->switch_error_continue), _("Continue on error"));
    adw_preferences_group_add(group, GTK_WIDGET(p->switch_error_continue));
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(group));
}

// Takes the type as an argument so that a derived page can be built through it as well. The combos
// are filled here, before the page is initialized, so the mapping list is still empty while the
// first cascade runs.
Self* corvane_interface_assistants_import_columns_page_construct(GType object_type, CorvaneInterfaceAssistantsImportImportAssistant* assistant) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_COLUMNS_PAGE), nullptr);
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_COLUMNS_PAGE(g_object_new(object_type, nullptr));
    auto* p = priv(self);
    // The init function has run without an assistant; from here on the accessors work.
    p->assistant = assistant;
    GeeHashMap* options = options_of(self);
    auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names(
        pl::option(options, "DATABASE").c_str(), pl::option(options, "SCHEMA").c_str(), pl::option(options, "TABLENAME").c_str()));
    // Set before the combos are filled, because the cascade ends in combo_table_changed_handler,
    // which returns early when the assistant has no table.
    corvane_interface_assistants_import_import_assistant_set_table(assistant, table.get());
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection_of(self));
    if (server && g_strcmp0(corvane_providers_contracts_server_get_provider(server), "ODBC") == 0) return self;
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection_of(self)));
    if (!statement) return self;
    gint column = 0;
    CString sql(corvane_brennic_contracts_database_istatement_show_databases(statement.get(), &column));
    if (!sql || !*sql.get()) {
        p->filling++;
        gtk_combo_box_text_append_text(p->combo_database, server ? str_or(corvane_providers_contracts_server_get_initial(server)) : "");
        p->filling--;
        return self;
    }
    // Opened on no database, the listing starts at the connection's own: the one the import writes into.
    std::string database = pl::option(options, "DATABASE");
    if (database.empty()) {
        CString own(corvane_interface_assistants_import_import_assistant_own_database(assistant));
        database = own ? own.get() : "";
    }
    // Making a database active here runs the whole cascade before the call returns: schemas, then
    // tables, then the columns of the table if TABLENAME is listed. A database that is not listed
    // gives way to the first one.
    corvane_interface_assistants_import_columns_page_load_database_meta(self, p->combo_database, sql.get(), column, database.c_str());
    return self;
}

Self* corvane_interface_assistants_import_columns_page_new(CorvaneInterfaceAssistantsImportImportAssistant* assistant) {
    return corvane_interface_assistants_import_columns_page_construct(CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_COLUMNS_PAGE, assistant);
}

// The list is borrowed and live: setting a target on one of its rows updates the conflict message.
GListModel* corvane_interface_assistants_import_columns_page_get_mappings(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_COLUMNS_PAGE(self), nullptr);
    return G_LIST_MODEL(priv(self)->mappings);
}

// First by name: each source column whose stripped name is a column's gets it (the first such source
// when two have that name). Then by position: a source column still without a target gets the
// column at its place, unless that column feeds from another source already. A column of the table
// is never proposed for two source columns, which would drop the values of one of them.
void corvane_interface_assistants_import_columns_page_update_target_columns(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_COLUMNS_PAGE(self));
    std::vector<std::string> names = column_names(table_of(self));
    GListModel* mappings = G_LIST_MODEL(priv(self)->mappings);
    const guint n = g_list_model_get_n_items(mappings);
    // Proposals are gathered here first and written to the rows at the end, so both passes work on
    // the full picture of what is taken.
    std::vector<std::string> targets(n);
    std::vector<bool> taken(names.size(), false);
    // The match is exact apart from blanks around the source name. With sources "id", "note", "x"
    // and table columns "note", "id", "x2", this pass gives id to "id" and note to "note" and
    // leaves "x" open.
    for (guint i = 0; i < n; i++) {
        auto row = adopt(static_cast<Mapping*>(g_list_model_get_item(mappings, i)));
        const std::string source = strip(row->source);
        for (size_t k = 0; k < names.size(); k++)
            if (names[k] == source && !taken[k]) {
                targets[i] = names[k];
                taken[k] = true;
                break;
            }
    }
    // In that example "x" stands third and gets "x2". With sources "a", "b" and columns "b", "c",
    // the name pass gives b to "b", so "a" finds the first place taken and stays unmapped.
    for (guint i = 0; i < n; i++)
        if (targets[i].empty() && i < names.size() && !taken[i]) {
            targets[i] = names[i];
            taken[i] = true;
        }
    for (guint i = 0; i < n; i++) {
        auto row = adopt(static_cast<Mapping*>(g_list_model_get_item(mappings, i)));
        // A source without a proposal gets "", which overwrites a target from an earlier table or
        // an earlier choice.
        corvane_interface_assistants_import_column_mapping_set_target(row.get(), targets[i].c_str());
    }
    g_list_model_items_changed(mappings, 0, n, n);
    // The setters already ran this check against half-updated rows, and not at all where no target
    // changed. This call judges the finished mapping.
    show_conflict(self);
}

namespace {
// Makes the row with this exact text active and tells whether there was one; without a match the
// combo is left alone. The rows are walked because the combo's own choice by id would need ids,
// which these rows do not have.
bool pick_text(GtkComboBoxText* combo, const char* text) {
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    GtkTreeIter iter;
    gint index = 0;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter), index++) {
        gchar* value = nullptr;
        gtk_tree_model_get(model, &iter, 0, &value, -1);
        bool same = g_strcmp0(value, text) == 0;
        // gtk_tree_model_get returns a copy of the string, so it is freed here on each turn,
        // before the loop can go on or return.
        g_free(value);
        if (!same) continue;
        // A new choice emits "changed" and runs the cascade; a row already active is left alone
        // and queries nothing again.
        if (gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) != index) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), index);
        return true;
    }
    return false;
}
}  // namespace

// The order matters: choosing a database refills the schemas and choosing a schema refills the
// tables, both before the call returns, so each later name is looked up in the new rows. A null
// argument leaves its combo as the cascade set it.
void corvane_interface_assistants_import_columns_page_select(Self* self, const gchar* database, const gchar* schema, const gchar* table) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_COLUMNS_PAGE(self));
    if (database) pick_text(priv(self)->combo_database, database);
    if (schema) pick_text(priv(self)->combo_schema, schema);
    if (table) pick_text(priv(self)->combo_table, table);
}

void corvane_interface_assistants_import_columns_page_set_action(Self* self, const gchar* action) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_COLUMNS_PAGE(self));
    // Expects one of the ids listed in the init function. An unknown id leaves the choice as it
    // was, and null clears it, which real_completion writes as "append".
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(priv(self)->combo_action), action);
}

// Changes the two switches only; real_completion turns them into INCONVERTIBLE ("null" or
// "default") and CONTINUE ("true" or "false").
void corvane_interface_assistants_import_columns_page_set_switches(Self* self, gboolean inconvertible, gboolean error_continue) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_COLUMNS_PAGE(self));
    corvane_interface_compat_switch_row_set_active(priv(self)->switch_inconvertible, inconvertible);
    corvane_interface_compat_switch_row_set_active(priv(self)->switch_error_continue, error_continue);
}
