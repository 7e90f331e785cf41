/*
 * Reads and writes option texts, and builds column views over tables of rows. Nested lists share
 * one text: names go through escape, split takes the text apart one separator at a time, and
 * unescape comes last on each piece. In a column, a factory's setup makes the cell widget, bind
 * fills it from the row and connects it, an edit goes into the row before the caller is told, and
 * unbind undoes the connection. The text or switch cells of one column share one CellSpec, while
 * the row behind an editable cell or switch is kept on the widget under "RowModel".
 */
#include "Interface/Assistants/page_lists.hpp"

#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Dialogs/common_columns_dialog_private.hpp"
#include "Providers/Contracts/column_model.hpp"

namespace corvane::ui::assistant {

namespace cd = corvane::ui::columns_dialog;
using Row = CorvaneProvidersContractsRowModel;

// The map hands out its own copy of the value, so it is freed here once the text is taken. A
// missing key and a null value both read as an empty text.
std::string option(GeeHashMap* options, const char* key) {
    auto* value = static_cast<gchar*>(gee_abstract_map_get(GEE_ABSTRACT_MAP(options), key));
    std::string text = value ? value : "";
    g_free(value);
    return text;
}

void set_option(GeeHashMap* options, const char* key, const std::string& value) {
    gee_abstract_map_set(GEE_ABSTRACT_MAP(options), key, value.c_str());
}

// The name "a,b=c" becomes "a\,b\=c". The backslash is escaped too, otherwise a name ending in one
// would hide the separator that follows it.
std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == ',' || c == '=' || c == '#' || c == ';') out += '\\';
        out += c;
    }
    return out;
}

// Takes away one level of escapes, so call it once on a piece, after the last split. Unescaping
// earlier would turn an escaped separator into a real one.
std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        // The character after a backslash is copied whatever it is; a single backslash at the very
        // end has nothing to escape and is kept.
        if (text[i] == '\\' && i + 1 < text.size()) i++;
        out += text[i];
    }
    return out;
}

// Keeping the escapes lets the parts be split again: "t#m;u#n" gives "t#m" and "u#n" at ";", and
// "t" and "m" at "#". With "," the text "a\,b,c" gives "a\,b" and "c".
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    // Without this return the push after the loop would turn an empty text into one empty part.
    if (text.empty()) return parts;
    std::string current;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            // Both characters of an escape are taken together, so the second is never compared
            // with the separator.
            current += c;
            current += text[++i];
        } else if (c == separator) {
            parts.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part has no separator after it. A text that ends in one therefore yields a final
    // empty part: "a," gives "a" and "".
    parts.push_back(std::move(current));
    return parts;
}

CorvaneProvidersContractsTableModel* new_list(const std::vector<std::pair<const char*, CorvaneProvidersContractsDataType>>& columns) {
    auto* list = corvane_providers_contracts_table_model_new();
    for (const auto& [name, type] : columns) {
        auto column = adopt(corvane_providers_contracts_column_model_new_full(name, type));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(list)), column.get());
    }
    return list;
}

// The column's position in the table is also the cell's index in the row. Boolean columns start as
// false and every other kind as an empty text.
Row* blank_row(CorvaneProvidersContractsTableModel* list) {
    Row* row = corvane_providers_contracts_table_model_template(list);
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(list);
    gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns));
    for (gint i = 0; i < n; i++) {
        auto column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        if (corvane_providers_contracts_column_model_get_data_type(column.get()) == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN)
            set_bool_at(row, i, false);
        else
            set_text_at(row, i, "");
    }
    return row;
}

// The cells are filled before the row joins the list, so a view told of the new row already finds
// values in it.
Row* append_row(CorvaneProvidersContractsTableModel* list) {
    Row* row = blank_row(list);
    corvane_providers_contracts_table_model_append(list, row);
    return row;
}

std::string text_at(Row* row, gint index) { return cd::text_at(row, index); }
void set_text_at(Row* row, gint index, const std::string& text) { cd::set_text_at(row, index, text); }
bool bool_at(Row* row, gint index) { return cd::bool_at(row, index); }
void set_bool_at(Row* row, gint index, bool value) { cd::set_bool_at(row, index, value); }

// A position past the end gives null, as GListModel defines it. The caller releases a row it
// receives.
Row* row_at(CorvaneProvidersContractsTableModel* list, guint position) {
    return static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(list), position));
}

void announce_all(CorvaneProvidersContractsTableModel* list) {
    guint n = g_list_model_get_n_items(G_LIST_MODEL(list));
    // Reports all rows as removed and added again in place: with 3 rows the signal carries 0, 3,
    // 3. An empty list has nothing to rebind and stays silent.
    if (n > 0) g_list_model_items_changed(G_LIST_MODEL(list), 0, n, n);
}

namespace {

// What the handlers of one column need to know. It is allocated once per column and passed to its
// cells' handlers as user data, so it must outlive them.
struct CellSpec {
    gint index;
    bool editable;
    bool trim;
    CellChanged changed;
    gpointer user_data;
};

// The row is borrowed from the list item. The result is null when the item is missing or is not a
// row, and the bind handlers then show an empty cell.
Row* item_row(GtkListItem* item) {
    GObject* object = G_OBJECT(gtk_list_item_get_item(item));
    return CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(object) ? CORVANE_PROVIDERS_CONTRACTS_ROW_MODEL(object) : nullptr;
}

// Runs on each change of the text, so the row follows the typing rather than waiting for the focus
// to leave.
void text_changed(GtkEditable* editable, CellSpec* spec) {
    auto* row = static_cast<Row*>(g_object_get_data(G_OBJECT(editable), "RowModel"));
    if (!row) return;
    std::string text = gtk_editable_get_text(editable);
    if (spec->trim) {
        // g_strstrip works inside the copy and returns the same pointer, so CString can free it.
        // Only the stored value is trimmed: typing " ab " stores "ab" and leaves the cell's text
        // alone.
        CString stripped(g_strstrip(g_strdup(text.c_str())));
        text = stripped.get();
    }
    set_text_at(row, spec->index, text);
    if (spec->changed) spec->changed(row, spec->index, spec->user_data);
}

// Makes the widget without any row. GTK reuses cells as the view scrolls, so whatever depends on a
// row belongs in text_bind.
void text_setup(GtkSignalListItemFactory*, GtkListItem* item, CellSpec* spec) {
    GtkWidget* cell;
    if (spec->editable) {
        cell = gtk_text_new();
    } else {
        cell = gtk_inscription_new(nullptr);
        gtk_inscription_set_xalign(GTK_INSCRIPTION(cell), 0);
        gtk_inscription_set_wrap_mode(GTK_INSCRIPTION(cell), PANGO_WRAP_WORD_CHAR);
    }
    gtk_list_item_set_child(item, cell);
}

void text_bind(GtkSignalListItemFactory*, GtkListItem* item, CellSpec* spec) {
    GtkWidget* cell = gtk_list_item_get_child(item);
    Row* row = item_row(item);
    std::string text = row ? text_at(row, spec->index) : "";
    if (!spec->editable) {
        gtk_inscription_set_text(GTK_INSCRIPTION(cell), text.c_str());
        return;
    }
    // The old row is let go and "changed" is connected only after the text is set, so filling a
    // cell does not count as an edit and cannot write into a row.
    g_object_set_data(G_OBJECT(cell), "RowModel", nullptr);
    gtk_editable_set_text(GTK_EDITABLE(cell), text.c_str());
    // The widget holds a reference to the row until the data is replaced or cleared, so the change
    // handler finds a live row while the cell is bound.
    g_object_set_data_full(G_OBJECT(cell), "RowModel", row ? g_object_ref(row) : nullptr, g_object_unref);
    g_object_set_data(G_OBJECT(cell), "ColumnIndex", GINT_TO_POINTER(spec->index));
    g_signal_connect(cell, "changed", G_CALLBACK(text_changed), spec);
}

// Must mirror text_bind: a handler left connected would run twice per change after the next bind.
// Inscriptions have no handler and hold no row, hence the early return.
void text_unbind(GtkSignalListItemFactory*, GtkListItem* item, CellSpec* spec) {
    if (!spec->editable) return;
    GtkWidget* cell = gtk_list_item_get_child(item);
    g_signal_handlers_disconnect_by_func(cell, reinterpret_cast<gpointer>(text_changed), spec);
    g_object_set_data(G_OBJECT(cell), "RowModel", nullptr);
}

void switch_toggled(GtkSwitch* sw, GParamSpec*, CellSpec* spec) {
    auto* row = static_cast<Row*>(g_object_get_data(G_OBJECT(sw), "RowModel"));
    if (!row) return;
    set_bool_at(row, spec->index, gtk_switch_get_active(sw));
    if (spec->changed) spec->changed(row, spec->index, spec->user_data);
}

void switch_setup(GtkSignalListItemFactory*, GtkListItem* item, CellSpec*) {
    GtkWidget* sw = gtk_switch_new();
    gtk_widget_set_halign(sw, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(sw, GTK_ALIGN_CENTER);
    gtk_widget_set_hexpand(sw, FALSE);
    gtk_list_item_set_child(item, sw);
}

// Follows the order of text_bind: the state is set while no row is attached and no handler is
// connected, so showing a value does not call the caller back.
void switch_bind(GtkSignalListItemFactory*, GtkListItem* item, CellSpec* spec) {
    GtkWidget* sw = gtk_list_item_get_child(item);
    Row* row = item_row(item);
    g_object_set_data(G_OBJECT(sw), "RowModel", nullptr);
    gtk_switch_set_active(GTK_SWITCH(sw), row && bool_at(row, spec->index));
    g_object_set_data_full(G_OBJECT(sw), "RowModel", row ? g_object_ref(row) : nullptr, g_object_unref);
    g_signal_connect(sw, "notify::active", G_CALLBACK(switch_toggled), spec);
}

void switch_unbind(GtkSignalListItemFactory*, GtkListItem* item, CellSpec* spec) {
    GtkWidget* sw = gtk_list_item_get_child(item);
    g_signal_handlers_disconnect_by_func(sw, reinterpret_cast<gpointer>(switch_toggled), spec);
    g_object_set_data(G_OBJECT(sw), "RowModel", nullptr);
}

GtkColumnViewColumn* add_column(GtkColumnView* view, const char* title, CellSpec* spec, GCallback setup, GCallback bind,
                                GCallback unbind) {
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    // The spec lives as long as the factory: its "setup" connection owns it.
    g_signal_connect_data(factory, "setup", setup, spec, [](gpointer p, GClosure*) { delete static_cast<CellSpec*>(p); },
                          GConnectFlags(0));
    g_signal_connect(factory, "bind", bind, spec);
    g_signal_connect(factory, "unbind", unbind, spec);
    // The new column takes over the factory, so it is not released here.
    GtkColumnViewColumn* column = gtk_column_view_column_new(title, factory);
    gtk_column_view_append_column(view, column);
    // The view keeps its own reference to the column. The returned pointer is borrowed and stays
    // good while the view has the column.
    g_object_unref(column);
    return column;
}

}  // namespace

GtkColumnViewColumn* add_text_column(GtkColumnView* view, const char* title, gint index, bool editable, bool trim, CellChanged changed,
                                     gpointer user_data) {
    auto* spec = new CellSpec{index, editable, trim, changed, user_data};
    return add_column(view, title, spec, G_CALLBACK(text_setup), G_CALLBACK(text_bind), G_CALLBACK(text_unbind));
}

GtkColumnViewColumn* add_switch_column(GtkColumnView* view, const char* title, gint index, CellChanged changed, gpointer user_data) {
    auto* spec = new CellSpec{index, false, false, changed, user_data};
    return add_column(view, title, spec, G_CALLBACK(switch_setup), G_CALLBACK(switch_bind), G_CALLBACK(switch_unbind));
}

// Unlike the text and switch columns this needs no CellSpec: each connection carries copies of the
// handler, index and user_data. What user_data points to must last as long as the factory.
GtkColumnViewColumn* add_factory_column(GtkColumnView* view, const char* title, gint index, CellHandler setup, CellHandler bind,
                                        CellHandler unbind, gpointer user_data) {
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    auto connect = [&](const char* signal, CellHandler handler) {
        if (handler)
            corvane::on(factory, signal, [handler, index, user_data](GtkSignalListItemFactory*, GtkListItem* item) { handler(item, index, user_data); });
    };
    connect("setup", setup);
    connect("bind", bind);
    connect("unbind", unbind);
    GtkColumnViewColumn* column = gtk_column_view_column_new(title, factory);
    gtk_column_view_column_set_resizable(column, TRUE);
    gtk_column_view_column_set_expand(column, TRUE);
    gtk_column_view_append_column(view, column);
    g_object_unref(column);
    return column;
}

// A header click sorts by a column that has a sorter, and the add functions here set none, so that
// is left to the caller.
GtkColumnView* new_sorted_grid(GtkSortListModel** sort_model) {
    auto* view = GTK_COLUMN_VIEW(gtk_column_view_new(nullptr));
    gtk_column_view_set_show_column_separators(view, TRUE);
    gtk_column_view_set_show_row_separators(view, TRUE);
    gtk_column_view_set_enable_rubberband(view, FALSE);
    gtk_column_view_set_reorderable(view, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(view), "list");
    // The view lends its sorter while the sort model takes ownership of what it is given, hence
    // the extra reference.
    GtkSorter* sorter = gtk_column_view_get_sorter(view);
    *sort_model = gtk_sort_list_model_new(nullptr, sorter ? GTK_SORTER(g_object_ref(sorter)) : nullptr);
    return view;
}

}  // namespace corvane::ui::assistant
