#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"

#include <algorithm>
#include <optional>
#include <glib/gi18n-lib.h>

#include "Brennic/Helpers/json_text.hpp"
#include "Brennic/Meta/meta_json.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/gtk_shims.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Dialogs/code_view_dialog.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Dialogs/postgres_columns_dialog.hpp"
#include "Interface/Dialogs/selectable_columns_dialog.hpp"
#include "Interface/Dialogs/text_view_dialog.hpp"
#include "Interface/Objects/catalog_choices.hpp"
#include "Interface/Widgets/list_wheel.hpp"
#include "Interface/Widgets/name_chooser.hpp"
#include "Interface/Objects/Table/PostgreSQL/revealed_selection.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "Interface/Objects/work_page_private.hpp"

namespace corvane::ui::table_page {

namespace {

constexpr const char* kListItem = "ListItem";

// A record of type T that rides on an object under `key`, and is deleted with the object. A key
// holds one type of record only.
template <typename T>
T* record_of(gpointer object, const char* key) {
    return static_cast<T*>(g_object_get_data(G_OBJECT(object), key));
}
// The object's record, made on first use.
template <typename T>
T& record(gpointer object, const char* key) {
    T* r = record_of<T>(object, key);
    if (!r) {
        r = new T;
        g_object_set_data_full(G_OBJECT(object), key, r, [](gpointer d) { delete static_cast<T*>(d); });
    }
    return *r;
}

// What the frame keeps for a page. The frame serves page types it does not define (the list pages,
// the options page) through their WorkPage, so the record rides on the page under one key, is
// reached through frame_of() and frame() only, and is freed with the page.
struct Frame {
    Frame() {
        g_weak_ref_init(&table, nullptr);
        g_weak_ref_init(&caret_row, nullptr);
    }
    ~Frame() {
        g_weak_ref_clear(&table);
        g_weak_ref_clear(&caret_row);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    GWeakRef table;  // the edited table, for the page's dialogs (weakly: the editor owns it)
    Ref<CorvaneInterfaceObjectsRevealedSelection> revealed;  // the view's model, over the page's selection
    GtkPopoverMenu* popover = nullptr;  // the row menu of a list page, a template child, until dispose
    GWeakRef caret_row;  // the row whose cell last had the caret (weakly: it may be deleted)
};

constexpr const char* kFrame = "TablePage.frame";
Frame* frame_of(gpointer page) { return record_of<Frame>(page, kFrame); }
Frame& frame(gpointer page) { return record<Frame>(page, kFrame); }

// What the frame keeps on a widget that edits a row: the cells it sets up and the detail widgets a
// page connects. These are plain GTK widgets (entries, switches, combos, entry rows) that we do not
// subclass, so the record rides on the widget under one key, is reached through field_of() and
// field() only, and is freed with the widget.
struct Field {
    std::optional<std::string> property;  // the row property the widget edits
    std::optional<std::string> word;      // a word switch's word
    Editor editor = Editor::Comment;      // what the icon of an entry with an editor opens
    std::string title;                    // and the title it gives that dialog
    ComboValue combo_value = ComboValue::EntryText;
    Ref<GtkTreeModel> choices;  // a cell combo's list, given to it when it is about to open
    std::function<GtkTreeModel*(GObject*)> choices_for;  // or the list for the row it shows then
    std::function<GListModel*(GObject*)> names_for;       // a chooser's names for the row it shows then
    Page* page = nullptr;       // the page whose handlers listen to the widget (set by bind)
    gulong notify = 0;          // the row's "notify::<property>" handler that shows changes
    bool writing = false;       // the widget is writing into its row right now
    std::vector<std::string> dependents;  // properties of the row that a change of this one empties
};

constexpr const char* kField = "TablePage.field";
Field* field_of(gpointer widget) { return record_of<Field>(widget, kField); }
Field& field(gpointer widget) { return record<Field>(widget, kField); }

const char* word_of(gpointer widget) {
    Field* f = field_of(widget);
    return f && f->word ? f->word->c_str() : nullptr;
}

bool is_list(GParamSpec* pspec) { return g_type_is_a(pspec->value_type, GEE_TYPE_ARRAY_LIST); }

const char* property_of(gpointer widget) {
    Field* f = field_of(widget);
    return f && f->property ? f->property->c_str() : nullptr;
}

void set_property_name(GtkWidget* widget, const char* property) {
    field(widget).property = property ? std::optional<std::string>(property) : std::nullopt;
}

// Forward declarations of the change handlers, which the row notifications pause.
void disconnect(GtkWidget* widget, CorvaneInterfaceObjectsWorkPage* page);
void connect(GtkWidget* widget, CorvaneInterfaceObjectsWorkPage* page);

// The row's property that `widget` edits, when the row has it.
GParamSpec* target(gpointer widget, GObject** row_out) {
    GObject* row = attached(GTK_WIDGET(widget));
    const char* property = property_of(widget);
    *row_out = row;
    if (!row || !property) return nullptr;
    GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(row), property);
    return pspec && (pspec->flags & G_PARAM_WRITABLE) ? pspec : nullptr;
}

// The property's value as the text an entry shows: strings as they are, numbers in decimal.
std::string text_of(GObject* row, GParamSpec* pspec) {
    GValue value = G_VALUE_INIT;
    g_value_init(&value, pspec->value_type);
    g_object_get_property(row, pspec->name, &value);
    std::string out;
    if (is_list(pspec)) {
        auto* list = static_cast<GeeAbstractList*>(g_value_get_object(&value));
        const gint n = list ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)) : 0;
        for (gint i = 0; i < n; i++) {
            CString element(static_cast<gchar*>(gee_abstract_list_get(list, i)));
            out += (i ? ", " : "") + std::string(str_or(element.get()));
        }
        g_value_unset(&value);
        return out;
    }
    switch (G_TYPE_FUNDAMENTAL(pspec->value_type)) {
    case G_TYPE_STRING: out = str_or(g_value_get_string(&value)); break;
    case G_TYPE_UCHAR: out = std::to_string(g_value_get_uchar(&value)); break;
    case G_TYPE_UINT: out = std::to_string(g_value_get_uint(&value)); break;
    case G_TYPE_INT: out = std::to_string(g_value_get_int(&value)); break;
    case G_TYPE_UINT64: out = std::to_string(g_value_get_uint64(&value)); break;
    case G_TYPE_INT64: out = std::to_string(g_value_get_int64(&value)); break;
    default: break;
    }
    g_value_unset(&value);
    return out;
}

// Writes an entry's text into the property: strings as typed; numbers only when the text is a
// whole decimal number within the property's range (anything else is not stored). Whether it was.
bool write_text(GObject* row, GParamSpec* pspec, const char* text) {
    if (pspec->value_type == G_TYPE_STRING) {
        g_object_set(row, pspec->name, text, nullptr);
        return true;
    }
    if (is_list(pspec)) {
        GeeArrayList* list = nullptr;
        g_object_get(row, pspec->name, &list, nullptr);
        if (!list) return false;
        gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(list));
        for (const auto& element : split_elements(text)) gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), element.c_str());
        g_object_unref(list);
        return true;
    }
    std::string t = text ? text : "";
    GValue value = G_VALUE_INIT;
    g_value_init(&value, pspec->value_type);
    bool ok = false;
    guint64 u = 0;
    gint64 s = 0;
    switch (G_TYPE_FUNDAMENTAL(pspec->value_type)) {
    case G_TYPE_UCHAR:
    case G_TYPE_UINT:
    case G_TYPE_UINT64:
        ok = g_ascii_string_to_unsigned(t.c_str(), 10, 0, G_MAXUINT64, &u, nullptr);
        // A number the property cannot hold is refused, never cut to its low bits.
        if (!ok) break;
        if (pspec->value_type == G_TYPE_UCHAR) {
            ok = u <= G_MAXUINT8;
            g_value_set_uchar(&value, guchar(u));
        } else if (pspec->value_type == G_TYPE_UINT) {
            ok = u <= G_MAXUINT;
            g_value_set_uint(&value, guint(u));
        } else {
            g_value_set_uint64(&value, u);
        }
        break;
    case G_TYPE_INT:
    case G_TYPE_INT64:
        ok = g_ascii_string_to_signed(t.c_str(), 10, G_MININT64, G_MAXINT64, &s, nullptr);
        if (ok) {
            if (pspec->value_type == G_TYPE_INT) {
                ok = s >= G_MININT && s <= G_MAXINT;
                g_value_set_int(&value, gint(s));
            } else {
                g_value_set_int64(&value, s);
            }
        }
        break;
    default: break;
    }
    ok = ok && !g_param_value_validate(pspec, &value);
    if (ok) g_object_set_property(row, pspec->name, &value);
    g_value_unset(&value);
    return ok;
}

// ---- change handlers -------------------------------------------------------------------------------

// While a widget writes into its row, the row's notification must not show the value back in it.
void set_writing(gpointer widget, bool writing) { field(widget).writing = writing; }

// The widget's property of the row was `before` and may be something else now: when it changed, the
// properties that depended on it are emptied (the cells that show them follow the row).
void clear_dependents(gpointer widget, GObject* row, GParamSpec* pspec, const std::string& before) {
    Field* f = field_of(widget);
    if (!f || f->dependents.empty() || text_of(row, pspec) == before) return;
    for (const auto& name : f->dependents) {
        GParamSpec* dependent = g_object_class_find_property(G_OBJECT_GET_CLASS(row), name.c_str());
        if (dependent && (dependent->flags & G_PARAM_WRITABLE) && (dependent->value_type == G_TYPE_STRING || is_list(dependent)))
            write_text(row, dependent, "");
    }
}

void entry_changed(GtkEditable* entry, Page* page) {
    GObject* row = nullptr;
    if (GParamSpec* pspec = target(entry, &row)) {
        const std::string before = text_of(row, pspec);
        set_writing(entry, true);
        bool stored = write_text(row, pspec, gtk_editable_get_text(entry));
        set_writing(entry, false);
        clear_dependents(entry, row, pspec, before);
        // Text a number field cannot hold is marked and not stored.
        if (stored) gtk_widget_remove_css_class(GTK_WIDGET(entry), "error");
        else gtk_widget_add_css_class(GTK_WIDGET(entry), "error");
    }
    corvane_interface_objects_work_page_make_dirty_and_event(page);
}

void switch_changed(GObject* widget, GParamSpec*, Page* page) {
    GObject* row = nullptr;
    GParamSpec* pspec = target(widget, &row);
    if (const char* word = word_of(widget); word && pspec && pspec->value_type == G_TYPE_STRING) {
        CString now;
        g_object_get(row, pspec->name, now.out(), nullptr);
        std::string text = toggle_word(now.get(), word, gtk_switch_get_active(GTK_SWITCH(widget)));
        set_writing(widget, true);
        g_object_set(row, pspec->name, text.c_str(), nullptr);
        set_writing(widget, false);
    } else if (pspec && pspec->value_type == G_TYPE_BOOLEAN) {
        set_writing(widget, true);
        g_object_set(row, pspec->name, gtk_switch_get_active(GTK_SWITCH(widget)), nullptr);
        set_writing(widget, false);
    }
    corvane_interface_objects_work_page_make_dirty_and_event(page);
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
std::string combo_text(GtkComboBox* combo) {
    if (Field* f = field_of(combo); f && f->combo_value == ComboValue::ActiveId)
        return str_or(gtk_combo_box_get_active_id(combo));
    GtkWidget* child = gtk_combo_box_get_child(combo);
    return GTK_IS_EDITABLE(child) ? str_or(gtk_editable_get_text(GTK_EDITABLE(child))) : str_or(gtk_combo_box_get_active_id(combo));
}

void combo_changed(GtkComboBox* combo, Page* page) {
    // Its list refilled from the catalogue (a schema chosen above it): the text it shows is the same.
    if (corvane::ui::choices::changing(gtk_combo_box_get_model(combo))) return;
    GObject* row = nullptr;
    if (GParamSpec* pspec = target(combo, &row)) {
        const std::string before = text_of(row, pspec);
        set_writing(combo, true);
        write_text(row, pspec, combo_text(combo).c_str());
        set_writing(combo, false);
        clear_dependents(combo, row, pspec, before);
    }
    corvane_interface_objects_work_page_make_dirty_and_event(page);
}

// A chooser writes its value: the name picked or typed, as it stands.
void chooser_changed(CorvaneInterfaceWidgetsNameChooser* chooser, Page* page) {
    GObject* row = nullptr;
    if (GParamSpec* pspec = target(chooser, &row)) {
        const std::string before = text_of(row, pspec);
        set_writing(chooser, true);
        write_text(row, pspec, corvane_interface_widgets_name_chooser_get_value(chooser));
        set_writing(chooser, false);
        clear_dependents(chooser, row, pspec, before);
    }
    corvane_interface_objects_work_page_make_dirty_and_event(page);
}

// Shows `text` in a combo: its list entry when there is one, else the text in its entry.
void show_combo(GtkComboBox* combo, const std::string& text) {
    if (!text.empty() && gtk_combo_box_set_active_id(combo, text.c_str())) return;
    gtk_combo_box_set_active(combo, -1);
    GtkWidget* child = gtk_combo_box_get_child(combo);
    if (GTK_IS_EDITABLE(child)) gtk_editable_set_text(GTK_EDITABLE(child), text.c_str());
}
G_GNUC_END_IGNORE_DEPRECATIONS

void disconnect(GtkWidget* widget, Page* page) {
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(entry_changed), page);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(switch_changed), page);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(combo_changed), page);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(chooser_changed), page);
}

void connect(GtkWidget* widget, Page* page) {
    if (GTK_IS_SWITCH(widget)) g_signal_connect(widget, "notify::active", G_CALLBACK(switch_changed), page);
    else if (GTK_IS_COMBO_BOX(widget)) g_signal_connect(widget, "changed", G_CALLBACK(combo_changed), page);
    else if (CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(widget)) g_signal_connect(widget, "changed", G_CALLBACK(chooser_changed), page);
    else if (GTK_IS_EDITABLE(widget)) g_signal_connect(widget, "changed", G_CALLBACK(entry_changed), page);
}

// Shows the row's property in the widget, without any handler of the page noticing.
void show_value(GtkWidget* widget, GObject* row) {
    const char* property = property_of(widget);
    GParamSpec* pspec = row && property ? g_object_class_find_property(G_OBJECT_GET_CLASS(row), property) : nullptr;
    if (GTK_IS_SWITCH(widget)) {
        gboolean active = FALSE;
        if (const char* word = word_of(widget); word && pspec && pspec->value_type == G_TYPE_STRING) {
            for (const auto& w : words_of(text_of(row, pspec).c_str())) active = active || w == word;
        } else if (pspec && pspec->value_type == G_TYPE_BOOLEAN) {
            g_object_get(row, property, &active, nullptr);
        }
        gtk_switch_set_active(GTK_SWITCH(widget), active);
    } else if (GTK_IS_COMBO_BOX(widget)) {
        show_combo(GTK_COMBO_BOX(widget), pspec ? text_of(row, pspec) : "");
    } else if (CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(widget)) {
        corvane_interface_widgets_name_chooser_set_value(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(widget), pspec ? text_of(row, pspec).c_str() : "");
    } else if (GTK_IS_EDITABLE(widget)) {
        gtk_editable_set_text(GTK_EDITABLE(widget), pspec ? text_of(row, pspec).c_str() : "");
        gtk_widget_remove_css_class(widget, "error");
    }
}

// The row changed one of its fields from elsewhere (a type guess, a dialog): the cell that shows the
// field shows it anew, without writing it back.
void row_notified(GObject* row, GParamSpec*, GtkWidget* widget) {
    Field* f = field_of(widget);
    if ((f && f->writing) || attached(widget) != row) return;
    Page* page = f ? f->page : nullptr;
    if (page) disconnect(widget, page);
    show_value(widget, row);
    if (page) connect(widget, page);
}

void stop_following(GtkWidget* widget) {
    GObject* row = attached(widget);
    Field* f = field_of(widget);
    gulong id = f ? f->notify : 0;
    if (row && id && g_signal_handler_is_connected(row, id)) g_signal_handler_disconnect(row, id);
    if (f) f->notify = 0;
}

void follow(GtkWidget* widget, GObject* row) {
    const char* property = property_of(widget);
    if (!row || !property || !g_object_class_find_property(G_OBJECT_GET_CLASS(row), property)) return;
    std::string signal = std::string("notify::") + property;
    gulong id = g_signal_connect_object(row, signal.c_str(), G_CALLBACK(row_notified), widget, GConnectFlags(0));
    field(widget).notify = id;
}

void icon_pressed(GtkEntry* entry, GtkEntryIconPosition, Page* page) {
    const Field& f = field(entry);
    open_editor(page, GTK_WIDGET(entry), f.editor, f.title.c_str());
}

GtkWidget* centred(GtkWidget* widget) {
    gtk_widget_set_valign(widget, GTK_ALIGN_CENTER);
    return widget;
}

// The row a cell widget shows becomes the selected one, unless it is one of the rows selected
// already: the row commands (Delete first of all), the row menu and the detail pane act on the row
// the user is in, never on one that stayed highlighted elsewhere.
void select_row_of(GtkWidget* cell, Page* page) {
    GObject* row = attached(cell);
    if (!row || !CORVANE_INTERFACE_CONTRACTS_IS_ILIST_ACTIONS(page)) return;
    GtkMultiSelection* selection = corvane_interface_contracts_ilist_actions_get_model(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(page));
    GListStore* rows = store(selection);
    guint position = 0;
    if (!rows || !g_list_store_find(rows, row, &position)) return;
    if (!gtk_selection_model_is_selected(GTK_SELECTION_MODEL(selection), position))
        gtk_selection_model_select_item(GTK_SELECTION_MODEL(selection), position, TRUE);
}

// A click into a cell selects its row; the press goes on to the cell.
void cell_pressed(GtkGestureClick* gesture, gint, gdouble, gdouble, Page* page) {
    GtkWidget* cell = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture));
    g_weak_ref_set(&frame(page).caret_row, attached(cell));
    select_row_of(cell, page);
}

// The caret to put into a cell once the view shows it: into the cell of `row` that edits
// `property`, or back into the widget of `cell` that holds it (given again, an entry selects its
// text, as when the caret comes in from another cell).
struct CaretRequest {
    Ref<GObject> row;
    std::string property;
    Ref<GtkWidget> cell;
    int ticks = 0;
};

constexpr const char* kCaretRequest = "TablePage.caret-request";
// Frames to wait for the view to lay out the row before the request is dropped (about a second).
constexpr int kCaretTicks = 60;

GtkWidget* shown_cell(GtkWidget* view, GObject* row, const std::string& property) {
    for (GtkWidget* child = gtk_widget_get_first_child(view); child; child = gtk_widget_get_next_sibling(child)) {
        const char* edits = property_of(child);
        if (edits && property == edits && attached(child) == row) return child;
        if (GtkWidget* found = shown_cell(child, row, property)) return found;
    }
    return nullptr;
}

gboolean caret_tick(GtkWidget* view, GdkFrameClock*, gpointer data) {
    auto* request = static_cast<CaretRequest*>(data);
    GtkWidget* cell = request->cell ? request->cell.get() : shown_cell(view, request->row.get(), request->property);
    if (cell && gtk_widget_get_mapped(cell)) {
        g_object_set_data(G_OBJECT(view), kCaretRequest, nullptr);
        if (!request->cell) {
            gtk_widget_grab_focus(cell);
        } else if (GtkRoot* root = gtk_widget_get_root(cell)) {
            // Unless the caret went elsewhere meanwhile.
            GtkWidget* focus = gtk_root_get_focus(root);
            if (focus && (focus == cell || gtk_widget_is_ancestor(focus, cell))) gtk_widget_grab_focus(focus);
        }
        return G_SOURCE_REMOVE;
    }
    if (++request->ticks < kCaretTicks) return G_SOURCE_CONTINUE;
    g_object_set_data(G_OBJECT(view), kCaretRequest, nullptr);
    return G_SOURCE_REMOVE;
}

// Replaces the request waiting on `view`, if any.
void request_caret(GtkWidget* view, CaretRequest* request) {
    if (guint waiting = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(view), kCaretRequest)))
        gtk_widget_remove_tick_callback(view, waiting);
    guint id = gtk_widget_add_tick_callback(view, caret_tick, request, [](gpointer d) { delete static_cast<CaretRequest*>(d); });
    g_object_set_data(G_OBJECT(view), kCaretRequest, GUINT_TO_POINTER(id));
}

// The position of the row a cell shows, in the page's rows (and in its view, which shows a prefix of
// them); false when the cell shows none.
bool position_of(GtkWidget* cell, Page* page, guint* position) {
    GObject* row = attached(cell);
    if (!row || !CORVANE_INTERFACE_CONTRACTS_IS_ILIST_ACTIONS(page)) return false;
    GListStore* rows = store(corvane_interface_contracts_ilist_actions_get_model(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(page)));
    return rows && g_list_store_find(rows, row, position);
}

// A list view hides (unmaps) the rows it scrolls out of view, the row with the caret too, which
// keeps the caret. The caret moved into a cell of such a row (Tab from the cell the user left there)
// brings the row back into view: the user sees where it is, and the keys typed next reach the cell
// (a hidden cell takes none).
void show_hidden_cell(GtkWidget* cell, Page* page) {
    if (gtk_widget_get_mapped(cell)) return;
    GtkWidget* view = gtk_widget_get_ancestor(cell, GTK_TYPE_COLUMN_VIEW);
    guint position = 0;
    if (!view || !position_of(cell, page, &position)) return;
    GtkSelectionModel* shown = gtk_column_view_get_model(GTK_COLUMN_VIEW(view));
    if (!shown || position >= g_list_model_get_n_items(G_LIST_MODEL(shown))) return;
    corvane_interface_compat_column_view_scroll_to(GTK_COLUMN_VIEW(view), position, FALSE, FALSE);
    // Once shown, the cell takes the caret again, as a cell in view does.
    request_caret(view, new CaretRequest{nullptr, {}, retain(cell)});
}

// The caret arriving in a cell of another row (Tab, Shift+Tab, a cell focused by the page) selects
// that row, as a click does. The caret coming back to the row it was last in (the window active
// again, a move between the cells of one row) leaves the selection the user made.
void cell_focused(GtkEventControllerFocus* focus, Page* page) {
    GtkWidget* cell = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(focus));
    show_hidden_cell(cell, page);
    GObject* row = attached(cell);
    Frame& f = frame(page);
    auto last = adopt(static_cast<GObject*>(g_weak_ref_get(&f.caret_row)));
    if (!row || row == last.get()) return;
    g_weak_ref_set(&f.caret_row, row);
    select_row_of(cell, page);
}

// GTK 4.8 hands the caret back to the hidden row that holds it when the row goes out of view (the
// window moves the focus off a hidden widget to the list, and the list gives it to its focus row),
// and the entry that takes it then selects its whole text, out of sight. A hidden entry skips the
// update of its caret's blinking, so its caret would go on blinking over that selection (GTK warns
// "unexpected blinking selection"), and the first key typed once the row is back would replace a
// text the user never saw selected. A cell out of view keeps its caret where it was and no
// selection.
void drop_hidden_selection(GtkEditable* editable, GParamSpec*, gpointer) {
    if (gtk_widget_get_mapped(GTK_WIDGET(editable))) return;
    int start = 0, end = 0;
    if (!gtk_editable_get_selection_bounds(editable, &start, &end)) return;
    gtk_editable_set_position(editable, gtk_editable_get_position(editable));
}

void no_hidden_selection(GtkWidget* cell) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* editable = GTK_IS_COMBO_BOX(cell) ? gtk_combo_box_get_child(GTK_COMBO_BOX(cell)) : cell;
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(cell))
        editable = GTK_WIDGET(corvane_interface_widgets_name_chooser_get_entry(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(cell)));
    if (!GTK_IS_EDITABLE(editable)) return;
    // Selecting all moves the bound, the cursor or both.
    g_signal_connect(editable, "notify::selection-bound", G_CALLBACK(drop_hidden_selection), nullptr);
    g_signal_connect(editable, "notify::cursor-position", G_CALLBACK(drop_hidden_selection), nullptr);
}

void select_on_press(Page* page, GtkWidget* cell) {
    no_hidden_selection(cell);
    GtkGesture* press = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(press), 0);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
    g_signal_connect(press, "pressed", G_CALLBACK(cell_pressed), page);
    gtk_widget_add_controller(cell, GTK_EVENT_CONTROLLER(press));
    GtkEventController* focus = gtk_event_controller_focus_new();
    g_signal_connect(focus, "enter", G_CALLBACK(cell_focused), page);
    gtk_widget_add_controller(cell, focus);
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

void construct(Page* page, GtkColumnView* view, GtkMultiSelection* selection, GtkPopoverMenu* popover, GType row_type) {
    auto rows = adopt(g_list_store_new(row_type));
    gtk_multi_selection_set_model(selection, G_LIST_MODEL(rows.get()));
    // The view shows a loaded list step by step; the page's selection always holds every row.
    if (view) {
        auto* revealed = corvane_interface_objects_revealed_selection_new(GTK_SELECTION_MODEL(selection));
        gtk_column_view_set_model(view, GTK_SELECTION_MODEL(revealed));
        frame(page).revealed = adopt(revealed);
    }
    if (popover && view) gtk_widget_set_parent(GTK_WIDGET(popover), GTK_WIDGET(view));
    if (popover && CORVANE_INTERFACE_OBJECTS_IS_ITABLE_PAGE(page)) {
        auto menu = adopt(corvane_interface_objects_itable_page_load_context_menu(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(page)));
        gtk_popover_menu_set_menu_model(popover, menu.get());
    }
}

GListStore* store(GtkMultiSelection* selection) {
    GListModel* model = selection ? gtk_multi_selection_get_model(selection) : nullptr;
    return G_IS_LIST_STORE(model) ? G_LIST_STORE(model) : nullptr;
}

void popup(GtkGestureClick* gesture, double x, double y, GtkPopoverMenu* popover) {
    if (gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture)) != 3 || !popover) return;
    GdkRectangle at = {int(x), int(y), 0, 0};
    gtk_popover_set_pointing_to(GTK_POPOVER(popover), &at);
    gtk_popover_popup(GTK_POPOVER(popover));
}

void dispose(GtkPopoverMenu* popover) {
    if (popover && gtk_widget_get_parent(GTK_WIDGET(popover))) gtk_widget_unparent(GTK_WIDGET(popover));
}

// ---- cells ---------------------------------------------------------------------------------------

void setup_entry(Page* page, GtkListItem* item, const char* property) {
    GtkWidget* entry = centred(gtk_entry_new());
    set_property_name(entry, property);
    select_on_press(page, entry);
    gtk_list_item_set_child(item, entry);
}

void setup_entry_with_editor(Page* page, GtkListItem* item, const char* property, Editor editor, const char* title) {
    GtkWidget* entry = centred(gtk_entry_new());
    set_property_name(entry, property);
    gtk_entry_set_icon_from_icon_name(GTK_ENTRY(entry), GTK_ENTRY_ICON_SECONDARY, "mail-attachment");
    gtk_entry_set_icon_tooltip_text(GTK_ENTRY(entry), GTK_ENTRY_ICON_SECONDARY, _("Click icon to edit it in the large window."));
    Field& f = field(entry);
    f.editor = editor;
    f.title = title ? title : "";
    g_signal_connect(entry, "icon-press", G_CALLBACK(icon_pressed), page);
    select_on_press(page, entry);
    gtk_list_item_set_child(item, entry);
}

void setup_switch(Page* page, GtkListItem* item, const char* property) {
    GtkWidget* widget = centred(gtk_switch_new());
    set_property_name(widget, property);
    select_on_press(page, widget);
    gtk_list_item_set_child(item, widget);
}

void setup_word_switch(Page* page, GtkListItem* item, const char* property, const char* word) {
    setup_switch(page, item, property);
    field(gtk_list_item_get_child(item)).word = word ? std::optional<std::string>(word) : std::nullopt;
}

// A cell's combo gets its list when it is about to open it. Every combo of a column shares one list,
// and a list that hundreds of combos watch makes each combo's creation and destruction cost as much
// as all the others together (a table of a thousand columns opened and saved in seconds); until then
// the combo shows its value as the text of its entry, which is what it reads back.
void choices_needed(GtkComboBox* combo) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    Field* f = field_of(combo);
    GtkTreeModel* choices = !f ? nullptr : f->choices_for ? f->choices_for(attached(GTK_WIDGET(combo))) : f->choices.get();
    if (!choices || gtk_combo_box_get_model(combo) == choices) return;
    GtkWidget* child = gtk_combo_box_get_child(combo);
    const std::string text = GTK_IS_EDITABLE(child) ? str_or(gtk_editable_get_text(GTK_EDITABLE(child))) : "";
    gtk_combo_box_set_model(combo, choices);
    if (GTK_IS_EDITABLE(child) && text != str_or(gtk_editable_get_text(GTK_EDITABLE(child)))) {
        g_signal_handlers_block_matched(combo, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(combo_changed), nullptr);
        gtk_editable_set_text(GTK_EDITABLE(child), text.c_str());
        g_signal_handlers_unblock_matched(combo, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(combo_changed), nullptr);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
}

namespace {
GtkWidget* new_combo(Page* page, GtkListItem* item, const char* property, bool has_choices) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* combo = gtk_combo_box_text_new_with_entry();
    gtk_combo_box_set_entry_text_column(GTK_COMBO_BOX(combo), 0);
    gtk_combo_box_set_id_column(GTK_COMBO_BOX(combo), 0);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (has_choices) {
        // A combo without a list dims its arrow, and a dimmed arrow lets the first click go by:
        // the arrow stays live, and the press below gives the list before the click opens it.
        gtk_combo_box_set_button_sensitivity(GTK_COMBO_BOX(combo), GTK_SENSITIVITY_ON);
        // The arrow pressed, or the popup key: the list is there before the popup opens.
        GtkGesture* press = gtk_gesture_click_new();
        gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
        g_signal_connect_swapped(press, "pressed", G_CALLBACK(choices_needed), combo);
        gtk_widget_add_controller(combo, GTK_EVENT_CONTROLLER(press));
        g_signal_connect(combo, "popup", G_CALLBACK(choices_needed), nullptr);
    }
    combo = centred(combo);
    // A wheel over the list scrolls it: a row's combo steps through its choices only once clicked.
    corvane::widgets::wheel_only_when_focused(combo);
    set_property_name(combo, property);
    select_on_press(page, combo);
    gtk_list_item_set_child(item, combo);
    return combo;
}
}  // namespace

void setup_combo(Page* page, GtkListItem* item, const char* property, GtkTreeModel* choices) {
    GtkWidget* combo = new_combo(page, item, property, choices != nullptr);
    if (choices) field(combo).choices = retain(choices);
}

void setup_combo(Page* page, GtkListItem* item, const char* property, std::function<GtkTreeModel*(GObject* row)> choices_for) {
    GtkWidget* combo = new_combo(page, item, property, bool(choices_for));
    field(combo).choices_for = std::move(choices_for);
}

void setup_chooser(Page* page, GtkListItem* item, const char* property, std::function<GListModel*(GObject* row)> names_for) {
    GtkWidget* chooser = centred(corvane_interface_widgets_name_chooser_new(TRUE));
    set_property_name(chooser, property);
    field(chooser).names_for = std::move(names_for);
    // The names that fit the row it shows when its list drops down.
    g_signal_connect(chooser, "opening", G_CALLBACK(+[](CorvaneInterfaceWidgetsNameChooser* self, gpointer) {
        Field* f = field_of(self);
        GListModel* names = f && f->names_for ? f->names_for(attached(GTK_WIDGET(self))) : nullptr;
        if (names) corvane_interface_widgets_name_chooser_set_names(self, names);
    }), nullptr);
    select_on_press(page, chooser);
    gtk_list_item_set_child(item, chooser);
}

void setup_chooser(Page* page, GtkListItem* item, const char* property, GListModel* names) {
    setup_chooser(page, item, property, std::function<GListModel*(GObject*)>());
    corvane_interface_widgets_name_chooser_set_names(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(gtk_list_item_get_child(item)), names);
}

void clear_on_change(GtkListItem* item, std::initializer_list<const char*> properties) {
    GtkWidget* cell = gtk_list_item_get_child(item);
    g_return_if_fail(cell != nullptr);
    auto& dependents = field(cell).dependents;
    for (const char* p : properties) dependents.emplace_back(p);
}

void bind(Page* page, GtkListItem* item) {
    GtkWidget* widget = gtk_list_item_get_child(item);
    if (!widget) return;
    auto* row = G_OBJECT(gtk_list_item_get_item(item));
    disconnect(widget, page);
    stop_following(widget);
    attach(widget, row);
    field(widget).page = page;
    show_value(widget, row);
    connect(widget, page);
    follow(widget, row);
}

void unbind(Page* page, GtkListItem* item) {
    if (GtkWidget* widget = gtk_list_item_get_child(item)) {
        disconnect(widget, page);
        stop_following(widget);
    }
}

void bind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer page) { bind(static_cast<Page*>(page), item); }
void unbind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer page) { unbind(static_cast<Page*>(page), item); }

std::vector<std::string> words_of(const char* text) {
    std::vector<std::string> out;
    CString upper(g_utf8_strup(text ? text : "", -1));
    // "INSERT OR UPDATE" is read as "INSERT,UPDATE".
    StrV pieces(g_regex_split_simple("\\s*,\\s*|\\s+OR\\s+", upper.get(), G_REGEX_DEFAULT, G_REGEX_MATCH_DEFAULT));
    for (gchar** p = pieces.get(); p && *p; p++) {
        std::string word = g_strstrip(*p);
        if (!word.empty() && std::find(out.begin(), out.end(), word) == out.end()) out.push_back(word);
    }
    return out;
}

std::string toggle_word(const char* text, const char* word, bool on) {
    std::vector<std::string> set = words_of(text), words = words_of(word);
    std::string w = words.empty() ? "" : words.front();
    auto at = std::find(set.begin(), set.end(), w);
    if (on && at == set.end() && !w.empty()) set.push_back(w);
    if (!on && at != set.end()) set.erase(at);
    std::string out;
    for (const auto& piece : set) out += (out.empty() ? "" : ",") + piece;
    return out;
}

std::vector<std::string> split_elements(const char* text) {
    std::vector<std::string> out;
    std::string t = text ? text : "", piece;
    int depth = 0;
    char quote = 0;
    for (char c : t) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            depth++;
        } else if (c == ')' && depth > 0) {
            depth--;
        } else if (c == ',' && depth == 0) {
            out.push_back(piece);
            piece.clear();
            continue;
        }
        piece += c;
    }
    if (!t.empty()) out.push_back(piece);
    return out;
}

void open_editor(Page* page, GtkWidget* widget, Editor editor, const char* title) {
    GtkWindow* dialog = nullptr;
    switch (editor) {
    case Editor::Comment:
        dialog = GTK_WINDOW(corvane_interface_dialogs_text_view_dialog_new(widget, title && *title ? title : _("Comment")));
        break;
    case Editor::Code:
        dialog = GTK_WINDOW(corvane_interface_dialogs_code_view_dialog_new(widget, title ? title : "", ""));
        break;
    case Editor::Elements:
    case Editor::Keys: {
        auto* columns = corvane_interface_dialogs_postgres_columns_dialog_new(widget, _("Columns"), editor == Editor::Keys);
        if (auto* connection = corvane_interface_objects_work_page_get_connection(page))
            corvane_interface_dialogs_common_columns_dialog_initialize(CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(columns), connection);
        // Without a kept table the list still reads the text, so OK cannot lose it.
        Table* table = kept_table(page);
        auto empty = adopt(table ? nullptr : corvane_brennic_meta_model_meta_table_new());
        corvane_interface_dialogs_postgres_columns_dialog_load_table(columns, table ? table : empty.get());
        dialog = GTK_WINDOW(columns);
        break;
    }
    case Editor::Columns: {
        auto* columns = corvane_interface_dialogs_selectable_columns_dialog_new(widget, _("Columns"));
        Table* table = kept_table(page);
        auto empty = adopt(table ? nullptr : corvane_brennic_meta_model_meta_table_new());
        corvane_interface_dialogs_selectable_columns_dialog_load_with_table(columns, table ? table : empty.get());
        dialog = GTK_WINDOW(columns);
        break;
    }
    }
    if (dialog) gtk_window_present(dialog);
}

// ---- detail pane -------------------------------------------------------------------------------

void attach(GtkWidget* widget, GObject* row) {
    g_object_set_data_full(G_OBJECT(widget), kListItem, row ? g_object_ref(row) : nullptr, row ? g_object_unref : nullptr);
}

GObject* attached(GtkWidget* widget) {
    auto* row = static_cast<GObject*>(g_object_get_data(G_OBJECT(widget), kListItem));
    return row && G_IS_OBJECT(row) ? row : nullptr;
}

const char* edited_property(GtkWidget* widget) { return property_of(widget); }
const char* switch_word(GtkWidget* widget) { return word_of(widget); }

void connect_detail(Page* page, GtkWidget* widget, const char* property, ComboValue mode) {
    set_property_name(widget, property);
    field(widget).combo_value = mode;
    connect(widget, page);
}

void show_detail(Page* page, GObject* row, GType row_type, const std::vector<GtkWidget*>& widgets) {
    GObject* kept = row && G_TYPE_CHECK_INSTANCE_TYPE(row, row_type) ? row : nullptr;
    for (GtkWidget* w : widgets) attach(w, kept);
    if (!kept) return;
    for (GtkWidget* w : widgets) {
        disconnect(w, page);
        show_value(w, kept);
        connect(w, page);
    }
}

GObject* first_selected(GtkMultiSelection* selection) {
    GtkBitset* set = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(selection));
    GObject* row = nullptr;
    if (!gtk_bitset_is_empty(set))
        row = static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(selection), gtk_bitset_get_minimum(set)));
    gtk_bitset_unref(set);
    return row;
}

namespace {
// What a detail pane shows the selected row in; owned by the selection's handler.
struct DetailPane {
    Page* page;
    GType row_type;
    std::vector<GtkWidget*> widgets;
};

void detail_selection_changed(GtkSelectionModel* selection, guint, guint, gpointer data) {
    auto* pane = static_cast<DetailPane*>(data);
    auto row = adopt(first_selected(GTK_MULTI_SELECTION(selection)));
    if (!row) return;
    show_detail(pane->page, row.get(), pane->row_type, pane->widgets);
}
}  // namespace

void connect_detail_pane(Page* page, GtkMultiSelection* selection, GType row_type, const std::vector<DetailField>& fields) {
    auto* pane = new DetailPane{page, row_type, {}};
    for (const auto& field : fields) pane->widgets.push_back(field.widget);
    g_signal_connect_data(selection, "selection-changed", G_CALLBACK(detail_selection_changed), pane,
                          [](gpointer data, GClosure*) { delete static_cast<DetailPane*>(data); }, GConnectFlags(0));
    for (const auto& field : fields) connect_detail(page, field.widget, field.property, field.mode);
}

// ---- initialization ----------------------------------------------------------------------------

void begin_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const char* database, const char* schema) {
    work_page_store(page, connection, database, schema);
}

namespace {
struct FillRun {
    std::vector<SqlFill> fills;
    size_t next = 0;
};

// Fills the next list, off the main thread and a slice at a time (a list of hundreds of collations
// makes a menu row for each in every chooser over it); the first failure is told and ends the run.
void run_next(GTask* task) {
    auto* page = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(g_task_get_source_object(task));
    auto* run = static_cast<FillRun*>(g_task_get_task_data(task));
    if (run->next >= run->fills.size()) {
        end_initialize(page, task);
        return;
    }
    const SqlFill& fill = run->fills[run->next++];
    auto done = [task](const GError* error) {
        if (error) {
            auto* page = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(g_task_get_source_object(task));
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(page), error->message, "");
            end_initialize(page, task);
            return;
        }
        run_next(task);
    };
    auto* connection = corvane_interface_objects_work_page_get_connection(page);
    if (fill.names) corvane::ui::choices::fill(fill.names, connection, {fill.sql, 0}, true, done);
    else corvane::ui::choices::fill(fill.store, connection, {fill.sql, 0}, true, done);
}
}  // namespace

void fill_with_sql(Page*, std::vector<SqlFill> fills, GTask* task) {
    auto* run = new FillRun{std::move(fills), 0};
    g_task_set_task_data(task, run, [](gpointer d) { delete static_cast<FillRun*>(d); });
    run_next(task);
}

void end_initialize(Page* page, GTask* task) {
    work_page_set_dirty(page, false);
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

std::string support_sql(Page* page, guint code) {
    auto* connection = corvane_interface_objects_work_page_get_connection(page);
    if (!connection) return "";
    auto inspector = adopt(corvane_brennic_contracts_database_iconnection_inspector(connection));
    if (!inspector) return "";
    gint count = 0;
    StrV list(corvane_brennic_contracts_database_iinspectable_support(inspector.get(), code, &count));
    return list && count > 0 && list.get()[0] ? list.get()[0] : "";
}

void initialize_lists(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const char* database, const char* schema,
                      GAsyncReadyCallback callback, gpointer user_data, const std::vector<KindFill>& values,
                      const std::vector<KindFill>& queries) {
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(initialize_lists));
    begin_initialize(page, connection, database, schema);
    auto* loader = CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(page);
    for (const auto& fill : values)
        if (fill.store) corvane_interface_contracts_imeta_loader_fill_list_store_with_type(loader, fill.store, fill.kind, TRUE);
    std::vector<SqlFill> fills;
    for (const auto& fill : queries)
        if (std::string sql = support_sql(page, fill.kind); !sql.empty()) {
            if (fill.names) fills.emplace_back(fill.names, sql);
            else fills.emplace_back(fill.store, sql);
        }
    fill_with_sql(page, std::move(fills), task);
}

void initialize_lists_finish(Page* page, GAsyncResult* result) {
    g_return_if_fail(g_task_is_valid(result, page));
    g_task_propagate_boolean(G_TASK(result), nullptr);
}

// ---- the page class ----------------------------------------------------------------------------

namespace {
enum { PROP_0, PROP_MODEL, PROP_META_TYPE };

void list_page_get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_MODEL:
        g_value_set_object(value, corvane_interface_contracts_ilist_actions_get_model(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(obj)));
        break;
    case PROP_META_TYPE:
        g_value_set_enum(value, corvane_interface_objects_itable_page_get_meta_type(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(obj)));
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

void pressed_handler(GtkGestureClick* gesture, gint, gdouble x, gdouble y, gpointer page) {
    Frame* f = frame_of(page);
    popup(gesture, x, y, f ? f->popover : nullptr);
}
}  // namespace

void class_init_list_page(GObjectClass* klass) {
    klass->get_property = list_page_get_property;
    g_object_class_override_property(klass, PROP_MODEL, "model");
    g_object_class_override_property(klass, PROP_META_TYPE, "meta-type");
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_bind_template_callback_full(wc, "cell_bind_handler", G_CALLBACK(bind_handler));
    gtk_widget_class_bind_template_callback_full(wc, "cell_unbind_handler", G_CALLBACK(unbind_handler));
    gtk_widget_class_bind_template_callback_full(wc, "view_detail_pressed_handler", G_CALLBACK(pressed_handler));
}

void init_list_page(Page* page, GtkColumnView* view, GtkMultiSelection* selection, GtkPopoverMenu* popover, GType row_type) {
    construct(page, view, selection, popover, row_type);
    frame(page).popover = popover;
}

void dispose_list_page(GObject* page, GType type) {
    Frame* f = frame_of(page);
    if (GtkPopoverMenu* popover = f ? f->popover : nullptr) {
        // dispose runs again at the last unref; the template is gone by then
        f->popover = nullptr;
        dispose(popover);
        corvane_interface_compat_widget_dispose_template(GTK_WIDGET(page), type);
    }
}

// ---- the edited table --------------------------------------------------------------------------

void keep_table(Page* page, Table* table) {
    g_weak_ref_set(&frame(page).table, table);
}

Table* kept_table(Page* page) {
    Frame* f = frame_of(page);
    if (!f) return nullptr;
    // Borrowed: the editor holds the table while its pages live.
    auto table = adopt(static_cast<Table*>(g_weak_ref_get(&f->table)));
    return table.get();
}

void show_row(Page* page, guint position) {
    Frame* f = frame_of(page);
    if (auto* revealed = f ? f->revealed.get() : nullptr) corvane_interface_objects_revealed_selection_show_through(revealed, position);
}

void focus_cell(Page* page, GtkColumnView* view, guint position, const char* property) {
    g_return_if_fail(GTK_IS_COLUMN_VIEW(view) && property != nullptr);
    GtkMultiSelection* selection =
        CORVANE_INTERFACE_CONTRACTS_IS_ILIST_ACTIONS(page)
            ? corvane_interface_contracts_ilist_actions_get_model(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(page))
            : nullptr;
    if (!selection || position >= g_list_model_get_n_items(G_LIST_MODEL(selection))) return;
    show_row(page, position);
    GListModel* columns = gtk_column_view_get_columns(view);
    Ref<GtkColumnViewColumn> first;
    for (guint i = 0, n = g_list_model_get_n_items(columns); i < n && !first; i++) {
        auto column = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(columns, i)));
        if (gtk_column_view_column_get_visible(column.get())) first = column;
    }
    corvane_interface_compat_column_view_scroll_to_column(view, position, first.get(), FALSE, FALSE);
    // The row's cells are laid out and shown at the next frames: the caret goes into the cell then
    // (an entry given the caret while hidden selects its text out of sight). A later request
    // replaces this one.
    request_caret(GTK_WIDGET(view),
                  new CaretRequest{adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(selection), position))), property});
}

namespace {

// Whether two rows describe the same thing in every property (their JSON is the same).
bool same_row(GObject* a, GObject* b) {
    if (a == b) return true;
    if (G_OBJECT_TYPE(a) != G_OBJECT_TYPE(b) || !CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(a)) return false;
    corvane::brennic::JsonText ja(0), jb(0);
    corvane::brennic::meta::write_json(CORVANE_BRENNIC_META_MODEL_META_OBJECT(a), ja);
    corvane::brennic::meta::write_json(CORVANE_BRENNIC_META_MODEL_META_OBJECT(b), jb);
    return ja.text() == jb.text();
}

}  // namespace

void load_rows(Page* page, GtkMultiSelection* selection, GeeArrayList* list, GType row_type) {
    GListStore* rows = store(selection);
    Frame* f = frame_of(page);
    auto* revealed = f ? f->revealed.get() : nullptr;
    gint n = list ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)) : 0;
    // One splice: a table of a thousand columns is one change of the view, not a thousand.
    std::vector<gpointer> items;
    std::vector<gint> at;  // the position of each item in `list`
    for (gint i = 0; rows && i < n; i++) {
        auto* item = static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i));
        if (item && G_TYPE_CHECK_INSTANCE_TYPE(item, row_type)) {
            items.push_back(item);
            at.push_back(i);
        } else if (item) {
            g_object_unref(item);
        }
    }
    // A page loaded again (after a save) keeps the rows that the new list has alike at its start and
    // at its end: the list takes them in place of its equal objects, and the view keeps their cell
    // widgets. Only the rows between are replaced.
    const guint old_n = rows ? g_list_model_get_n_items(G_LIST_MODEL(rows)) : 0;
    const guint new_n = guint(items.size());
    guint head = 0, tail = 0;
    auto keep = [&](guint old_pos, guint new_pos) {
        auto row = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(rows), old_pos)));
        if (!same_row(row.get(), static_cast<GObject*>(items[new_pos]))) return false;
        if (row.get() != items[new_pos]) {
            gee_abstract_list_set(GEE_ABSTRACT_LIST(list), at[new_pos], row.get());
            g_object_unref(items[new_pos]);
            items[new_pos] = g_object_ref(row.get());
        }
        return true;
    };
    while (head < old_n && head < new_n && keep(head, head)) head++;
    while (tail < old_n - head && tail < new_n - head && keep(old_n - 1 - tail, new_n - 1 - tail)) tail++;
    const bool replace_all = head == 0 && tail == 0;
    if (revealed && replace_all) corvane_interface_objects_revealed_selection_begin_replace(revealed);
    // The rows are those of the table now: a page loaded again shows them once.
    if (rows && (old_n - head - tail > 0 || new_n - head - tail > 0))
        g_list_store_splice(rows, head, old_n - head - tail, items.data() + head, new_n - head - tail);
    for (gpointer item : items) g_object_unref(item);
    if (g_list_model_get_n_items(G_LIST_MODEL(selection)) > 0) gtk_selection_model_select_item(GTK_SELECTION_MODEL(selection), 0, TRUE);
    // The view makes the widgets of the first rows now and of the others in idle turns.
    if (revealed && replace_all) corvane_interface_objects_revealed_selection_end_replace(revealed);
    work_page_set_dirty(page, false);
}

void save_constraints(Page* page, GtkMultiSelection* selection, Table* table, CorvaneProvidersContractsDBObject kind) {
    corvane_brennic_meta_model_meta_table_reset_partial(table, kind);
    GeeArrayList* constraints = corvane_brennic_meta_model_meta_table_get_constraints(table);
    GListModel* rows = G_LIST_MODEL(selection);
    const guint n = g_list_model_get_n_items(rows);
    for (guint i = 0; i < n; i++) {
        auto row = adopt(static_cast<GObject*>(g_list_model_get_item(rows, i)));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(constraints), row.get());
    }
    work_page_set_dirty(page, false);
}

void save_list(Page* page, GtkMultiSelection* selection, GeeArrayList* list) {
    gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(list));
    GListModel* rows = G_LIST_MODEL(selection);
    const guint n = g_list_model_get_n_items(rows);
    for (guint i = 0; i < n; i++) {
        auto row = adopt(static_cast<GObject*>(g_list_model_get_item(rows, i)));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), row.get());
    }
    work_page_set_dirty(page, false);
}

void load_constraints(Page* page, GtkMultiSelection* selection, CorvaneBrennicMetaModelMetaObject* object, GType row_type) {
    load_table_list(page, selection, object, corvane_brennic_meta_model_meta_table_get_constraints, row_type);
}

void save_constraints(Page* page, GtkMultiSelection* selection, CorvaneBrennicMetaModelMetaObject* object,
                      CorvaneProvidersContractsDBObject kind) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object));
    save_constraints(page, selection, CORVANE_BRENNIC_META_MODEL_META_TABLE(object), kind);
}

void load_table_list(Page* page, GtkMultiSelection* selection, CorvaneBrennicMetaModelMetaObject* object, TableList list_of,
                     GType row_type) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object));
    auto* table = CORVANE_BRENNIC_META_MODEL_META_TABLE(object);
    keep_table(page, table);
    load_rows(page, selection, list_of(table), row_type);
}

void save_table_list(Page* page, GtkMultiSelection* selection, CorvaneBrennicMetaModelMetaObject* object, TableList list_of) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object));
    save_list(page, selection, list_of(CORVANE_BRENNIC_META_MODEL_META_TABLE(object)));
}

}  // namespace corvane::ui::table_page
