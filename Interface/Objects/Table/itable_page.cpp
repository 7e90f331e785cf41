/*
 * Gives pages that show rows of table metadata their default actions: adding, inserting, cloning,
 * copying, cutting and pasting rows, and moving the focus to the next one. The public functions at
 * the end check the page and go through its interface slots or the clipboard; the defaults reach
 * the rows through the page's selection model and the store directly beneath it. The page's meta
 * type decides which class of row is created and which clipboard documents are accepted. Copied
 * rows travel as JSON text, so a paste checks the text and its kind before touching the store.
 * Column rows also carry an ordinal, which is set or renumbered as rows are added.
 */
#include "Interface/Objects/Table/itable_page.hpp"

#include <glib/gi18n-lib.h>
#include <json-glib/json-glib.h>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_exclude.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Meta/meta_rule.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/row_selection.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/clipboard_text.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Objects/Table/table_rows.hpp"
#include "Providers/Contracts/profile_file.hpp"

using namespace corvane;
using Self = CorvaneInterfaceObjectsITablePage;
using Kind = CorvaneProvidersContractsDBObject;
using MetaObject = CorvaneBrennicMetaModelMetaObject;

// The list-actions interface is a prerequisite, so each implementing type also has get_model,
// which selection_of() relies on to find the rows.
G_DEFINE_INTERFACE(CorvaneInterfaceObjectsITablePage, corvane_interface_objects_itable_page,
                   CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS)

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

namespace corvane::ui::table_rows {

// The errors raised here share this domain and the code -1, so a caller can tell them apart only
// by their message.
GQuark error_quark() { return g_quark_from_static_string("Corvane"); }

// G_TYPE_INVALID stands for a kind that has no row class; new_row(), cloning and pasting test for
// it before they create anything.
GType row_type(Kind kind) {
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CHECK: return CORVANE_BRENNIC_META_MODEL_TYPE_META_CHECK;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_COLUMN: return CORVANE_BRENNIC_META_MODEL_TYPE_META_COLUMN;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EXCLUDE: return CORVANE_BRENNIC_META_MODEL_TYPE_META_EXCLUDE;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FOREIGN: return CORVANE_BRENNIC_META_MODEL_TYPE_META_FOREIGN_KEY;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_INDEX: return CORVANE_BRENNIC_META_MODEL_TYPE_META_INDEX;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_RULE: return CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TRIGGER: return CORVANE_BRENNIC_META_MODEL_TYPE_META_TRIGGER;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNIQUE: return CORVANE_BRENNIC_META_MODEL_TYPE_META_UNIQUE;
    default: return G_TYPE_INVALID;
    }
}

// The nick is the member name in the clipboard document, so copy and paste must both take it from
// here. It is copied into a string before the class reference is dropped; a value outside the enum
// gives "".
std::string nick(Kind kind) {
    auto* klass = static_cast<GEnumClass*>(g_type_class_ref(CORVANE_PROVIDERS_CONTRACTS_TYPE_DB_OBJECT));
    GEnumValue* value = g_enum_get_value(klass, gint(kind));
    std::string out = value ? value->value_nick : "";
    g_type_class_unref(klass);
    return out;
}

// Returns a new reference, or NULL for a kind without a row class. The row is marked INSERT, as
// cloned and pasted rows are.
GObject* new_row(Kind kind) {
    GType type = row_type(kind);
    if (type == G_TYPE_INVALID) return nullptr;
    auto* row = static_cast<GObject*>(g_object_new(type, nullptr));
    corvane_brennic_meta_model_meta_object_set_version(MO(row), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    return row;
}

// Builds an object with one member, named by the kind's nick, that holds an array of the
// serialized rows in the order of `positions`. A position past the end yields no item and is
// skipped. With no positions the array is empty, which paste_document() later reports as nothing
// to paste.
std::string clipboard_document(Kind kind, GListModel* store, const std::vector<guint>& positions) {
    auto builder = adopt(json_builder_new());
    json_builder_begin_object(builder.get());
    json_builder_set_member_name(builder.get(), nick(kind).c_str());
    json_builder_begin_array(builder.get());
    for (guint p : positions) {
        auto row = adopt(static_cast<GObject*>(g_list_model_get_item(store, p)));
        if (row) json_builder_add_value(builder.get(), json_gobject_serialize(row.get()));
    }
    json_builder_end_array(builder.get());
    json_builder_end_object(builder.get());
    // The root is a reference of our own, so it is released by hand once the text has been
    // generated.
    JsonNode* root = json_builder_get_root(builder.get());
    auto generator = adopt(json_generator_new());
    json_generator_set_pretty(generator.get(), TRUE);
    json_generator_set_indent(generator.get(), 2);
    json_generator_set_indent_char(generator.get(), ' ');
    json_generator_set_root(generator.get(), root);
    CString text(json_generator_to_data(generator.get(), nullptr));
    json_node_unref(root);
    return str_or(text.get());
}

// Counts up from the ordinal that row `from` already has, through to the last row. With ordinals
// 1, 4, 0, 5 and `from` 1, the result is 1, 4, 5, 6. Callers therefore pass the row before the new
// ones, whose ordinal is right, and not a new row itself.
void renumber(GListStore* store, guint from) {
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(store));
    if (from >= n) return;
    auto first = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(store), from)));
    // A store of another kind is left alone, as only column rows have an ordinal.
    if (!CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(first.get())) return;
    guint ordinal = corvane_brennic_meta_model_meta_column_get_ordinal(CORVANE_BRENNIC_META_MODEL_META_COLUMN(first.get()));
    for (guint i = from; i < n; i++, ordinal++) {
        auto row = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(store), i)));
        if (CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(row.get()))
            corvane_brennic_meta_model_meta_column_set_ordinal(CORVANE_BRENNIC_META_MODEL_META_COLUMN(row.get()), guint16(ordinal));
    }
}

// Returns the number of rows added. A document of another kind, or one without a usable row, gives
// 0 with `error` set and leaves the store unchanged. Rows go after the highest selected row, or to
// the end when nothing is selected or `selection` is NULL.
guint paste_document(Kind kind, GListStore* store, GtkSelectionModel* selection, const char* text, GError** error) {
    // The clipboard is outside text: checked before json-glib reads it.
    JsonNode* parsed = corvane::dravon::parse_json_text(text ? text : "", _("The pasted text"), error);
    if (!parsed) return 0;
    // Frees the parsed tree on every return below; `object`, `rows` and `array` only borrow from
    // it and must not be used longer.
    std::unique_ptr<JsonNode, decltype(&json_node_unref)> held(parsed, json_node_unref);
    JsonNode* root = parsed;
    const std::string name = nick(kind);
    JsonObject* object = root && JSON_NODE_HOLDS_OBJECT(root) ? json_node_get_object(root) : nullptr;
    GList* members = object ? json_object_get_members(object) : nullptr;
    // Only the first member is compared, so the kind must come first in the document. The strings
    // belong to the JSON object, which is why only the list itself is freed.
    bool same = members && name == static_cast<const char*>(members->data);
    g_list_free(members);
    if (!same) {
        g_set_error_literal(error, error_quark(), -1, _("Data type not match"));
        return 0;
    }
    GType type = row_type(kind);
    JsonNode* rows = json_object_get_member(object, name.c_str());
    // Shared by two cases: a document without a usable array, and an array in which no element
    // became a row.
    auto nothing = [&] {
        g_set_error(error, error_quark(), -1, _("The clipboard holds no %s to paste"), name.c_str());
        return 0u;
    };
    if (type == G_TYPE_INVALID || !rows || !JSON_NODE_HOLDS_ARRAY(rows)) return nothing();

    const guint before = g_list_model_get_n_items(G_LIST_MODEL(store));
    std::vector<guint> selected = selection ? corvane::ui::selected_positions(selection) : std::vector<guint>();
    const bool append = selected.empty();
    // The anchor: the highest selected row, or the last row before pasting.
    const gint anchor = append ? gint(before) - 1 : gint(selected.back());
    guint added = 0;
    JsonArray* array = json_node_get_array(rows);
    const guint n = json_array_get_length(array);
    for (guint i = 0; i < n; i++) {
        JsonNode* element = json_array_get_element(array, i);
        // Elements that are not objects, or do not become an instance of the row class, are passed
        // over, so one bad element does not stop the others.
        if (!element || !JSON_NODE_HOLDS_OBJECT(element)) continue;
        auto row = adopt(json_gobject_deserialize(type, element));
        if (!row || !G_TYPE_CHECK_INSTANCE_TYPE(row.get(), type)) continue;
        // Overrides whatever version the copied row brought along in the JSON, since the pasted
        // row is a new one.
        corvane_brennic_meta_model_meta_object_set_version(MO(row.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
        // Skipped elements leave no gap, so every row lands inside the list.
        if (append) g_list_store_append(store, row.get());
        else g_list_store_insert(store, guint(anchor) + 1 + added, row.get());
        added++;
    }
    if (added == 0) return nothing();
    // Starts at the anchor, which keeps its ordinal. With ordinals 1, 2, 3, the anchor at position
    // 1 and two rows pasted, the five rows end up as 1 to 5. After a paste into an empty store
    // there is no anchor, and the rows keep the ordinals from the document.
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_COLUMN && anchor >= 0) renumber(store, guint(anchor));
    return added;
}

}  // namespace corvane::ui::table_rows

namespace {

namespace rows = corvane::ui::table_rows;

Kind kind_of(Self* self) { return corvane_interface_objects_itable_page_get_meta_type(self); }

// The model is borrowed from the page; NULL means the page has no selection, and the row actions
// then do nothing.
GtkSelectionModel* selection_of(Self* self) {
    GtkMultiSelection* s = corvane_interface_contracts_ilist_actions_get_model(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(self));
    return s ? GTK_SELECTION_MODEL(s) : nullptr;
}

// Only a list store directly under the selection is accepted. That makes a position in the
// selection the same as a position in the store, which the insertions and removals below depend
// on. With a filter or sort model in between this returns NULL and those actions do nothing.
GListStore* store_of(Self* self) {
    GtkSelectionModel* s = selection_of(self);
    GListModel* inner = s ? gtk_multi_selection_get_model(GTK_MULTI_SELECTION(s)) : nullptr;
    return G_IS_LIST_STORE(inner) ? G_LIST_STORE(inner) : nullptr;
}

// Tries the main window, then the page itself, then the default display, so the result is NULL
// only when there is no display either.
GdkClipboard* clipboard_of(Self* self) {
    if (GtkWindow* main = corvane::ui::main_window()) return gtk_widget_get_clipboard(GTK_WIDGET(main));
    if (GTK_IS_WIDGET(self)) return gtk_widget_get_clipboard(GTK_WIDGET(self));
    GdkDisplay* display = gdk_display_get_default();
    return display ? gdk_display_get_clipboard(display) : nullptr;
}

// The row menu of every list page: read once for the program and shared, as no page changes it.
// (Each reading would cost every designer its own copy, and GTK keeps the sections of a menu it
// has read from a file alive after their popover is gone.)
GMenuModel* real_load_context_menu(Self*) {
    // The initializer runs on the first call only, and its result is kept even if it is NULL. Each
    // caller gets a reference of its own, so releasing it does not free the shared menu.
    static GMenuModel* shared = [] {
        auto builder = adopt(gtk_builder_new_from_resource("/org/gnome/Corvane/gtk/Objects/Table/menu.ui"));
        GObject* menu = gtk_builder_get_object(builder.get(), "menu_common");
        // The builder owns the object it returns, so a reference is taken before the builder goes
        // away at the end of the lambda.
        return G_IS_MENU(menu) ? G_MENU_MODEL(g_object_ref(menu)) : nullptr;
    }();
    return shared ? G_MENU_MODEL(g_object_ref(shared)) : nullptr;
}

// Appends the connection's type list to `model` as a tree of two levels, without clearing what is
// there. Without an inspector the model stays as it is.
void real_fill_type_model(Self*, CorvaneBrennicContractsDatabaseIConnection* connection, GtkTreeStore* model) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(model != NULL);
    auto inspector = adopt(corvane_brennic_contracts_database_iconnection_inspector(connection));
    if (!inspector) return;
    gint count = 0;
    StrV list(corvane_brennic_contracts_database_iinspectable_support(inspector.get(), 7, &count));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkTreeIter group;
    // `group` has no value until the first heading is inserted, so entries before that go to the
    // top level.
    bool grouped = false;
    for (gint i = 0; list && i < count && list.get()[i]; i++) {
        const char* entry = list.get()[i];
        // A heading opens a group, named by the text after its first two characters, and the
        // entries that follow become its children. The list "a", "##B", "c" gives the top rows "a"
        // and "B", with "c" under "B".
        if (strstr(entry, "##")) {
            gtk_tree_store_insert_with_values(model, &group, nullptr, -1, 0, strlen(entry) >= 2 ? entry + 2 : "", -1);
            grouped = true;
        } else {
            gtk_tree_store_insert_with_values(model, nullptr, grouped ? &group : nullptr, -1, 0, entry, -1);
        }
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Returns the position of the newly selected row, or -1 when there is no single selected row to
// move on from or no next row could be made.
gint real_row_focus_next(Self* self) {
    GtkSelectionModel* selection = selection_of(self);
    if (!selection) return -1;
    std::vector<guint> selected = corvane::ui::selected_positions(selection);
    if (selected.size() != 1) return -1;
    guint next = selected.front() + 1;
    // From the last row a new one is appended, through the interface so that a page's own version
    // is used. With three rows and position 2 selected, `next` is 3, the append makes a fourth
    // row, and 3 is returned.
    if (next >= g_list_model_get_n_items(G_LIST_MODEL(selection))) corvane_interface_objects_itable_page_row_new_and_append(self);
    if (next >= g_list_model_get_n_items(G_LIST_MODEL(selection))) return -1;  // a page of another kind adds nothing
    gtk_selection_model_select_item(selection, next, TRUE);
    return gint(next);
}

// Adds an empty row at the end and selects it alone. A column continues from the last row's
// ordinal, not from the row count: after a last ordinal of 5 it gets 6, and in an empty store it
// gets 1.
void real_row_new_and_append(Self* self) {
    GListStore* store = store_of(self);
    if (!store) return;
    Kind kind = kind_of(self);
    auto row = adopt(rows::new_row(kind));
    if (!row) return;
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(store));
    if (CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(row.get())) {
        guint ordinal = 1;
        if (n > 0) {
            auto last = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(store), n - 1)));
            if (CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(last.get()))
                ordinal = corvane_brennic_meta_model_meta_column_get_ordinal(CORVANE_BRENNIC_META_MODEL_META_COLUMN(last.get())) + 1u;
        }
        corvane_brennic_meta_model_meta_column_set_ordinal(CORVANE_BRENNIC_META_MODEL_META_COLUMN(row.get()), guint16(ordinal));
    }
    g_list_store_append(store, row.get());
    // The old count `n` is the new row's position, so it must be read before the append.
    gtk_selection_model_select_item(selection_of(self), n, TRUE);
}

// Places the new row after the lowest selected row, whereas cloning and pasting go after the
// highest. With nothing selected it does nothing.
void real_row_new_and_insert(Self* self) {
    GListStore* store = store_of(self);
    GtkSelectionModel* selection = selection_of(self);
    if (!store || !selection) return;
    std::vector<guint> selected = corvane::ui::selected_positions(selection);
    if (selected.empty()) return;
    auto row = adopt(rows::new_row(kind_of(self)));
    if (!row) return;
    const guint first = selected.front();
    g_list_store_insert(store, first + 1, row.get());
    // Starting at the selected row gives the new one the next ordinal and shifts the rest:
    // ordinals 1, 2, 3 with position 0 selected become 1, 2, 3, 4.
    if (kind_of(self) == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_COLUMN) rows::renumber(store, first);
    gtk_selection_model_select_item(selection, first + 1, TRUE);
}

// Places copies of the selected rows, in their order, after the highest selected one. Copies of
// positions 0 and 2 land at 3 and 4. The copies are not selected here.
void real_row_new_and_clone(Self* self) {
    GListStore* store = store_of(self);
    GtkSelectionModel* selection = selection_of(self);
    if (!store || !selection) return;
    Kind kind = kind_of(self);
    GType type = rows::row_type(kind);
    if (type == G_TYPE_INVALID) return;
    std::vector<guint> selected = corvane::ui::selected_positions(selection);
    if (selected.empty()) return;
    const guint highest = selected.back();
    // The copies are made first, so the positions read are those before any insertion.
    std::vector<Ref<GObject>> copies;
    for (guint p : selected) {
        auto source = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(store), p)));
        if (!source || !G_TYPE_CHECK_INSTANCE_TYPE(source.get(), type)) continue;
        auto copy = adopt(G_OBJECT(corvane_brennic_meta_model_meta_object_clone(MO(source.get()))));
        if (!copy) continue;
        corvane_brennic_meta_model_meta_object_set_version(MO(copy.get()), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
        copies.push_back(copy);
    }
    for (guint k = 0; k < copies.size(); k++) g_list_store_insert(store, highest + 1 + k, copies[k].get());
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_COLUMN && !copies.empty()) rows::renumber(store, highest);
}

// A page that does not supply its own kind gets UNKNOWN, for which row_type() has no class, so the
// default actions create no rows for it.
CorvaneProvidersContractsDBObject real_get_meta_type(Self*) { return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNKNOWN; }

// `error` must be set, as its message is read at once. The dialog needs a parent widget; when
// neither the main window nor the page can serve, the message goes to the log instead.
void show_paste_error(Self* self, const GError* error) {
    CString text(g_strdup_printf(_("Failed to paste data: %s"), error->message));
    GtkWindow* main = corvane::ui::main_window();
    GtkWidget* parent = main ? GTK_WIDGET(main) : GTK_IS_WIDGET(self) ? GTK_WIDGET(self) : nullptr;
    if (parent) corvane_interface_dialogs_message_box_error(parent, text.get(), "");
    else corvane::ui::main_log(corvane::ui::LogLevel::Error, "%s", text.get());
}

}  // namespace

// Fills the slots with the defaults above; an implementing type replaces those it needs in its own
// interface init, which runs later.
static void corvane_interface_objects_itable_page_default_init(CorvaneInterfaceObjectsITablePageInterface* iface) {
    iface->load_context_menu = real_load_context_menu;
    iface->fill_type_model = real_fill_type_model;
    iface->row_focus_next = real_row_focus_next;
    iface->row_new_and_append = real_row_new_and_append;
    iface->row_new_and_insert = real_row_new_and_insert;
    iface->row_new_and_clone = real_row_new_and_clone;
    iface->get_meta_type = real_get_meta_type;
    // The property is only declared here and is read-only. GObject expects each implementing class
    // to override it and to answer reads itself.
    g_object_interface_install_property(
        iface, g_param_spec_enum("meta-type", "meta-type", "meta-type", CORVANE_PROVIDERS_CONTRACTS_TYPE_DB_OBJECT,
                                 CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNKNOWN,
                                 GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

#define IFACE(self) CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE_GET_IFACE(self)
// On a wrong or NULL instance these log a critical and return, so the slot lookup that follows
// never works on a foreign object.
#define CHECK(self) g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_ITABLE_PAGE(self))
#define CHECK_VAL(self, v) g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_ITABLE_PAGE(self), v)

// This and the next six functions check the instance and call its slot. A slot set to NULL does
// nothing or gives a neutral value: NULL, -1 or UNKNOWN.
GMenuModel* corvane_interface_objects_itable_page_load_context_menu(Self* self) {
    CHECK_VAL(self, nullptr);
    return IFACE(self)->load_context_menu ? IFACE(self)->load_context_menu(self) : nullptr;
}
void corvane_interface_objects_itable_page_fill_type_model(Self* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                                                           GtkTreeStore* model) {
    CHECK(self);
    if (IFACE(self)->fill_type_model) IFACE(self)->fill_type_model(self, connection, model);
}
gint corvane_interface_objects_itable_page_row_focus_next(Self* self) {
    CHECK_VAL(self, -1);
    return IFACE(self)->row_focus_next ? IFACE(self)->row_focus_next(self) : -1;
}
void corvane_interface_objects_itable_page_row_new_and_append(Self* self) {
    CHECK(self);
    if (IFACE(self)->row_new_and_append) IFACE(self)->row_new_and_append(self);
}
void corvane_interface_objects_itable_page_row_new_and_insert(Self* self) {
    CHECK(self);
    if (IFACE(self)->row_new_and_insert) IFACE(self)->row_new_and_insert(self);
}
void corvane_interface_objects_itable_page_row_new_and_clone(Self* self) {
    CHECK(self);
    if (IFACE(self)->row_new_and_clone) IFACE(self)->row_new_and_clone(self);
}
CorvaneProvidersContractsDBObject corvane_interface_objects_itable_page_get_meta_type(Self* self) {
    CHECK_VAL(self, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNKNOWN);
    return IFACE(self)->get_meta_type ? IFACE(self)->get_meta_type(self) : CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNKNOWN;
}

// Writes the selected rows as one JSON document; the store itself does not change.
void corvane_interface_objects_itable_page_rows_copy_to_clipboard(Self* self) {
    CHECK(self);
    GListStore* store = store_of(self);
    GtkSelectionModel* selection = selection_of(self);
    if (!store || !selection) return;
    std::string text = rows::clipboard_document(kind_of(self), G_LIST_MODEL(store), corvane::ui::selected_positions(selection));
    corvane::ui::clipboard_set_text(clipboard_of(self), text);
}

void corvane_interface_objects_itable_page_rows_cut_to_clipboard(Self* self) {
    CHECK(self);
    GListStore* store = store_of(self);
    GtkSelectionModel* selection = selection_of(self);
    if (!store || !selection) return;
    std::vector<guint> selected = corvane::ui::selected_positions(selection);
    corvane_interface_objects_itable_page_rows_copy_to_clipboard(self);
    // Removes from the highest position down, because each removal shifts the rows after it. For
    // positions 1 and 3, taking out 3 first leaves 1 where it was; the other way round, 3 would
    // name a different row.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) g_list_store_remove(store, *it);
}

// Reads the clipboard asynchronously and completes the task with TRUE when at least one row was
// added. The task holds a reference to the page, which keeps it alive until the text arrives.
void corvane_interface_objects_itable_page_rows_new_and_paste(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    CHECK(self);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_objects_itable_page_rows_new_and_paste));
    GdkClipboard* clipboard = clipboard_of(self);
    if (!clipboard) {
        GError* error = g_error_new_literal(rows::error_quark(), -1, _("No clipboard"));
        show_paste_error(self, error);
        g_error_free(error);
        // The user has already seen the message, so the task ends with FALSE and not with an
        // error.
        g_task_return_boolean(task, FALSE);
        g_object_unref(task);
        return;
    }
    // The task reference passes to the callback, which adopts it and releases it when done; it
    // must not be released here as well.
    gdk_clipboard_read_text_async(clipboard, nullptr, [](GObject* source, GAsyncResult* result, gpointer data) {
        auto task = adopt(static_cast<GTask*>(data));
        auto* page = static_cast<Self*>(g_task_get_source_object(task.get()));
        Error error;
        CString text(gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, error.out()));
        // Turns a missing text without an error into an error, so the user gets a message in that
        // case too.
        if (!text && !error) g_set_error_literal(error.out(), rows::error_quark(), -1, _("The clipboard holds no text"));
        guint added = 0;
        if (!error) {
            // Store, kind and selection are looked up when the text arrives, so the paste follows
            // the selection of that moment and not the one at the time of the call.
            GListStore* store = store_of(page);
            if (store) added = rows::paste_document(kind_of(page), store, selection_of(page), text.get(), error.out());
        }
        if (error) show_paste_error(page, error.get());
        g_task_return_boolean(task.get(), added > 0);
    }, task);
}

// No error is passed on, as the task is only ever completed with a boolean. FALSE means that no
// row was added.
gboolean corvane_interface_objects_itable_page_rows_new_and_paste_finish(Self* self, GAsyncResult* result) {
    CHECK_VAL(self, FALSE);
    g_return_val_if_fail(g_task_is_valid(result, self), FALSE);
    return g_task_propagate_boolean(G_TASK(result), nullptr);
}
