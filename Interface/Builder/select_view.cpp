/*
 * Turns the rows of a list view into the text of a select list and lets the user edit them through
 * a popover. A click on the insert button, a name or an alias connects select_completed and then
 * shows the popover; on completion the handler disconnects itself and passes the target to the
 * parent view. The text is read back from the button labels, told apart by the role strings set
 * when a row is built.
 */
#include "Interface/Builder/select_view.hpp"

#include <glib/gi18n-lib.h>
#include <string>

#include "Interface/Builder/builder_support.hpp"

namespace b = corvane::builder;

G_DEFINE_TYPE(CorvaneInterfaceBuilderSelectView, corvane_interface_builder_select_view, CORVANE_INTERFACE_BUILDER_TYPE_EXPRESSION_VIEW)

namespace {

using View = CorvaneInterfaceBuilderExpressionView;
#define SELF(o) CORVANE_INTERFACE_BUILDER_SELECT_VIEW(o)

// "DISTINCT" when switched on, then one line per expression, each with " AS alias" when it has one,
// separated by commas; "*" when there is none.
gchar* select_expression(View* view) {
    // The switch is an integer stored on the widget under kValue. When it was never set the lookup
    // gives null, which reads as 0, so there is no DISTINCT.
    std::string text = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), b::kValue)) ? "DISTINCT" : "";
    bool any = false;
    for (GtkListBoxRow* row : b::all_rows(view)) {
        GtkBox* box = b::row_box(row);
        if (!box) continue;
        for (GtkWidget* child : b::children_of(GTK_WIDGET(box))) {
            const std::string role = b::identity_of(child);
            const std::string label = b::text_of(child);
            if (role == "WIDGET_NAME") {
                // Starts a line per expression. Names a and b, the second with alias x, give "a,"
                // and "b AS x" on two lines, or the same after "DISTINCT".
                text += "\n  " + label;
                any = true;
            } else if (role == "WIDGET_ALIAS") {
                // The alias is a name: written as an identifier, quoted where it needs it.
                const std::string alias = label.empty() || label[0] == '<' ? std::string() : b::alias_text(label);
                // The comma is written with the alias button, present or not, so a row needs that
                // button after its name button to be separated from the next one. A label starting
                // with '<' counts as no alias, which is how the placeholder is recognised; a
                // translation of it has to keep that first character.
                text += alias.empty() ? std::string(",") : " AS " + alias + ",";
            }
        }
    }
    // The last row has written a comma too, and a trailing one would be invalid SQL.
    if (any && !text.empty() && text.back() == ',') text.pop_back();
    if (!any) text += "\n  *";
    return g_strdup(text.c_str());
}

GtkBox* select_action_box(View* view) { return b::insert_only_action_box(view); }

// The order matters: select_expression walks the children in sequence and expects the name before
// the alias.
void select_expression_widgets(View* view, GtkBox* box, const gchar* expr_value, gboolean) {
    gtk_box_append(box, b::role_button(view, b::Role::Name, corvane::str_or(expr_value), "WIDGET_NAME", "list-expression-button"));
    GtkWidget* alias = b::role_button(view, b::Role::Value, _("<Alias>"), "WIDGET_ALIAS", "list-expression-button");
    // The placeholder is also kept on the button as its default text, next to the label that shows
    // it.
    b::set_data_string(alias, b::kDefault, _("<Alias>"));
    gtk_box_append(box, alias);
}

// Adds no widgets to the box and answers FALSE.
gboolean select_join_widgets(View*, GtkBox*) { return FALSE; }

void select_show_context_menu(View* view, gdouble x, gdouble y) { b::show_clause_menu(view, "menu_select", x, y); }

void select_completed(View* view, GtkWidget* target) {
    corvane_interface_builder_select_view_select_value_completed_handler(SELF(view), target);
}

// Makes the row of the clicked button current before the popover opens. The target is null here,
// while the two handlers below pass the clicked button as target.
void select_insert_clicked(View* view, GtkButton* sender) {
    b::set_current_row(view, b::row_of(GTK_WIDGET(sender)));
    b::connect_completed(view, select_completed);
    corvane_interface_builder_expression_view_show_popover_values(view, GTK_WIDGET(sender), nullptr, nullptr, TRUE);
}

void select_name_clicked(View* view, GtkButton* sender) {
    auto* values = corvane_interface_builder_expression_view_get_values(view);
    corvane_interface_builder_popover_values_update_page_title(values, "customize", b::customize_title(view));
    b::connect_completed(view, select_completed);
    corvane_interface_builder_expression_view_show_popover_values(view, GTK_WIDGET(sender), GTK_WIDGET(sender), nullptr, TRUE);
}

// Aliases are typed, not picked, so this goes straight to the "customize" page and switches the
// last argument off, unlike the name handler.
void select_value_clicked(View* view, GtkButton* sender) {
    auto* values = corvane_interface_builder_expression_view_get_values(view);
    corvane_interface_builder_popover_values_update_page_title(values, "customize", b::customize_title(view));
    b::connect_completed(view, select_completed);
    corvane_interface_builder_expression_view_show_popover_values(view, GTK_WIDGET(sender), GTK_WIDGET(sender), "customize", FALSE);
}

}  // namespace

// Slots not assigned here, such as expression_operator_clicked, keep the parent's function,
// because GObject copies the parent class before this runs.
static void corvane_interface_builder_select_view_class_init(CorvaneInterfaceBuilderSelectViewClass* klass) {
    auto* vc = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_CLASS(klass);
    vc->expression = select_expression;
    vc->build_action_box = select_action_box;
    vc->build_expression_widgets = select_expression_widgets;
    vc->build_join_widgets = select_join_widgets;
    vc->show_context_menu = select_show_context_menu;
    vc->action_insert_expression_clicked = select_insert_clicked;
    vc->expression_name_clicked = select_name_clicked;
    vc->expression_value_clicked = select_value_clicked;
}

static void corvane_interface_builder_select_view_init(CorvaneInterfaceBuilderSelectView*) {}

CorvaneInterfaceBuilderSelectView* corvane_interface_builder_select_view_new(void) {
    return corvane_interface_builder_select_view_construct(CORVANE_INTERFACE_BUILDER_TYPE_SELECT_VIEW);
}

CorvaneInterfaceBuilderSelectView* corvane_interface_builder_select_view_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_BUILDER_TYPE_SELECT_VIEW), nullptr);
    return SELF(g_object_new(object_type, nullptr));
}

void corvane_interface_builder_select_view_select_value_completed_handler(CorvaneInterfaceBuilderSelectView* self, GtkWidget* target) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_SELECT_VIEW(self));
    auto* view = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(self);
    // Disconnected before the result is applied, so a later completion meant for another click
    // does not run this handler again.
    b::disconnect_completed(view);
    corvane_interface_builder_expression_view_assign_or_insert_expression(view, target);
}
