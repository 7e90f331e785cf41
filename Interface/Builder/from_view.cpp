#include "Interface/Builder/from_view.hpp"

#include <glib/gi18n-lib.h>
#include <array>
#include <string>
#include <vector>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Builder/builder_support.hpp"

namespace b = corvane::builder;

namespace {
// The join menu, in order: label shown, keyword written into the join button.
constexpr std::array<const char*, 6> kJoinKeywords = {",", "INNER JOIN", "LEFT JOIN", "RIGHT JOIN", "CROSS JOIN", "FULL OUTER JOIN"};
constexpr std::array<const char*, 6> kJoinLabels = {N_("Comma"), N_("INNER JOIN"), N_("LEFT JOIN"),
                                                    N_("RIGHT JOIN"), N_("CROSS JOIN"), N_("FULL OUTER JOIN")};
}  // namespace

struct CorvaneInterfaceBuilderFromViewPrivate {
    corvane::Ref<GMenu> joins;
    std::vector<std::string> keywords;
    std::vector<std::string> labels;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceBuilderFromView, corvane_interface_builder_from_view, CORVANE_INTERFACE_BUILDER_TYPE_EXPRESSION_VIEW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceBuilderFromView, corvane_interface_builder_from_view)

namespace {

using View = CorvaneInterfaceBuilderExpressionView;
#define SELF(o) CORVANE_INTERFACE_BUILDER_FROM_VIEW(o)

bool is_placeholder(const std::string& text) { return text.empty() || text[0] == '<'; }
bool is_join_keyword(const std::string& text) {
    for (const char* k : kJoinKeywords)
        if (text == k) return true;
    return false;
}

// ---- text ------------------------------------------------------------------------------------------

struct FromText {
    View* view;
    std::string text;
    std::vector<std::string> stack;  // connector and condition of each open bracket
    std::string connector, condition;

    std::string indent(size_t n) const { return std::string(n, ' '); }

    // A table picked in the tree is its quoted qualified name; the connection quotes it again from
    // its parts, so schema and name stay apart. Typed text is the user's SQL and stays as typed.
    std::string table(const std::string& label) const {
        std::string schema, name;
        auto* connection = b::connection_of(view);
        if (connection && b::parse_quoted_qualified(label, schema, name)) return b::quote(connection, name, schema);
        return label;
    }

    // The ON line of the pending join: only for a chosen condition, and never for "," or CROSS JOIN.
    void on_line() {
        if (connector.empty() || is_placeholder(condition) || connector == "," || connector == "CROSS JOIN") return;
        text += "\n" + indent(stack.size() + 2) + "ON\n" + indent(stack.size() + 4) + condition;
        connector.clear();
        condition.clear();
    }

    void read_row(GtkBox* box) {
        std::vector<GtkWidget*> buttons;
        for (GtkWidget* child : b::children_of(GTK_WIDGET(box))) {
            if (!GTK_IS_BUTTON(child)) break;
            buttons.push_back(child);
        }
        for (size_t i = 0; i < buttons.size(); i++) {
            const std::string role = b::identity_of(buttons[i]);
            const std::string label = b::text_of(buttons[i]);
            if (role == "WIDGET_NAME") {
                text += "\n" + indent(stack.size() + 2) + table(label);
                if (i + 1 < buttons.size() && b::identity_of(buttons[i + 1]) == "WIDGET_ALIAS") {
                    const std::string alias = b::text_of(buttons[++i]);
                    if (!is_placeholder(alias)) text += " " + b::quote(b::connection_of(view), alias);
                }
                on_line();
            } else if (role == "WIDGET_CONNECT") {
                condition.clear();
                if (i + 1 < buttons.size() && b::identity_of(buttons[i + 1]) == "WIDGET_CONDITION") condition = b::text_of(buttons[++i]);
                // Grouping leaves an AND/OR connector behind; it joins nothing in FROM.
                if (!is_join_keyword(label)) {
                    connector.clear();
                    condition.clear();
                    continue;
                }
                connector = label;
                if (label == ",") text += ",";
                else text += "\n" + indent(stack.size() + 2) + label;
            } else if (role == "WIDGET_BRACKET" && label == "(") {
                text += "\n" + indent(stack.size() + 2) + "(";
                stack.push_back(connector);
                stack.push_back(condition);
                connector.clear();
                condition.clear();
            } else if (role == "WIDGET_BRACKET" && label == ")" && !stack.empty()) {
                text += "\n" + indent(stack.size()) + ")";
                condition = stack.back();
                stack.pop_back();
                connector = stack.back();
                stack.pop_back();
                on_line();
            }
        }
    }
};

gchar* from_expression(View* view) {
    FromText reader{view, {}, {}, {}, {}};
    for (GtkListBoxRow* row : b::all_rows(view))
        if (GtkBox* box = b::row_box(row)) reader.read_row(box);
    return g_strdup(reader.text.c_str());
}

// ---- rows ------------------------------------------------------------------------------------------

void from_completed(View* view, GtkWidget* target) {
    corvane_interface_builder_from_view_from_value_completed_handler(SELF(view), target);
}

void open_popover(View* view, GtkWidget* sender, const char* page) {
    auto* values = corvane_interface_builder_expression_view_get_values(view);
    corvane_interface_builder_popover_values_update_page_title(values, "customize", _("Expression/query"));
    b::connect_completed(view, from_completed);
    corvane_interface_builder_expression_view_show_popover_values(view, sender, sender, page, FALSE);
}

void join_clicked(View* view, GtkButton* sender) {
    corvane_interface_builder_expression_view_show_menu_at_pointer(view, GTK_WIDGET(sender), G_MENU_MODEL(priv(SELF(view))->joins.get()));
}

void from_expression_widgets(View* view, GtkBox* box, const gchar* expr_value, gboolean) {
    gtk_box_append(box, b::role_button(view, b::Role::Name, corvane::str_or(expr_value), "WIDGET_NAME", "list-expression-button"));
    GtkWidget* alias = b::role_button(view, b::Role::Value, _("<Alias>"), "WIDGET_ALIAS", "list-expression-button");
    b::set_data_string(alias, b::kDefault, _("<Alias>"));
    gtk_box_append(box, alias);
}

// A join row of its own below the row of `box`, at that row's margin.
gboolean from_join_widgets(View* view, GtkBox* box) {
    GtkListBoxRow* owner = b::row_of(GTK_WIDGET(box));
    if (!owner) return FALSE;
    GtkBox* join_box = nullptr;
    GtkListBoxRow* row = b::new_row(gtk_widget_get_margin_start(GTK_WIDGET(owner)), &join_box);
    GtkWidget* join = b::make_button(",", "WIDGET_CONNECT", "list-relation-button");
    b::set_data_string(join, b::kValue, kJoinKeywords[0]);
    g_signal_connect_object(join, "clicked", G_CALLBACK(join_clicked), view, G_CONNECT_SWAPPED);
    gtk_box_append(join_box, join);
    gtk_box_append(join_box, b::role_button(view, b::Role::Value, _("<Add condition...>"), "WIDGET_CONDITION", "list-relation-button"));
    gtk_list_box_insert(corvane_interface_builder_expression_view_get_listbox(view), GTK_WIDGET(row),
                        gtk_list_box_row_get_index(owner) + 1);
    return TRUE;
}

void from_show_context_menu(View* view, gdouble x, gdouble y) { b::show_clause_menu(view, "menu_from", x, y); }

void load_entities(View* view) {
    corvane_interface_builder_popover_values_load_entities(corvane_interface_builder_expression_view_get_values(view));
}

void from_insert_clicked(View* view, GtkButton* sender) {
    load_entities(view);
    auto* parent = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_CLASS(corvane_interface_builder_from_view_parent_class);
    parent->action_insert_expression_clicked(view, sender);
}

void from_name_clicked(View* view, GtkButton* sender) {
    load_entities(view);
    open_popover(view, GTK_WIDGET(sender), nullptr);
}

// The alias and the condition buttons.
void from_value_clicked(View* view, GtkButton* sender) {
    if (b::identity_of(GTK_WIDGET(sender)) == "WIDGET_CONDITION") {
        corvane::Ref<GeeMap> map = corvane::adopt(corvane_interface_builder_from_view_get_entity_mapping(SELF(view)));
        corvane_interface_builder_popover_values_load_columns_with_alias(corvane_interface_builder_expression_view_get_values(view),
                                                                         map.get(), FALSE);
    }
    open_popover(view, GTK_WIDGET(sender), "customize");
}

}  // namespace

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_builder_from_view_parent_class)->finalize(obj);
}

static void corvane_interface_builder_from_view_class_init(CorvaneInterfaceBuilderFromViewClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* vc = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_CLASS(klass);
    vc->expression = from_expression;
    vc->build_expression_widgets = from_expression_widgets;
    vc->build_join_widgets = from_join_widgets;
    vc->show_context_menu = from_show_context_menu;
    vc->action_insert_expression_clicked = from_insert_clicked;
    vc->expression_name_clicked = from_name_clicked;
    vc->expression_value_clicked = from_value_clicked;
}

static void corvane_interface_builder_from_view_init(CorvaneInterfaceBuilderFromView* self) {
    auto* p = corvane::priv_construct(priv(self));
    std::vector<const char*> labels, keywords;
    for (size_t i = 0; i < kJoinKeywords.size(); i++) {
        p->keywords.emplace_back(kJoinKeywords[i]);
        p->labels.emplace_back(_(kJoinLabels[i]));
    }
    for (size_t i = 0; i < p->keywords.size(); i++) {
        labels.push_back(p->labels[i].c_str());
        keywords.push_back(p->keywords[i].c_str());
    }
    p->joins = corvane::adopt(corvane_interface_builder_expression_view_create_menu_model(
        CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(self), labels.data(), gint(labels.size()), keywords.data(), gint(keywords.size())));
}

CorvaneInterfaceBuilderFromView* corvane_interface_builder_from_view_new(void) {
    return corvane_interface_builder_from_view_construct(CORVANE_INTERFACE_BUILDER_TYPE_FROM_VIEW);
}

CorvaneInterfaceBuilderFromView* corvane_interface_builder_from_view_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_BUILDER_TYPE_FROM_VIEW), nullptr);
    return SELF(g_object_new(object_type, nullptr));
}

GeeMap* corvane_interface_builder_from_view_get_entity_mapping(CorvaneInterfaceBuilderFromView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_FROM_VIEW(self), nullptr);
    GeeTreeMap* map = gee_tree_map_new(G_TYPE_STRING, GBoxedCopyFunc(g_strdup), g_free, G_TYPE_STRING, GBoxedCopyFunc(g_strdup), g_free,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (GtkListBoxRow* row : b::all_rows(CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(self))) {
        GtkBox* box = b::row_box(row);
        if (!box) continue;
        std::vector<GtkWidget*> children = b::children_of(GTK_WIDGET(box));
        for (size_t i = 0; i < children.size(); i++) {
            if (!GTK_IS_BUTTON(children[i]) || b::identity_of(children[i]) != "WIDGET_NAME") continue;
            std::string alias;
            if (i + 1 < children.size() && b::identity_of(children[i + 1]) == "WIDGET_ALIAS") alias = b::text_of(children[i + 1]);
            if (is_placeholder(alias)) alias.clear();
            gee_map_set(GEE_MAP(map), b::text_of(children[i]).c_str(), alias.c_str());
        }
    }
    return GEE_MAP(map);
}

void corvane_interface_builder_from_view_from_value_completed_handler(CorvaneInterfaceBuilderFromView* self, GtkWidget* target) {
    g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_FROM_VIEW(self));
    auto* view = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(self);
    b::disconnect_completed(view);
    corvane_interface_builder_expression_view_assign_or_insert_expression(view, target);
}
