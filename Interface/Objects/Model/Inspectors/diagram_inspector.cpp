#include "Interface/Objects/Model/Inspectors/diagram_inspector.hpp"

#include "Interface/Compat/spin_row.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"
#include "Interface/Objects/Model/common.hpp"

struct _CorvaneInterfaceModelDiagramInspector {
    AdwPreferencesPage parent_instance;
    GtkWidget* object_name;
    GtkWidget* notation;
    GtkWidget* width;
    GtkWidget* height;
    GtkWidget* show_schema_name;
    GtkWidget* show_view_relation;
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

static void corvane_interface_model_diagram_inspector_class_init(CorvaneInterfaceModelDiagramInspectorClass* klass) {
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
    gtk_widget_class_bind_template_callback_full(wc, "get_enum_notation_name", G_CALLBACK(get_enum_notation_name));
}

static void corvane_interface_model_diagram_inspector_init(CorvaneInterfaceModelDiagramInspector* self) {
    gtk_widget_init_template(GTK_WIDGET(self));
    namespace ins = corvane::model::inspector;
    g_signal_connect_object(ins::editable_of(self->object_name), "changed",
                            G_CALLBACK(corvane_interface_model_diagram_inspector_diagram_name_change_handler), self,
                            G_CONNECT_SWAPPED);
    g_signal_connect_object(ins::editable_of(self->width), "changed",
                            G_CALLBACK(corvane_interface_model_diagram_inspector_width_value_change_handler), self,
                            G_CONNECT_SWAPPED);
    corvane_interface_compat_spin_row_set_adjustment(CORVANE_INTERFACE_COMPAT_SPIN_ROW(self->width),
                                                     gtk_adjustment_new(0, 0, 100, 1, 10, 0));
    g_signal_connect_object(ins::editable_of(self->height), "changed",
                            G_CALLBACK(corvane_interface_model_diagram_inspector_height_value_change_handler), self,
                            G_CONNECT_SWAPPED);
    corvane_interface_compat_spin_row_set_adjustment(CORVANE_INTERFACE_COMPAT_SPIN_ROW(self->height),
                                                     gtk_adjustment_new(0, 0, 100, 1, 10, 0));
}

CorvaneInterfaceModelDiagramInspector* corvane_interface_model_diagram_inspector_new(void) {
    return static_cast<CorvaneInterfaceModelDiagramInspector*>(
        g_object_new(CORVANE_INTERFACE_MODEL_TYPE_DIAGRAM_INSPECTOR, nullptr));
}
