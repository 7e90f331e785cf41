/*
 * Builds the row shown on a notebook tab and ties it to its page. The children, weak pointers and
 * signal handlers are all set up in the _new function after g_object_new, so an object made
 * through GObject alone has no label or button, and the accessors test for that. The text is kept
 * in the private struct, while can-close has no field and is read back from the button. Both
 * setters, also reached through the GObject properties, notify only when the value differs.
 */
#include "Interface/Widgets/book_title_bar.hpp"

#include <string>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/iworksheet.hpp"

struct _CorvaneInterfaceWidgetsBookTitleBar {
    GtkBox parent_instance;
};

// Holds C++ strings, so its constructor and destructor must run explicitly, in init and finalize:
// GObject hands out and frees this memory as raw bytes.
struct CorvaneInterfaceWidgetsBookTitleBarPrivate {
    std::string icon_name;
    std::string text;
    GtkWidget* image = nullptr;         // children of the bar
    GtkWidget* label = nullptr;
    GtkWidget* close_button = nullptr;
    // The page and its notebook belong to the notebook's owner; held weakly so a click after
    // either is gone does nothing.
    GtkWidget* view = nullptr;
    GtkNotebook* book = nullptr;
};

namespace {
// GObject reserves property id 0, so PROP_0 fills that slot and props[0] stays null.
enum { PROP_0, PROP_TEXT, PROP_CAN_CLOSE, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceWidgetsBookTitleBar, corvane_interface_widgets_book_title_bar,
                                 GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceWidgetsBookTitleBar, corvane_interface_widgets_book_title_bar)

namespace {

// Removes the opposite class before adding the current one, so a bar never carries both. It runs
// only on the page's "changed" signal, so a new bar has neither class until the first one.
void worksheet_changed(CorvaneInterfaceContractsIdeIWorksheet* sheet, gpointer data) {
    auto* bar = GTK_WIDGET(data);
    bool dirty = corvane_interface_contracts_ide_iworksheet_get_dirty(sheet);
    gtk_widget_remove_css_class(bar, dirty ? "document-normal" : "document-dirty");
    gtk_widget_add_css_class(bar, dirty ? "document-dirty" : "document-normal");
}

void close_clicked(GtkButton*, gpointer data) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_BOOK_TITLE_BAR(data));
    if (!p->book || !p->view) return;
    // The position is read now: pages before this one may have moved or gone since it was made.
    int position = gtk_notebook_page_num(p->book, p->view);
    // The page number is -1 when the view is no longer in this notebook, and
    // gtk_notebook_remove_page takes -1 to mean the last page, so without the test an unrelated
    // page would close. Removing the page can also free this bar, so p must not be used
    // afterwards.
    if (position >= 0) gtk_notebook_remove_page(p->book, position);
}

void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_BOOK_TITLE_BAR(obj);
    switch (id) {
    case PROP_TEXT: g_value_set_string(value, priv(self)->text.c_str()); break;
    case PROP_CAN_CLOSE: g_value_set_boolean(value, corvane_interface_widgets_book_title_bar_get_can_close(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_BOOK_TITLE_BAR(obj);
    switch (id) {
    case PROP_TEXT: corvane_interface_widgets_book_title_bar_set_text(self, g_value_get_string(value)); break;
    case PROP_CAN_CLOSE: corvane_interface_widgets_book_title_bar_set_can_close(self, g_value_get_boolean(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// Unregisters the weak pointers while the private struct still exists; otherwise GObject would
// later write null into freed memory when the page or notebook goes. Dispose can run more than
// once, and the nulls make a second pass skip the removal.
void dispose(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_BOOK_TITLE_BAR(obj));
    if (p->view) g_object_remove_weak_pointer(G_OBJECT(p->view), reinterpret_cast<gpointer*>(&p->view));
    if (p->book) g_object_remove_weak_pointer(G_OBJECT(p->book), reinterpret_cast<gpointer*>(&p->book));
    p->view = nullptr;
    p->book = nullptr;
    G_OBJECT_CLASS(corvane_interface_widgets_book_title_bar_parent_class)->dispose(obj);
}

void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_WIDGETS_BOOK_TITLE_BAR(obj)));
    G_OBJECT_CLASS(corvane_interface_widgets_book_title_bar_parent_class)->finalize(obj);
}

}  // namespace

static void corvane_interface_widgets_book_title_bar_class_init(CorvaneInterfaceWidgetsBookTitleBarClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    // With explicit notify, g_object_set emits nothing by itself, so the setters must do it.
    // Static strings means the names are not copied and have to be literals.
    auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_TEXT] = g_param_spec_string("text", nullptr, nullptr, nullptr, flags);
    props[PROP_CAN_CLOSE] = g_param_spec_boolean("can-close", nullptr, nullptr, TRUE, flags);
    g_object_class_install_properties(oc, N_PROPS, props);
}

// Runs before any property can be set, so the setters always find constructed strings.
static void corvane_interface_widgets_book_title_bar_init(CorvaneInterfaceWidgetsBookTitleBar* self) {
    corvane::priv_construct(priv(self));
}

// A null argument logs a critical and returns null. The result is a floating reference, as with
// other new widgets, taken over by the container it is put in.
CorvaneInterfaceWidgetsBookTitleBar* corvane_interface_widgets_book_title_bar_new(GtkNotebook* book, GtkWidget* view,
                                                                                  const gchar* icon,
                                                                                  const gchar* text) {
    g_return_val_if_fail(book != NULL, nullptr);
    g_return_val_if_fail(view != NULL, nullptr);
    g_return_val_if_fail(icon != NULL, nullptr);
    g_return_val_if_fail(text != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_WIDGETS_BOOK_TITLE_BAR(g_object_new(
        CORVANE_INTERFACE_WIDGETS_TYPE_BOOK_TITLE_BAR, "orientation", GTK_ORIENTATION_HORIZONTAL, "spacing", 5, nullptr));
    auto* p = priv(self);
    p->book = book;
    p->view = view;
    g_object_add_weak_pointer(G_OBJECT(book), reinterpret_cast<gpointer*>(&p->book));
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&p->view));
    p->icon_name = icon;
    p->text = text;

    // Pages of other kinds have no such signal to follow. The object variant of connect drops the
    // handler when the bar dies, as the page may outlive its header.
    if (CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSHEET(view))
        g_signal_connect_object(view, "changed", G_CALLBACK(worksheet_changed), self, GConnectFlags(0));

    p->image = gtk_image_new_from_icon_name(icon);
    p->label = gtk_label_new(text);
    p->close_button = gtk_button_new_from_icon_name("window-close-symbolic");
    for (const char* cls : {"flat", "image-button", "tab-close-button"}) gtk_widget_add_css_class(p->close_button, cls);
    gtk_widget_set_name(p->close_button, "close-tab-button");
    gtk_box_append(GTK_BOX(self), p->image);
    gtk_box_append(GTK_BOX(self), p->label);
    gtk_box_append(GTK_BOX(self), p->close_button);
    g_signal_connect(p->close_button, "clicked", G_CALLBACK(close_clicked), self);
    return self;
}

// The pointer belongs to the bar and holds only until the text changes or the bar is freed.
const gchar* corvane_interface_widgets_book_title_bar_get_text(CorvaneInterfaceWidgetsBookTitleBar* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->text.c_str();
}

void corvane_interface_widgets_book_title_bar_set_text(CorvaneInterfaceWidgetsBookTitleBar* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    // Copied before p->text is touched, so a caller may pass back the pointer it got from
    // get_text.
    std::string v = corvane::str_or(value);
    if (p->label) gtk_label_set_text(GTK_LABEL(p->label), v.c_str());
    if (v == p->text) return;
    p->text = std::move(v);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_TEXT]);
}

// Reads the button's own sensitive flag, not its parents', so a disabled notebook does not change
// the answer.
gboolean corvane_interface_widgets_book_title_bar_get_can_close(CorvaneInterfaceWidgetsBookTitleBar* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    auto* p = priv(self);
    return p->close_button ? gtk_widget_get_sensitive(p->close_button) : FALSE;
}

void corvane_interface_widgets_book_title_bar_set_can_close(CorvaneInterfaceWidgetsBookTitleBar* self, gboolean value) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    if (!p->close_button) return;
    // Compared before the button is altered, and as bool because any nonzero gboolean counts as
    // true: 2 on an already sensitive button is no change.
    bool changed = bool(gtk_widget_get_sensitive(p->close_button)) != bool(value);
    gtk_widget_set_visible(p->close_button, value);
    gtk_widget_set_sensitive(p->close_button, value);
    if (changed) g_object_notify_by_pspec(G_OBJECT(self), props[PROP_CAN_CLOSE]);
}
