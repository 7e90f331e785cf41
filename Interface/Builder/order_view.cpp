/*
 * Writes the ORDER BY list from rows that each hold a column button and a direction button. The
 * build_expression_widgets hook makes the two buttons with the identities COLUMN and METHOD, the
 * expression_operator_clicked hook shows the direction menu, and the expression hook reads the
 * button labels back into text. The labels are therefore the state; the private part holds just
 * the menu, built once per view in init and shared by its rows.
 */
#include "Interface/Builder/order_view.hpp"

#include <glib/gi18n-lib.h>
#include <string>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Builder/builder_support.hpp"

namespace b = corvane::builder;

// The number of entries must match the LENGTH constant in the header: init passes that constant as
// the count, and the array has no end marker.
const gchar* const CORVANE_INTERFACE_BUILDER_ORDER_VIEW_ORDER_METHODS[] = {"NONE", "ASC", "DESC"};

struct CorvaneInterfaceBuilderOrderViewPrivate {
    corvane::Ref<GMenu> methods;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceBuilderOrderView, corvane_interface_builder_order_view, CORVANE_INTERFACE_BUILDER_TYPE_EXPRESSION_VIEW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceBuilderOrderView, corvane_interface_builder_order_view)

namespace {

using View = CorvaneInterfaceBuilderExpressionView;
#define SELF(o) CORVANE_INTERFACE_BUILDER_ORDER_VIEW(o)

// One line per column with its direction; an untouched method button (in any language) adds none.
gchar* order_expression(View* view) {
    std::string text;
    // A new button shows the translated word while the menu list holds the plain one, so both
    // spellings count as no direction.
    const std::string none = "NONE", shown_none = _("NONE");
    for (GtkListBoxRow* row : b::all_rows(view)) {
        GtkBox* box = b::row_box(row);
        if (!box) continue;
        for (GtkWidget* child : b::children_of(GTK_WIDGET(box))) {
            if (!GTK_IS_BUTTON(child)) continue;
            const std::string role = b::identity_of(child);
            const std::string label = b::text_of(child);
            // The column button must come before the method button in the box, since the method
            // adds the comma that ends the item.
            if (role == "COLUMN") text += "\n  " + label;
            else if (role == "METHOD") text += label == none || label == shown_none ? std::string(",") : " " + label + ",";
        }
    }
    // Drops the last comma: column a with ASC and column b with NONE give "a ASC," and "b" on
    // lines of their own. With no rows the text is empty and nothing is removed.
    if (text.size() > 1) text.pop_back();
    return g_strdup(text.c_str());
}

GtkBox* order_action_box(View* view) { return b::insert_only_action_box(view); }

void order_expression_widgets(View* view, GtkBox* box, const gchar* expr_value, gboolean) {
    gtk_box_append(box, b::role_button(view, b::Role::Name, corvane::str_or(expr_value), "COLUMN", "list-expression-button"));
    gtk_box_append(box, b::role_button(view, b::Role::Operator, _("NONE"), "METHOD", "list-expression-button"));
}

gboolean order_join_widgets(View*, GtkBox*) { return FALSE; }

void order_show_context_menu(View* view, gdouble x, gdouble y) { b::show_clause_menu(view, "menu_order", x, y); }

void order_method_clicked(View* view, GtkButton* sender) {
    corvane_interface_builder_expression_view_show_menu_at_pointer(view, GTK_WIDGET(sender), G_MENU_MODEL(priv(SELF(view))->methods.get()));
}

}  // namespace

static void finalize(GObject* obj) {
    // Runs before the parent's finalize, because the private C++ members live in the instance and
    // must release the menu while it still exists.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_builder_order_view_parent_class)->finalize(obj);
}

static void corvane_interface_builder_order_view_class_init(CorvaneInterfaceBuilderOrderViewClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* vc = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_CLASS(klass);
    vc->expression = order_expression;
    vc->build_action_box = order_action_box;
    vc->build_expression_widgets = order_expression_widgets;
    vc->build_join_widgets = order_join_widgets;
    vc->show_context_menu = order_show_context_menu;
    vc->expression_operator_clicked = order_method_clicked;
}

static void corvane_interface_builder_order_view_init(CorvaneInterfaceBuilderOrderView* self) {
    auto* p = corvane::priv_construct(priv(self));
    const auto* list = CORVANE_INTERFACE_BUILDER_ORDER_VIEW_ORDER_METHODS;
    const gint n = CORVANE_INTERFACE_BUILDER_ORDER_VIEW_ORDER_METHODS_LENGTH;
    p->methods = corvane::adopt(corvane_interface_builder_expression_view_create_menu_model(
        CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(self), list, n, list, n));
}

CorvaneInterfaceBuilderOrderView* corvane_interface_builder_order_view_new(void) {
    return corvane_interface_builder_order_view_construct(CORVANE_INTERFACE_BUILDER_TYPE_ORDER_VIEW);
}

CorvaneInterfaceBuilderOrderView* corvane_interface_builder_order_view_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_BUILDER_TYPE_ORDER_VIEW), nullptr);
    return SELF(g_object_new(object_type, nullptr));
}
