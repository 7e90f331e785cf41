/*
 * Gives note nodes an inspector page that adds one row of its own, the note's text, to the shared
 * rows. Text flows both ways: bind copies it from the node into the row, and the row's "changed"
 * signal carries it back through edit into the node. The signal is connected once for each page,
 * after the rows are built, and serves whichever node is bound at the time.
 */
#include "Interface/Objects/Model/Inspectors/note_inspector.hpp"

#include "Interface/Objects/Model/Nodes/note.hpp"

namespace ins = corvane::model::inspector;
using Base = CorvaneInterfaceModelInspectorBase;

G_DEFINE_TYPE(CorvaneInterfaceModelNoteInspector, corvane_interface_model_note_inspector, CORVANE_INTERFACE_MODEL_TYPE_INSPECTOR_BASE)

namespace {
const std::initializer_list<const char*> kRows = {"object_name", "text", "left", "top", "width", "height", "padding", "object_opacity", "fill_color", "font_size", "font_color"};
}  // namespace

// Runs on every change of the text, not on Enter: typing "ab" key by key stores "a" and then "ab".
// The text is passed on as it stands, empty text included, and edit skips the write when no node
// is bound.
void corvane_interface_model_note_inspector_node_text_change_handler(CorvaneInterfaceModelNoteInspector* self, GtkEditable* editable) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(editable != NULL);
    ins::edit(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self), [&](CorvaneInterfaceModelNode* node) {
        corvane_interface_model_note_set_text(CORVANE_INTERFACE_MODEL_IS_NOTE(node) ? CORVANE_INTERFACE_MODEL_NOTE(node) : nullptr,
            gtk_editable_get_text(editable));
    });
}

static void bind(Base* base, CorvaneInterfaceModelNode* node) {
    g_return_if_fail(node != NULL);
    ins::keep(base, node);
    if (!CORVANE_INTERFACE_MODEL_IS_NOTE(node)) return;
    auto* kind = CORVANE_INTERFACE_MODEL_NOTE(node);
    // Setting the row can fire "changed" and so write the text back, which is why keep comes
    // first: otherwise the new note's text would go into the node bound before.
    ins::set_text(ins::row(base, "text"), corvane_interface_model_note_get_text(kind));
    ins::fill(base);
}

static void corvane_interface_model_note_inspector_class_init(CorvaneInterfaceModelNoteInspectorClass* klass) {
    CORVANE_INTERFACE_MODEL_INSPECTOR_BASE_CLASS(klass)->bind = bind;
    ins::class_setup(GTK_WIDGET_CLASS(klass), "/org/gnome/Corvane/gtk/Objects/Model/note.ui", kRows);
}

static void corvane_interface_model_note_inspector_init(CorvaneInterfaceModelNoteInspector* self) {
    auto* base = CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self);
    ins::page_setup(base, corvane_interface_model_note_inspector_get_type(), kRows);
    // Swapped connection puts the page first and the editable second, as the handler expects, and
    // it ends with the page's life.
    g_signal_connect_object(ins::editable_of(ins::row(base, "text")), "changed", G_CALLBACK(corvane_interface_model_note_inspector_node_text_change_handler), self,
                            G_CONNECT_SWAPPED);
}

CorvaneInterfaceModelNoteInspector* corvane_interface_model_note_inspector_construct(GType object_type) {
    return static_cast<CorvaneInterfaceModelNoteInspector*>(g_object_new(object_type, nullptr));
}

CorvaneInterfaceModelNoteInspector* corvane_interface_model_note_inspector_new(void) { return corvane_interface_model_note_inspector_construct(CORVANE_INTERFACE_MODEL_TYPE_NOTE_INSPECTOR); }
