// The frame that every list tab of the table designer is built on (internal to libquillet): a
// WorkPage whose rows, meta objects of one kind, are shown in the column view "view_detail" over the
// GtkMultiSelection "selection", edited in place and written back into the edited MetaTable.
//
// A page class keeps its template children and calls these from its own handlers:
//   class_init         class_init_list_page()      ("model", "meta-type", the shared template callbacks)
//   construction       init_list_page()            (row store, row menu on "pop_menu_detail")
//   setup/bind/unbind  setup_*(); "cell_bind_handler"/"cell_unbind_handler" in the template
//                      (cells that read and write one property of the row)
//   detail pane        connect_detail_pane() (over connect_detail(), show_detail())
//   initialize         initialize_lists()          (value lists, then SQL lists in turn)
//   load/save          load_constraints()/save_constraints() or load_table_list()/save_table_list()
//                      (over load_rows(), save_constraints() and save_list())
//   dispose            dispose_list_page()
//
// The object-data key "ListItem" on a cell or detail widget holds (a reference to) the row it edits.
// A cell writes into the property of its row named when it was set up, and every write marks the
// page dirty and emits "changed"; binding a row only shows it.
#pragma once

#include <gtk/gtk.h>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Brennic/Meta/meta_table.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "Interface/Objects/work_page.hpp"

namespace corvane::ui::table_page {

using Page = CorvaneInterfaceObjectsWorkPage;
using Table = CorvaneBrennicMetaModelMetaTable;

// ---- construction and the row menu -------------------------------------------------------------

// Makes the row store of `row_type` the model of `selection`, hangs `popover` on `view` and gives
// it the table pages' row menu. The store belongs to the selection.
void construct(Page* page, GtkColumnView* view, GtkMultiSelection* selection, GtkPopoverMenu* popover, GType row_type);
// The row store behind a page's selection.
GListStore* store(GtkMultiSelection* selection);
// With button 3: points the popover at (x, y) of the view and pops it up.
void popup(GtkGestureClick* gesture, double x, double y, GtkPopoverMenu* popover);
// Unhangs the popover; pages call it first in dispose.
void dispose(GtkPopoverMenu* popover);

// ---- cells ---------------------------------------------------------------------------------------

// What the icon of an entry cell opens on the entry.
enum class Editor {
    Comment,   // the text dialog, "Comment"
    Code,      // the code dialog, titled by the caller, empty template
    Elements,  // the PostgreSQL element-list dialog over the page's connection and kept table
    Columns,   // the column check list of the kept table
    Keys,      // the element-list dialog without sort and nulls order (partition keys)
};

// A plain entry for a string property.
void setup_entry(Page* page, GtkListItem* item, const char* property);
// An entry with the large-window icon ("mail-attachment") that opens `editor`.
void setup_entry_with_editor(Page* page, GtkListItem* item, const char* property, Editor editor, const char* title = "");
// A switch for a boolean property.
void setup_switch(Page* page, GtkListItem* item, const char* property);
// A switch for one upper-case word of a string property that holds a set of words separated by ","
// (a trigger's events, an index's kind): on while the set holds the word. Pieces are read trimmed
// and upper-cased, so "insert, update" holds UPDATE; toggling adds or removes the word alone and
// writes the set back as "A,B".
void setup_word_switch(Page* page, GtkListItem* item, const char* property, const char* word);
// A combo box with entry over `choices` (id column 0) for a string property; the child entry's text
// is what is stored, so a value typed outside the list is kept as typed.
void setup_combo(Page* page, GtkListItem* item, const char* property, GtkTreeModel* choices);
// The same, with choices that depend on the row the cell shows: `choices_for` gives them (borrowed,
// kept alive by the page) each time the combo is about to open, for the row attached to it then.
void setup_combo(Page* page, GtkListItem* item, const char* property, std::function<GtkTreeModel*(GObject* row)> choices_for);
// A chooser of names (Interface/Widgets/name_chooser.hpp) with an entry, for a string property: for
// the lists of the catalogue, which may hold thousands of names (schemas, tables). The value typed
// or picked is what is stored.
void setup_chooser(Page* page, GtkListItem* item, const char* property, GListModel* names);
// The same, with names that depend on the row the cell shows: `names_for` gives them (borrowed, kept
// alive by the page) each time the list drops down, for the row attached to it then.
void setup_chooser(Page* page, GtkListItem* item, const char* property, std::function<GListModel*(GObject* row)> names_for);
// Makes a change of the value in the item's cell (set up just before) empty these properties of the
// row it edits: they named something within the old value (a referenced table within a schema, its
// columns within a table). A cell that shows one of them shows it emptied.
void clear_on_change(GtkListItem* item, std::initializer_list<const char*> properties);
// Shows the item's row in the cell, then listens to the cell's edits.
void bind(Page* page, GtkListItem* item);
// Stops listening to the cell's edits (the row stays attached until the next bind).
void unbind(Page* page, GtkListItem* item);
// bind() and unbind() in the form of a factory's "bind" and "unbind" handlers, for templates whose
// columns all bind alike (bound as the template callbacks "cell_bind_handler"/"cell_unbind_handler").
void bind_handler(GtkSignalListItemFactory* factory, GtkListItem* item, gpointer page);
void unbind_handler(GtkSignalListItemFactory* factory, GtkListItem* item, gpointer page);

// The set of words of a text as the word switches read it ("insert, update" gives INSERT, UPDATE).
std::vector<std::string> words_of(const char* text);
// The set with `word` added or removed, as the word switches write it ("INSERT,UPDATE").
std::string toggle_word(const char* text, const char* word, bool on);
// Element lists (an index's elements) show as "a, b" and are read back by splitting at the commas
// that stand outside parentheses and quotes, so "(coalesce(a, b))" stays one element.
std::vector<std::string> split_elements(const char* text);

// Opens `editor` on `widget` (an entry, an entry row): the page's own buttons use it too.
void open_editor(Page* page, GtkWidget* widget, Editor editor, const char* title);

// ---- detail pane -------------------------------------------------------------------------------

// How a combo of the detail pane stores its value.
enum class ComboValue { EntryText, ActiveId };
// Makes `widget` (an editable such as an AdwEntryRow, a combo box with entry, a name chooser, a switch) write into
// the property of the row attached to it, for the page's lifetime.
void connect_detail(Page* page, GtkWidget* widget, const char* property, ComboValue mode = ComboValue::EntryText);
// Attaches the row to every widget (none when `row` is not of `row_type`), then shows its values. No
// value is written back and nothing is marked dirty: the widgets show the row they now belong to.
void show_detail(Page* page, GObject* row, GType row_type, const std::vector<GtkWidget*>& widgets);
// The row at the lowest selected position (a new reference), or NULL.
GObject* first_selected(GtkMultiSelection* selection);
// One widget of a page's detail pane and the property of the selected row it edits.
struct DetailField {
    GtkWidget* widget;
    const char* property;
    ComboValue mode = ComboValue::EntryText;
};
// A whole detail pane: connects each field (connect_detail(), in the order given) and, on every
// change of `selection`, shows its first selected row in the fields (show_detail(); nothing happens
// while no row is selected).
void connect_detail_pane(Page* page, GtkMultiSelection* selection, GType row_type, const std::vector<DetailField>& fields);
// Attaches `row` (a reference is taken; NULL clears) to `widget` under "ListItem".
void attach(GtkWidget* widget, GObject* row);
GObject* attached(GtkWidget* widget);
// The property of its row that a cell or detail widget edits, and the word of a word switch (NULL
// for a widget the frame did not set up or connect).
const char* edited_property(GtkWidget* widget);
const char* switch_word(GtkWidget* widget);

// ---- initialization ----------------------------------------------------------------------------

// Stores the connection and the names; the page's own task completes through end_initialize.
void begin_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const char* database,
                      const char* schema);
struct SqlFill {
    SqlFill(GtkListStore* store, std::string sql) : store(store), sql(std::move(sql)) {}
    SqlFill(GtkStringList* names, std::string sql) : names(names), sql(std::move(sql)) {}
    GtkListStore* store = nullptr;  // the list of combos
    GtkStringList* names = nullptr;  // or the names of choosers
    std::string sql;
};
// Fills the stores one after the other from their SQL (column 0, a leading empty entry), then ends
// the task. The first failure is shown (its message, with the page as parent) and ends the filling.
void fill_with_sql(Page* page, std::vector<SqlFill> fills, GTask* task);
// Clears dirty and completes the task.
void end_initialize(Page* page, GTask* task);
// The first SQL text of an inspector list of the page's connection ("" when there is none).
std::string support_sql(Page* page, guint code);

// Everything a list page's initialize does: stores the connection and names, fills each value list
// from its inspector kind (an empty first entry, no "##" headings), then fills each SQL list from the
// first SQL of its inspector kind, one after the other; the first failing query is shown and ends the
// filling. The page is clean when the task completes, and it never fails.
struct KindFill {
    KindFill(GtkListStore* store, guint kind) : store(store), kind(kind) {}
    KindFill(GtkStringList* names, guint kind) : names(names), kind(kind) {}
    GtkListStore* store = nullptr;  // the list of combos
    GtkStringList* names = nullptr;  // or the names of choosers (SQL lists only)
    guint kind;
};
void initialize_lists(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const char* database, const char* schema,
                      GAsyncReadyCallback callback, gpointer user_data, const std::vector<KindFill>& values,
                      const std::vector<KindFill>& queries);
void initialize_lists_finish(Page* page, GAsyncResult* result);

// ---- the page class ----------------------------------------------------------------------------

// What every list page's class shares: overrides the properties "model" and "meta-type" with what
// the page's IListActions get_model and ITablePage get_meta_type give, and installs the template
// callbacks "cell_bind_handler", "cell_unbind_handler" and "view_detail_pressed_handler" (which
// pops up the template child "pop_menu_detail" found under the key below).
void class_init_list_page(GObjectClass* klass);
// Called at the end of a list page's init: hangs the row menu and makes the row store of `row_type`.
// The popover is kept on the page for the pressed handler and for dispose_list_page.
void init_list_page(Page* page, GtkColumnView* view, GtkMultiSelection* selection, GtkPopoverMenu* popover, GType row_type);
// A list page's dispose: unhangs the row menu and releases the template children once.
void dispose_list_page(GObject* page, GType type);

// The interfaces of a list page type `Self` (a struct with the template children "view_detail",
// "selection" and "pop_menu_detail"), for its G_IMPLEMENT_INTERFACE: IListActions, whose model is
// the page's selection, and ITablePage of meta type `kind`.
template <typename Self>
void list_actions_init(CorvaneInterfaceContractsIListActionsInterface* iface) {
    iface->get_model = [](CorvaneInterfaceContractsIListActions* page) { return reinterpret_cast<Self*>(page)->selection; };
}
// The same for a page type that keeps its template children in its private struct (a derivable
// type): `selection_of` gives the page's selection.
template <GtkMultiSelection* (*selection_of)(gpointer page)>
void list_actions_init_from(CorvaneInterfaceContractsIListActionsInterface* iface) {
    iface->get_model = [](CorvaneInterfaceContractsIListActions* page) { return selection_of(page); };
}
template <CorvaneProvidersContractsDBObject kind>
void table_page_init(CorvaneInterfaceObjectsITablePageInterface* iface) {
    iface->get_meta_type = [](CorvaneInterfaceObjectsITablePage*) { return kind; };
}
// Binds the template children every list page has: "view_detail", "selection", "pop_menu_detail".
template <typename Self>
void bind_list_children(GtkWidgetClass* wc) {
    gtk_widget_class_bind_template_child_full(wc, "view_detail", FALSE, G_STRUCT_OFFSET(Self, view_detail));
    gtk_widget_class_bind_template_child_full(wc, "selection", FALSE, G_STRUCT_OFFSET(Self, selection));
    gtk_widget_class_bind_template_child_full(wc, "pop_menu_detail", FALSE, G_STRUCT_OFFSET(Self, pop_menu_detail));
}
// The dispose of the list page type `get_type` gives: dispose_list_page(), then the parent type's.
template <GType (*get_type)()>
void dispose_list_page(GObject* page) {
    dispose_list_page(page, get_type());
    G_OBJECT_CLASS(g_type_class_peek(g_type_parent(get_type())))->dispose(page);
}
// The class setup every list page type shares: its template from `resource`, what the plain
// class_init_list_page() installs, the shared template children and the dispose above. The page's
// class_init adds its own children, callbacks and WorkPage calls.
template <typename Self, GType (*get_type)()>
void class_init_list_page(GObjectClass* klass, const char* resource) {
    klass->dispose = dispose_list_page<get_type>;
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, resource);
    class_init_list_page(klass);
    bind_list_children<Self>(wc);
}
// The same for a derivable page type, whose template children live in its private struct: the page
// binds "view_detail", "selection" and "pop_menu_detail" itself
// (gtk_widget_class_bind_template_child_private).
template <GType (*get_type)()>
void class_init_derivable_list_page(GObjectClass* klass, const char* resource) {
    klass->dispose = dispose_list_page<get_type>;
    gtk_widget_class_set_template_from_resource(GTK_WIDGET_CLASS(klass), resource);
    class_init_list_page(klass);
}

// ---- the edited table --------------------------------------------------------------------------

// Remembers the table for the dialogs of a page (weakly: the editor owns it).
void keep_table(Page* page, Table* table);
Table* kept_table(Page* page);
// Makes the view show row `position` now, when a loaded list is still being shown step by step.
void show_row(Page* page, guint position);
// Brings row `position` of the page into `view` (its list view) and puts the caret into the row's
// cell that edits `property` once the view shows that cell (a frame or two later).
void focus_cell(Page* page, GtkColumnView* view, guint position, const char* property);
// Makes the row store the elements of `list` that are `row_type` instances, selects row 0 alone and
// clears dirty. The view shows the first rows at once and the others step by step in idle turns
// (the store and the selection hold them all at once).
void load_rows(Page* page, GtkMultiSelection* selection, GeeArrayList* list, GType row_type);
// Replaces the constraints of `kind` in the table by the rows, in their order, after the others.
void save_constraints(Page* page, GtkMultiSelection* selection, Table* table, CorvaneProvidersContractsDBObject kind);
// Makes `list` exactly the rows, in their order.
void save_list(Page* page, GtkMultiSelection* selection, GeeArrayList* list);

// A page's load and save, whole, for pages whose rows are one list of the edited table. `object`
// must be a MetaTable (anything else is refused with a critical and leaves the page as it was).
// Loading keeps the table for the page's dialogs.
using TableList = GeeArrayList* (*)(Table* table);
// The constraints of the table that are `row_type` instances, saved back as those of `kind`.
void load_constraints(Page* page, GtkMultiSelection* selection, CorvaneBrennicMetaModelMetaObject* object, GType row_type);
void save_constraints(Page* page, GtkMultiSelection* selection, CorvaneBrennicMetaModelMetaObject* object,
                      CorvaneProvidersContractsDBObject kind);
// The list `list_of` gives (the table's indexes, rules, triggers), saved back as the rows.
void load_table_list(Page* page, GtkMultiSelection* selection, CorvaneBrennicMetaModelMetaObject* object, TableList list_of,
                     GType row_type);
void save_table_list(Page* page, GtkMultiSelection* selection, CorvaneBrennicMetaModelMetaObject* object, TableList list_of);

}  // namespace corvane::ui::table_page
