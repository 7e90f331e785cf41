/*
 * Turns the selected rows of a grid into clipboard text: plain text, delimited values, PHP, Lua,
 * JSON or SQL. The interface's accessors ask the implementing object for its table model,
 * selection and column names. Row copies follow one path: selected_rows maps the selection to rows
 * of the table model, a CellReader over that model reads the cells, a copy:: function builds the
 * text, and grid_services puts it on the clipboard. An empty result leaves the clipboard alone,
 * except for a header-only copy. A separate function finds the columns that identify a row of a
 * table.
 */
#include "Interface/DataGrid/icopyable.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Common/ref.hpp"
#include "Interface/DataGrid/copy_formats.hpp"
#include "Interface/DataGrid/exact_rows.hpp"
#include "Interface/DataGrid/grid_cells.hpp"
#include "Interface/DataGrid/grid_services.hpp"
#include "Interface/DataGrid/sort_model.hpp"

using namespace corvane;
namespace grid = corvane::quillet::grid;
namespace copy = corvane::quillet::grid::copy;

using Self = CorvaneInterfaceDataGridICopyable;

// Registers the enum type on the first call and returns the stored id after that;
// g_once_init_enter lets one thread register while others wait.
GType corvane_interface_data_grid_icopyable_data_action_get_type(void) {
    static gsize type = 0;
    if (g_once_init_enter(&type)) {
        // Static because GObject keeps a pointer to this table instead of copying it. The entry of
        // zeros ends it.
        static const GEnumValue values[] = {
            {CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_DATA_ACTION_DATA_ONLY, "CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_DATA_ACTION_DATA_ONLY", "data-only"},
            {CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_DATA_ACTION_COLUMN_ONLY, "CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_DATA_ACTION_COLUMN_ONLY", "column-only"},
            {CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_DATA_ACTION_COLUMN_DATA, "CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_DATA_ACTION_COLUMN_DATA", "column-data"},
            {0, nullptr, nullptr}};
        g_once_init_leave(&type, g_enum_register_static("CorvaneInterfaceDataGridICopyableDataAction", values));
    }
    return GType(type);
}

// The only prerequisite is GObject, so an implementer need not be a widget; copy_sql tests for
// that before it shows an error.
G_DEFINE_INTERFACE(CorvaneInterfaceDataGridICopyable, corvane_interface_data_grid_icopyable, G_TYPE_OBJECT)

static const gchar* const* real_get_keys(Self*) { return nullptr; }

// The three name lists default to null, which copy_sql reads as an empty list, so an implementer
// fills in only those it has. get_shadow and get_selection get no default here; their accessors
// return null when the slot is unset.
static void corvane_interface_data_grid_icopyable_default_init(CorvaneInterfaceDataGridICopyableInterface* iface) {
    iface->get_keys = real_get_keys;
    iface->get_identity = real_get_keys;
    iface->get_generated = real_get_keys;
    auto flags = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    g_object_interface_install_property(
        iface, g_param_spec_object("shadow", "shadow", "shadow", CORVANE_PROVIDERS_CONTRACTS_TYPE_TABLE_MODEL, flags));
    g_object_interface_install_property(
        iface, g_param_spec_object("selection", "selection", "selection", GTK_TYPE_MULTI_SELECTION, flags));
}

#define IFACE(self) CORVANE_INTERFACE_DATA_GRID_ICOPYABLE_GET_IFACE(self)

// Null when the implementer has no model to give or leaves the slot unset. The row copies then
// stop without touching the clipboard.
CorvaneProvidersContractsTableModel* corvane_interface_data_grid_icopyable_get_shadow(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self), nullptr);
    return IFACE(self)->get_shadow ? IFACE(self)->get_shadow(self) : nullptr;
}

// A null result counts as no selected rows in selected_rows.
GtkMultiSelection* corvane_interface_data_grid_icopyable_get_selection(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self), nullptr);
    return IFACE(self)->get_selection ? IFACE(self)->get_selection(self) : nullptr;
}

const gchar* const* corvane_interface_data_grid_icopyable_get_identity(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self), nullptr);
    return IFACE(self)->get_identity ? IFACE(self)->get_identity(self) : nullptr;
}

const gchar* const* corvane_interface_data_grid_icopyable_get_generated(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self), nullptr);
    return IFACE(self)->get_generated ? IFACE(self)->get_generated(self) : nullptr;
}

const gchar* const* corvane_interface_data_grid_icopyable_get_keys(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self), nullptr);
    return IFACE(self)->get_keys ? IFACE(self)->get_keys(self) : nullptr;
}

namespace {

// Model positions of the selected rows, in ascending order of their grid position. Positions name
// rows through the selection's own model, so a sorted grid copies the rows the user selected.
copy::Rows selected_rows(Self* self, CorvaneProvidersContractsTableModel* shadow) {
    copy::Rows rows;
    GtkMultiSelection* selection = corvane_interface_data_grid_icopyable_get_selection(self);
    if (!selection || !shadow) return rows;
    GListModel* shown = gtk_multi_selection_get_model(selection);
    // The sort model can translate positions only when it sits directly on shadow; otherwise its
    // source positions would name rows of another model.
    auto* sorted = shown && CORVANE_INTERFACE_DATA_GRID_IS_SORT_MODEL(shown) &&
                           corvane_interface_data_grid_sort_model_get_model(CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(shown)) ==
                               G_LIST_MODEL(shadow)
                       ? CORVANE_INTERFACE_DATA_GRID_SORT_MODEL(shown)
                       : nullptr;
    // The call returns a reference of our own, released after the loop.
    GtkBitset* set = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(selection));
    rows.reserve(size_t(gtk_bitset_get_size(set)));
    GtkBitsetIter iter;
    guint position;
    // An empty set ends the loop before its first pass, since init_first then returns false.
    for (bool ok = gtk_bitset_iter_init_first(&iter, set, &position); ok; ok = gtk_bitset_iter_next(&iter, &position)) {
        guint at;
        if (sorted) {
            // For example, if grid rows 0 and 2 show model rows 7 and 3, selecting both gives {7,
            // 3}: the order seen on screen, not the model's.
            at = corvane_interface_data_grid_sort_model_get_source_position(sorted, position);
        } else if (shown == G_LIST_MODEL(shadow)) {
            at = position;
        } else {
            // Some other model stands between the grid and shadow, so the row object itself is
            // looked up by identity. The item comes with a reference, which adopt takes over.
            auto item = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(selection), position)));
            gint found = item && CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(item.get())
                             ? grid::model_index_of(shadow, CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(item.get()))
                             : -1;
            // A row not found becomes G_MAXUINT, which the check below leaves out of the result.
            at = found < 0 ? G_MAXUINT : guint(found);
        }
        if (at != G_MAXUINT) rows.push_back(at);
    }
    gtk_bitset_unref(set);
    return rows;
}

// Shared by the formats that need just the reader and the rows. build is called even when no row
// is selected, so it decides whether that yields any text; an empty string leaves the clipboard as
// it was.
template <typename Build>
void copy_rows(Self* self, Build build) {
    auto* shadow = corvane_interface_data_grid_icopyable_get_shadow(self);
    if (!shadow) return;
    copy::Rows rows = selected_rows(self, shadow);
    grid::CellReader reader(shadow);
    std::string text = build(reader, rows);
    if (!text.empty()) grid::clipboard_set_text(text);
}

}  // namespace

// Does not go through copy_rows because shadow is needed again to write the second form. Both
// forms are made from the same list of rows, so they stand for the same selection. When write
// gives an empty string, the text goes out alone.
void corvane_interface_data_grid_icopyable_rows_copy_as_text(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self));
    auto* shadow = corvane_interface_data_grid_icopyable_get_shadow(self);
    if (!shadow) return;
    copy::Rows rows = selected_rows(self, shadow);
    grid::CellReader reader(shadow);
    std::string text = copy::as_text(reader, rows);
    // Beside the text for other programs, the rows as they are, for the grid's own paste.
    if (!text.empty()) grid::clipboard_set_rows(text, grid::exact::write(shadow, rows));
}

void corvane_interface_data_grid_icopyable_rows_copy_as_dsv(Self* self, const gchar* delimiter,
                                                            CorvaneInterfaceDataGridICopyableDataAction action) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self));
    g_return_if_fail(delimiter != NULL);
    auto* shadow = corvane_interface_data_grid_icopyable_get_shadow(self);
    if (!shadow) return;
    grid::CellReader reader(shadow);
    // The cast carries the bare number over, so the two enums must keep the same values for the
    // same choices.
    auto kind = copy::Dsv(action);
    copy::Rows rows;
    // The header comes from the columns alone, so a header-only copy works without a selection and
    // skips the walk through it.
    if (kind != copy::Dsv::ColumnOnly) rows = selected_rows(self, shadow);
    std::string text = copy::as_dsv(reader, rows, delimiter, kind);
    // The header alone goes to the clipboard even when it is empty.
    if (!text.empty() || kind == copy::Dsv::ColumnOnly) grid::clipboard_set_text(text);
}

void corvane_interface_data_grid_icopyable_rows_copy_as_array(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self));
    copy_rows(self, [](grid::CellReader& r, const copy::Rows& rows) { return copy::as_php(r, rows); });
}

void corvane_interface_data_grid_icopyable_rows_copy_as_table(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self));
    copy_rows(self, [](grid::CellReader& r, const copy::Rows& rows) { return copy::as_lua(r, rows); });
}

void corvane_interface_data_grid_icopyable_rows_copy_as_json(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self));
    copy_rows(self, [](grid::CellReader& r, const copy::Rows& rows) { return copy::as_json(r, rows); });
}

void corvane_interface_data_grid_icopyable_columns_copy_name(Self* self, gboolean) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self));
}

void corvane_interface_data_grid_icopyable_clipboard_update(Self* self, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self));
    g_return_if_fail(text != NULL);
    grid::clipboard_set_text(text);
}

namespace {

// Common to the three SQL copies, which differ only in kind. Without a schema or object name there
// is nothing to address the statement to, and it returns quietly.
void copy_sql(Self* self, copy::Sql kind, const gchar* schema, const gchar* object) {
    if (!schema || !object) return;
    auto* shadow = corvane_interface_data_grid_icopyable_get_shadow(self);
    if (!shadow) return;
    std::vector<std::string> keys;
    // The lists end with a null pointer; testing k first lets a null list pass as an empty one.
    for (const gchar* const* k = corvane_interface_data_grid_icopyable_get_keys(self); k && *k; ++k) keys.emplace_back(*k);
    std::vector<std::string> identity;
    for (const gchar* const* k = corvane_interface_data_grid_icopyable_get_identity(self); k && *k; ++k) identity.emplace_back(*k);
    std::vector<std::string> generated;
    for (const gchar* const* k = corvane_interface_data_grid_icopyable_get_generated(self); k && *k; ++k) generated.emplace_back(*k);
    grid::CellReader reader(shadow);
    auto result = copy::as_sql(reader, selected_rows(self, shadow), kind, schema, object, keys, identity, generated);
    // The refusal is tested before the text, so a refused copy leaves the clipboard with what it
    // held.
    if (!result.refusal.empty()) {
        // When self is no widget, null makes show_error fall back to the main window, or to the
        // log if there is none.
        grid::show_error(GTK_IS_WIDGET(self) ? GTK_WIDGET(self) : nullptr, result.refusal.c_str(), "");
        return;
    }
    if (!result.text.empty()) grid::clipboard_set_text(result.text);
}

}  // namespace

void corvane_interface_data_grid_icopyable_rows_copy_as_sql_insert(Self* self, const gchar* schema, const gchar* object) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self));
    copy_sql(self, copy::Sql::Insert, schema, object);
}

void corvane_interface_data_grid_icopyable_rows_copy_as_sql_update(Self* self, const gchar* schema, const gchar* object) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self));
    copy_sql(self, copy::Sql::Update, schema, object);
}

void corvane_interface_data_grid_icopyable_rows_copy_as_sql_delete(Self* self, const gchar* schema, const gchar* object) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_ICOPYABLE(self));
    copy_sql(self, copy::Sql::Delete, schema, object);
}

// Names of the columns that tell one row of the table from another: the primary key's, else those
// of the first usable UNIQUE constraint, else null. The first pass over the columns also gathers
// the names that cannot be null, which the second choice depends on. Primary key names come in the
// order of the table's columns.
gchar** corvane_interface_data_grid_icopyable_keys_of_table(CorvaneBrennicMetaModelMetaTable* table) {
    g_return_val_if_fail(table != NULL, nullptr);
    GPtrArray* names = g_ptr_array_new();
    std::vector<std::string> not_null;
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(table);
    for (gint i = 0, n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns)); i < n; ++i) {
        // gee_abstract_list_get hands over a reference, which adopt drops at the end of each pass.
        auto column = adopt(static_cast<CorvaneBrennicMetaModelMetaColumn*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        if (!column) continue;
        const char* name = corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(column.get()));
        if (corvane_brennic_meta_model_meta_column_get_is_primary_key(column.get())) g_ptr_array_add(names, g_strdup(name));
        if (corvane_brennic_meta_model_meta_column_get_not_null(column.get()) ||
            corvane_brennic_meta_model_meta_column_get_is_primary_key(column.get()))
            not_null.emplace_back(name);
    }
    if (names->len == 0) {
        // No primary key: a UNIQUE constraint over NOT NULL columns names each row as well.
        GeeArrayList* constraints = corvane_brennic_meta_model_meta_table_get_constraints(table);
        // The test of names->len ends the search at the first usable constraint, so columns of two
        // constraints are never mixed into one key.
        for (gint i = 0, n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(constraints)); i < n && names->len == 0; ++i) {
            auto constraint = adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(constraints), i)));
            if (!constraint || !CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(constraint.get())) continue;
            auto list = copy::split_names(
                corvane_brennic_meta_model_meta_unique_get_columns(CORVANE_BRENNIC_META_MODEL_META_UNIQUE(constraint.get())));
            bool usable = !list.empty();
            // One column that may be null rules the constraint out, since UNIQUE by default lets
            // several rows hold null there. With a NOT NULL and b nullable, UNIQUE (a, b) is
            // passed over and a later UNIQUE (a) gives {"a"}.
            for (const auto& name : list)
                usable = usable && std::find(not_null.begin(), not_null.end(), name) != not_null.end();
            if (!usable) continue;
            for (const auto& name : list) g_ptr_array_add(names, g_strdup(name.c_str()));
        }
    }
    // Null, not an empty array, tells the caller that no key was found.
    if (names->len == 0) {
        g_ptr_array_free(names, TRUE);
        return nullptr;
    }
    // The closing null makes this a string vector. Freeing with FALSE drops only the GPtrArray
    // around it; the vector and its copied strings pass to the caller, to be released with
    // g_strfreev.
    g_ptr_array_add(names, nullptr);
    return reinterpret_cast<gchar**>(g_ptr_array_free(names, FALSE));
}
