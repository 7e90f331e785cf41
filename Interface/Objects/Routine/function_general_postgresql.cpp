#include "Interface/Objects/Routine/function_general_postgresql.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/iinspectable.hpp"
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Providers/Contracts/server.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/routine_text.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Routine/imockable.hpp"
#include "Interface/Objects/catalog_choices.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Interface/Widgets/list_wheel.hpp"
#include "Interface/Widgets/name_chooser.hpp"
#include "Interface/Widgets/toolbar.hpp"

namespace {
namespace routine = corvane::brennic::routine;
using Part = routine::Part;

// An entry's edit not yet written into the parameter list.
struct Pending {
    GtkWidget* cell = nullptr;  // the entry (borrowed; dropped at unbind)
    corvane::Ref<GtkStringObject> item;
    Part part;
    std::string text;
};
}  // namespace

struct _CorvaneInterfaceObjectsFunctionGeneralPostgreSQL {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    AdwPreferencesGroup* group_function_header;
    AdwExpanderRow* expander_return_type;
    AdwExpanderRow* expander_parameters;
    CorvaneInterfaceWidgetsNameChooser* combo_return_schema;
    CorvaneInterfaceWidgetsNameChooser* combo_return_type;
    GtkScrolledWindow* scrolled_parameters;
    CorvaneInterfaceWidgetsToolbar* toolbar_parameters;
    GtkButton* button_append;
    CorvaneInterfaceEditorCodeView* editor_definition;
    GtkColumnView* view_parameters;
    GtkMultiSelection* selection;
    GListStore* types;       // GtkStringObject: every type a parameter may take
    GListStore* parameters;  // GtkStringObject: one text per parameter
    std::vector<std::string>* modes;
    std::vector<Pending>* pending;
    std::string* kept_return;  // a loaded return type the type list lacks, kept as written
    bool loading;
};

static void imockable_init(CorvaneInterfaceObjectsIMockableInterface* iface);
static void ilist_actions_init(CorvaneInterfaceContractsIListActionsInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsFunctionGeneralPostgreSQL, corvane_interface_objects_function_general_postgre_sql,
                              CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE,
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_IMOCKABLE, imockable_init)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, ilist_actions_init))

namespace {
using Self = CorvaneInterfaceObjectsFunctionGeneralPostgreSQL;
using Page = CorvaneInterfaceObjectsWorkPage;
using Function = CorvaneBrennicMetaModelMetaFunction;
namespace editor = corvane::ui::editor;
namespace meta = corvane::brennic::meta;
namespace sql = corvane::brennic::sql;
#define SELF(o) CORVANE_INTERFACE_OBJECTS_FUNCTION_GENERAL_POSTGRE_SQL(o)
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_function_general_postgre_sql_parent_class)

enum { PROP_0, PROP_MODEL, PROP_EDITOR, PROP_STORE, N_PROPS };

constexpr guint kModes = 45;
constexpr guint kTypes = 12;
constexpr const char* kItemKey = "LISTITEM";

std::string string_of(gpointer item) {
    const char* s = GTK_IS_STRING_OBJECT(item) ? gtk_string_object_get_string(GTK_STRING_OBJECT(item)) : nullptr;
    return s ? s : "";
}

std::vector<std::string> parameter_texts(Self* self) {
    std::vector<std::string> out;
    guint n = g_list_model_get_n_items(G_LIST_MODEL(self->parameters));
    for (guint i = 0; i < n; i++) {
        corvane::Ref<GObject> item = corvane::adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(self->parameters), i)));
        out.push_back(string_of(item.get()));
    }
    return out;
}

// ---- The type list ----------------------------------------------------------------------------------

int type_position(Self* self, const std::string& type) {
    guint n = g_list_model_get_n_items(G_LIST_MODEL(self->types));
    for (guint i = 0; i < n; i++) {
        corvane::Ref<GObject> item = corvane::adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(self->types), i)));
        if (string_of(item.get()) == type) return int(i);
    }
    return -1;
}

// A type that the list lacks is added, so its cell shows it and no bind turns it into another one.
void ensure_type(Self* self, const std::string& type) {
    if (type.empty() || type_position(self, type) >= 0) return;
    auto item = corvane::adopt(gtk_string_object_new(type.c_str()));
    g_list_store_append(self->types, item.get());
}

// Whether `text` is one identifier, bare or quoted.
bool one_identifier(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return sql::quote_ident(sql::ident_name(text)) == text;
    bool word = !text.empty();
    for (char c : text) word = word && (g_ascii_isalnum(c) || c == '_');
    return word;
}

// A row's parts. A lone identifier that names no known type is the name of a row whose type is not
// chosen yet (the user fills the Name cell first), not a type.
routine::Parameter parse_row(Self* self, const std::string& text) {
    routine::Parameter p = routine::parse(text);
    if (p.name.empty() && !p.type.empty() && type_position(self, p.type) < 0 && one_identifier(p.type)) p.name = p.type, p.type.clear();
    return p;
}

// `text` with one part replaced by `content` (trimmed; empty removes it), the other parts kept as
// written. An empty row given anything but a name is named "unnamed", so it stays a parameter.
std::string row_with_part(Self* self, const std::string& text, Part part, const std::string& content) {
    routine::Parameter p = parse_row(self, text);
    std::string value(sql::trim(content));
    switch (part) {
    case Part::Mode: {
        std::string mode;
        for (char c : value) mode += char(g_ascii_toupper(c));
        p.mode = mode;
        break;
    }
    // The name as typed; the row holds it as SQL writes it, quoted where the bare word would be
    // read as another name (folded to lower case, cut at a blank, taken for a keyword).
    case Part::Name: p.name = value.empty() ? std::string() : sql::quote_ident_if_needed(value); break;
    case Part::Type: p.type = value; break;
    case Part::Default: p.default_value = value; break;
    case Part::Value:
        p.value = value;
        p.has_value = !value.empty();
        break;
    }
    if (std::string(sql::trim(text)).empty() && part != Part::Name && !value.empty()) p.name = "unnamed";
    return routine::compose(p);
}

// ---- Titles -----------------------------------------------------------------------------------------

void refresh_return_title(Self* self) {
    if (adw_expander_row_get_expanded(self->expander_return_type)) {
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->expander_return_type), _("Return type"));
        return;
    }
    std::string type = editor::combo_id(self->combo_return_type);
    std::string shown;
    if (type.empty()) shown = "void";
    else if (self->kept_return && type == *self->kept_return) shown = type;
    else shown = editor::combo_id(self->combo_return_schema) + "." + type;
    corvane::CString title(g_strdup_printf("%s: %s", _("Return type"), shown.c_str()));
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->expander_return_type), title.get());
}

void refresh_parameter_title(Self* self) {
    if (adw_expander_row_get_expanded(self->expander_parameters)) {
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->expander_parameters), _("Parameters list"));
        adw_expander_row_set_subtitle(self->expander_parameters, "");
        return;
    }
    auto texts = parameter_texts(self);
    corvane::CString title(g_strdup_printf("%s: %s", _("Parameters list"), routine::parameter_list_text(texts).c_str()));
    corvane::CString subtitle(g_strdup_printf("%s: %s", _("Test value list"), routine::test_value_list_text(texts).c_str()));
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(self->expander_parameters), title.get());
    adw_expander_row_set_subtitle(self->expander_parameters, subtitle.get());
}

void expander_return_expanded_handler(GObject*, GParamSpec*, Self* self) { refresh_return_title(self); }
void expander_parameters_expanded_handler(GObject*, GParamSpec*, Self* self) { refresh_parameter_title(self); }

// ---- Parameter edits ----------------------------------------------------------------------------------

// An edit the user made (a parameter typed, picked, added, removed or moved; the return type; the
// body): the page is dirty and says so. What load and initialize put in is no edit.
void user_edit(Self* self) {
    if (self->loading) return;
    corvane_interface_objects_work_page_make_dirty_and_event(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
}

// The column a cell widget edits is kept on it (set up once, when the factory makes the cell).
constexpr const char* kPartKey = "PART";
GtkStringObject* item_of(GtkWidget* cell);

// The cell that has the caret when it is a cell of `item`'s row; its column goes to `part`.
GtkWidget* caret_cell_of(Self* self, GtkStringObject* item, Part* part) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self->view_parameters));
    for (GtkWidget* w = root ? gtk_root_get_focus(root) : nullptr; w && w != GTK_WIDGET(self->view_parameters); w = gtk_widget_get_parent(w)) {
        if (!g_object_get_data(G_OBJECT(w), kPartKey)) continue;
        if (item_of(w) != item) return nullptr;
        *part = Part(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), kPartKey)) - 1);
        return w;
    }
    return nullptr;
}

GtkWidget* shown_cell(GtkWidget* widget, GtkStringObject* item, Part part) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        if (g_object_get_data(G_OBJECT(child), kPartKey) == GINT_TO_POINTER(int(part) + 1) && item_of(child) == item) return child;
        if (GtkWidget* found = shown_cell(child, item, part)) return found;
    }
    return nullptr;
}

// The caret goes to the cell of `item` in `part`'s column once the view shows the row, unless the
// user took it out of the list meanwhile. The list hands the caret of a row it made anew to the
// row's first cell as it lays the row out (a frame or two later): the caret is kept in the cell
// until it has stayed there a few frames, or for about a second at most.
struct CaretRequest {
    corvane::Ref<GtkStringObject> item;
    Part part;
    int ticks = 0;
    int kept = 0;  // frames the caret has stayed in the cell
};
constexpr const char* kCaretRequest = "PARAMETERS.caret-request";
constexpr int kCaretTicks = 60, kCaretKept = 5;

// Whether `focus` is in a cell of `item`'s row, or on the list itself (as it hands the caret on), or
// still on a cell of the row the list took away.
bool in_row_or_list(GtkWidget* focus, GtkWidget* view, GtkStringObject* item) {
    if (!focus || focus == view || !gtk_widget_get_mapped(focus)) return true;
    if (!gtk_widget_is_ancestor(focus, view)) return false;
    for (GtkWidget* w = focus; w && w != view; w = gtk_widget_get_parent(w))
        if (g_object_get_data(G_OBJECT(w), kPartKey)) return item_of(w) == item;
    return true;
}

gboolean caret_tick(GtkWidget* view, GdkFrameClock*, gpointer data) {
    auto* request = static_cast<CaretRequest*>(data);
    GtkWidget* cell = shown_cell(view, request->item.get(), request->part);
    GtkRoot* root = gtk_widget_get_root(view);
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    bool more = ++request->ticks < kCaretTicks;
    if (cell && gtk_widget_get_mapped(cell)) {
        if (focus && (focus == cell || gtk_widget_is_ancestor(focus, cell))) {
            more = more && ++request->kept < kCaretKept;
        } else if (in_row_or_list(focus, view, request->item.get())) {
            request->kept = 0;
            gtk_widget_grab_focus(cell);
        } else {
            more = false;  // the user went elsewhere
        }
    }
    if (more) return G_SOURCE_CONTINUE;
    g_object_set_data(G_OBJECT(view), kCaretRequest, nullptr);
    return G_SOURCE_REMOVE;
}

void request_caret(Self* self, GtkStringObject* item, Part part) {
    GtkWidget* view = GTK_WIDGET(self->view_parameters);
    if (guint waiting = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(view), kCaretRequest))) gtk_widget_remove_tick_callback(view, waiting);
    guint id = gtk_widget_add_tick_callback(view, caret_tick, new CaretRequest{corvane::retain(item), part},
                                            [](gpointer d) { delete static_cast<CaretRequest*>(d); });
    g_object_set_data(G_OBJECT(view), kCaretRequest, GUINT_TO_POINTER(id));
}

// Replaces `item` in the parameter list by its text with `part` set to `content`; pending entry
// edits of the same row follow the new item. The list shows the new item in a new row: a caret in
// the old row (Tab from the cell just written took it to the next one) goes to the same cell of the
// new row, never back to the row's first cell.
void replace_part(Self* self, GtkStringObject* item, Part part, const std::string& content) {
    guint position = 0;
    if (!item || !g_list_store_find(self->parameters, item, &position)) return;
    std::string text = row_with_part(self, string_of(item), part, content);
    if (text == string_of(item)) return;
    auto fresh = corvane::adopt(gtk_string_object_new(text.c_str()));
    corvane::Ref<GtkStringObject> old = corvane::retain(item);
    for (auto& p : *self->pending)
        if (p.item.get() == old.get()) p.item = fresh;
    Part caret = Part::Name;
    const bool had_caret = caret_cell_of(self, item, &caret) != nullptr;

    gpointer additions[] = {fresh.get()};
    g_list_store_splice(self->parameters, position, 1, additions, 1);
    if (had_caret) request_caret(self, fresh.get(), caret);
}

// Writes every entry edit not yet in the list.
void flush_pending(Self* self) {
    while (!self->pending->empty()) {
        Pending p = std::move(self->pending->front());
        self->pending->erase(self->pending->begin());
        replace_part(self, p.item.get(), p.part, p.text);
    }
}

void flush_cell(Self* self, GtkWidget* cell) {
    for (auto it = self->pending->begin(); it != self->pending->end(); ++it) {
        if (it->cell != cell) continue;
        Pending p = std::move(*it);
        self->pending->erase(it);
        replace_part(self, p.item.get(), p.part, p.text);
        return;
    }
}

GtkStringObject* item_of(GtkWidget* cell) { return static_cast<GtkStringObject*>(g_object_get_data(G_OBJECT(cell), kItemKey)); }

// What a cell's change handler works with: its page and the part of the parameter its column
// edits. Each connection of a handler holds its own copy.
struct CellLink {
    Self* self;
    Part part;
};

void entry_changed_handler(GtkEditable* entry, CellLink* link) {
    Self* self = link->self;
    GtkStringObject* item = item_of(GTK_WIDGET(entry));
    if (!item) return;
    std::string text = gtk_editable_get_text(entry);
    for (auto& p : *self->pending)
        if (p.cell == GTK_WIDGET(entry)) {
            p.text = text;
            user_edit(self);
            return;
        }
    self->pending->push_back({GTK_WIDGET(entry), corvane::retain(item), link->part, text});
    user_edit(self);
}

void entry_activate_handler(GtkEntry* entry, Self* self) { flush_cell(self, GTK_WIDGET(entry)); }

void entry_leave_handler(GtkEventControllerFocus* controller, Self* self) {
    GtkWidget* entry = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
    // Written on the main loop: the list may be rebuilding the row that lost the focus right now.
    struct Job {
        corvane::Ref<Self> self;
        GtkWidget* entry;
    };
    g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
        auto* job = static_cast<Job*>(data);
        flush_cell(job->self.get(), job->entry);
        return G_SOURCE_REMOVE;
    }, new Job{corvane::retain(self), entry}, [](gpointer data) { delete static_cast<Job*>(data); });
}

// A choice is written on the main loop: replacing the row now would rebuild the widget that is
// still reporting it. A save before then writes it first (flush_pending).
void defer(Self* self, GtkWidget* cell, Part part, const std::string& text) {
    GtkStringObject* item = item_of(cell);
    if (!item) return;
    bool found = false;
    for (auto& p : *self->pending)
        if (p.cell == cell) p.text = text, found = true;
    if (!found) self->pending->push_back({cell, corvane::retain(item), part, text});
    user_edit(self);
    g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
        flush_pending(SELF(data));
        return G_SOURCE_REMOVE;
    }, g_object_ref(self), g_object_unref);
}

void mode_changed_handler(GtkComboBox* combo, CellLink* link) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const char* id = gtk_combo_box_get_active_id(combo);
    G_GNUC_END_IGNORE_DEPRECATIONS
    defer(link->self, GTK_WIDGET(combo), Part::Mode, id ? id : "");
}

void type_changed_handler(GtkDropDown* dropdown, GParamSpec*, CellLink* link) {
    std::string type = string_of(gtk_drop_down_get_selected_item(dropdown));
    if (!type.empty()) defer(link->self, GTK_WIDGET(dropdown), Part::Type, type);
}

// ---- Column factories ------------------------------------------------------------------------------

struct Column {
    const char* id;
    const char* title;
    Part part;
};

const Column kColumns[] = {
    {"column_name", N_("Name"), Part::Name},
    {"column_direction", N_("Direction"), Part::Mode},
    {"column_type", N_("Type"), Part::Type},
    {"column_default", N_("Default value"), Part::Default},
    {"column_value", N_("Test value"), Part::Value},
};

// Connects (or disconnects) the page's change handler of a cell of `part`'s column.
void handler_of(GtkWidget* cell, Self* self, Part part, bool connect) {
    gpointer fn = nullptr;
    const char* signal = "changed";
    if (part == Part::Mode) fn = reinterpret_cast<gpointer>(mode_changed_handler);
    else if (part == Part::Type) fn = reinterpret_cast<gpointer>(type_changed_handler), signal = "notify::selected";
    else fn = reinterpret_cast<gpointer>(entry_changed_handler);
    if (connect)
        g_signal_connect_data(cell, signal, G_CALLBACK(fn), new CellLink{self, part},
                              [](gpointer data, GClosure*) { delete static_cast<CellLink*>(data); }, GConnectFlags(0));
    else
        g_signal_handlers_disconnect_matched(cell, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, fn, nullptr);
}

void track_focus(GtkWidget* cell, Self* self);

void setup_handler(Self* self, const Column* column, GtkListItem* list_item) {
    GtkWidget* cell = nullptr;
    switch (column->part) {
    case Part::Mode: {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        cell = gtk_combo_box_text_new();
        G_GNUC_END_IGNORE_DEPRECATIONS
        // A wheel over the list scrolls it.
        corvane::widgets::wheel_only_when_focused(cell);
        break;
    }
    case Part::Type: {
        cell = gtk_drop_down_new(nullptr, gtk_property_expression_new(GTK_TYPE_STRING_OBJECT, nullptr, "string"));
        gtk_drop_down_set_enable_search(GTK_DROP_DOWN(cell), TRUE);
        break;
    }
    default: {
        cell = gtk_entry_new();
        gtk_entry_set_has_frame(GTK_ENTRY(cell), TRUE);
        const char* placeholder = column->part == Part::Name      ? _("Paramete name")
                                  : column->part == Part::Default ? _("Default value")
                                                                  : _("Test value");
        gtk_entry_set_placeholder_text(GTK_ENTRY(cell), placeholder);
        gtk_entry_set_input_purpose(GTK_ENTRY(cell), column->part == Part::Value ? GTK_INPUT_PURPOSE_FREE_FORM : GTK_INPUT_PURPOSE_NAME);
        break;
    }
    }
    g_object_set_data(G_OBJECT(cell), kPartKey, GINT_TO_POINTER(int(column->part) + 1));
    track_focus(cell, self);
    gtk_list_item_set_child(list_item, cell);
}

void bind_handler(Self* self, const Column* column, GtkListItem* list_item) {
    GtkWidget* cell = gtk_list_item_get_child(list_item);
    gpointer item = gtk_list_item_get_item(list_item);
    handler_of(cell, self, column->part, false);
    routine::Parameter p = parse_row(self, string_of(item));
    switch (column->part) {
    case Part::Mode: {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        auto* combo = GTK_COMBO_BOX_TEXT(cell);
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
        if (gtk_tree_model_iter_n_children(model, nullptr) == 0) {
            gtk_combo_box_text_append(combo, "", "");
            for (const auto& m : *self->modes) gtk_combo_box_text_append(combo, m.c_str(), m.c_str());
        }
        if (!gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), p.mode.c_str())) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
        G_GNUC_END_IGNORE_DEPRECATIONS
        break;
    }
    case Part::Type: {
        auto* dropdown = GTK_DROP_DOWN(cell);
        if (!gtk_drop_down_get_model(dropdown)) gtk_drop_down_set_model(dropdown, G_LIST_MODEL(self->types));
        int position = type_position(self, p.type);
        gtk_drop_down_set_selected(dropdown, position >= 0 ? guint(position) : GTK_INVALID_LIST_POSITION);
        break;
    }
    case Part::Name: gtk_editable_set_text(GTK_EDITABLE(cell), sql::ident_name(p.name).c_str()); break;
    case Part::Default: gtk_editable_set_text(GTK_EDITABLE(cell), p.default_value.c_str()); break;
    case Part::Value: gtk_editable_set_text(GTK_EDITABLE(cell), p.value.c_str()); break;
    }
    g_object_set_data_full(G_OBJECT(cell), kItemKey, g_object_ref(item), g_object_unref);
    handler_of(cell, self, column->part, true);
}

void unbind_handler(Self* self, const Column* column, GtkListItem* list_item) {
    GtkWidget* cell = gtk_list_item_get_child(list_item);
    handler_of(cell, self, column->part, false);
    // An entry edit outlives its widget: it is written on the main loop, by its item.
    for (auto& p : *self->pending)
        if (p.cell == cell) p.cell = nullptr;
    if (!self->pending->empty()) {
        g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
            flush_pending(SELF(data));
            return G_SOURCE_REMOVE;
        }, g_object_ref(self), g_object_unref);
    }
    g_object_set_data(G_OBJECT(cell), kItemKey, nullptr);
}

void build_columns(Self* self) {
    for (const auto& column : kColumns) {
        GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
        const Column* c_spec = &column;
        corvane::on(factory, "setup", [self, c_spec](GtkSignalListItemFactory*, GtkListItem* item) { setup_handler(self, c_spec, item); });
        corvane::on(factory, "bind", [self, c_spec](GtkSignalListItemFactory*, GtkListItem* item) { bind_handler(self, c_spec, item); });
        corvane::on(factory, "unbind", [self, c_spec](GtkSignalListItemFactory*, GtkListItem* item) { unbind_handler(self, c_spec, item); });
        GtkColumnViewColumn* c = gtk_column_view_column_new(_(column.title), factory);
        g_object_set_data(G_OBJECT(c), "ID", const_cast<char*>(column.id));
        gtk_column_view_column_set_resizable(c, TRUE);
        gtk_column_view_column_set_expand(c, TRUE);
        gtk_column_view_append_column(self->view_parameters, c);
        g_object_unref(c);
    }
}

// The entries write their text when they are left or activated (set up once, when the factory
// makes the cell).
void track_focus(GtkWidget* cell, Self* self) {
    if (!GTK_IS_ENTRY(cell)) return;
    GtkEventController* focus = gtk_event_controller_focus_new();
    g_signal_connect(focus, "leave", G_CALLBACK(entry_leave_handler), self);
    gtk_widget_add_controller(cell, focus);
    g_signal_connect(cell, "activate", G_CALLBACK(entry_activate_handler), self);
}

// ---- Buttons ----------------------------------------------------------------------------------------------

void button_append_clicked_handler(GtkButton*, Self* self) {
    flush_pending(self);
    auto item = corvane::adopt(gtk_string_object_new(""));
    g_list_store_append(self->parameters, item.get());
}

void button_delete_clicked_handler(GtkButton*, Self* self) {
    flush_pending(self);
    corvane_interface_contracts_ilist_actions_rows_delete(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(self));
}

void button_moveup_clicked_handler(GtkButton*, Self* self) {
    flush_pending(self);
    corvane_interface_contracts_ilist_actions_rows_move_up(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(self));
}

void button_movedown_clicked_handler(GtkButton*, Self* self) {
    flush_pending(self);
    corvane_interface_contracts_ilist_actions_rows_move_down(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(self));
}

void editor_definition_changed_handler(CorvaneInterfaceEditorCodeView*, Self* self) { user_edit(self); }

// ---- Return type ------------------------------------------------------------------------------------

// The statement listing the types of `schema` ("" when the connection lists none).
std::string return_types_sql(Self* self, const std::string& schema) {
    auto* connection = corvane_interface_objects_work_page_get_connection(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
    std::string format = connection ? editor::inspector_sql(connection, kTypes, 0) : "";
    if (format.empty()) return "";
    // The schema goes in as a literal, whatever its name.
    corvane::CString statement(g_strdup_printf(format.c_str(), sql::quote_literal(schema).c_str()));
    return statement.get();
}

// The types of the chosen schema, read off the main thread.
void fill_return_types(Self* self) {
    std::string statement = return_types_sql(self, editor::combo_id(self->combo_return_schema));
    if (statement.empty()) return;
    auto* connection = corvane_interface_objects_work_page_get_connection(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self));
    corvane::ui::choices::fill(self->combo_return_type, connection, {statement, 0}, false, [held = corvane::retain(GTK_WIDGET(self))](const GError* error) {
        if (error && gtk_widget_get_root(held.get())) corvane_interface_dialogs_message_box_error(held.get(), error->message, "");
    });
    self->kept_return->clear();
}

void return_schema_changed_handler(GtkWidget* chooser, Self* self) {
    // Its list read anew: the schema shown is the same.
    if (corvane::ui::choices::changing(chooser)) return;
    fill_return_types(self);
    refresh_return_title(self);
    user_edit(self);
}


// "schema.type" of two plain names, or false.
bool split_qualified(const std::string& text, std::string& schema, std::string& type) {
    size_t dot = text.find('.');
    if (dot == std::string::npos || text.find('.', dot + 1) != std::string::npos) return false;
    for (char c : text)
        if (!(g_ascii_isalnum(c) || c == '_' || c == '.')) return false;
    schema = text.substr(0, dot), type = text.substr(dot + 1);
    return !schema.empty() && !type.empty();
}

void load_return_type(Self* self, const std::string& returns) {
    std::string schema, type;
    if (split_qualified(returns, schema, type)) {
        editor::set_combo_id(self->combo_return_schema, schema);
        if (editor::combo_id(self->combo_return_schema) == schema) {
            // The schema's types are read anew (off the main thread): the type is shown meanwhile.
            editor::show_combo_id(self->combo_return_type, type);
            return;
        }
    } else {
        editor::set_combo_id(self->combo_return_type, returns);
        if (returns.empty() || editor::combo_id(self->combo_return_type) == returns) return;
    }
    // SETOF …, TABLE (…), an array, or a name the lists lack: kept as written.
    editor::show_combo_id(self->combo_return_type, returns);
    *self->kept_return = returns;
}

std::string saved_return_type(Self* self) {
    std::string type = editor::combo_id(self->combo_return_type);
    if (type.empty()) return "";
    if (!self->kept_return->empty() && type == *self->kept_return) return type;
    std::string schema = editor::combo_id(self->combo_return_schema);
    return schema.empty() ? sql::quote_ident(type) : sql::quote_qualified(schema, type);
}

// ---- WorkPage slots -------------------------------------------------------------------------------------

// The end of the page's initialize: its lists are read; `task` (taken) completes.
void initialized(Self* self, GTask* task) {
    refresh_return_title(self);
    refresh_parameter_title(self);
    self->loading = false;
    corvane::ui::work_page_set_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(self), false);
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = SELF(page);
    // Filling the lists is no edit.
    self->loading = true;
    corvane::ui::work_page_store(page, connection, database, schema);
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    if (server) corvane_interface_editor_code_view_intellisense(self->editor_definition, corvane::str_or(corvane_providers_contracts_server_get_uuid(server)), "");
    auto* loader = CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self);
    GtkListStore* modes = gtk_list_store_new(1, G_TYPE_STRING);
    corvane_interface_contracts_imeta_loader_fill_list_store_with_type(loader, modes, kModes, FALSE);
    self->modes->clear();
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(modes), &iter); ok; ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(modes), &iter)) {
        gchar* text = nullptr;
        gtk_tree_model_get(GTK_TREE_MODEL(modes), &iter, 0, &text, -1);
        if (text && *text) self->modes->emplace_back(text);
        g_free(text);
    }
    g_object_unref(modes);
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    gint column = 0;
    corvane::CString schemas(statement ? corvane_brennic_contracts_database_istatement_show_table_schemas(statement.get(), database, &column)
                                       : nullptr);
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    if (!schemas) {
        initialized(self, task);
        return;
    }
    // The lists are read while the editor is on show already, one after another: the page that
    // opened the editor does not stay in front while the database answers. The types of pg_catalog
    // come first, so that they are there when the schemas, and with them the user's choice of one,
    // come.
    g_list_store_remove_all(self->types);
    editor::fill_combos_in_turn(page, {{self->combo_return_type, return_types_sql(self, "pg_catalog"), 0},
                                       {self->combo_return_schema, schemas.get(), guint(column)}},
                                [self, task, all_types = editor::inspector_sql(connection, kTypes, 1)] {
        g_signal_handlers_block_by_func(self->combo_return_schema, reinterpret_cast<gpointer>(return_schema_changed_handler), self);
        editor::set_combo_id(self->combo_return_schema, "pg_catalog");
        g_signal_handlers_unblock_by_func(self->combo_return_schema, reinterpret_cast<gpointer>(return_schema_changed_handler), self);
        self->kept_return->clear();
        if (all_types.empty()) {
            initialized(self, task);
            return;
        }
        corvane_interface_contracts_imeta_loader_fill_list_model_with_sql_async(CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self), self->types,
                                                                               all_types.c_str(), 0, FALSE,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* self = SELF(source);
                corvane::Error error;
                corvane_interface_contracts_imeta_loader_fill_list_model_with_sql_finish(CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self), result,
                                                                                        error.out());
                if (error) corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), error->message, "");
                initialized(self, static_cast<GTask*>(data));
            }, task);
    }, false);
}

void real_initialize_finish(Page*, GAsyncResult* result) {
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object));
    auto* self = SELF(page);
    auto* function = CORVANE_BRENNIC_META_MODEL_META_FUNCTION(object);
    bool is_function = corvane_brennic_meta_model_meta_function_get_is_function(function);
    flush_pending(self);
    self->loading = true;
    if (is_function) load_return_type(self, corvane::str_or(corvane_brennic_meta_model_meta_function_get_return_type(function)));
    g_list_store_remove_all(self->parameters);
    for (const auto& text : meta::strings_of(corvane_brennic_meta_model_meta_function_get_parameters(function))) {
        ensure_type(self, routine::parse(text).type);
        auto item = corvane::adopt(gtk_string_object_new(text.c_str()));
        g_list_store_append(self->parameters, item.get());
    }
    corvane_interface_editor_code_view_set_text(self->editor_definition, corvane::str_or(corvane_brennic_meta_model_meta_function_get_body(function)));
    self->loading = false;
    if (is_function) refresh_return_title(self);
    refresh_parameter_title(self);
    PARENT->load(page, object);
}

void save_into(Self* self, Function* function, bool with_values) {
    flush_pending(self);
    bool is_function = gtk_widget_get_visible(GTK_WIDGET(self->expander_return_type));
    corvane_brennic_meta_model_meta_function_set_is_function(function, is_function);
    if (is_function) corvane_brennic_meta_model_meta_function_set_return_type(function, saved_return_type(self).c_str());
    GeeArrayList* parameters = corvane_brennic_meta_model_meta_function_get_parameters(function);
    for (const auto& text : parameter_texts(self)) {
        std::string kept = with_values ? text : routine::without_value(text);
        if (!std::string(sql::trim(kept)).empty()) meta::append_string(parameters, kept.c_str());
    }
    // The body as the editor holds it, its first and last line breaks included.
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(self->editor_definition->buffer), &start, &end);
    corvane::CString body(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(self->editor_definition->buffer), &start, &end, TRUE));
    corvane_brennic_meta_model_meta_function_set_body(function, body.get() ? body.get() : "");
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object));
    save_into(SELF(page), CORVANE_BRENNIC_META_MODEL_META_FUNCTION(object), false);
    PARENT->save(page, object);
}

}  // namespace

static void imockable_init(CorvaneInterfaceObjectsIMockableInterface* iface) {
    iface->save_with_value = [](CorvaneInterfaceObjectsIMockable* s, Function* function) { save_into(SELF(s), function, true); };
    iface->get_store = [](CorvaneInterfaceObjectsIMockable* s) { return SELF(s)->parameters; };
    iface->get_editor = [](CorvaneInterfaceObjectsIMockable* s) { return SELF(s)->editor_definition; };
}

static void ilist_actions_init(CorvaneInterfaceContractsIListActionsInterface* iface) {
    iface->get_model = [](CorvaneInterfaceContractsIListActions* s) { return SELF(s)->selection; };
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_MODEL: g_value_set_object(value, self->selection); break;
    case PROP_EDITOR: g_value_set_object(value, self->editor_definition); break;
    case PROP_STORE: g_value_set_object(value, self->parameters); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    if (self->pending) self->pending->clear();
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_GENERAL_POSTGRE_SQL);
    G_OBJECT_CLASS(corvane_interface_objects_function_general_postgre_sql_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    auto* self = SELF(obj);
    g_clear_object(&self->selection);
    g_clear_object(&self->types);
    g_clear_object(&self->parameters);
    delete self->modes;
    delete self->pending;
    delete self->kept_return;
    G_OBJECT_CLASS(corvane_interface_objects_function_general_postgre_sql_parent_class)->finalize(obj);
}

static void corvane_interface_objects_function_general_postgre_sql_class_init(CorvaneInterfaceObjectsFunctionGeneralPostgreSQLClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    g_object_class_override_property(oc, PROP_MODEL, "model");
    g_object_class_override_property(oc, PROP_EDITOR, "editor");
    g_object_class_override_property(oc, PROP_STORE, "store");
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Routine/general_postgresql.ui");
    gtk_widget_class_bind_template_child(wc, Self, group_function_header);
    gtk_widget_class_bind_template_child(wc, Self, expander_return_type);
    gtk_widget_class_bind_template_child(wc, Self, expander_parameters);
    gtk_widget_class_bind_template_child(wc, Self, combo_return_schema);
    gtk_widget_class_bind_template_child(wc, Self, combo_return_type);
    gtk_widget_class_bind_template_child(wc, Self, scrolled_parameters);
    gtk_widget_class_bind_template_child(wc, Self, toolbar_parameters);
    gtk_widget_class_bind_template_child(wc, Self, button_append);
    gtk_widget_class_bind_template_child(wc, Self, editor_definition);
    gtk_widget_class_bind_template_callback(wc, expander_return_expanded_handler);
    gtk_widget_class_bind_template_callback(wc, expander_parameters_expanded_handler);
    gtk_widget_class_bind_template_callback(wc, return_schema_changed_handler);
    gtk_widget_class_bind_template_callback(wc, button_append_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_delete_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_moveup_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_movedown_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, editor_definition_changed_handler);
}

static void corvane_interface_objects_function_general_postgre_sql_init(Self* self) {
    self->modes = new std::vector<std::string>();
    self->pending = new std::vector<Pending>();
    self->kept_return = new std::string();
    gtk_widget_init_template(GTK_WIDGET(self));
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    if (setting)
        corvane_interface_editor_code_view_initialize(self->editor_definition, corvane_brennic_contracts_setting_user_setting_get_editor(setting.get()));
    self->types = g_list_store_new(GTK_TYPE_STRING_OBJECT);
    self->parameters = g_list_store_new(GTK_TYPE_STRING_OBJECT);
    self->selection = gtk_multi_selection_new(G_LIST_MODEL(g_object_ref(self->parameters)));
    self->view_parameters = GTK_COLUMN_VIEW(gtk_column_view_new(GTK_SELECTION_MODEL(g_object_ref(self->selection))));
    gtk_column_view_set_show_column_separators(self->view_parameters, TRUE);
    gtk_column_view_set_show_row_separators(self->view_parameters, TRUE);
    gtk_column_view_set_enable_rubberband(self->view_parameters, FALSE);
    gtk_column_view_set_reorderable(self->view_parameters, TRUE);
    gtk_widget_add_css_class(GTK_WIDGET(self->view_parameters), "list");
    build_columns(self);
    gtk_scrolled_window_set_child(self->scrolled_parameters, GTK_WIDGET(self->view_parameters));
    g_object_bind_property(self->expander_parameters, "expanded", self->toolbar_parameters, "sensitive", G_BINDING_SYNC_CREATE);
    // Each row's entries write their text when left.
    g_signal_connect(self->parameters, "items-changed", G_CALLBACK(+[](GListModel*, guint, guint, guint, Self* s) {
        if (!adw_expander_row_get_expanded(s->expander_parameters)) refresh_parameter_title(s);
        user_edit(s);
    }), self);
    g_signal_connect(self->combo_return_type, "changed", G_CALLBACK(+[](GtkWidget*, Self* s) { user_edit(s); }), self);
}

CorvaneInterfaceObjectsFunctionGeneralPostgreSQL* corvane_interface_objects_function_general_postgre_sql_new(gboolean is_function) {
    auto* self = SELF(corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_GENERAL_POSTGRE_SQL));
    gtk_widget_set_visible(GTK_WIDGET(self->expander_return_type), is_function);
    return self;
}

gboolean corvane_interface_objects_function_general_postgre_sql_has_unwritten_cells(CorvaneInterfaceObjectsFunctionGeneralPostgreSQL* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_GENERAL_POSTGRE_SQL(self), FALSE);
    return self->pending && !self->pending->empty();
}

gboolean corvane_interface_objects_function_general_postgre_sql_list_model_compare(gconstpointer left, gconstpointer right) {
    auto* l = const_cast<gpointer>(left);
    auto* r = const_cast<gpointer>(right);
    const char* a = GTK_IS_STRING_OBJECT(l) ? gtk_string_object_get_string(GTK_STRING_OBJECT(l)) : nullptr;
    const char* b = GTK_IS_STRING_OBJECT(r) ? gtk_string_object_get_string(GTK_STRING_OBJECT(r)) : nullptr;
    return g_strcmp0(a, b) == 0;
}
