/*
 * Ties one switch to the view relationships setting of a diagram's canvas, in both directions.
 * `diagram_inspector_follow` chooses the canvas and sets the switch from it, while
 * `view_relation_toggled` carries the user's toggles back to that canvas. The two share `canvas`,
 * which may turn null at any moment, and `following`, which stops a switch set from the canvas
 * from being written back. The page takes no reference on the canvas, so either may go away first.
 */
#include "Interface/Objects/Model/Inspectors/diagram_inspector.hpp"

#include "Interface/Compat/spin_row.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"
#include "Interface/Objects/Model/canvas.hpp"
#include "Interface/Objects/Model/common.hpp"

// The widget fields are filled by the template machinery through their offsets in this struct, so
// each field name must equal an id in the template.
struct _CorvaneInterfaceModelDiagramInspector {
    AdwPreferencesPage parent_instance;
    GtkWidget* object_name;
    GtkWidget* notation;
    GtkWidget* width;
    GtkWidget* height;
    GtkWidget* show_schema_name;
    GtkWidget* show_view_relation;
    // GObject sets this field to null when the canvas is disposed of, so it is tested before each
    // use.
    CorvaneInterfaceModelCanvas* canvas;  // of the diagram followed, not owned (weak)
    bool following;                       // the switch is being set from the canvas
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceModelDiagramInspector, corvane_interface_model_diagram_inspector,
                    ADW_TYPE_PREFERENCES_PAGE)

void corvane_interface_model_diagram_inspector_diagram_name_change_handler(CorvaneInterfaceModelDiagramInspector* self,
                                                                           GtkEditable* editable) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(editable != NULL);
}

void corvane_interface_model_diagram_inspector_width_value_change_handler(CorvaneInterfaceModelDiagramInspector* self,
                                                                          GtkEditable* editable) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(editable != NULL);
}

void corvane_interface_model_diagram_inspector_height_value_change_handler(CorvaneInterfaceModelDiagramInspector* self,
                                                                           GtkEditable* editable) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(editable != NULL);
}

namespace {

// GObject holds the address of the `canvas` field while the weak pointer is registered. It has to
// be withdrawn before the field takes another canvas or the page is freed; otherwise the old
// canvas, on its way out, would write null over the new pointer or into freed memory. With no
// canvas this does nothing, so it can be called repeatedly.
void forget_canvas(CorvaneInterfaceModelDiagramInspector* self) {
    if (self->canvas) g_object_remove_weak_pointer(G_OBJECT(self->canvas), reinterpret_cast<gpointer*>(&self->canvas));
    self->canvas = nullptr;
}

void view_relation_toggled(GObject*, GParamSpec*, CorvaneInterfaceModelDiagramInspector* self) {
    // The notification also comes when the page itself sets the switch, and writing then would
    // only send the canvas its own value.
    if (self->following || !self->canvas) return;
    corvane::model::canvas_set_view_relations(
        self->canvas, corvane_interface_compat_switch_row_get_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(self->show_view_relation)));
}

}  // namespace

// Going from canvas A to canvas B withdraws the weak pointer from A, stores B and registers on B.
// Following the same canvas again leaves the registration as it is, since a second one would need
// a second removal, but still reads the setting anew into the switch.
void corvane::model::diagram_inspector_follow(CorvaneInterfaceModelDiagramInspector* self,
                                              CorvaneInterfaceModelCanvas* canvas) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_DIAGRAM_INSPECTOR(self));
    if (self->canvas != canvas) {
        forget_canvas(self);
        self->canvas = canvas;
        if (canvas) g_object_add_weak_pointer(G_OBJECT(canvas), reinterpret_cast<gpointer*>(&self->canvas));
    }
    gtk_widget_set_sensitive(self->show_view_relation, canvas != nullptr);
    // The flag is up just for the call that sets the switch, because its notification arrives
    // before that call returns.
    self->following = true;
    // Without a canvas the `&&` stops before the setting is read, and the switch shows off.
    corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(self->show_view_relation),
                                                   canvas && corvane::model::canvas_view_relations(canvas));
    self->following = false;
}

// GObject may run dispose more than once; `forget_canvas` leaves the field null, so a second run
// finds nothing to withdraw.
static void dispose(GObject* object) {
    forget_canvas(CORVANE_INTERFACE_MODEL_DIAGRAM_INSPECTOR(object));
    G_OBJECT_CLASS(corvane_interface_model_diagram_inspector_parent_class)->dispose(object);
}

static void corvane_interface_model_diagram_inspector_class_init(CorvaneInterfaceModelDiagramInspectorClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    // The template refers to types by name, and GtkBuilder can only resolve names already
    // registered. These calls register them before the first page is built.
    g_type_ensure(CORVANE_INTERFACE_COMPAT_TYPE_SPIN_ROW);
    g_type_ensure(CORVANE_INTERFACE_COMPAT_TYPE_SWITCH_ROW);
    g_type_ensure(ADW_TYPE_ENUM_LIST_MODEL);
    g_type_ensure(CORVANE_INTERFACE_MODEL_TYPE_NOTATION);
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Model/diagram.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceModelDiagramInspector, object_name);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceModelDiagramInspector, notation);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceModelDiagramInspector, width);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceModelDiagramInspector, height);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceModelDiagramInspector, show_schema_name);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceModelDiagramInspector, show_view_relation);
    // Makes the function reachable under this name from expressions or signals in the template.
    gtk_widget_class_bind_template_callback_full(wc, "get_enum_notation_name", G_CALLBACK(get_enum_notation_name));
}

static void corvane_interface_model_diagram_inspector_init(CorvaneInterfaceModelDiagramInspector* self) {
    // This must come first: the row pointers used below are null until the template has been
    // built.
    gtk_widget_init_template(GTK_WIDGET(self));
    namespace ins = corvane::model::inspector;
    // The swapped connection passes the page as the first argument, as the handler expects, and
    // ends by itself when the page is finalized.
    g_signal_connect_object(ins::editable_of(self->object_name), "changed",
                            G_CALLBACK(corvane_interface_model_diagram_inspector_diagram_name_change_handler), self,
                            G_CONNECT_SWAPPED);
    g_signal_connect_object(ins::editable_of(self->width), "changed",
                            G_CALLBACK(corvane_interface_model_diagram_inspector_width_value_change_handler), self,
                            G_CONNECT_SWAPPED);
    // The adjustment starts at 0 and runs from 0 to 100, in steps of 1 and pages of 10.
    corvane_interface_compat_spin_row_set_adjustment(CORVANE_INTERFACE_COMPAT_SPIN_ROW(self->width),
                                                     gtk_adjustment_new(0, 0, 100, 1, 10, 0));
    g_signal_connect_object(ins::editable_of(self->height), "changed",
                            G_CALLBACK(corvane_interface_model_diagram_inspector_height_value_change_handler), self,
                            G_CONNECT_SWAPPED);
    corvane_interface_compat_spin_row_set_adjustment(CORVANE_INTERFACE_COMPAT_SPIN_ROW(self->height),
                                                     gtk_adjustment_new(0, 0, 100, 1, 10, 0));
    // The diagram keeps no name, notation, page count or schema display of its own: those rows
    // stay insensitive rather than take edits that go nowhere. The view relationships switch works
    // on the diagram the panel follows.
    for (GtkWidget* row : {self->object_name, self->notation, self->width, self->height, self->show_schema_name})
        gtk_widget_set_sensitive(row, FALSE);
    // The switch stays insensitive until `diagram_inspector_follow` is given a canvas.
    gtk_widget_set_sensitive(self->show_view_relation, FALSE);
    // Not swapped, unlike the connections above: `view_relation_toggled` takes the sender first
    // and the page last.
    g_signal_connect_object(self->show_view_relation, "notify::active", G_CALLBACK(view_relation_toggled), self,
                            GConnectFlags(0));
}

CorvaneInterfaceModelDiagramInspector* corvane_interface_model_diagram_inspector_new(void) {
    return static_cast<CorvaneInterfaceModelDiagramInspector*>(
        g_object_new(CORVANE_INTERFACE_MODEL_TYPE_DIAGRAM_INSPECTOR, nullptr));
}
