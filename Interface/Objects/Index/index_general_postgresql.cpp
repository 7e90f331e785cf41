/*
 * Edits an index's type, table, access method and element list, and writes them back to an index
 * object. Each element is one SQL text in a list store; the grid cells of a row parse it to show
 * one part each, and an edit makes a new text with that part replaced. A picked value reaches the
 * list from an idle callback, while a name being typed waits on the row's item until Enter or
 * focus leaving. Binding, editing and saving read elements through element_text, which adds the
 * typed name. Initialize fills the choice lists before an index is loaded.
 */
#include "Interface/Objects/Index/index_general_postgresql.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Helpers/string_helper.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Compat/gtk_shims.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Index/index_element.hpp"
#include "Interface/Objects/catalog_choices.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Interface/Widgets/cell_release.hpp"
#include "Interface/Widgets/name_chooser.hpp"
#include "Interface/Widgets/toolbar.hpp"

// The type and method combos are GtkComboBoxText, which GTK 4 marks as deprecated; the warnings
// stay off down to the matching line at the end.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace {
// The names the element cells offer, one list per column shared by all its cells.
struct Stores {
    // Created once in init and refilled in place afterwards. The choosers receive these very
    // models in cell_setup, so a new list object put here would not reach the cells already built.
    corvane::Ref<GtkStringList> names, collations, classes, orders, nulls;
    // One GtkStringObject per element, in the order real_save writes them. The string of a
    // GtkStringObject is fixed when it is made, so an edit swaps the whole item.
    corvane::Ref<GListStore> elements;
};
}  // namespace

// GObject hands this struct out as zeroed memory and runs no C++ constructor on it. Init therefore
// builds stores with placement new and finalize destroys it by hand; another member with a
// constructor would need the same two steps.
struct CorvaneInterfaceObjectsIndexGeneralPostgreSQLPrivate {
    GtkColumnView* view_detail = nullptr;  // the element grid (property "columns")
    GtkScrolledWindow* scrolled = nullptr;  // template child
    GtkComboBoxText* combo_general_type = nullptr;
    CorvaneInterfaceWidgetsNameChooser* combo_general_table = nullptr;
    GtkComboBoxText* combo_general_method = nullptr;
    // The page's own reference, dropped in finalize; the column view is given a second one.
    GtkMultiSelection* selection = nullptr;
    Stores stores;
};

static void iindex_general_init(CorvaneInterfaceObjectsIIndexGeneralInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceObjectsIndexGeneralPostgreSQL, corvane_interface_objects_index_general_postgre_sql,
                        CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE, G_ADD_PRIVATE(CorvaneInterfaceObjectsIndexGeneralPostgreSQL)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_IINDEX_GENERAL, iindex_general_init))

namespace {
using Self = CorvaneInterfaceObjectsIndexGeneralPostgreSQL;
using Page = CorvaneInterfaceObjectsWorkPage;
using corvane::adopt;
using corvane::Ref;
namespace editor = corvane::ui::editor;
namespace element = corvane::ui::index;
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_index_general_postgre_sql_parent_class)

enum { PROP_0, PROP_COLUMNS };

CorvaneInterfaceObjectsIndexGeneralPostgreSQLPrivate* priv(Self* self) {
    return static_cast<CorvaneInterfaceObjectsIndexGeneralPostgreSQLPrivate*>(corvane_interface_objects_index_general_postgre_sql_get_instance_private(self));
}
CorvaneInterfaceContractsIMetaLoader* loader(Self* self) { return CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self); }

// Keys of the meta lookups in real_initialize: methods, types, orders and nulls go through the
// meta loader, collations and classes through inspector_sql.
constexpr guint kCollations = 4, kMethods = 25, kTypes = 27, kClasses = 35, kOrders = 36, kNulls = 37;

// The template finds this handler and widget_table_changed_handler by their function names, so
// renaming one means changing the .ui resource as well.
void widget_value_changed_handler(GtkWidget*, Self* self) {
    corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
}

// Refills the column names for the chosen table.
void fill_names(Self* self) {
    auto* p = priv(self);
    auto* page = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self);
    auto* connection = corvane_interface_objects_work_page_get_connection(page);
    if (!connection) return;
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    // show_structure writes the position of the name column here, so the SQL has to be made in its
    // own statement before column is passed on to fill.
    gint column = 0;
    std::string table = editor::combo_id(p->combo_general_table);
    corvane::CString sql(corvane_brennic_contracts_database_istatement_show_structure(
        statement.get(), corvane_interface_objects_work_page_get_database(page), corvane_interface_objects_work_page_get_schema(page),
        table.c_str(), &column));
    // Read off the main thread; the names of a table chosen later replace these.
    corvane::ui::choices::fill(p->stores.names.get(), connection, {sql.get() ? sql.get() : "", guint(column)}, true,
                               [held = corvane::retain(GTK_WIDGET(self))](const GError* error) {
        // The held reference keeps the page alive until the read ends. A page that has left its
        // window by then has no root, and its error is dropped instead of being shown over
        // nothing.
        if (!error || !gtk_widget_get_root(held.get())) return;
        corvane::CString text(g_strdup_printf(_("Failed to load columns: %s"), corvane::CString(corvane_brennic_helpers_string_helper_sentence(error->message)).get()));
        corvane_interface_dialogs_message_box_error(held.get(), text.get(), "");
    });
}

// Only the offered names follow the table. Elements already in the grid stay as they are, even
// when they name columns of the table chosen before.
void widget_table_changed_handler(GtkWidget*, Self* self) {
    corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
    fill_names(self);
}

// ---- the element grid ----------------------------------------------------------------------------

struct ColumnSpec {
    element::Part part;
    const char* id;
    const char* title;
};
// One grid column per entry, in this order. N_ only marks a title for translation; build_grid
// translates it with _() when the page is made.
const ColumnSpec kColumns[] = {
    {element::Part::Name, "column_expr", N_("Name/Expression")},
    {element::Part::Rule, "column_collation", N_("Collation")},
    {element::Part::Class, "column_opclass", N_("Operator class")},
    {element::Part::Order, "column_sort_order", N_("Sort order")},
    {element::Part::Null, "column_null_order", N_("Null order")},
};

std::string part_of(const element::Element& e, element::Part part) {
    switch (part) {
    case element::Part::Name: return e.name;
    case element::Part::Rule: return e.rule;
    case element::Part::Class: return e.klass;
    case element::Part::Order: return e.order;
    case element::Part::Null: return e.null;
    }
    return "";
}

// What a cell of the element grid works with: its page and the part of the element its column
// edits. The column's factory handlers and each combo's "changed" handler hold their own copy.
struct CellLink {
    Self* self;
    element::Part part;
};

// What a Name/Expression cell holds while it is being typed in: kept on the row's item until Enter
// or leaving the cell writes it into the list (a new item). The element as it stands is the item's
// text with that name.
constexpr const char* kTyped = "TYPED";

// Null means nothing is being typed, while an empty string is a typed value: the user has cleared
// the name. Callers therefore test the pointer and not the text.
const char* typed_name(GObject* item) { return static_cast<const char*>(g_object_get_data(item, kTyped)); }

std::string element_text(GObject* item) {
    // Also covers a null item, which cell_bind may pass for a cell without a row.
    if (!GTK_IS_STRING_OBJECT(item)) return "";
    std::string text = gtk_string_object_get_string(GTK_STRING_OBJECT(item));
    const char* typed = typed_name(item);
    // With "name DESC" in the list and "na" typed so far, this gives "na DESC"; the list itself
    // still holds "name DESC".
    return typed ? element::with_part(text, element::Part::Name, typed) : text;
}

void changed(Self* self) { corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self)); }

// The data of one pending replacement. It owns references to the page and the old item, so both
// outlive the wait for the idle callback, and the source's destroy notify deletes it.
struct Rewrite {
    corvane::Ref<Self> page;
    corvane::Ref<GObject> item;
    std::string text;
};

// Writes `value` into the element of the combo's row: only its own part changes. The row is
// replaced once the combo's signal is over (the grid rebuilds the row's cells for the new item).
void apply(Self* self, GtkWidget* combo, element::Part part, const std::string& value) {
    // The row the chooser shows, put there by cell_bind; before the first bind there is none and
    // nothing is written.
    auto* item = static_cast<GObject*>(g_object_get_data(G_OBJECT(combo), "LISTITEM"));
    if (!GTK_IS_STRING_OBJECT(item)) return;
    std::string before = gtk_string_object_get_string(GTK_STRING_OBJECT(item));
    std::string after = element::with_part(element_text(item), part, value);
    // The comparison is with the text in the list, without the typed name. A typed name thus
    // counts as a change by itself, while typing the old name again replaces nothing and leaves
    // the cell in place.
    if (after == before) return;
    auto* rewrite = new Rewrite{corvane::retain(self), corvane::retain(item), after};
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, [](gpointer data) -> gboolean {
        auto* r = static_cast<Rewrite*>(data);
        GListStore* list = priv(r->page.get())->stores.elements.get();
        guint position = 0;
        // The item is looked up again by identity because rows may have been added, moved or
        // removed since the edit. Two elements with equal text stay distinct, and an item no
        // longer in the list is left alone. The new item starts without TYPED, as its text already
        // has the name.
        if (g_list_store_find(list, r->item.get(), &position)) {
            auto fresh = adopt(gtk_string_object_new(r->text.c_str()));
            gpointer additions[] = {fresh.get()};
            // One splice removes the old item and inserts the new one at the same position, so the
            // element keeps its place in the index.
            g_list_store_splice(list, position, 1, additions, 1);
        }
        return G_SOURCE_REMOVE;
    }, rewrite, [](gpointer data) { delete static_cast<Rewrite*>(data); });
}

using Chooser = CorvaneInterfaceWidgetsNameChooser;
#define CHOOSER(w) CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(w)

// Takes one of three ways: typed text is only noted on the item, a picked column name is written
// as an SQL name, and a value of another column is written as it stands. Each of them marks the
// page dirty.
void cell_changed_handler(Chooser* chooser, CellLink* link) {
    Self* self = link->self;
    const element::Part part = link->part;
    std::string value = corvane_interface_widgets_name_chooser_get_value(chooser);
    if (part == element::Part::Name) {
        auto* item = static_cast<GObject*>(g_object_get_data(G_OBJECT(chooser), "LISTITEM"));
        if (!corvane_interface_widgets_name_chooser_is_picking(chooser)) {
            // Typed: the element has the text at once; the list gets it on Enter or when the cell
            // is left (replacing the row now would take the cell away from under the typing).
            if (GTK_IS_STRING_OBJECT(item)) g_object_set_data_full(item, kTyped, g_strdup(value.c_str()), g_free);
            // Marks the page at each keystroke, although the list has not changed yet;
            // element_text already gives the new name to whoever reads the page.
            changed(self);
            return;
        }
        // A name picked from the list is written as SQL reads it.
        if (GTK_IS_STRING_OBJECT(item)) g_object_set_data(item, kTyped, nullptr);
        // A picked name such as Total becomes "Total" in double quotes, while total stays bare.
        // Typed text skips this step because it may be an expression such as lower(total). An
        // empty value stays empty, which removes the name part.
        apply(self, GTK_WIDGET(chooser), part, value.empty() ? "" : element::column_ref(value));
        changed(self);
        return;
    }
    apply(self, GTK_WIDGET(chooser), part, value);
    changed(self);
}

// Enter, or the cell left: the typed name goes into the list.
void name_typed(GtkWidget* chooser, Self* self) {
    // Returns at once when the cell was only visited, since TYPED is then null. After Enter, the
    // leave that follows may come here again; by then the row has a new item without TYPED, or the
    // text is equal and apply does nothing.
    auto* item = static_cast<GObject*>(g_object_get_data(G_OBJECT(chooser), "LISTITEM"));
    if (!GTK_IS_STRING_OBJECT(item) || !typed_name(item)) return;
    apply(self, chooser, element::Part::Name, typed_name(item));
}

GtkStringList* names_of(Self* self, element::Part part) {
    auto& stores = priv(self)->stores;
    switch (part) {
    case element::Part::Name: return stores.names.get();
    case element::Part::Rule: return stores.collations.get();
    case element::Part::Class: return stores.classes.get();
    case element::Part::Order: return stores.orders.get();
    case element::Part::Null: return stores.nulls.get();
    }
    return nullptr;
}

// Each cell is a chooser over its column's names (a name typed or picked; the others picked): a
// row costs the same however many rows there are, and a wheel over the grid scrolls it.
void cell_setup(const CellLink& link, GtkListItem* item) {
    Self* self = link.self;
    const element::Part part = link.part;
    GtkWidget* chooser = corvane_interface_widgets_name_chooser_new(part == element::Part::Name);
    corvane_interface_widgets_name_chooser_set_names(CHOOSER(chooser), G_LIST_MODEL(names_of(self, part)));
    // Enter and focus leaving matter only for a chooser with an entry, where text can be typed.
    if (GtkEditable* entry = corvane_interface_widgets_name_chooser_get_entry(CHOOSER(chooser))) {
        corvane::on(GTK_WIDGET(entry), "activate", [chooser, self](GtkEntry*) { name_typed(chooser, self); });
        GtkEventController* focus = gtk_event_controller_focus_new();
        corvane::on(focus, "leave", [chooser, self](GtkEventControllerFocus*) { name_typed(chooser, self); });
        gtk_widget_add_controller(GTK_WIDGET(entry), focus);
    }
    // The closure owns its copy of the link and frees it when the handler is disconnected or the
    // chooser ends, so the handler does not depend on the factory's copy.
    g_signal_connect_data(chooser, "changed", G_CALLBACK(cell_changed_handler), new CellLink(link),
                          [](gpointer data, GClosure*) { delete static_cast<CellLink*>(data); }, GConnectFlags(0));
    gtk_list_item_set_child(item, chooser);
    corvane::widgets::hold_cell(item);
}

// Exact, case-sensitive match. get_item returns a new reference for each name, which adopt
// releases on every turn of the loop.
bool listed(GListModel* names, const std::string& value) {
    const guint n = g_list_model_get_n_items(names);
    for (guint i = 0; i < n; i++) {
        auto name = adopt(G_OBJECT(g_list_model_get_item(names, i)));
        if (GTK_IS_STRING_OBJECT(name.get()) && value == gtk_string_object_get_string(GTK_STRING_OBJECT(name.get()))) return true;
    }
    return false;
}

// Shows `value` in the chooser: keywords as their list writes them (they compare in any case),
// anything else as it stands.
void show_value(Chooser* chooser, element::Part part, const std::string& value) {
    std::string shown = value;
    if (part == element::Part::Order || part == element::Part::Null) {
        std::string upper(value);
        for (auto& c : upper) c = g_ascii_toupper(c);
        // An order stored as "desc" is shown as "DESC" if the list has that entry; otherwise it is
        // shown as written. Only the display changes: the element's text keeps "desc" until the
        // user edits that part.
        if (upper != value && listed(corvane_interface_widgets_name_chooser_get_names(chooser), upper)) shown = upper;
    }
    corvane_interface_widgets_name_chooser_set_value(chooser, shown.c_str());
}

// Blocks or unblocks the chooser's own "changed" handler while bind sets its value.
void block_cell_changed(GtkWidget* chooser, bool block) {
    // The handlers are matched by function alone, because each connection has its own CellLink as
    // data. Other listeners on the same signal are not affected.
    auto func = reinterpret_cast<gpointer>(cell_changed_handler);
    if (block)
        g_signal_handlers_block_matched(chooser, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, func, nullptr);
    else
        g_signal_handlers_unblock_matched(chooser, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, func, nullptr);
}

void cell_bind(const CellLink& link, GtkListItem* item) {
    const element::Part part = link.part;
    GtkWidget* chooser = gtk_list_item_get_child(item);
    GObject* row = G_OBJECT(gtk_list_item_get_item(item));
    // While the value is being set, LISTITEM still names the row this cell showed before. An
    // unblocked "changed" would write the new row's value into that old element and mark the page
    // dirty without any edit.
    block_cell_changed(chooser, true);
    show_value(CHOOSER(chooser), part, part_of(element::parse(element_text(row)), part));
    // The chooser holds its own reference to the row's item, and setting the next one releases it.
    // No unbind handler clears it, so the item stays reachable for a typed name that is written as
    // the cell is left.
    g_object_set_data_full(G_OBJECT(chooser), "LISTITEM", row ? g_object_ref(row) : nullptr, row ? g_object_unref : nullptr);
    block_cell_changed(chooser, false);
}

void build_grid(Self* self) {
    auto* p = priv(self);
    // Both constructors take over the reference passed to them, hence the g_object_ref calls: the
    // page keeps its own hold on the list and on the selection.
    p->selection = gtk_multi_selection_new(G_LIST_MODEL(g_object_ref(p->stores.elements.get())));
    p->view_detail = GTK_COLUMN_VIEW(gtk_column_view_new(GTK_SELECTION_MODEL(g_object_ref(p->selection))));
    gtk_column_view_set_show_column_separators(p->view_detail, TRUE);
    gtk_column_view_set_show_row_separators(p->view_detail, TRUE);
    gtk_column_view_set_reorderable(p->view_detail, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(p->view_detail), "list");
    for (const auto& spec : kColumns) {
        GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
        // Captured by value in the handlers below, as they run long after this loop variable is
        // gone.
        const CellLink link{self, spec.part};
        corvane::on(factory, "setup", [link](GtkSignalListItemFactory*, GtkListItem* item) { cell_setup(link, item); });
        corvane::on(factory, "bind", [link](GtkSignalListItemFactory*, GtkListItem* item) { cell_bind(link, item); });
        // The cells' handlers point at the page: it lives until the last of them is freed.
        corvane::on(factory, "teardown", [self](GtkSignalListItemFactory*, GtkListItem* item) {
            corvane::widgets::release_cell_later(item, G_OBJECT(self));
        });
        GtkColumnViewColumn* column = gtk_column_view_column_new(_(spec.title), factory);
        gtk_column_view_column_set_resizable(column, TRUE);
        gtk_column_view_column_set_expand(column, TRUE);
        gtk_column_view_append_column(p->view_detail, column);
        // append_column takes its own reference, so the one from the constructor is released here.
        g_object_unref(column);
    }
    gtk_scrolled_window_set_child(p->scrolled, GTK_WIDGET(p->view_detail));
}

// ---- WorkPage slots ------------------------------------------------------------------------------

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(page);
    auto* p = priv(self);
    corvane::ui::work_page_store(page, connection, database, schema);
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    gint column = 0;
    corvane::CString tables(statement ? corvane_brennic_contracts_database_istatement_show_tables(statement.get(), database, schema, &column)
                                      : g_strdup(""));
    // The task holds a reference to the page, which keeps the bare self in the callbacks below
    // valid until finish drops the task.
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    // Filling the table combo changes its selection. With the handler active, that would mark the
    // page dirty and start reading columns before the user or a load has chosen a table.
    g_signal_handlers_block_by_func(p->combo_general_table, reinterpret_cast<gpointer>(widget_table_changed_handler), self);
    editor::fill_combos_in_turn(page, {{p->combo_general_table, tables.get() ? tables.get() : ""}}, [self, task] {
        auto* p = priv(self);
        g_signal_handlers_unblock_by_func(p->combo_general_table, reinterpret_cast<gpointer>(widget_table_changed_handler), self);
        corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader(self), p->combo_general_type, kTypes, TRUE);
        corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader(self), p->combo_general_method, kMethods, TRUE);
        corvane_interface_contracts_imeta_loader_fill_text_model_with_type(loader(self), p->stores.orders.get(), kOrders, TRUE);
        corvane_interface_contracts_imeta_loader_fill_text_model_with_type(loader(self), p->stores.nulls.get(), kNulls, TRUE);
        // The collations and operator classes the element cells offer, read off the main thread
        // one after the other; the page is ready once they are in (its elements are shown then).
        auto* connection = corvane_interface_objects_work_page_get_connection(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
        // Runs once on each path, after both lists are in or after the first failure. Dirty is
        // cleared before the task returns, so whoever waits for the page finds it unedited despite
        // the combos filled above.
        auto finish = [self, task] {
            corvane::ui::work_page_set_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self), false);
            g_task_return_boolean(task, TRUE);
            g_object_unref(task);
        };
        // A failed read is reported, yet initialization still ends with success: the page opens
        // with fewer choices, and the names can still be typed.
        auto failed = [self, finish](const GError* error) {
            corvane::CString text(g_strdup_printf(_("Failed to load meta data: %s"), corvane::CString(corvane_brennic_helpers_string_helper_sentence(error->message)).get()));
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
            finish();
        };
        corvane::ui::choices::fill(p->stores.collations.get(), connection, {editor::inspector_sql(connection, kCollations, 2), 0}, true,
                                   [self, connection, finish, failed](const GError* error) {
            if (error) {
                failed(error);
                return;
            }
            corvane::ui::choices::fill(priv(self)->stores.classes.get(), connection, {editor::inspector_sql(connection, kClasses, 2), 0}, true,
                                       [finish, failed](const GError* error) {
                if (error) failed(error);
                else finish();
            });
        });
    });
}

void real_initialize_finish(Page*, GAsyncResult* result) {
    // The task returns nothing but TRUE, so no error is collected here.
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(object));
    auto* self = CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(page);
    auto* p = priv(self);
    auto* index = CORVANE_BRENNIC_META_MODEL_META_INDEX(object);
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    editor::show_combo_id(p->combo_general_type, text(corvane_brennic_meta_model_meta_index_get_kind(index)));
    // Selecting the table goes through its "changed" handler, which starts reading that table's
    // column names for the cells.
    editor::show_combo_id(p->combo_general_table, text(corvane_brennic_meta_model_meta_index_get_entity(index)));
    editor::show_combo_id(p->combo_general_method, text(corvane_brennic_meta_model_meta_index_get_method(index)));
    // The former elements go first, so loading the page again replaces the rows and does not add
    // to them.
    g_list_store_remove_all(p->stores.elements.get());
    for (const auto& e : corvane::brennic::meta::strings_of(corvane_brennic_meta_model_meta_index_get_columns(index))) {
        auto item = adopt(gtk_string_object_new(e.c_str()));
        g_list_store_append(p->stores.elements.get(), item.get());
    }
    PARENT->load(page, object);
    gtk_widget_queue_draw(GTK_WIDGET(p->view_detail));
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_INDEX(object));
    auto* self = CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(page);
    auto* p = priv(self);
    auto* index = CORVANE_BRENNIC_META_MODEL_META_INDEX(object);
    corvane_brennic_meta_model_meta_index_set_kind(index, editor::combo_id(p->combo_general_type).c_str());
    corvane_brennic_meta_model_meta_index_set_entity(index, editor::combo_id(p->combo_general_table).c_str());
    corvane_brennic_meta_model_meta_index_set_method(index, editor::combo_id(p->combo_general_method).c_str());
    // Rows are appended to the object in grid order, including a name still being typed. Nothing
    // here empties the object's element list first; the index view passes a newly made object each
    // time.
    GListModel* list = G_LIST_MODEL(p->stores.elements.get());
    for (guint i = 0; i < g_list_model_get_n_items(list); i++) {
        auto item = adopt(G_OBJECT(g_list_model_get_item(list, i)));
        corvane_brennic_meta_model_meta_index_append(index, element_text(item.get()).c_str());
    }
    PARENT->save(page, object);
}

GtkColumnView* get_columns(CorvaneInterfaceObjectsIIndexGeneral* general) {
    return priv(CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(general))->view_detail;
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_COLUMNS) g_value_set_object(value, priv(CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(object))->view_detail);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}
}  // namespace

static void iindex_general_init(CorvaneInterfaceObjectsIIndexGeneralInterface* iface) { iface->get_columns = get_columns; }

static void dispose(GObject* obj) {
    corvane_interface_compat_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_GENERAL_POSTGRE_SQL);
    G_OBJECT_CLASS(corvane_interface_objects_index_general_postgre_sql_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(obj));
    if (p->selection) g_object_unref(p->selection);
    // Runs the destructor for the placement new in init; GObject frees the memory itself but knows
    // nothing of the references in it.
    p->stores.~Stores();
    G_OBJECT_CLASS(corvane_interface_objects_index_general_postgre_sql_parent_class)->finalize(obj);
}

static void corvane_interface_objects_index_general_postgre_sql_class_init(CorvaneInterfaceObjectsIndexGeneralPostgreSQLClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    oc->get_property = get_property;
    // The property is declared by the IIndexGeneral interface, and a class implementing it has to
    // supply its own version.
    g_object_class_override_property(oc, PROP_COLUMNS, "columns");
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // Registers the widget types before the template is used, since GtkBuilder can only create
    // types that GObject already knows.
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Index/general_postgresql.ui");
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsIndexGeneralPostgreSQL, scrolled);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsIndexGeneralPostgreSQL, combo_general_type);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsIndexGeneralPostgreSQL, combo_general_table);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsIndexGeneralPostgreSQL, combo_general_method);
    gtk_widget_class_bind_template_callback(wc, widget_value_changed_handler);
    gtk_widget_class_bind_template_callback(wc, widget_table_changed_handler);
}

static void corvane_interface_objects_index_general_postgre_sql_init(Self* self) {
    auto* p = priv(self);
    // The lists come before the template because the handlers it connects use them, and build_grid
    // comes last because it needs both the lists and the scrolled window from the template.
    new (&p->stores) Stores();
    for (auto* list : {&p->stores.names, &p->stores.collations, &p->stores.classes, &p->stores.orders, &p->stores.nulls})
        *list = adopt(gtk_string_list_new(nullptr));
    p->stores.elements = adopt(g_list_store_new(GTK_TYPE_STRING_OBJECT));
    gtk_widget_init_template(GTK_WIDGET(self));
    build_grid(self);
}

Self* corvane_interface_objects_index_general_postgre_sql_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_GENERAL_POSTGRE_SQL), nullptr);
    return CORVANE_INTERFACE_OBJECTS_INDEX_GENERAL_POSTGRE_SQL(corvane_interface_objects_work_page_construct(object_type));
}

Self* corvane_interface_objects_index_general_postgre_sql_new(void) {
    return corvane_interface_objects_index_general_postgre_sql_construct(CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_GENERAL_POSTGRE_SQL);
}

// The grid follows this same list, so rows changed by a caller show at once. The page does not
// listen to the list, however: a splice alone does not mark it dirty.
GListStore* corvane_interface_objects_index_general_postgre_sql_get_elements(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_INDEX_GENERAL_POSTGRE_SQL(self), nullptr);
    return priv(self)->stores.elements.get();
}

G_GNUC_END_IGNORE_DEPRECATIONS
