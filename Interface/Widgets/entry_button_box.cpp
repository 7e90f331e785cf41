/*
 * Joins a text entry and a button into one horizontal box that serves as an in-place cell editor.
 * Text and editable state live in the entry, and the interface functions and the properties both
 * reach it through entry_of; the box itself keeps whether editing was cancelled. Tab, Return or
 * Escape in the entry sets that flag and then ends editing, so listeners can read it when
 * "editing-done" arrives. The button passes the box to listeners through "option-called" and
 * leaves the text alone.
 */
#include "Interface/Widgets/entry_button_box.hpp"

#include "Common/private.hpp"
#include "Interface/Contracts/itext_editable.hpp"

struct _CorvaneInterfaceWidgetsEntryButtonBox {
    GtkBox parent_instance;
};

struct CorvaneInterfaceWidgetsEntryButtonBoxPrivate {
    GtkWidget* entry = nullptr;   // children of the box
    GtkWidget* button = nullptr;
    bool editing_canceled = false;
};

namespace {
enum { PROP_0, PROP_EDITING_CANCELED, PROP_EDITABLE, PROP_TEXT, N_PROPS };
GParamSpec* props[N_PROPS];
enum { SIGNAL_OPTION_CALLED, N_SIGNALS };
guint signals[N_SIGNALS];
void cell_editable_init(GtkCellEditableIface* iface);
void text_editable_init(CorvaneInterfaceContractsITextEditableInterface* iface);
}  // namespace

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceWidgetsEntryButtonBox, corvane_interface_widgets_entry_button_box,
                              GTK_TYPE_BOX,
                              G_ADD_PRIVATE(CorvaneInterfaceWidgetsEntryButtonBox)
                              G_IMPLEMENT_INTERFACE(GTK_TYPE_CELL_EDITABLE, cell_editable_init)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ITEXT_EDITABLE,
                                                    text_editable_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceWidgetsEntryButtonBox, corvane_interface_widgets_entry_button_box)

namespace {

// The field changes before the notification, so handlers read the new value; setting the same
// value again notifies nobody.
void set_editing_canceled(CorvaneInterfaceWidgetsEntryButtonBox* self, bool value) {
    auto* p = priv(self);
    if (p->editing_canceled == value) return;
    p->editing_canceled = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_EDITING_CANCELED]);
}

// Clears a cancel left from an earlier round of editing.
void start_editing(GtkCellEditable* editable, GdkEvent*) {
    set_editing_canceled(CORVANE_INTERFACE_WIDGETS_ENTRY_BUTTON_BOX(editable), false);
}

void cell_editable_init(GtkCellEditableIface* iface) { iface->start_editing = start_editing; }

// Ends editing from the keyboard: Tab and Return keep the edit, Escape cancels it. Other keys
// return FALSE and are handled as usual.
gboolean entry_key_pressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_ENTRY_BUTTON_BOX(data);
    switch (keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_Return:
        set_editing_canceled(self, false);
        break;
    case GDK_KEY_Escape:
        set_editing_canceled(self, true);
        break;
    default:
        return FALSE;
    }
    // Comes after the flag is set, because "editing-done" carries no arguments and a handler
    // learns the outcome from editing-canceled. TRUE then stops the key, so Tab does not also move
    // the focus.
    gtk_cell_editable_editing_done(GTK_CELL_EDITABLE(self));
    return TRUE;
}

// Passes the entry's "changed" on as the box's own. The signal is not created in class_init, so it
// is emitted by name instead of by a stored id.
void entry_changed(GtkEditable*, gpointer data) { g_signal_emit_by_name(data, "changed"); }

GtkEditable* entry_of(CorvaneInterfaceContractsITextEditable* self) {
    return GTK_EDITABLE(priv(CORVANE_INTERFACE_WIDGETS_ENTRY_BUTTON_BOX(self))->entry);
}

// The entry owns the string it returns, so callers get a copy to free with g_free.
gchar* get_text(CorvaneInterfaceContractsITextEditable* self) { return g_strdup(gtk_editable_get_text(entry_of(self))); }

// Null counts as empty text: null on an empty entry compares "" with "" and does nothing. On a
// real change the entry's own signal runs first, so the box emits "changed" before it notifies
// "text".
void set_text(CorvaneInterfaceContractsITextEditable* self, const gchar* value) {
    GtkEditable* entry = entry_of(self);
    if (g_strcmp0(gtk_editable_get_text(entry), value ? value : "") == 0) return;
    gtk_editable_set_text(entry, value ? value : "");
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_TEXT]);
}

gboolean get_editable(CorvaneInterfaceContractsITextEditable* self) {
    return gtk_editable_get_editable(entry_of(self));
}

void set_editable(CorvaneInterfaceContractsITextEditable* self, gboolean value) {
    GtkEditable* entry = entry_of(self);
    // gboolean is an int, so both sides are reduced to bool: 2 and TRUE would differ as numbers
    // though both mean editable.
    if (bool(gtk_editable_get_editable(entry)) == bool(value)) return;
    gtk_editable_set_editable(entry, value);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_EDITABLE]);
}

void text_editable_init(CorvaneInterfaceContractsITextEditableInterface* iface) {
    iface->get_text = get_text;
    iface->set_text = set_text;
    iface->get_editable = get_editable;
    iface->set_editable = set_editable;
}

// data is the box and appears twice: as the object that emits and as the one widget argument of
// the signal.
void button_clicked(GtkButton*, gpointer data) { g_signal_emit(data, signals[SIGNAL_OPTION_CALLED], 0, data); }

void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_ENTRY_BUTTON_BOX(obj);
    switch (id) {
    case PROP_EDITING_CANCELED: g_value_set_boolean(value, priv(self)->editing_canceled); break;
    case PROP_EDITABLE: g_value_set_boolean(value, get_editable(CORVANE_INTERFACE_CONTRACTS_ITEXT_EDITABLE(self))); break;
    case PROP_TEXT: g_value_take_string(value, get_text(CORVANE_INTERFACE_CONTRACTS_ITEXT_EDITABLE(self))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_ENTRY_BUTTON_BOX(obj);
    switch (id) {
    case PROP_EDITING_CANCELED: set_editing_canceled(self, g_value_get_boolean(value)); break;
    case PROP_EDITABLE: set_editable(CORVANE_INTERFACE_CONTRACTS_ITEXT_EDITABLE(self), g_value_get_boolean(value)); break;
    case PROP_TEXT: set_text(CORVANE_INTERFACE_CONTRACTS_ITEXT_EDITABLE(self), g_value_get_string(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_WIDGETS_ENTRY_BUTTON_BOX(obj)));
    G_OBJECT_CLASS(corvane_interface_widgets_entry_button_box_parent_class)->finalize(obj);
}

}  // namespace

static void corvane_interface_widgets_entry_button_box_class_init(CorvaneInterfaceWidgetsEntryButtonBoxClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    g_object_class_override_property(oc, PROP_EDITING_CANCELED, "editing-canceled");
    // The override makes the spec, so it can be looked up only afterwards; the setters need it for
    // g_object_notify_by_pspec. The next two properties follow the same order.
    props[PROP_EDITING_CANCELED] = g_object_class_find_property(oc, "editing-canceled");
    g_object_class_override_property(oc, PROP_EDITABLE, "editable");
    props[PROP_EDITABLE] = g_object_class_find_property(oc, "editable");
    g_object_class_override_property(oc, PROP_TEXT, "text");
    props[PROP_TEXT] = g_object_class_find_property(oc, "text");
    signals[SIGNAL_OPTION_CALLED] = g_signal_new("option-called", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                                 nullptr, nullptr, nullptr, G_TYPE_NONE, 1, GTK_TYPE_WIDGET);
}

static void corvane_interface_widgets_entry_button_box_init(CorvaneInterfaceWidgetsEntryButtonBox* self) {
    // Gives the private struct its C++ defaults. The children stay null until the _new function
    // makes them, and reading or writing "text" or "editable" needs the entry.
    corvane::priv_construct(priv(self));
}

CorvaneInterfaceWidgetsEntryButtonBox* corvane_interface_widgets_entry_button_box_new(const GdkRectangle* size) {
    auto* self = CORVANE_INTERFACE_WIDGETS_ENTRY_BUTTON_BOX(g_object_new(
        CORVANE_INTERFACE_WIDGETS_TYPE_ENTRY_BUTTON_BOX, "orientation", GTK_ORIENTATION_HORIZONTAL, nullptr));
    auto* p = priv(self);
    // -1 leaves a dimension to the widget's natural size. A size of 120 by 24 requests 120 by 24
    // for the box and a height of 24 for entry and button; null requests nothing.
    int width = size ? size->width : -1;
    int height = size ? size->height : -1;
    gtk_widget_set_size_request(GTK_WIDGET(self), width, height);

    p->entry = gtk_entry_new();
    // One character wide: the box, not the text, decides the width.
    gtk_editable_set_width_chars(GTK_EDITABLE(p->entry), 1);
    gtk_widget_set_size_request(p->entry, -1, height);
    gtk_widget_set_hexpand(p->entry, TRUE);
    g_signal_connect(p->entry, "changed", G_CALLBACK(entry_changed), self);
    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(entry_key_pressed), self);
    gtk_widget_add_controller(p->entry, keys);

    p->button = gtk_button_new_from_icon_name("mail-attachment-symbolic");
    gtk_widget_set_size_request(p->button, -1, height);
    g_signal_connect(p->button, "clicked", G_CALLBACK(button_clicked), self);

    gtk_box_append(GTK_BOX(self), p->entry);
    gtk_box_append(GTK_BOX(self), p->button);
    gtk_widget_grab_focus(GTK_WIDGET(self));
    // GTK accepts only a direct child as focus child, so this follows the appends.
    gtk_widget_set_focus_child(GTK_WIDGET(self), p->entry);
    return self;
}
