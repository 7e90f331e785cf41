#include "Interface/DataGrid/grid_cell.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "Common/main_loop.hpp"
#include "Common/ref.hpp"

struct _CorvaneInterfaceDataGridGridCell {
    GtkWidget parent_instance;
    GtkInscription* text;
    gchar* full;  // the cell's text; the inscription shows its first line
    GtkEditableLabel* editor;
    guint drop_source;
    gboolean read_only;
    gboolean placeholder;  // `full` stands for no value: an edit starts from the empty text
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceDataGridGridCell, corvane_interface_data_grid_grid_cell, GTK_TYPE_WIDGET)

using Self = CorvaneInterfaceDataGridGridCell;

enum { SIGNAL_EDITOR_CREATED, N_SIGNALS };
static guint signals[N_SIGNALS];

namespace {

// The characters of a line a cell draws at most: wider than any column, and few enough to lay out at
// once (pango shapes a whole line before it ellipsizes it; a line of megabytes holds the window for
// seconds and is then drawn blank).
constexpr glong kShownChars = 1000;
// A long text is cut for the tooltip, at a character boundary.
constexpr glong kTooltipChars = 2000;

// Where the `n`th character after `text` begins, stopping at `end` or at the text's end; a broken
// sequence never takes it past either.
const char* chars_ahead(const char* text, const char* end, glong n) {
    const char* p = text;
    for (glong i = 0; i < n && p < end && *p; ++i) {
        ++p;
        while (p < end && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
    }
    return p;
}

// Shows `text`: a text of several lines shows its first line and "…", so that the cell says that
// more follows (a row is one line high), and the whole text as its tooltip; so does a line longer
// than a cell draws, cut at its start. The cell's text stays the whole text.
void show_text(Self* self, const char* text) {
    if (self->full != text) {
        g_free(self->full);
        self->full = g_strdup(text);
    }
    const size_t first = strcspn(text, "\r\n");
    const char* end = text + first;
    const char* cut = chars_ahead(text, end, kShownChars);
    if (cut == end && !*end) {
        gtk_inscription_set_text(self->text, text);
        if (gtk_widget_get_has_tooltip(GTK_WIDGET(self->text))) gtk_widget_set_tooltip_text(GTK_WIDGET(self->text), nullptr);
        return;
    }
    std::string shown(text, size_t(cut - text));
    shown += "…";
    gtk_inscription_set_text(self->text, shown.c_str());
    const char* tip_end = chars_ahead(text, end + strlen(end), kTooltipChars);
    if (!*tip_end) {
        gtk_widget_set_tooltip_text(GTK_WIDGET(self->text), text);
    } else {
        std::string tip(text, size_t(tip_end - text));
        gtk_widget_set_tooltip_text(GTK_WIDGET(self->text), (tip + "…").c_str());
    }
}

// GtkEditableLabel (GTK 4.8) checks its focus 100 ms after losing it, through a timer that holds no
// reference: an editor leaves the widget tree at once but lives on a little longer.
void release_editor(GtkWidget* editor) {
    g_object_ref(editor);
    gtk_widget_unparent(editor);
    corvane::timeout_once(500, [editor] { g_object_unref(editor); });
}

// The edit has ended: show the text again and drop the editor once its own signals are over.
void drop_editor(Self* self) {
    self->drop_source = 0;
    if (!self->editor) return;
    if (gtk_editable_label_get_editing(self->editor)) return;  // editing again meanwhile
    GtkWidget* editor = GTK_WIDGET(self->editor);
    self->editor = nullptr;
    release_editor(editor);
}

void editing_changed(GtkEditableLabel* editor, GParamSpec*, Self* self) {
    if (editor != self->editor || gtk_editable_label_get_editing(editor)) return;
    // An edit that typed nothing over a placeholder leaves the placeholder.
    if (!self->placeholder) show_text(self, gtk_editable_get_text(GTK_EDITABLE(editor)));
    gtk_widget_set_visible(GTK_WIDGET(self->text), TRUE);
    gtk_widget_set_visible(GTK_WIDGET(editor), FALSE);
    if (!self->drop_source)
        self->drop_source = corvane::idle_once([self] { drop_editor(self); }, G_PRIORITY_DEFAULT);
}

// Typing over a placeholder makes the typed text the cell's text.
void editor_text_changed(GtkEditable*, Self* self) { self->placeholder = FALSE; }

// The grid cell beside `self` in the order the grid shows them: the next one (the first of the next
// row after the last of a row) or the previous one; none at either end of the rows on screen.
Self* neighbour(Self* self, bool forward) {
    auto step = [forward](GtkWidget* w) { return forward ? gtk_widget_get_next_sibling(w) : gtk_widget_get_prev_sibling(w); };
    auto shown = [](GtkWidget* w) { return gtk_widget_get_visible(w) && gtk_widget_get_child_visible(w); };
    auto cell_in = [&](GtkWidget* holder) -> Self* {
        GtkWidget* child = shown(holder) ? gtk_widget_get_first_child(holder) : nullptr;
        return child && CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(child) ? CORVANE_INTERFACE_DATA_GRID_GRID_CELL(child) : nullptr;
    };
    // The column view's own cell around this one, and its row.
    GtkWidget* holder = gtk_widget_get_parent(GTK_WIDGET(self));
    GtkWidget* row = holder ? gtk_widget_get_parent(holder) : nullptr;
    if (!row) return nullptr;
    for (GtkWidget* h = step(holder); h; h = step(h))
        if (Self* cell = cell_in(h)) return cell;
    for (GtkWidget* r = step(row); r; r = step(r)) {
        if (!shown(r)) continue;
        for (GtkWidget* h = forward ? gtk_widget_get_first_child(r) : gtk_widget_get_last_child(r); h; h = step(h))
            if (Self* cell = cell_in(h)) return cell;
    }
    return nullptr;
}

// Tab ends the edit, keeping it, and edits the next cell that takes edits (Shift+Tab the previous
// one): the keyboard stays in the grid.
gboolean editor_key_pressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, Self* self) {
    if (keyval != GDK_KEY_Tab && keyval != GDK_KEY_ISO_Left_Tab && keyval != GDK_KEY_KP_Tab) return FALSE;
    if (state & (GDK_CONTROL_MASK | GDK_ALT_MASK)) return FALSE;
    bool forward = keyval != GDK_KEY_ISO_Left_Tab && !(state & GDK_SHIFT_MASK);
    Self* next = neighbour(self, forward);
    while (next && next->read_only) next = neighbour(next, forward);
    if (!next) return TRUE;  // the first or last cell: the edit goes on
    auto keep = corvane::retain(next);
    if (self->editor) gtk_editable_label_stop_editing(self->editor, TRUE);
    corvane_interface_data_grid_grid_cell_start_editing(next);
    return TRUE;
}

void pressed(GtkGestureClick* gesture, gint n_press, gdouble, gdouble, Self* self) {
    if (n_press != 2 || self->read_only) return;
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
    corvane_interface_data_grid_grid_cell_start_editing(self);
}

// Cells held by release_later, dropped oldest first within a short time per main-loop turn, after
// any other work that waits for the main loop (the rows a list view shows next come first).
struct HeldCells {
    std::vector<GtkWidget*> cells;
    size_t next = 0;
    guint source = 0;
};
HeldCells& held_cells() {
    static HeldCells held;
    return held;
}

gboolean drop_held(gpointer) {
    constexpr gint64 kSliceMicros = 3000;
    auto& held = held_cells();
    const gint64 deadline = g_get_monotonic_time() + kSliceMicros;
    while (held.next < held.cells.size()) {
        // Unrefs that do not dispose anything are cheap: check the clock every few of them.
        for (int i = 0; i < 8 && held.next < held.cells.size(); ++i) g_object_unref(held.cells[held.next++]);
        if (g_get_monotonic_time() >= deadline) return G_SOURCE_CONTINUE;
    }
    held.cells.clear();
    held.next = 0;
    held.source = 0;
    return G_SOURCE_REMOVE;
}

void hold(GtkWidget* widget) {
    auto& held = held_cells();
    held.cells.push_back(widget);
    if (!held.source) held.source = g_idle_add_full(G_PRIORITY_LOW, drop_held, nullptr, nullptr);
}

}  // namespace

static void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_DATA_GRID_GRID_CELL(obj);
    corvane::remove_source(self->drop_source);
    if (self->editor) release_editor(GTK_WIDGET(self->editor));
    self->editor = nullptr;
    if (self->text) gtk_widget_unparent(GTK_WIDGET(self->text));
    self->text = nullptr;
    G_OBJECT_CLASS(corvane_interface_data_grid_grid_cell_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    g_free(CORVANE_INTERFACE_DATA_GRID_GRID_CELL(obj)->full);
    G_OBJECT_CLASS(corvane_interface_data_grid_grid_cell_parent_class)->finalize(obj);
}

static void corvane_interface_data_grid_grid_cell_class_init(CorvaneInterfaceDataGridGridCellClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    gtk_widget_class_set_layout_manager_type(GTK_WIDGET_CLASS(klass), GTK_TYPE_BIN_LAYOUT);
    gtk_widget_class_set_css_name(GTK_WIDGET_CLASS(klass), "gridcell");
    signals[SIGNAL_EDITOR_CREATED] = g_signal_new("editor-created", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                                  nullptr, nullptr, nullptr, G_TYPE_NONE, 1, GTK_TYPE_EDITABLE_LABEL);
}

static void corvane_interface_data_grid_grid_cell_init(Self* self) {
    self->text = GTK_INSCRIPTION(gtk_inscription_new(""));
    gtk_inscription_set_xalign(self->text, 0);
    gtk_inscription_set_text_overflow(self->text, GTK_INSCRIPTION_OVERFLOW_ELLIPSIZE_END);
    gtk_widget_set_parent(GTK_WIDGET(self->text), GTK_WIDGET(self));
    GtkGesture* click = gtk_gesture_click_new();
    g_signal_connect(click, "pressed", G_CALLBACK(pressed), self);
    gtk_widget_add_controller(GTK_WIDGET(self), GTK_EVENT_CONTROLLER(click));
}

GtkWidget* corvane_interface_data_grid_grid_cell_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_DATA_GRID_TYPE_GRID_CELL, nullptr));
}

const gchar* corvane_interface_data_grid_grid_cell_get_text(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(self), "");
    // While an edit runs the cell's text is the editor's; once it has ended, what the cell shows.
    if (self->editor && gtk_editable_label_get_editing(self->editor)) return gtk_editable_get_text(GTK_EDITABLE(self->editor));
    return self->full ? self->full : "";
}

void corvane_interface_data_grid_grid_cell_set_text(Self* self, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(self));
    if (!text) text = "";
    self->placeholder = FALSE;
    show_text(self, text);
    if (self->editor) gtk_editable_set_text(GTK_EDITABLE(self->editor), text);
}

void corvane_interface_data_grid_grid_cell_take_text(Self* self, gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(self));
    if (!text) text = g_strdup("");
    if (text != self->full) {
        g_free(self->full);
        self->full = text;
    }
    self->placeholder = FALSE;
    show_text(self, text);
    if (self->editor) gtk_editable_set_text(GTK_EDITABLE(self->editor), text);
}

void corvane_interface_data_grid_grid_cell_set_placeholder(Self* self, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(self));
    show_text(self, text ? text : "");
    if (self->editor) gtk_editable_set_text(GTK_EDITABLE(self->editor), "");
    self->placeholder = TRUE;
}

gboolean corvane_interface_data_grid_grid_cell_get_placeholder(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(self), FALSE);
    return self->placeholder;
}

GtkEditableLabel* corvane_interface_data_grid_grid_cell_get_editor(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(self), nullptr);
    return self->editor;
}

gboolean corvane_interface_data_grid_grid_cell_get_editable(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(self), FALSE);
    return !self->read_only;
}

void corvane_interface_data_grid_grid_cell_set_editable(Self* self, gboolean editable) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(self));
    self->read_only = !editable;
    if (!editable && self->editor && gtk_editable_label_get_editing(self->editor))
        gtk_editable_label_stop_editing(self->editor, FALSE);
}

GtkEditableLabel* corvane_interface_data_grid_grid_cell_start_editing(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(self), nullptr);
    if (self->read_only) return nullptr;
    corvane::remove_source(self->drop_source);
    if (!self->editor) {
        self->editor = GTK_EDITABLE_LABEL(gtk_editable_label_new(self->placeholder ? "" : corvane_interface_data_grid_grid_cell_get_text(self)));
        gtk_editable_set_alignment(GTK_EDITABLE(self->editor), 0);
        gtk_widget_set_parent(GTK_WIDGET(self->editor), GTK_WIDGET(self));
        g_signal_connect(self->editor, "notify::editing", G_CALLBACK(editing_changed), self);
        g_signal_connect(self->editor, "changed", G_CALLBACK(editor_text_changed), self);
        GtkEventController* keys = gtk_event_controller_key_new();
        g_signal_connect(keys, "key-pressed", G_CALLBACK(editor_key_pressed), self);
        gtk_widget_add_controller(GTK_WIDGET(self->editor), keys);
        g_signal_emit(self, signals[SIGNAL_EDITOR_CREATED], 0, self->editor);
    }
    gtk_widget_set_visible(GTK_WIDGET(self->editor), TRUE);
    gtk_widget_set_visible(GTK_WIDGET(self->text), FALSE);
    if (!gtk_editable_label_get_editing(self->editor)) gtk_editable_label_start_editing(self->editor);
    return self->editor;
}

void corvane_interface_data_grid_grid_cell_release_later(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(self));
    if (self->editor) return;
    hold(GTK_WIDGET(g_object_ref(self)));
}

void corvane_interface_data_grid_grid_cell_release_holder_later(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(self));
    if (GtkWidget* holder = gtk_widget_get_parent(GTK_WIDGET(self))) hold(GTK_WIDGET(g_object_ref(holder)));
}
