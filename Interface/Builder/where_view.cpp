/*
 * Writes the conditions of a WHERE clause as text and offers a menu of operators for them. The
 * menu is built once per view at initialisation and shown again on each click on an operator
 * button. Everything not overridden here, such as inserting rows, is left to the parent expression
 * view.
 */
#include "Interface/Builder/where_view.hpp"

#include <string>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Builder/builder_support.hpp"

namespace b = corvane::builder;

struct CorvaneInterfaceBuilderWhereViewPrivate {
    // Owned by the view and released with the private struct.
    corvane::Ref<GMenu> operators;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceBuilderWhereView, corvane_interface_builder_where_view, CORVANE_INTERFACE_BUILDER_TYPE_EXPRESSION_VIEW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceBuilderWhereView, corvane_interface_builder_where_view)

namespace {

using View = CorvaneInterfaceBuilderExpressionView;
#define SELF(o) CORVANE_INTERFACE_BUILDER_WHERE_VIEW(o)

// Each condition starts a line; a NOT before it (on its row or on a "(" row) stays on that line, and
// operators, values, connectors and brackets follow on the line they belong to. Only what can run is
// written (b::condition_rows).
gchar* where_expression(View* view) {
    std::string text;
    // Lives outside the row loop on purpose: a NOT on a "(" row must still hold back the line
    // break of the name on a following row. NOT, "(" and then a give "NOT ( a" on one line.
    bool after_prefix = false;
    for (const auto& line : b::condition_rows(view)) {
        for (const auto& [role, label] : line) {
            if (role == "WIDGET_PREFIX") {
                text += "\n  " + label;
                after_prefix = true;
            } else if (role == "WIDGET_NAME") {
                // Without a NOT before it the name opens a new line: NOT a = 1 AND b = 2 becomes
                // "NOT a = 1 AND" and, below it, "b = 2".
                text += (after_prefix ? " " : "\n  ") + label;
                after_prefix = false;
            } else {
                // Does not clear after_prefix, so a bracket between NOT and the name changes
                // nothing.
                text += " " + label;
            }
        }
    }
    return g_strdup(text.c_str());
}

void where_operator_clicked(View* view, GtkButton* sender) {
    corvane_interface_builder_expression_view_show_menu_at_pointer(view, GTK_WIDGET(sender),
                                                                  G_MENU_MODEL(priv(SELF(view))->operators.get()));
}

void where_show_context_menu(View* view, gdouble x, gdouble y) { b::show_clause_menu(view, "menu_where", x, y); }

}  // namespace

static void finalize(GObject* obj) {
    // Runs the destructor of the menu reference, which GObject would not do by itself.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_builder_where_view_parent_class)->finalize(obj);
}

static void corvane_interface_builder_where_view_class_init(CorvaneInterfaceBuilderWhereViewClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* vc = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_CLASS(klass);
    vc->expression = where_expression;
    vc->expression_operator_clicked = where_operator_clicked;
    vc->show_context_menu = where_show_context_menu;
}

static void corvane_interface_builder_where_view_init(CorvaneInterfaceBuilderWhereView* self) {
    // Must come before the assignment to operators, which needs a constructed Ref to assign to.
    auto* p = corvane::priv_construct(priv(self));
    const auto* list = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_SQL_OPERATION_LIST;
    const gint n = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_SQL_OPERATION_LIST_LENGTH;
    // The same list and length fill both pairs of arguments. The parent part of the instance is
    // already initialised at this point, so the view can be passed on.
    p->operators = corvane::adopt(corvane_interface_builder_expression_view_create_menu_model(
        CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(self), list, n, list, n));
}

CorvaneInterfaceBuilderWhereView* corvane_interface_builder_where_view_new(void) {
    return corvane_interface_builder_where_view_construct(CORVANE_INTERFACE_BUILDER_TYPE_WHERE_VIEW);
}

CorvaneInterfaceBuilderWhereView* corvane_interface_builder_where_view_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_BUILDER_TYPE_WHERE_VIEW), nullptr);
    return SELF(g_object_new(object_type, nullptr));
}
