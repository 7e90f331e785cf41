/*
 * Turns rows of tables, aliases, joins and brackets into the text of a FROM clause, and handles
 * the clicks that edit those rows. class_init hooks the functions into the base expression view.
 * Button identities such as WIDGET_NAME tie the parts together: the row builders set them, and the
 * SQL writer, the alias map and the condition marking find buttons by them. A click connects a
 * completion handler and opens the values popover; the handler disconnects itself and applies the
 * result. On "changed", conditions that their join cannot use are marked.
 */
#include "Interface/Builder/from_view.hpp"

#include <glib/gi18n-lib.h>
#include <array>
#include <string>
#include <vector>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Builder/builder_support.hpp"
#include "Interface/Dialogs/message_box.hpp"

namespace b = corvane::builder;

namespace {
// The join menu, in order: label shown, keyword written into the join button.
constexpr std::array<const char*, 6> kJoinKeywords = {",", "INNER JOIN", "LEFT JOIN", "RIGHT JOIN", "CROSS JOIN", "FULL OUTER JOIN"};
// Index i belongs to index i of kJoinKeywords. N_() only marks the text for extraction, because a
// constexpr array cannot hold the result of a gettext call; the instance init translates it with
// _().
constexpr std::array<const char*, 6> kJoinLabels = {N_("Comma"), N_("INNER JOIN"), N_("LEFT JOIN"),
                                                    N_("RIGHT JOIN"), N_("CROSS JOIN"), N_("FULL OUTER JOIN")};
}  // namespace

// GObject hands out zeroed memory and runs no C++ constructors, so these members live from
// priv_construct in the instance init to priv_destroy in finalize.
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

// A prompt such as "<Alias>" counts as no value by its first character alone, so its translations
// have to keep the leading "<", or the prompt would be written into the SQL.
bool is_placeholder(const std::string& text) { return text.empty() || text[0] == '<'; }
// The joins that take no ON condition.
bool takes_no_condition(const std::string& keyword) { return keyword == "," || keyword == "CROSS JOIN"; }
// Compares with the untranslated keywords, so a join button has to carry the keyword and not the
// translated menu label. The match is exact, including case.
bool is_join_keyword(const std::string& text) {
    for (const char* k : kJoinKeywords)
        if (text == k) return true;
    return false;
}

// ---- text ------------------------------------------------------------------------------------------

struct FromText {
    View* view;
    std::string text;
    // Each bracket adds two entries, so size() also serves as the extra indent: one open bracket
    // gives 2, which puts its tables at four spaces instead of two.
    std::vector<std::string> stack;  // connector and condition of each open bracket
    // The join still waiting for its ON line. SQL wants the condition after the right-hand table,
    // but the rows hold it before that table.
    std::string connector, condition;

    std::string indent(size_t n) const { return std::string(n, ' '); }

    // A table picked in the tree is its quoted qualified name; the connection quotes it again from
    // its parts, so schema and name stay apart. Typed text is the user's SQL and stays as typed.
    std::string table(const std::string& label) const {
        std::string schema, name;
        auto* connection = b::connection_of(view);
        // Without a connection, or when the label does not parse as a quoted name, the label is
        // written unchanged.
        if (connection && b::parse_quoted_qualified(label, schema, name)) return b::quote(connection, name, schema);
        return label;
    }

    // The ON line of the pending join: only for a chosen condition, and never for "," or CROSS JOIN.
    void on_line() {
        // Keep these two keywords in step with takes_no_condition, or the marking in the view and
        // the written SQL would disagree.
        if (connector.empty() || is_placeholder(condition) || connector == "," || connector == "CROSS JOIN") return;
        text += "\n" + indent(stack.size() + 2) + "ON\n" + indent(stack.size() + 4) + condition;
        // Cleared so that the condition is written once, even if another table follows without a
        // join row between.
        connector.clear();
        condition.clear();
    }

    // Appends the SQL of one row. The pending join and the bracket stack carry over from earlier
    // rows, so one reader has to take the rows from top to bottom.
    void read_row(GtkBox* box) {
        std::vector<GtkWidget*> buttons;
        for (GtkWidget* child : b::children_of(GTK_WIDGET(box))) {
            // Only the leading run of buttons is read; the first child of another kind ends the
            // row.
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
                    if (!is_placeholder(alias) && !b::alias_name(alias).empty())
                        text += " " + b::quote(b::connection_of(view), b::alias_name(alias));
                }
                // This table completes the pending join. Table a, a join row with INNER JOIN and
                // a.id = b.id, then table b give the lines a, INNER JOIN, b, ON, a.id = b.id.
                on_line();
            } else if (role == "WIDGET_CONNECT") {
                // A join row without a condition button must not inherit the condition of an
                // earlier join.
                condition.clear();
                if (i + 1 < buttons.size() && b::identity_of(buttons[i + 1]) == "WIDGET_CONDITION") condition = b::text_of(buttons[++i]);
                // Grouping leaves an AND/OR connector behind; it joins nothing in FROM.
                if (!is_join_keyword(label)) {
                    connector.clear();
                    condition.clear();
                    continue;
                }
                connector = label;
                // The comma goes right behind the text before it, while a keyword starts a line of
                // its own.
                if (label == ",") text += ",";
                else text += "\n" + indent(stack.size() + 2) + label;
            } else if (role == "WIDGET_BRACKET" && label == "(") {
                text += "\n" + indent(stack.size() + 2) + "(";
                // The join before a bracket applies to the whole group, so it waits on the stack
                // while the joins inside use their own connector and condition.
                stack.push_back(connector);
                stack.push_back(condition);
                connector.clear();
                condition.clear();
            } else if (role == "WIDGET_BRACKET" && label == ")" && !stack.empty()) {
                // Written before the pops, while size() still counts this bracket, so it equals
                // the size() + 2 used for the "(": an outermost pair gets two spaces on both. A
                // ")" with nothing open writes nothing.
                text += "\n" + indent(stack.size()) + ")";
                // Popped in reverse order of the pushes, condition first; on_line then writes the
                // ON of the join that stood before the group.
                condition = stack.back();
                stack.pop_back();
                connector = stack.back();
                stack.pop_back();
                on_line();
            }
        }
    }
};

// Returns a newly allocated string, empty when there are no rows. A single reader serves all rows
// because a join and its table sit in different ones.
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

// The completion handler is connected before the popover is shown, so a result cannot arrive
// unheard; from_value_completed_handler disconnects it again.
void open_popover(View* view, GtkWidget* sender, const char* page) {
    auto* values = corvane_interface_builder_expression_view_get_values(view);
    corvane_interface_builder_popover_values_update_page_title(values, "customize", _("Expression/query"));
    b::connect_completed(view, from_completed);
    corvane_interface_builder_expression_view_show_popover_values(view, sender, sender, page, FALSE);
}

void join_clicked(View* view, GtkButton* sender) {
    corvane_interface_builder_expression_view_show_menu_at_pointer(view, GTK_WIDGET(sender), G_MENU_MODEL(priv(SELF(view))->joins.get()));
}

// The alias button has to follow the name button directly: read_row and get_entity_mapping look
// for it only in the next position.
void from_expression_widgets(View* view, GtkBox* box, const gchar* expr_value, gboolean) {
    gtk_box_append(box, b::role_button(view, b::Role::Name, corvane::str_or(expr_value), "WIDGET_NAME", "list-expression-button"));
    GtkWidget* alias = b::role_button(view, b::Role::Value, _("<Alias>"), "WIDGET_ALIAS", "list-expression-button");
    b::set_data_string(alias, b::kDefault, _("<Alias>"));
    gtk_box_append(box, alias);
}

// A join row of its own below the row of `box`, at that row's margin.
gboolean from_join_widgets(View* view, GtkBox* box) {
    GtkListBoxRow* owner = b::row_of(GTK_WIDGET(box));
    // Without an owning list row there is no place to insert at, and nothing has been created yet.
    if (!owner) return FALSE;
    GtkBox* join_box = nullptr;
    GtkListBoxRow* row = b::new_row(gtk_widget_get_margin_start(GTK_WIDGET(owner)), &join_box);
    // A new join is a comma with the condition prompt, so it writes just "," until a keyword is
    // chosen.
    GtkWidget* join = b::make_button(",", "WIDGET_CONNECT", "list-relation-button");
    b::set_data_string(join, b::kValue, kJoinKeywords[0]);
    // Swapped, so join_clicked receives the view first and the button second. The _object variant
    // drops the handler when the view goes away.
    g_signal_connect_object(join, "clicked", G_CALLBACK(join_clicked), view, G_CONNECT_SWAPPED);
    gtk_box_append(join_box, join);
    gtk_box_append(join_box, b::role_button(view, b::Role::Value, _("<Add condition...>"), "WIDGET_CONDITION", "list-relation-button"));
    // An owner at index 2 gets its join at index 3, and later rows move down by one.
    gtk_list_box_insert(corvane_interface_builder_expression_view_get_listbox(view), GTK_WIDGET(row),
                        gtk_list_box_row_get_index(owner) + 1);
    return TRUE;
}

void from_show_context_menu(View* view, gdouble x, gdouble y) { b::show_clause_menu(view, "menu_from", x, y); }

void load_entities(View* view) {
    corvane_interface_builder_popover_values_load_entities(corvane_interface_builder_expression_view_get_values(view));
}

// Loads the entities first, then calls the parent's implementation, which this class has replaced
// in its own slot.
void from_insert_clicked(View* view, GtkButton* sender) {
    load_entities(view);
    auto* parent = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_CLASS(corvane_interface_builder_from_view_parent_class);
    parent->action_insert_expression_clicked(view, sender);
}

void from_name_clicked(View* view, GtkButton* sender) {
    load_entities(view);
    open_popover(view, GTK_WIDGET(sender), nullptr);
}

// The alias and the condition buttons. A condition is picked from the columns of the chosen tables
// (each table opens its columns) or typed; one already given opens where it can be edited.
void from_value_clicked(View* view, GtkButton* sender) {
    if (b::identity_of(GTK_WIDGET(sender)) == "WIDGET_CONDITION") {
        // The getter returns a new map, and adopt takes over that reference. Building it at each
        // click picks up tables and aliases changed since the last one.
        corvane::Ref<GeeMap> map = corvane::adopt(corvane_interface_builder_from_view_get_entity_mapping(SELF(view)));
        corvane_interface_builder_popover_values_load_columns_with_alias(corvane_interface_builder_expression_view_get_values(view),
                                                                         map.get(), FALSE);
        open_popover(view, GTK_WIDGET(sender), is_placeholder(b::text_of(GTK_WIDGET(sender))) ? nullptr : "customize");
        return;
    }
    open_popover(view, GTK_WIDGET(sender), "customize");
}

// The join button of the join row that holds `condition`.
GtkWidget* join_of(GtkWidget* condition) {
    GtkWidget* box = gtk_widget_get_parent(condition);
    // from_join_widgets puts the join button first in its box. In any other layout the result is
    // null, and neither caller then treats the condition as unused.
    GtkWidget* first = box ? gtk_widget_get_first_child(box) : nullptr;
    return first && GTK_IS_BUTTON(first) && b::identity_of(first) == "WIDGET_CONNECT" ? first : nullptr;
}

// A condition on a join that takes none is shown struck through, and its tooltip says why.
void mark_unused_conditions(View* view) {
    for (GtkListBoxRow* row : b::all_rows(view)) {
        GtkBox* box = b::row_box(row);
        if (!box) continue;
        for (GtkWidget* child : b::children_of(GTK_WIDGET(box))) {
            if (!GTK_IS_BUTTON(child) || b::identity_of(child) != "WIDGET_CONDITION") continue;
            GtkWidget* join = join_of(child);
            const std::string keyword = join ? b::text_of(join) : std::string();
            // "a.id = b.id" beside "," is unused; once the join reads INNER JOIN it is not, and
            // the other branch clears the mark.
            const bool unused = join && takes_no_condition(keyword) && !is_placeholder(b::text_of(child));
            if (unused) {
                gtk_widget_add_css_class(child, "unused-condition");
                corvane::CString why(g_strdup_printf(_("Not used: a “%s” join takes no condition. Choose INNER JOIN to join on it."),
                                                     keyword.c_str()));
                gtk_widget_set_tooltip_text(child, why.get());
            } else if (gtk_widget_has_css_class(child, "unused-condition")) {
                // The style class also records that the tooltip was set here, so the tooltip of an
                // unmarked condition is left alone.
                gtk_widget_remove_css_class(child, "unused-condition");
                gtk_widget_set_tooltip_text(child, nullptr);
            }
        }
    }
}

void from_changed(View* view, View*, gpointer) { mark_unused_conditions(view); }

// A condition given to a join that takes none: the join offers to become an INNER JOIN, so that the
// condition is used; kept as it is, the condition stays marked as unused.
void offer_inner_join(View* view, GtkWidget* condition) {
    GtkWidget* join = join_of(condition);
    if (!join || !takes_no_condition(b::text_of(join)) || is_placeholder(b::text_of(condition))) return;
    const std::string keyword = b::text_of(join);
    corvane::CString detail(g_strdup_printf(
        _("A “%s” join takes no condition: the tables are joined on it only as an INNER JOIN."), keyword.c_str()));
    corvane::CString keep(g_strdup_printf(_("Keep “%s”"), keyword.c_str()));
    // The lambda holds references and its own copy of the keyword, so it stays valid if the answer
    // comes after this function has returned.
    auto held = corvane::retain(join);
    auto owner = corvane::retain(view);
    corvane::ui::ask_confirm(GTK_WIDGET(view), _("Join on this condition with INNER JOIN?"), detail.get(), {keep.get(), _("INNER JOIN")},
                             [held, owner, keyword](int answer) {
                                 // Answer 1 is the second button, INNER JOIN. The change is
                                 // dropped if the join button has left its box by then or shows
                                 // another keyword, since the question was about the old one.
                                 if (answer != 1 || !gtk_widget_get_parent(held.get()) || b::text_of(held.get()) != keyword) return;
                                 b::set_text_of(held.get(), "INNER JOIN");
                                 corvane_interface_builder_expression_view_make_dirty(owner.get());
                             });
}

}  // namespace

// The C++ members are destroyed before chaining up, because the instance memory must not be
// touched after the parent's finalize.
static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_builder_from_view_parent_class)->finalize(obj);
}

// A class struct starts as a copy of its parent's, so slots not set here keep the base view's
// behavior.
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
    // Has to come before any use of the members, which are only raw memory until then.
    auto* p = corvane::priv_construct(priv(self));
    std::vector<const char*> labels, keywords;
    for (size_t i = 0; i < kJoinKeywords.size(); i++) {
        p->keywords.emplace_back(kJoinKeywords[i]);
        p->labels.emplace_back(_(kJoinLabels[i]));
    }
    // A second loop on purpose: growing the vectors in the first one may move the strings, which
    // would leave earlier c_str() pointers dangling.
    for (size_t i = 0; i < p->keywords.size(); i++) {
        labels.push_back(p->labels[i].c_str());
        keywords.push_back(p->keywords[i].c_str());
    }
    p->joins = corvane::adopt(corvane_interface_builder_expression_view_create_menu_model(
        CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(self), labels.data(), gint(labels.size()), keywords.data(), gint(keywords.size())));
    g_signal_connect(self, "changed", G_CALLBACK(from_changed), nullptr);
}

CorvaneInterfaceBuilderFromView* corvane_interface_builder_from_view_new(void) {
    return corvane_interface_builder_from_view_construct(CORVANE_INTERFACE_BUILDER_TYPE_FROM_VIEW);
}

CorvaneInterfaceBuilderFromView* corvane_interface_builder_from_view_construct(GType object_type) {
    // Accepts this type or one derived from it; any other gives null and a critical message.
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_BUILDER_TYPE_FROM_VIEW), nullptr);
    return SELF(g_object_new(object_type, nullptr));
}

GeeMap* corvane_interface_builder_from_view_get_entity_mapping(CorvaneInterfaceBuilderFromView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_FROM_VIEW(self), nullptr);
    // The map copies strings with g_strdup and frees them with g_free, so the temporary c_str()
    // pointers passed below are fine. The null compare functions select Gee's default string
    // order.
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
    if (target && GTK_IS_BUTTON(target) && b::identity_of(target) == "WIDGET_CONDITION") {
        // Columns picked for a condition are compared pairwise, in the order picked; a typed
        // condition is taken as it stands.
        auto* values = corvane_interface_builder_expression_view_get_values(view);
        if (!b::is_custom_result(values)) {
            const std::string condition = b::join_condition(b::picked_texts(values));
            // If the picks give no condition, the button keeps its present text.
            if (!condition.empty()) b::set_text_of(target, condition);
            corvane_interface_builder_expression_view_make_dirty(view);
        } else {
            corvane_interface_builder_expression_view_assign_or_insert_expression(view, target);
        }
        // Has to follow both branches, since it reads the condition from the button's new text.
        offer_inner_join(view, target);
        return;
    }
    corvane_interface_builder_expression_view_assign_or_insert_expression(view, target);
}
