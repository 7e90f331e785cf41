#pragma once

#include <adwaita.h>

#include "Interface/Objects/Model/Nodes/node.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_INSPECTOR_BASE (corvane_interface_model_inspector_base_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceModelInspectorBase, corvane_interface_model_inspector_base,
                         CORVANE_INTERFACE_MODEL, INSPECTOR_BASE, AdwPreferencesPage)

// The base of the per-kind inspector pages: keeps the bound node and holds the change handlers
// the pages share. Each handler writes the widget's value into the bound node and redraws it;
// with no node bound it does nothing. Implements IInspect through the virtual `bind`.
struct _CorvaneInterfaceModelInspectorBaseClass {
    AdwPreferencesPageClass parent_class;
    void (*bind)(CorvaneInterfaceModelInspectorBase* self, CorvaneInterfaceModelNode* node);
    gpointer padding[8];
};

CorvaneInterfaceModelInspectorBase* corvane_interface_model_inspector_base_construct(GType object_type);

void corvane_interface_model_inspector_base_bind(CorvaneInterfaceModelInspectorBase* self,
                                                 CorvaneInterfaceModelNode* node);
// The bound node (not a new reference), or NULL.
CorvaneInterfaceModelNode* corvane_interface_model_inspector_base_get_node(CorvaneInterfaceModelInspectorBase* self);

// Every row's text is stored only when it reads whole as what the row holds, within the row's range;
// otherwise the node keeps its value, the row says why (its subtitle, its field in the "error"
// style), and when the user leaves the field or presses Enter it shows the stored value again.
// Position and size: a number with "." as its decimal point; left and top 0 to 500000, width and
// height 1 to 500000 (no node is too small to see).
void corvane_interface_model_inspector_base_left_value_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                      GtkEditable* editable);
void corvane_interface_model_inspector_base_top_value_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                     GtkEditable* editable);
void corvane_interface_model_inspector_base_width_value_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                       GtkEditable* editable);
void corvane_interface_model_inspector_base_height_value_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                        GtkEditable* editable);
// Style integers (padding, opacity, line width): a whole number from 0 to 100.
void corvane_interface_model_inspector_base_padding_value_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                         GtkEditable* editable);
void corvane_interface_model_inspector_base_opacity_value_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                         GtkEditable* editable);
void corvane_interface_model_inspector_base_line_width_value_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                            GtkEditable* editable);
void corvane_interface_model_inspector_base_node_name_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                     GtkEditable* editable);
// Colours: colour text, "#rrggbb" with an optional alpha in percent ("00" to "64", hexadecimal).
void corvane_interface_model_inspector_base_fill_color_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                      GtkEditable* editable);
void corvane_interface_model_inspector_base_font_color_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                      GtkEditable* editable);
void corvane_interface_model_inspector_base_line_color_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                      GtkEditable* editable);
// The font chosen on a font chooser: size in whole points, family or "Sans".
void corvane_interface_model_inspector_base_font_set_handler(CorvaneInterfaceModelInspectorBase* self,
                                                             GtkWidget* widget);
// The text as a dash list: whole numbers (up to 500000) separated by commas or blanks; no text is a
// solid line.
void corvane_interface_model_inspector_base_line_style_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                      GtkEditable* editable);
// "notify" handlers: the changed integer property of `sender` is the line's arrow kind.
void corvane_interface_model_inspector_base_line_begin_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                      GObject* sender, GParamSpec* pspec);
void corvane_interface_model_inspector_base_line_end_change_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                    GObject* sender, GParamSpec* pspec);
// Icon actions: the colour chooser, and the text editor dialog, over the entry's text.
void corvane_interface_model_inspector_base_color_icon_press_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                     GtkEntry* entry);
void corvane_interface_model_inspector_base_text_icon_press_handler(CorvaneInterfaceModelInspectorBase* self,
                                                                    GtkEntry* entry);

G_END_DECLS

#ifdef __cplusplus
#include <functional>
#include <initializer_list>

namespace corvane::model::inspector {
// Sets the page class's template and declares its rows (template ids).
void class_setup(GtkWidgetClass* wc, const char* resource, std::initializer_list<const char*> rows);
// Builds the page's template, keeps its rows, connects the shared handlers to them (tied to the
// page's life) and gives the spin rows their adjustments.
void page_setup(CorvaneInterfaceModelInspectorBase* self, GType page_type, std::initializer_list<const char*> rows);
// A row of the page by template id, or NULL.
GtkWidget* row(CorvaneInterfaceModelInspectorBase* self, const char* name);
// The editable that holds a row's text (an entry row, an entry, or the spin button of a spin row).
GtkEditable* editable_of(GtkWidget* row);
// Makes `node` the bound node (the first step of every page's bind).
void keep(CorvaneInterfaceModelInspectorBase* self, CorvaneInterfaceModelNode* node);
// Lets go of the bound node (an edit of it counts first): the page edits nothing until it is bound again.
void release(CorvaneInterfaceModelInspectorBase* self);
// Writes the bound node through `write` (nothing without one) and redraws it. When the writes of
// one change (those made before the main loop turns again) changed the node, and the page is not
// being bound, the node's diagram is told that the model changed, which marks its page as unsaved.
// Every edit handler of the pages goes through it.
void edit(CorvaneInterfaceModelInspectorBase* self, const std::function<void(CorvaneInterfaceModelNode*)>& write);
// Fills the shared rows from the bound node and writes what they show back into it. From then on
// the position and size rows follow the node's own changes (a drag on the canvas) until the page
// is bound to another node.
void fill(CorvaneInterfaceModelInspectorBase* self);
// Sets a row's text.
void set_text(GtkWidget* row, const char* text);
}  // namespace corvane::model::inspector
#endif
