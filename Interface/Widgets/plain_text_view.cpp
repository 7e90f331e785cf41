/*
 * Packs an editable GtkTextView inside a scrolled window into a GtkBox and offers its content as
 * plain strings. No copy of the text is kept: text and selection are read from the buffer at each
 * call and stripped on the way out. An edit, typed or made by set_text, makes the buffer emit its
 * own "changed", which buffer_changed passes on as the widget's "changed". Instance init creates
 * buffer and view, and finalize lets them go, so the getters have something to return between the
 * two.
 */
#include "Interface/Widgets/plain_text_view.hpp"

#include "Common/private.hpp"
#include "Common/ref.hpp"

using corvane::Ref;

struct _CorvaneInterfaceWidgetsPlainTextView {
    GtkBox parent_instance;
};

// GObject hands out this memory without running C++ constructors or destructors, so init has to
// build it with priv_construct and finalize has to end it with priv_destroy.
struct CorvaneInterfaceWidgetsPlainTextViewPrivate {
    // References of the widget's own, beside those of the widget tree: both objects outlast the
    // removal of the children in the parent's dispose.
    Ref<GtkTextView> view;
    Ref<GtkTextBuffer> buffer;
};

namespace {
// Property id 0 is reserved by GObject, so PROP_0 fills it and the real ids start at 1; props[0]
// stays null.
enum { PROP_0, PROP_BUFFER, PROP_VIEW, PROP_TEXT, PROP_SELECTION, N_PROPS };
GParamSpec* props[N_PROPS];
enum { SIGNAL_CHANGED, N_SIGNALS };
guint signals[N_SIGNALS];
}  // namespace

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceWidgetsPlainTextView, corvane_interface_widgets_plain_text_view,
                                 GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceWidgetsPlainTextView, corvane_interface_widgets_plain_text_view)

namespace {

// g_strstrip works in place and returns the pointer it was given, so the caller gets the string
// made by the buffer and frees it with g_free. "  a b \n" becomes "a b"; white space alone becomes
// "", not null.
gchar* stripped(GtkTextBuffer* buffer, const GtkTextIter* start, const GtkTextIter* end) {
    return g_strstrip(gtk_text_buffer_get_text(buffer, start, end, FALSE));
}

// The data is the widget given at connect time.
void buffer_changed(GtkTextBuffer*, gpointer data) { g_signal_emit(data, signals[SIGNAL_CHANGED], 0); }

void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_PLAIN_TEXT_VIEW(obj);
    switch (id) {
    case PROP_BUFFER: g_value_set_object(value, priv(self)->buffer.get()); break;
    case PROP_VIEW: g_value_set_object(value, priv(self)->view.get()); break;
    // The getters for text and selection return new strings, so the value takes them over;
    // g_value_set_string would copy them and leak the first.
    case PROP_TEXT: g_value_take_string(value, corvane_interface_widgets_plain_text_view_get_text(self)); break;
    case PROP_SELECTION: g_value_take_string(value, corvane_interface_widgets_plain_text_view_get_selection(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_PLAIN_TEXT_VIEW(obj);
    // Text is the one writable property. A null string in the value is passed on and empties the
    // buffer.
    if (id == PROP_TEXT) corvane_interface_widgets_plain_text_view_set_text(self, g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

void dispose(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_PLAIN_TEXT_VIEW(obj));
    // Whoever took a reference through get_buffer can keep the buffer longer than this widget. The
    // handler carries a bare pointer to the widget, so a later edit would emit on freed memory if
    // it stayed connected. Dispose may run twice; the second time there is no handler left to
    // find.
    if (p->buffer) g_signal_handlers_disconnect_by_data(p->buffer.get(), obj);
    G_OBJECT_CLASS(corvane_interface_widgets_plain_text_view_parent_class)->dispose(obj);
}

void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_WIDGETS_PLAIN_TEXT_VIEW(obj)));
    G_OBJECT_CLASS(corvane_interface_widgets_plain_text_view_parent_class)->finalize(obj);
}

}  // namespace

static void corvane_interface_widgets_plain_text_view_class_init(CorvaneInterfaceWidgetsPlainTextViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto read_only = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    props[PROP_BUFFER] = g_param_spec_object("buffer", nullptr, nullptr, GTK_TYPE_TEXT_BUFFER, read_only);
    props[PROP_VIEW] = g_param_spec_object("view", nullptr, nullptr, GTK_TYPE_TEXT_VIEW, read_only);
    // With explicit notify, g_object_set adds no notification to the one set_text sends. Typing is
    // reported by "changed", not by notify::text.
    props[PROP_TEXT] = g_param_spec_string("text", nullptr, nullptr, nullptr,
                                           GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                                       G_PARAM_EXPLICIT_NOTIFY));
    props[PROP_SELECTION] = g_param_spec_string("selection", nullptr, nullptr, nullptr, read_only);
    g_object_class_install_properties(oc, N_PROPS, props);
    signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                           nullptr, nullptr, G_TYPE_NONE, 0);
}

static void corvane_interface_widgets_plain_text_view_init(CorvaneInterfaceWidgetsPlainTextView* self) {
    auto* p = corvane::priv_construct(priv(self));
    // The buffer takes its own reference to the tag table, so this one may end with the function.
    auto table = corvane::adopt(gtk_text_tag_table_new());
    p->buffer = corvane::adopt(gtk_text_buffer_new(table.get()));
    gtk_text_buffer_set_enable_undo(p->buffer.get(), TRUE);
    // Undo depth is in effect bounded by memory, not by this count.
    gtk_text_buffer_set_max_undo_levels(p->buffer.get(), G_MAXINT);
    g_signal_connect(p->buffer.get(), "changed", G_CALLBACK(buffer_changed), self);

    GtkWidget* view = gtk_text_view_new_with_buffer(p->buffer.get());
    p->view = corvane::retain(GTK_TEXT_VIEW(view));
    gtk_widget_set_hexpand(view, TRUE);
    gtk_widget_set_vexpand(view, TRUE);
    gtk_text_view_set_left_margin(p->view.get(), 5);
    gtk_text_view_set_right_margin(p->view.get(), 5);
    gtk_text_view_set_top_margin(p->view.get(), 5);
    gtk_text_view_set_bottom_margin(p->view.get(), 5);
    gtk_text_view_set_editable(p->view.get(), TRUE);
    // Tab moves the keyboard focus on instead of inserting a tab character.
    gtk_text_view_set_accepts_tab(p->view.get(), FALSE);
    // Lines may break between any two characters, so a long unbroken word does not make the view
    // scroll sideways.
    gtk_text_view_set_wrap_mode(p->view.get(), GTK_WRAP_CHAR);
    gtk_widget_set_halign(view, GTK_ALIGN_FILL);
    gtk_text_view_set_monospace(p->view.get(), TRUE);
    gtk_text_view_set_pixels_above_lines(p->view.get(), 2);
    gtk_text_view_set_pixels_below_lines(p->view.get(), 2);
    gtk_widget_add_css_class(view, "editor");

    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), view);
    gtk_box_append(GTK_BOX(self), scrolled);
}

GtkWidget* corvane_interface_widgets_plain_text_view_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_WIDGETS_TYPE_PLAIN_TEXT_VIEW, nullptr));
}

GtkTextBuffer* corvane_interface_widgets_plain_text_view_get_buffer(CorvaneInterfaceWidgetsPlainTextView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->buffer.get();
}

GtkTextView* corvane_interface_widgets_plain_text_view_get_view(CorvaneInterfaceWidgetsPlainTextView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->view.get();
}

gchar* corvane_interface_widgets_plain_text_view_get_text(CorvaneInterfaceWidgetsPlainTextView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(priv(self)->buffer.get(), &start, &end);
    return stripped(priv(self)->buffer.get(), &start, &end);
}

// Deletes, then inserts, and each step that alters the buffer emits "changed": replacing "old"
// with "new" calls handlers twice, first with an empty buffer and then with "new". Replacing "old"
// with null or "" calls them once.
void corvane_interface_widgets_plain_text_view_set_text(CorvaneInterfaceWidgetsPlainTextView* self,
                                                        const gchar* text) {
    g_return_if_fail(self != NULL);
    GtkTextBuffer* buffer = priv(self)->buffer.get();
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gtk_text_buffer_delete(buffer, &start, &end);
    // The deletion changed the buffer, so the insert position is fetched anew rather than relying
    // on an iterator from before it.
    gtk_text_buffer_get_start_iter(buffer, &start);
    // A length of -1 reads up to the terminating zero; GTK requires the text to be valid UTF-8.
    gtk_text_buffer_insert(buffer, &start, text ? text : "", -1);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_TEXT]);
}

gchar* corvane_interface_widgets_plain_text_view_get_selection(CorvaneInterfaceWidgetsPlainTextView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    GtkTextBuffer* buffer = priv(self)->buffer.get();
    GtkTextIter start, end;
    // The fallback depends on whether a selection exists, not on what it holds: a selection of
    // blanks gives "", not the whole text.
    if (!gtk_text_buffer_get_selection_bounds(buffer, &start, &end)) gtk_text_buffer_get_bounds(buffer, &start, &end);
    return stripped(buffer, &start, &end);
}

void corvane_interface_widgets_plain_text_view_select_all(CorvaneInterfaceWidgetsPlainTextView* self) {
    g_return_if_fail(self != NULL);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(priv(self)->buffer.get(), &start, &end);
    // The first iterator places the cursor and the second the other end of the selection, so the
    // cursor lands at the start of the text.
    gtk_text_buffer_select_range(priv(self)->buffer.get(), &start, &end);
}
