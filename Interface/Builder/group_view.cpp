/*
 * Writes the rows of a GROUP BY list as comma-separated lines and supplies the widgets for each
 * row. class_init places the functions in the base view's slots; they keep no state of their own,
 * so the type needs neither private data nor a finalize.
 */
#include "Interface/Builder/group_view.hpp"

#include <string>

#include "Interface/Builder/builder_support.hpp"

namespace b = corvane::builder;

G_DEFINE_TYPE(CorvaneInterfaceBuilderGroupView, corvane_interface_builder_group_view, CORVANE_INTERFACE_BUILDER_TYPE_EXPRESSION_VIEW)

namespace {

using View = CorvaneInterfaceBuilderExpressionView;
#define SELF(o) CORVANE_INTERFACE_BUILDER_GROUP_VIEW(o)

// One line per column, separated by commas.
gchar* group_expression(View* view) {
    std::string text;
    for (GtkListBoxRow* row : b::all_rows(view)) {
        GtkBox* box = b::row_box(row);
        if (!box) continue;
        // Every button counts as an entry, whatever its identity, and children of other kinds are
        // skipped.
        for (GtkWidget* child : b::children_of(GTK_WIDGET(box)))
            if (GTK_IS_BUTTON(child)) text += "\n  " + b::text_of(child) + ",";
    }
    // Drops the comma after the last entry: buttons a and b give "\n  a,\n  b". With no entries
    // the text is empty and pop_back must not run.
    if (text.size() > 1) text.pop_back();
    return g_strdup(text.c_str());
}

GtkBox* group_action_box(View* view) { return b::insert_only_action_box(view); }

void group_expression_widgets(View* view, GtkBox* box, const gchar* expr_value, gboolean) {
    gtk_box_append(box, b::role_button(view, b::Role::Name, corvane::str_or(expr_value), nullptr, "list-expression-button"));
}

// Creates no join row and reports FALSE; the separating commas come from group_expression instead.
gboolean group_join_widgets(View*, GtkBox*) { return FALSE; }

void group_show_context_menu(View* view, gdouble x, gdouble y) { b::show_clause_menu(view, "menu_group", x, y); }

}  // namespace

static void corvane_interface_builder_group_view_class_init(CorvaneInterfaceBuilderGroupViewClass* klass) {
    auto* vc = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_CLASS(klass);
    vc->expression = group_expression;
    vc->build_action_box = group_action_box;
    vc->build_expression_widgets = group_expression_widgets;
    vc->build_join_widgets = group_join_widgets;
    vc->show_context_menu = group_show_context_menu;
}

static void corvane_interface_builder_group_view_init(CorvaneInterfaceBuilderGroupView*) {}

CorvaneInterfaceBuilderGroupView* corvane_interface_builder_group_view_new(void) {
    return corvane_interface_builder_group_view_construct(CORVANE_INTERFACE_BUILDER_TYPE_GROUP_VIEW);
}

// Accepts this type or a subclass; otherwise returns null.
CorvaneInterfaceBuilderGroupView* corvane_interface_builder_group_view_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_BUILDER_TYPE_GROUP_VIEW), nullptr);
    return SELF(g_object_new(object_type, nullptr));
}
