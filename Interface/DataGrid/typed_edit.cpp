#include "Interface/DataGrid/typed_edit.hpp"

#include <algorithm>

#include "Common/main_loop.hpp"
#include "Common/ref.hpp"
#include "Interface/DataGrid/grid_cells.hpp"
#include "Providers/Contracts/ivalue.hpp"

namespace corvane::quillet::grid::typed {

namespace {

constexpr const char* kState = "TYPED.EDIT";

struct State {
    // The edit in progress (no editor: none).
    Ref<GtkEditable> editor;
    Ref<Row> row;
    gint column = -1;
    Kind kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;
    std::string started;
    std::function<void()> reshow;
    bool marked = false;  // the view was clean, and this edit's typing marked it changed
    // The note beside a refused cell: a child of the view, shown while `shown` is not empty.
    GtkWidget* popover = nullptr;
    GtkWidget* label = nullptr;
    std::string shown;
    // The window the note showed in hears every press and Escape first: while the note shows, either
    // puts it away. (The note takes no grab: the keyboard stays where the user was.)
    Ref<GtkEventController> press_watch, key_watch;
    // The pick pending (no row: none), with what its cell, its row and the view were before it.
    struct Pick {
        Ref<Row> row;
        gint column = -1;
        Ref<CorvaneProvidersContractsValueObject> before;
        CorvaneProvidersContractsDataVersion version = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL;
        bool edited = false;
        bool dirty = false;
        std::function<void()> reshow;
    } pick;
    ~State();
};

void unwatch(State* state) {
    for (auto* watch : {&state->press_watch, &state->key_watch}) {
        if (!*watch) continue;
        g_signal_handlers_disconnect_matched(watch->get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, state);
        if (GtkWidget* widget = gtk_event_controller_get_widget(watch->get())) gtk_widget_remove_controller(widget, watch->get());
        watch->reset();
    }
}

State::~State() { unwatch(this); }

State* state_of(Storable* storable, bool make) {
    auto* state = static_cast<State*>(g_object_get_data(G_OBJECT(storable), kState));
    if (!state && make) {
        state = new State();
        g_object_set_data_full(G_OBJECT(storable), kState, state, [](gpointer p) { delete static_cast<State*>(p); });
    }
    return state;
}

std::string text_of(GtkEditable* editor) {
    const char* text = gtk_editable_get_text(editor);
    return text ? text : "";
}

void close_note(State* state) {
    state->shown.clear();
    if (state->popover && gtk_widget_get_visible(state->popover)) gtk_popover_popdown(GTK_POPOVER(state->popover));
}

// A press anywhere in the window but on the note itself puts the note away; the press goes on to
// where the user pressed.
void window_pressed(GtkGestureClick* gesture, gint, gdouble, gdouble, State* state) {
    if (state->shown.empty()) return;
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(gesture));
    GtkNative* note = state->popover ? gtk_widget_get_native(state->popover) : nullptr;
    if (event && note && gdk_event_get_surface(event) == gtk_native_get_surface(note)) return;
    close_note(state);
}

gboolean window_key_pressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, State* state) {
    if (keyval == GDK_KEY_Escape) close_note(state);
    return FALSE;  // Escape also ends the edit of a cell, when one is open
}

void watch(State* state, GtkWidget* host) {
    GtkWidget* root = GTK_WIDGET(gtk_widget_get_root(host));
    if (!root) return;
    if (state->press_watch && gtk_event_controller_get_widget(state->press_watch.get()) == root) return;
    unwatch(state);
    GtkGesture* press = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(press), 0);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
    g_signal_connect(press, "pressed", G_CALLBACK(window_pressed), state);
    state->press_watch = retain(GTK_EVENT_CONTROLLER(press));
    gtk_widget_add_controller(root, GTK_EVENT_CONTROLLER(press));
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(window_key_pressed), state);
    state->key_watch = retain(keys);
    gtk_widget_add_controller(root, keys);
}

// A click on the note puts it away and is the note's alone: it edits nothing under it.
void note_pressed(GtkGestureClick* gesture, gint, gdouble, gdouble, State*) {
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
}
void note_released(GtkGestureClick* gesture, gint, gdouble, gdouble, State* state) {
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
    close_note(state);
}

// Points `popover` (a child of `host`) at `anchor`; false while the anchor has no place yet.
bool point_at(GtkWidget* popover, GtkWidget* host, GtkWidget* anchor) {
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(anchor, host, &bounds) || bounds.size.width <= 0 || bounds.size.height <= 0) return false;
    GdkRectangle area{int(bounds.origin.x), int(bounds.origin.y), std::max(1, int(bounds.size.width)), std::max(1, int(bounds.size.height))};
    gtk_popover_set_pointing_to(GTK_POPOVER(popover), &area);
    return true;
}

// The reason beside the cell (a grid cell, or a form field) the refused text was typed into.
void show_note(Storable* storable, State* state, GtkWidget* anchor, const std::string& message) {
    state->shown = message;
    if (!GTK_IS_WIDGET(storable)) return;
    GtkWidget* host = GTK_WIDGET(storable);
    if (!state->popover) {
        state->popover = gtk_popover_new();
        gtk_popover_set_autohide(GTK_POPOVER(state->popover), FALSE);
        gtk_popover_set_position(GTK_POPOVER(state->popover), GTK_POS_BOTTOM);
        gtk_widget_add_css_class(state->popover, "typed-refusal");
        state->label = gtk_label_new("");
        gtk_label_set_wrap(GTK_LABEL(state->label), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(state->label), 60);
        gtk_widget_add_css_class(state->label, "error");
        gtk_popover_set_child(GTK_POPOVER(state->popover), state->label);
        GtkGesture* click = gtk_gesture_click_new();
        gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
        g_signal_connect(click, "pressed", G_CALLBACK(note_pressed), state);
        g_signal_connect(click, "released", G_CALLBACK(note_released), state);
        gtk_widget_add_controller(state->popover, GTK_EVENT_CONTROLLER(click));
        gtk_widget_set_parent(state->popover, host);
    }
    gtk_label_set_text(GTK_LABEL(state->label), message.c_str());
    if (anchor && !point_at(state->popover, host, anchor)) {
        // A cell not laid out yet (its row was shown again just now): pointed at once it is.
        auto keep_anchor = retain(anchor), keep_host = retain(host), keep_popover = retain(state->popover);
        corvane::idle_once([keep_anchor, keep_host, keep_popover] {
            if (gtk_widget_get_parent(keep_popover.get()) == keep_host.get()) point_at(keep_popover.get(), keep_host.get(), keep_anchor.get());
        });
    }
    if (gtk_widget_get_mapped(host)) {
        gtk_popover_popup(GTK_POPOVER(state->popover));
        gtk_popover_present(GTK_POPOVER(state->popover));
        watch(state, host);
    }
}

// Where a refusal shows: the grid cell around a cell's editor, or the form field itself.
GtkWidget* anchor_of(GtkEditable* editor) {
    GtkWidget* widget = GTK_WIDGET(editor);
    if (GTK_IS_EDITABLE_LABEL(widget) && gtk_widget_get_parent(widget)) return gtk_widget_get_parent(widget);
    return widget;
}

// The view's changed mark goes back to what it was before the edit's typing set it.
void unmark(Storable* storable, State* state) {
    if (!state->marked) return;
    state->marked = false;
    if (corvane_interface_data_grid_istorable_get_data_dirty(storable)) corvane_interface_data_grid_istorable_update_dirty(storable, FALSE);
}

struct Edit {
    Ref<Row> row;
    gint column;
    Kind kind;
    std::string started;
};

// Takes `text` into the cell of `edit` when it changed and reads as the column's kind.
bool take(Storable* storable, State* state, const Edit& edit, const std::string& text, GtkWidget* anchor) {
    if (text == edit.started) {
        unmark(storable, state);
        return true;
    }
    auto* model = corvane_interface_data_grid_istorable_get_model(storable);
    if (!model || model_index_of(model, edit.row.get()) < 0) {
        // The rows the edit was made for were replaced meanwhile.
        unmark(storable, state);
        return true;
    }
    auto replaced = adopt(corvane_providers_contracts_row_model_get_value_at(edit.row.get(), edit.column));
    Error error;
    auto value = typed_value(edit.kind, money_column(model, guint(edit.column)), text.c_str(), replaced.get(), error.out());
    if (!value) {
        unmark(storable, state);
        show_note(storable, state, anchor, error ? error->message : "");
        return false;
    }
    state->marked = false;
    close_note(state);
    corvane_interface_data_grid_istorable_edit(storable, edit.row.get());
    corvane_interface_data_grid_istorable_update_value(storable, edit.row.get(), edit.column,
                                                       CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(value.get()));
    return true;
}

}  // namespace

void begin(Storable* storable, GtkEditable* editor, Row* row, gint column, Kind kind, const std::string& started,
           std::function<void()> reshow) {
    g_return_if_fail(editor != NULL && row != NULL);
    State* state = state_of(storable, true);
    state->pick = {};  // a new edit: the pick before it is done
    if (state->editor && state->editor.get() != editor) commit(storable, nullptr, true);
    state->editor = retain(editor);
    state->row = retain(row);
    state->column = column;
    state->kind = kind;
    state->started = started;
    state->reshow = std::move(reshow);
    state->marked = false;
}

bool editing(Storable* storable, GtkEditable* editor) {
    State* state = state_of(storable, false);
    return state && state->editor && state->editor.get() == editor;
}

void changed(Storable* storable, GtkEditable* editor) {
    State* state = state_of(storable, false);
    if (!state || !state->editor || state->editor.get() != editor) return;
    // The user typed on: an earlier note has been read.
    close_note(state);
    const bool differs = text_of(editor) != state->started;
    const bool dirty = corvane_interface_data_grid_istorable_get_data_dirty(storable);
    if (differs && !dirty) {
        state->marked = true;
        corvane_interface_data_grid_istorable_update_dirty(storable, TRUE);
    } else if (!differs) {
        unmark(storable, state);
    }
}

bool commit(Storable* storable, GtkEditable* editor, bool finish) {
    State* state = state_of(storable, false);
    if (state && !editor) state->pick = {};  // the edit in progress is taken in: a pick is done
    if (!state || !state->editor || (editor && state->editor.get() != editor)) return true;
    auto held = state->editor;
    // A cell's editor may still be open here (it closes a moment after the keyboard left it, when the
    // user went on to another cell): it is left alone, so the keyboard stays where the user put it.
    const std::string text = text_of(held.get());
    Edit edit{state->row, state->column, state->kind, state->started};
    auto reshow = state->reshow;
    if (finish) {
        state->editor.reset();
        state->row.reset();
        state->reshow = nullptr;
    }
    const bool ok = take(storable, state, edit, text, anchor_of(held.get()));
    if (finish) {
        if (reshow) reshow();
    } else if (ok) {
        state->started = text;
    }
    return ok;
}

void drop(Storable* storable) {
    State* state = state_of(storable, false);
    if (!state) return;
    state->pick = {};
    close_note(state);
    if (!state->editor) return;
    auto held = state->editor;
    state->editor.reset();
    state->row.reset();
    state->reshow = nullptr;
    unmark(storable, state);
    if (GTK_IS_EDITABLE_LABEL(held.get()) && gtk_editable_label_get_editing(GTK_EDITABLE_LABEL(held.get())))
        gtk_editable_label_stop_editing(GTK_EDITABLE_LABEL(held.get()), FALSE);
}

bool cancel(Storable* storable, GtkEditable* editor) {
    State* state = state_of(storable, false);
    if (!state || !state->editor || state->editor.get() != editor) return false;
    close_note(state);
    auto reshow = std::move(state->reshow);
    state->editor.reset();
    state->row.reset();
    state->reshow = nullptr;
    unmark(storable, state);
    if (reshow) reshow();
    return true;
}

bool unfinished(Storable* storable, GtkEditable* editor) {
    State* state = state_of(storable, false);
    return state && state->editor && state->editor.get() == editor && text_of(editor) != state->started;
}

void settle(Storable* storable, GtkEditable* editor) {
    State* state = state_of(storable, false);
    if (!state || !state->editor || state->editor.get() != editor || text_of(editor) != state->started) return;
    state->editor.reset();
    state->row.reset();
    state->reshow = nullptr;
    unmark(storable, state);
}

bool apply(Storable* storable, Row* row, gint column, Kind kind, const char* text, GtkWidget* anchor,
           std::function<void()> reshow) {
    g_return_val_if_fail(row != NULL, false);
    State* state = state_of(storable, true);
    // Picked again in the same cell, the pick goes on from the value before the first one.
    State::Pick pending;
    if (state->pick.row.get() == row && state->pick.column == column) pending = std::move(state->pick);
    commit(storable, nullptr, true);
    const bool kept = bool(pending.row);
    if (!kept) {
        pending.row = retain(row);
        pending.column = column;
        pending.before = adopt(corvane_providers_contracts_row_model_get_value_at(row, column));
        pending.version = corvane_providers_contracts_row_model_get_version(row);
        pending.edited = corvane_interface_data_grid_istorable_get_cell_edited(row, column);
        pending.dirty = corvane_interface_data_grid_istorable_get_data_dirty(storable);
    }
    pending.reshow = std::move(reshow);
    // A picked value is a choice made: it counts even when it equals the value shown.
    Edit edit{retain(row), column, kind, std::string("\x01", 1)};
    const bool taken = take(storable, state, edit, text ? text : "", anchor);
    // A refused pick changed nothing: the pick pending before it (in this cell) still is.
    if ((taken || kept) && pending.before) state->pick = std::move(pending);
    return taken;
}

bool take_back(Storable* storable) {
    State* state = state_of(storable, false);
    if (!state || !state->pick.row) return false;
    State::Pick pick = std::move(state->pick);
    state->pick = {};
    Row* row = pick.row.get();
    auto* model = corvane_interface_data_grid_istorable_get_model(storable);
    const gint index = model ? model_index_of(model, row) : -1;
    if (index < 0) return true;  // the row is gone meanwhile
    corvane_providers_contracts_row_model_set_value_at(row, pick.column, pick.before.get());
    if (!pick.edited) unmark_cell_edited(row, pick.column);
    // The row and the view are as they were when nothing else of them changed since.
    const bool alone = !pick.edited && !any_cell_edited(row);
    if (alone && pick.version == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL)
        corvane_providers_contracts_row_model_set_version(row, pick.version);
    if (alone && !pick.dirty && corvane_interface_data_grid_istorable_get_data_dirty(storable))
        corvane_interface_data_grid_istorable_update_dirty(storable, FALSE);
    // The grid and the field show the value again.
    g_list_model_items_changed(G_LIST_MODEL(model), guint(index), 1, 1);
    if (pick.reshow) pick.reshow();
    return true;
}

std::string refusal(Storable* storable) {
    State* state = state_of(storable, false);
    return state ? state->shown : std::string();
}

void dismiss(Storable* storable) {
    if (State* state = state_of(storable, false)) close_note(state);
}

void dispose(Storable* storable) {
    State* state = state_of(storable, false);
    if (!state) return;
    state->pick = {};
    state->editor.reset();
    state->row.reset();
    state->reshow = nullptr;
    state->shown.clear();
    unwatch(state);
    if (state->popover) gtk_widget_unparent(state->popover);
    state->popover = nullptr;
    state->label = nullptr;
}

}  // namespace corvane::quillet::grid::typed
