/*
 * Shows a function signature in a popover at the text cursor and marks the argument being typed.
 * Showing stores the signature, and an update combines that stored text with the arguments now in
 * the buffer, so no second lookup is needed. The source view is held by a weak pointer and the
 * popover by a reference, and both are given up together on dispose. After that, or once the view
 * has gone, show and update return without doing anything.
 */
#include "Interface/Editor/intelli_sense_call_tip.hpp"

#include <string>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Editor/call_signature.hpp"
#include "Interface/Editor/code_view.hpp"

namespace signature = corvane::editor::signature;
using Self = CorvaneInterfaceEditorIntelliSenseCallTip;

struct _CorvaneInterfaceEditorIntelliSenseCallTip {
    GObject parent_instance;
};

struct CorvaneInterfaceEditorIntelliSenseCallTipPrivate {
    // The editor's source view, which parents the popover; cleared when it goes.
    GtkSourceView* view = nullptr;
    // Kept from the last show, so that an update can build the markup again.
    std::string signature;
    corvane::Ref<GtkWidget> popover;
    GtkLabel* label = nullptr;  // the popover's child
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceEditorIntelliSenseCallTip, corvane_interface_editor_intelli_sense_call_tip,
                                 G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceEditorIntelliSenseCallTip, corvane_interface_editor_intelli_sense_call_tip)

namespace {

// The view must still exist: both callers check it first. The result is Pango markup, not plain
// text.
std::string calltip_text(Self* self) {
    auto* p = priv(self);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(p->view));
    return signature::markup(p->signature, signature::typed_arguments(buffer));
}

// Points the popover at the cursor's rectangle in the source view.
void update_location(Self* self) {
    auto* p = priv(self);
    auto* text_view = GTK_TEXT_VIEW(p->view);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(text_view);
    GtkTextIter cursor;
    gtk_text_buffer_get_iter_at_mark(buffer, &cursor, gtk_text_buffer_get_insert(buffer));
    GdkRectangle rect;
    gtk_text_view_get_iter_location(text_view, &cursor, &rect);
    // The cursor's rectangle is in buffer coordinates, while the popover needs those of the
    // widget. With the view scrolled down by 900, a cursor at y = 1000 lands at about 100, margins
    // aside.
    gtk_text_view_buffer_to_window_coords(text_view, GTK_TEXT_WINDOW_WIDGET, rect.x, rect.y, &rect.x, &rect.y);
    // The rectangle can have no width where no character follows the cursor; 0 becomes 1 and a
    // width of 9 stays 9.
    rect.width = MAX(rect.width, 1);
    gtk_popover_set_pointing_to(GTK_POPOVER(p->popover.get()), &rect);
}

// Undoes what the constructor set up. A second call finds the popover and view already empty and
// does nothing, which matters because dispose can run twice.
void release_popover(Self* self) {
    auto* p = priv(self);
    // A popover attached with gtk_widget_set_parent has to be detached by hand, and before the
    // reference to it is dropped.
    if (p->popover && gtk_widget_get_parent(p->popover.get())) gtk_widget_unparent(p->popover.get());
    p->popover.reset();
    p->label = nullptr;
    // Removed while the view's address is still known; otherwise GObject would later write NULL
    // into this object's freed memory.
    if (p->view) g_object_remove_weak_pointer(G_OBJECT(p->view), reinterpret_cast<gpointer*>(&p->view));
    p->view = nullptr;
}

}  // namespace

static void dispose(GObject* obj) {
    release_popover(CORVANE_INTERFACE_EDITOR_INTELLI_SENSE_CALL_TIP(obj));
    G_OBJECT_CLASS(corvane_interface_editor_intelli_sense_call_tip_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_EDITOR_INTELLI_SENSE_CALL_TIP(obj)));
    G_OBJECT_CLASS(corvane_interface_editor_intelli_sense_call_tip_parent_class)->finalize(obj);
}

static void corvane_interface_editor_intelli_sense_call_tip_class_init(CorvaneInterfaceEditorIntelliSenseCallTipClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_editor_intelli_sense_call_tip_init(Self* self) { corvane::priv_construct(priv(self)); }

Self* corvane_interface_editor_intelli_sense_call_tip_new(CorvaneInterfaceEditorCodeView* code_view) {
    g_return_val_if_fail(code_view != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_EDITOR_INTELLI_SENSE_CALL_TIP(
        g_object_new(CORVANE_INTERFACE_EDITOR_TYPE_INTELLI_SENSE_CALL_TIP, nullptr));
    auto* p = priv(self);
    p->view = code_view->editor;
    // Sets p->view to null when the view goes, without keeping the view alive.
    g_object_add_weak_pointer(G_OBJECT(p->view), reinterpret_cast<gpointer*>(&p->view));

    // A popover rather than a window of its own: GTK 4 places no toplevel at a position. It neither
    // hides on outside clicks nor takes the focus, so typing goes on in the editor.
    GtkWidget* popover = gtk_popover_new();
    p->popover = corvane::retain(popover);
    gtk_popover_set_autohide(GTK_POPOVER(popover), FALSE);
    gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
    gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_TOP);
    gtk_widget_set_can_focus(popover, FALSE);
    // Pointer events pass through the tip to the text under it.
    gtk_widget_set_can_target(popover, FALSE);
    // Signatures are full of underscores: no mnemonics, or "array_length" would show as "arraylength".
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_widget_add_css_class(label, "calltip");
    gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_LEFT);
    gtk_label_set_use_markup(GTK_LABEL(label), TRUE);
    gtk_label_set_use_underline(GTK_LABEL(label), FALSE);
    // Places the text close to the left edge: of 100 spare pixels, 5 go to its left.
    gtk_label_set_xalign(GTK_LABEL(label), 0.05f);
    gtk_popover_set_child(GTK_POPOVER(popover), label);
    p->label = GTK_LABEL(label);
    gtk_widget_set_visible(popover, FALSE);
    gtk_widget_set_parent(popover, GTK_WIDGET(p->view));
    return self;
}

void corvane_interface_editor_intelli_sense_call_tip_show_calltip(Self* self, const gchar* signature) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(signature != NULL);
    auto* p = priv(self);
    if (!p->view || !p->popover) return;
    // Stored before the markup is built, because calltip_text reads it from here. Text and
    // position are both set before the popover appears.
    p->signature = signature;
    gtk_label_set_markup(p->label, calltip_text(self).c_str());
    update_location(self);
    gtk_popover_popup(GTK_POPOVER(p->popover.get()));
    if (!gtk_widget_has_focus(GTK_WIDGET(p->view))) gtk_widget_grab_focus(GTK_WIDGET(p->view));
}

// May be called when no tip is shown, as on each loss of focus; it then changes nothing.
void corvane_interface_editor_intelli_sense_call_tip_hide_calltip(Self* self) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    if (p->popover && gtk_widget_get_visible(p->popover.get())) gtk_popover_popdown(GTK_POPOVER(p->popover.get()));
}

void corvane_interface_editor_intelli_sense_call_tip_update_calltip(Self* self) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    // A hidden tip stays hidden, so a comma typed outside a call does not bring back an old
    // signature. While one is shown, typing the comma in "substr(name," moves the mark to the
    // second argument.
    if (!p->view || !p->popover || !gtk_widget_get_visible(p->popover.get())) return;
    update_location(self);
    gtk_label_set_markup(p->label, calltip_text(self).c_str());
}
