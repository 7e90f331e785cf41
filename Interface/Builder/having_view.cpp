/*
 * Writes the conditions of a HAVING clause as text and handles the clicks that edit them.
 * class_init places the functions in the base view's slots, and slots left alone keep the base
 * behavior. Clicking a name or the insert button connects the completion handler and opens the
 * values popover; the handler disconnects itself and passes the result to the base view. Operators
 * are chosen from a menu built once for each view.
 */
#include "Interface/Builder/having_view.hpp"

#include <string>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Builder/builder_support.hpp"

namespace b = corvane::builder;

// Holds a C++ object in memory that GObject only zeroes, so it is valid just between
// priv_construct in the instance init and priv_destroy in finalize.
struct CorvaneInterfaceBuilderHavingViewPrivate {
    corvane::Ref<GMenu> operators;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceBuilderHavingView, corvane_interface_builder_having_view,
                           CORVANE_INTERFACE_BUILDER_TYPE_EXPRESSION_VIEW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceBuilderHavingView, corvane_interface_builder_having_view)

namespace {

using View = CorvaneInterfaceBuilderExpressionView;
#define SELF(o) CORVANE_INTERFACE_BUILDER_HAVING_VIEW(o)

// Every row that writes anything is a line of its own: its first button after a new line, the
// others after a blank. Only what can run is written (b::condition_rows).
gchar* having_expression(View* view) {
    std::string text;
    for (const auto& line : b::condition_rows(view)) {
        bool first = true;
        // The line break comes with the first piece, so a row without pieces leaves no blank line.
        // Pieces a, > and 5 give "\n  a > 5". Only the second half of each pair is written.
        for (const auto& written : line) {
            text += (first ? "\n  " : " ") + written.second;
            first = false;
        }
    }
    return g_strdup(text.c_str());
}

void having_completed(View* view, GtkWidget* target) {
    corvane_interface_builder_having_view_having_value_completed_handler(SELF(view), target);
}

// The same menu serves every operator button; the sender passed along tells the base view which
// one was clicked.
void having_operator_clicked(View* view, GtkButton* sender) {
    corvane_interface_builder_expression_view_show_menu_at_pointer(view, GTK_WIDGET(sender),
                                                                  G_MENU_MODEL(priv(SELF(view))->operators.get()));
}

void having_name_clicked(View* view, GtkButton* sender) {
    auto* values = corvane_interface_builder_expression_view_get_values(view);
    corvane_interface_builder_popover_values_update_page_title(values, "customize", b::customize_title(view));
    // Connected before the popover is shown, so that its result finds the handler in place.
    b::connect_completed(view, having_completed);
    corvane_interface_builder_expression_view_show_popover_values(view, GTK_WIDGET(sender), GTK_WIDGET(sender), nullptr, TRUE);
}

void having_insert_clicked(View* view, GtkButton* sender) {
    // Records the row of the clicked button as the current one before the popover opens.
    b::set_current_row(view, b::row_of(GTK_WIDGET(sender)));
    b::connect_completed(view, having_completed);
    // Passes null where having_name_clicked passes the button, because no existing button is being
    // edited; the completion handler gives its target to the base view without looking at it.
    corvane_interface_builder_expression_view_show_popover_values(view, GTK_WIDGET(sender), nullptr, nullptr, TRUE);
}

void having_show_context_menu(View* view, gdouble x, gdouble y) { b::show_clause_menu(view, "menu_having", x, y); }

}  // namespace

// The menu reference is released before chaining up, as the private data is gone once the parent's
// finalize returns.
static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_builder_having_view_parent_class)->finalize(obj);
}

static void corvane_interface_builder_having_view_class_init(CorvaneInterfaceBuilderHavingViewClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* vc = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_CLASS(klass);
    vc->expression = having_expression;
    vc->expression_operator_clicked = having_operator_clicked;
    vc->expression_name_clicked = having_name_clicked;
    vc->action_insert_expression_clicked = having_insert_clicked;
    vc->show_context_menu = having_show_context_menu;
}

static void corvane_interface_builder_having_view_init(CorvaneInterfaceBuilderHavingView* self) {
    auto* p = corvane::priv_construct(priv(self));
    const auto* list = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_SQL_OPERATION_LIST;
    const gint n = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_SQL_OPERATION_LIST_LENGTH;
    // The same list serves as labels and as values, so the operators appear untranslated, exactly
    // as listed. adopt takes over the returned reference.
    p->operators = corvane::adopt(corvane_interface_builder_expression_view_create_menu_model(
        CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(self), list, n, list, n));
}

CorvaneInterfaceBuilderHavingView* corvane_interface_builder_having_view_new(void) {
    return corvane_interface_builder_having_view_construct(CORVANE_INTERFACE_BUILDER_TYPE_HAVING_VIEW);
}

// A type that is neither this one nor derived from it gives null and a critical message.
CorvaneInterfaceBuilderHavingView* corvane_interface_builder_having_view_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_BUILDER_TYPE_HAVING_VIEW), nullptr);
    return SELF(g_object_new(object_type, nullptr));
}

void corvane_interface_builder_having_view_having_value_completed_handler(CorvaneInterfaceBuilderHavingView* self, GtkWidget* target) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_HAVING_VIEW(self));
    auto* view = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(self);
    // Undoes the connect made by the click handlers; each of them connects again at the next
    // opening.
    b::disconnect_completed(view);
    corvane_interface_builder_expression_view_assign_or_insert_expression(view, target);
}
