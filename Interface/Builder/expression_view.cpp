/*
 * Shows one SQL clause as a list of rows made of buttons, and lets the user insert, group, move,
 * negate and remove those rows. A click on a name or value button, or on "+", opens the values
 * popover with a one-use "completed" handler; the result is written into the clicked button or
 * into new rows at the current row. Nesting lives in the widgets alone: a row's start margin gives
 * its level, and a mark on the row says which bracket it holds. Many public functions dispatch
 * through the class, so clause views replace single steps and share the row handling here.
 * condition_rows reads the widgets back into written parts, dropping unfinished conditions. Edits
 * end in make_dirty, which emits "changed".
 */
#include "Interface/Builder/expression_view.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <string>
#include <vector>

#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Builder/builder_support.hpp"

using corvane::Ref;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
namespace b = corvane::builder;

// Fourteen entries with no terminating NULL, so a loop over the list needs the count.
const gchar* const CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_SQL_OPERATION_LIST[] = {
    "=", "<>", "<", "<=", ">", ">=", "LIKE", "NOT LIKE", "IN", "NOT IN", "BETWEEN", "NOT BETWEEN", "IS NULL", "IS NOT NULL",
};

// Lives in the instance's private storage, which GObject only zeroes; init runs the constructor
// through priv_construct and finalize the destructor, so the Ref and string members work as in any
// C++ object.
struct CorvaneInterfaceBuilderExpressionViewPrivate {
    // Template children.
    GtkListBox* listbox_expression = nullptr;
    // The template children here are borrowed pointers. dispose sets them to NULL, so code that
    // can run after it has to allow for that.
    GtkPopoverMenu* context_menu = nullptr;
    CorvaneInterfaceBuilderPopoverValues* context_values = nullptr;

    // Empty until initialize is called; a later call replaces it.
    Ref<Connection> connection;
    // Loaded on the first show_clause_menu and kept for the life of the view.
    Ref<GMenuModel> clause_menu;
    // A strong reference that may outlive the row's place in the list; read it through current(),
    // which turns a row that has left the list into NULL.
    Ref<GtkListBoxRow> current;
    // Goes from false to true at the first make_dirty and stays there.
    bool dirty = false;
    std::string customize_title;
    gulong completed_id = 0;  // the one-use "completed" handler, while connected
    // Set first thing in dispose, so that a late "completed" does not reach a handler that would
    // touch cleared widgets.
    bool disposed = false;
};

// PROP_0 holds the place of id 0, which GObject reserves; real property ids start at 1.
enum { PROP_0, PROP_DIRTY, PROP_VALUES, PROP_LISTBOX, N_PROPS };

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceBuilderExpressionView, corvane_interface_builder_expression_view, GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceBuilderExpressionView, corvane_interface_builder_expression_view)

namespace {

using Self = CorvaneInterfaceBuilderExpressionView;
GParamSpec* props[N_PROPS];
guint changed_signal;
// The margin of one nesting level: a row of the clause has 0, a row inside one group 30, a row in
// a group within that group 60. The row operations compare these margins to find where levels
// begin and end.
constexpr gint kIndent = 30;

#define SELF(o) CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(o)
// The class of the instance's real type, so a call through it reaches the override of a derived
// view.
#define KLASS(o) CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_GET_CLASS(o)

// ---- rows ------------------------------------------------------------------------------------------

GtkListBox* list_of(Self* self) { return priv(self)->listbox_expression; }
// Gives NULL before the first row and past the last, so loops can use it as their condition and
// callers may ask for first - 1 or last + 1 without a check.
GtkListBoxRow* row_at(Self* self, gint index) { return index < 0 ? nullptr : gtk_list_box_get_row_at_index(list_of(self), index); }
// Counts the popover rows too, so that n_rows - 1 is the index of the list's last row. Children
// that are not rows are left out, as they have no index.
gint n_rows(Self* self) {
    gint n = 0;
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(list_of(self))); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_LIST_BOX_ROW(c)) n++;
    return n;
}
gint margin(GtkListBoxRow* row) { return gtk_widget_get_margin_start(GTK_WIDGET(row)); }
// Clamped at 0, so moving a row out of the outermost level leaves it there.
void set_margin(GtkListBoxRow* row, gint m) { gtk_widget_set_margin_start(GTK_WIDGET(row), std::max(0, m)); }
// "(" or ")" for a bracket row and "" for another row or NULL, which lets callers pass the result
// of row_at directly.
std::string bracket_of(GtkListBoxRow* row) { return row ? b::data_string(row, b::kValue) : std::string(); }
// NULL counts as no clause row, so the result of a lookup can be tested in one step.
bool is_clause_row(GtkListBoxRow* row) { return row && !b::is_popover_row(row); }

// The first child of a row box that is itself a box: the action box.
GtkWidget* action_box_of(GtkBox* box) {
    // The buttons of an expression sit in the row box directly and are passed over. A view that
    // puts another box ahead of the action box would have that one taken for it.
    for (GtkWidget* c : b::children_of(GTK_WIDGET(box)))
        if (GTK_IS_BOX(c)) return c;
    return nullptr;
}

// Popover rows do not count: a list holding just those is an empty clause.
bool has_clause_rows(Self* self) {
    for (GtkListBoxRow* row : b::all_rows(self))
        if (is_clause_row(row)) return true;
    return false;
}

// The current row while it is still one of the list's clause rows.
GtkListBoxRow* current(Self* self) {
    // The stored reference keeps the row's memory valid even after its removal, so its parent can
    // still be asked for. Callers get NULL for a removed row and treat that as nothing to do.
    GtkListBoxRow* row = priv(self)->current.get();
    if (!row || gtk_widget_get_parent(GTK_WIDGET(row)) != GTK_WIDGET(list_of(self)) || !is_clause_row(row)) return nullptr;
    return row;
}

// An index of -1 appends. The row's content box comes back through `box` for the caller to fill,
// which may happen after the insertion.
GtkListBoxRow* insert_row(Self* self, gint index, gint m, GtkBox** box) {
    GtkListBoxRow* row = b::new_row(m, box);
    gtk_list_box_insert(list_of(self), GTK_WIDGET(row), index);
    return row;
}

// Builds the row without inserting it; the caller has to put it in the list. The mark under kValue
// is what makes it a bracket row for bracket_of, while the button just shows the character and has
// no click action.
GtkListBoxRow* bracket_row(Self* self, const char* bracket, gint m) {
    GtkBox* box = nullptr;
    GtkListBoxRow* row = b::new_row(m, &box);
    b::set_data_string(row, b::kValue, bracket);
    gtk_box_append(box, b::role_button(self, b::Role::Bracket, bracket, "WIDGET_BRACKET", "list-expression-bracket"));
    return row;
}

// The first and last index of the block an operation takes: the current row alone, or the span of
// the selection when the current row is part of it.
void block_of(Self* self, GtkListBoxRow* cur, gint& first, gint& last) {
    // The span covers unselected rows between selected ones: with rows 3 and 6 selected and 3
    // current, the block is 3 to 6. A selection that does not contain the current row is ignored.
    first = last = gtk_list_box_row_get_index(cur);
    if (!gtk_list_box_row_is_selected(cur)) return;
    GList* selected = gtk_list_box_get_selected_rows(list_of(self));
    for (GList* l = selected; l; l = l->next) {
        gint i = gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(l->data));
        first = std::min(first, i);
        last = std::max(last, i);
    }
    // Frees the list nodes only; the rows belong to the list box.
    g_list_free(selected);
}

// `to` counts after the row has been taken out. The extra reference is needed because the list box
// may hold the only one, and the removal would then destroy the row.
void move_row(Self* self, GtkListBoxRow* row, gint to) {
    g_object_ref(row);
    gtk_list_box_remove(list_of(self), GTK_WIDGET(row));
    gtk_list_box_insert(list_of(self), GTK_WIDGET(row), to);
    g_object_unref(row);
}

void remove_row(Self* self, GtkListBoxRow* row) {
    // Dropped first so that the view does not keep a removed row alive; the list box still owns
    // the row here, so the pointer stays valid for the removal.
    if (priv(self)->current.get() == row) priv(self)->current.reset();
    gtk_list_box_remove(list_of(self), GTK_WIDGET(row));
}

GtkListBoxRow* row_of_action_button(GtkButton* button) {
    // button → action box → row box → row
    GtkWidget* w = GTK_WIDGET(button);
    // Stops early at a widget with fewer ancestors. The result is then NULL, the current row
    // becomes NULL, and the insertion that follows does nothing.
    for (int i = 0; i < 3 && w; i++) w = gtk_widget_get_parent(w);
    return GTK_IS_LIST_BOX_ROW(w) ? GTK_LIST_BOX_ROW(w) : nullptr;
}

void ungroup(Self* self, gint first, gint last);
void remove_clause_rows(Self* self, const std::vector<Ref<GtkListBoxRow>>& doomed);

// ---- the popover -----------------------------------------------------------------------------------

// Where popovers of the view point: coordinates of `widget` in the popover's parent.
bool point_in(GtkWidget* widget, GtkPopover* popover, double x, double y, GdkRectangle& rect) {
    // The popover is placed in its parent's coordinates, so the point has to be converted from the
    // widget the user worked on.
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(popover));
    double px = 0, py = 0;
    // A widget not laid out yet has no place to point at.
    if (!parent || !gtk_widget_get_mapped(widget) || gtk_widget_get_width(widget) <= 0) return false;
    // Fails when the two widgets have no common ancestor; `rect` is then left unset and callers
    // must not use it.
    if (!gtk_widget_translate_coordinates(widget, parent, x, y, &px, &py)) return false;
    rect = {int(px), int(py), 1, 1};  // a point: an empty rectangle lies on no monitor
    return true;
}

void on_values_closed(GtkPopover*, gpointer data) {
    // The popover emitted "completed" (or not) in its own "closed" handler, which ran first: a
    // handler still connected now had no result and must not take the next one.
    b::disconnect_completed(SELF(data));
}

// ---- base implementations --------------------------------------------------------------------------

void real_initialize(Self* self, Connection* connection, gboolean is_from) {
    // Derived views that override this need the same two steps: the stored connection serves
    // connection_of, and the popover gets its own initialization. `is_from` only matters to the
    // popover.
    g_return_if_fail(connection != NULL);
    priv(self)->connection = corvane::retain(connection);
    corvane_interface_builder_popover_values_initialize(priv(self)->context_values, connection, is_from);
}

// The base has no clause of its own to write. The string is newly allocated, so callers can free
// every result with g_free.
gchar* real_expression(Self*) { return g_strdup(""); }

// An empty row is one whose content box holds just the action box, with no button before it. It
// sits at the end of the list on the outermost level.
void real_create_empty_row(Self* self) {
    GtkBox* box = nullptr;
    insert_row(self, -1, 0, &box);
    gtk_box_append(box, GTK_WIDGET(corvane_interface_builder_expression_view_build_action_box(self)));
}

// Gives a box without a parent, to be appended by the caller. The last row of a level holds this
// box, and the insert operations move it on to the new last row.
GtkBox* real_build_action_box(Self* self) {
    auto* box = GTK_BOX(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5));
    GtkWidget* insert = b::role_button(self, b::Role::Insert, "+", nullptr, "list-action-button");
    GtkWidget* bracket = b::role_button(self, b::Role::InsertBracket, "()", nullptr, "list-action-button");
    gtk_widget_set_size_request(insert, 20, -1);
    gtk_widget_set_size_request(bracket, 20, -1);
    gtk_widget_set_tooltip_text(insert, _("Insert"));
    gtk_widget_set_tooltip_text(bracket, _("Insert bracket"));
    gtk_box_append(box, insert);
    gtk_box_append(box, bracket);
    return box;
}

// A custom expression is the typed text in the name button, followed by a "[Custom]" operator and
// no value button. A plain one starts as name, "=" and a value placeholder.
void real_build_expression_widgets(Self* self, GtkBox* box, const gchar* expr_value, gboolean is_custom) {
    gtk_box_append(box, b::role_button(self, b::Role::Name, corvane::str_or(expr_value), "WIDGET_NAME", "list-expression-button"));
    gtk_box_append(box, b::role_button(self, b::Role::Operator, is_custom ? "[Custom]" : "=", "WIDGET_OPERATOR", "list-expression-button"));
    if (is_custom) return;
    GtkWidget* value = b::role_button(self, b::Role::Value, _("<Value>"), "WIDGET_VALUE", "list-expression-button");
    // Remembers the translated placeholder, so that it is recognized even where a translation does
    // not start with "<", and so that an emptied value can return to it.
    b::set_data_string(value, b::kDefault, _("<Value>"));
    gtk_box_append(box, value);
}

gboolean real_build_join_widgets(Self* self, GtkBox* box) {
    gtk_box_append(box, b::connector_button(self));
    // FALSE says the connector went into the same row. TRUE would mean it took a row of its own,
    // which makes the insertion go one row further down.
    return FALSE;
}

void real_show_context_menu(Self*, gdouble, gdouble) {}

void real_listbox_expression_clicked_handler(Self* self, GtkGestureClick*, gint, gdouble x, gdouble y) {
    // NULL below the last row. Such a click, like one on a popover row, clears the current row,
    // and the row operations then change nothing.
    GtkListBoxRow* row = gtk_list_box_get_row_at_y(list_of(self), gint(y));
    b::set_current_row(self, is_clause_row(row) ? row : nullptr);
    corvane_interface_builder_expression_view_show_context_menu(self, x, y);
}

// Goes through the public function instead of the base implementation, so that a derived view's
// value_completed_handler is the one that runs.
void call_value_completed(Self* self, GtkWidget* target) {
    corvane_interface_builder_expression_view_value_completed_handler(self, target);
}

void real_action_insert_expression_clicked(Self* self, GtkButton* sender) {
    // Must be set before the popover opens: the result arrives later, and the insertion then
    // starts from the current row.
    b::set_current_row(self, row_of_action_button(sender));
    b::connect_completed(self, call_value_completed);
    // No target: the result is inserted as new expressions rather than written into the "+"
    // button.
    corvane_interface_builder_expression_view_show_popover_values(self, GTK_WIDGET(sender), nullptr, nullptr, FALSE);
}

void real_expression_name_clicked(Self* self, GtkButton* sender) {
    corvane_interface_builder_popover_values_update_page_title(priv(self)->context_values, "customize", b::customize_title(self));
    b::connect_completed(self, call_value_completed);
    // The clicked button is both the place the popover points at and the target, so the result
    // replaces its label.
    corvane_interface_builder_expression_view_show_popover_values(self, GTK_WIDGET(sender), GTK_WIDGET(sender), nullptr, FALSE);
}

// Nothing by default; views whose operator can be chosen override it.
void real_expression_operator_clicked(Self*, GtkButton*) {}

void real_expression_value_clicked(Self* self, GtkButton* sender) {
    corvane_interface_builder_popover_values_update_page_title(priv(self)->context_values, "customize", b::customize_title(self));
    b::connect_completed(self, call_value_completed);
    // Opens on the "customize" page, which show_popover_values fills with the value's present text
    // for editing.
    corvane_interface_builder_expression_view_show_popover_values(self, GTK_WIDGET(sender), GTK_WIDGET(sender), "customize", FALSE);
}

void real_value_completed_handler(Self* self, GtkWidget* target) {
    // Disconnected before the result is applied, so one opening of the popover gives at most one
    // result to this view.
    b::disconnect_completed(self);
    corvane_interface_builder_expression_view_assign_or_insert_expression(self, target);
}

// ---- template callbacks ----------------------------------------------------------------------------

gboolean listbox_keypress(GtkEventControllerKey* controller, guint keyval, guint keycode, GdkModifierType state, gpointer data) {
    return corvane_interface_builder_expression_view_listbox_expression_keypress_handler(SELF(data), controller, keyval, keycode, state);
}

void listbox_clicked(GtkGestureClick* gesture, gint n_press, gdouble x, gdouble y, gpointer data) {
    // Dispatches through the class, so a clause view can replace what a click on the list does.
    corvane_interface_builder_expression_view_listbox_expression_clicked_handler(SELF(data), gesture, n_press, x, y);
}

}  // namespace

// ---- shared with the clause views ------------------------------------------------------------------

namespace corvane::builder {

// Leaves at most one "completed" handler connected. Without dropping the old one, a second opening
// of the popover would run both handlers and apply its result twice.
void connect_completed(View* view, CompletedHandler handler) {
    auto* p = priv(view);
    disconnect_completed(view);
    // The lambda holds the view as a plain pointer, with no reference; dispose disconnects it
    // before the view goes away.
    p->completed_id = on(p->context_values, "completed", [view, handler](CorvaneInterfaceBuilderPopoverValues*, GtkWidget* target) {
        if (!priv(view)->disposed) handler(view, target);
    });
}

void disconnect_completed(View* view) {
    auto* p = priv(view);
    // After dispose has cleared context_values only the id is reset, so repeated calls are
    // harmless.
    if (p->completed_id && p->context_values) g_signal_handler_disconnect(p->context_values, p->completed_id);
    p->completed_id = 0;
}

const char* customize_title(View* view) { return priv(view)->customize_title.c_str(); }
CorvaneBrennicContractsDatabaseIConnection* connection_of(View* view) { return priv(view)->connection.get(); }
GtkListBoxRow* current_row(View* view) { return current(view); }
// Takes a reference and checks nothing: whether the row is still a clause row of this list is
// decided when current() reads it. NULL clears it.
void set_current_row(View* view, GtkListBoxRow* row) { priv(view)->current = retain(row); }

// A copy of the row pointers, popover rows included, so a caller may remove rows while going
// through it. The pointers are borrowed and go stale once a row is destroyed.
std::vector<GtkListBoxRow*> all_rows(View* view) {
    std::vector<GtkListBoxRow*> out;
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(list_of(view))); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_LIST_BOX_ROW(c)) out.push_back(GTK_LIST_BOX_ROW(c));
    return out;
}

// The row has no owner until it is inserted into a list. `box` may be NULL when the content box is
// not wanted, and a negative margin becomes 0.
GtkListBoxRow* new_row(gint m, GtkBox** box) {
    GtkWidget* row = gtk_list_box_row_new();
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(row), content);
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), FALSE);
    gtk_widget_set_margin_start(row, std::max(0, m));
    if (box) *box = GTK_BOX(content);
    return GTK_LIST_BOX_ROW(row);
}

GtkWidget* role_button(View* view, Role role, const std::string& label, const char* identity, const char* css_class) {
    GtkWidget* button = make_button(label, identity, css_class);
    using Click = void (*)(View*, GtkButton*);
    // Stays NULL for a role without an action, and no signal is connected then.
    Click click = nullptr;
    switch (role) {
    case Role::Name: click = corvane_interface_builder_expression_view_expression_name_clicked; break;
    case Role::Operator: click = corvane_interface_builder_expression_view_expression_operator_clicked; break;
    case Role::Value: click = corvane_interface_builder_expression_view_expression_value_clicked; break;
    case Role::Insert: click = corvane_interface_builder_expression_view_action_insert_expression_clicked; break;
    case Role::InsertBracket: click = corvane_interface_builder_expression_view_action_insert_bracket_clicked; break;
    case Role::Connect:
        // Any label other than "AND" turns into "AND", so a connector shows one of the two words
        // after a click.
        click = [](View* view, GtkButton* button) {
            const char* label = gtk_button_get_label(button);
            gtk_button_set_label(button, label && std::string(label) == "AND" ? "OR" : "AND");
            corvane_interface_builder_expression_view_make_dirty(view);
        };
        break;
    case Role::Prefix:
        // A click on the prefix takes the button itself away. It survives its own handler because
        // the signal emission holds a reference to it.
        click = [](View* view, GtkButton* button) {
            GtkWidget* box = gtk_widget_get_parent(GTK_WIDGET(button));
            if (GTK_IS_BOX(box)) gtk_box_remove(GTK_BOX(box), GTK_WIDGET(button));
            corvane_interface_builder_expression_view_make_dirty(view);
        };
        break;
    case Role::Bracket: break;
    }
    // Swapped, so the view comes first and the button second, as in the dispatch functions used
    // above. Connecting by object ends the handler when the view is finalized.
    if (click) g_signal_connect_object(button, "clicked", G_CALLBACK(click), view, G_CONNECT_SWAPPED);
    return button;
}

// The action box without "()", for rows that can only be added to. action_box_of finds it the same
// way as the full one, so the row operations move it alike.
GtkBox* insert_only_action_box(View* view) {
    auto* box = GTK_BOX(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5));
    GtkWidget* insert = role_button(view, Role::Insert, "+", nullptr, "list-action-button");
    gtk_widget_set_size_request(insert, 20, -1);
    gtk_widget_set_tooltip_text(insert, _("Insert"));
    gtk_box_append(box, insert);
    return box;
}

GtkWidget* connector_button(View* view) {
    return role_button(view, Role::Connect, "AND", "WIDGET_CONNECT", "list-expression-button");
}

void show_clause_menu(View* view, const char* menu_name, gdouble x, gdouble y) {
    auto* p = priv(view);
    // The menu named in the first successful call is the one shown from then on, whatever later
    // calls name. A failed load leaves the field empty, so the next call tries again.
    if (!p->clause_menu)
        p->clause_menu = adopt(corvane_interface_builder_expression_view_create_context_menu(
            view, "/org/gnome/Corvane/gtk/Builder/menus.ui", menu_name));
    if (!p->clause_menu) return;
    // Coordinates are those of the list box. When the point cannot be converted no menu appears.
    GdkRectangle rect;
    if (!point_in(GTK_WIDGET(p->listbox_expression), GTK_POPOVER(p->context_menu), x, y, rect)) return;
    gtk_popover_menu_set_menu_model(p->context_menu, p->clause_menu.get());
    gtk_popover_set_pointing_to(GTK_POPOVER(p->context_menu), &rect);
    gtk_popover_popup(GTK_POPOVER(p->context_menu));
}

namespace {

// One row of a condition clause, as read from its buttons.
struct ConditionRow {
    std::string prefix;     // "NOT" or ""
    std::string bracket;    // "(", ")" or ""
    Written condition;      // name, operator and value, as written
    std::string connector;  // "AND", "OR" or ""
    // Becomes false when the name is a placeholder, or the value is one and the operator needs a
    // value; keep() then leaves the condition out.
    bool complete = true;
    size_t out = 0;         // the list of condition_rows it writes into
};

// A condition or a group of a condition clause.
struct ConditionNode {
    ConditionRow* row = nullptr;    // a condition's row, or a group's "(" row (none for the clause)
    ConditionRow* close = nullptr;  // a group's ")" row (none when it was never closed)
    // Held by value, so adding a child may move its earlier siblings in memory. condition_rows
    // relies on the order of its pushes to keep pointers into these lists valid.
    std::vector<ConditionNode> children;
    bool group = false;
    // Set by keep(): whether the node is written at all.
    bool kept = false;
};

bool is_placeholder(GtkWidget* button, const std::string& label) {
    // A label starting with "<" counts as a placeholder whatever follows, and so does an empty
    // one. The comparison with kDefault catches a translated placeholder of another form.
    return label.empty() || label[0] == '<' || label == data_string(button, kDefault);
}

// Reads the buttons from left to right, and the order counts: the operator must stand before the
// value, because the value is written in the form that operator takes.
ConditionRow read_condition_row(GtkBox* box) {
    ConditionRow row;
    std::string op;
    bool value_missing = false;
    for (GtkWidget* child : children_of(GTK_WIDGET(box))) {
        // The action box ends the row's content; what is in it or behind it writes nothing.
        if (!GTK_IS_BUTTON(child)) break;
        const std::string role = identity_of(child);
        const std::string label = text_of(child);
        if (role == "WIDGET_PREFIX") row.prefix = label;
        else if (role == "WIDGET_BRACKET") row.bracket = label;
        else if (role == "WIDGET_CONNECT") row.connector = label;
        else if (is_custom_operator(child)) continue;  // the mark of a typed condition writes nothing
        else if (role == "WIDGET_VALUE" && is_placeholder(child, label)) value_missing = true;
        // The value is written as the operator takes it: none after IS NULL, an IN list in
        // parentheses, a BETWEEN range with its AND.
        else if (role == "WIDGET_VALUE" && takes_no_operand(op)) continue;
        else if (role == "WIDGET_VALUE") row.condition.emplace_back(role, operand_for(op, label));
        else {
            // Remembered for the value button that follows. A custom condition never gets here
            // with its "[Custom]" button, so its operator stays empty.
            if (role == "WIDGET_OPERATOR") op = label;
            if (role == "WIDGET_NAME" && is_placeholder(child, label)) row.complete = false;
            row.condition.emplace_back(role, label);
        }
    }
    // With "=" and a value still showing "<Value>" the row is incomplete; with IS NULL the same
    // row counts as complete, as no value is needed.
    if (value_missing && op != "IS NULL" && op != "IS NOT NULL") row.complete = false;
    return row;
}

bool keep(ConditionNode& node) {
    // A condition is kept when its row is complete; a group when at least one of its children is,
    // so the brackets of a group with nothing finished in it disappear as well.
    if (!node.group) return node.kept = node.row->complete;
    node.kept = false;
    // keep(child) stands on the left of || on purpose: the other way round, the first kept child
    // would stop the visits and its later siblings would keep their flag at false.
    for (auto& child : node.children) node.kept = keep(child) || node.kept;
    return node.kept;
}

// Writes the kept children of `group` into `out`; returns the list the last of them ended in.
size_t write_group(const ConditionNode& group, std::vector<Written>& out, size_t last_list) {
    // Connectors are decided among the kept children only. With a AND b OR c and b unfinished, the
    // result is a AND c: the connector of a is used and that of b goes with it.
    std::vector<const ConditionNode*> kept;
    for (const auto& child : group.children)
        if (child.kept) kept.push_back(&child);
    for (size_t i = 0; i < kept.size(); i++) {
        const ConditionNode& node = *kept[i];
        const bool more = i + 1 < kept.size();
        auto joined = [&](Written& line, const ConditionRow* row) {
            // A connector is written only if another kept sibling follows. "AND" stands in where
            // the row has none, or where a group has no closing row to read it from.
            if (more) line.emplace_back("WIDGET_CONNECT", row && !row->connector.empty() ? row->connector : "AND");
        };
        // Each part goes into the list of the row it came from, so the output keeps the line
        // structure of the view.
        Written& first = out[node.row->out];
        if (!node.row->prefix.empty()) first.emplace_back("WIDGET_PREFIX", node.row->prefix);
        if (!node.group) {
            first.insert(first.end(), node.row->condition.begin(), node.row->condition.end());
            joined(first, node.row);
            last_list = node.row->out;
            continue;
        }
        first.emplace_back("WIDGET_BRACKET", "(");
        // Starts from the "(" row's list and comes back with the list of the group's last written
        // condition, which is where a missing ")" goes.
        last_list = write_group(node, out, node.row->out);
        // A group never closed is closed after its last condition.
        Written& close = out[node.close ? node.close->out : last_list];
        close.emplace_back("WIDGET_BRACKET", ")");
        joined(close, node.close);
        // What follows an enclosing group that was never closed has to come after this ")" and not
        // after the last condition inside it.
        if (node.close) last_list = node.close->out;
    }
    return last_list;
}

}  // namespace

std::vector<Written> condition_rows(View* view) {
    // All rows are collected before the tree is built, because the nodes point into this vector
    // and a later push_back could move its elements.
    std::vector<ConditionRow> rows;
    for (GtkListBoxRow* row : all_rows(view)) {
        GtkBox* box = row_box(row);
        if (!box || is_popover_row(row)) continue;
        GtkWidget* first = gtk_widget_get_first_child(GTK_WIDGET(box));
        // Its first child is the action box, not a button.
        if (!first || !GTK_IS_BUTTON(first)) continue;  // an empty row
        rows.push_back(read_condition_row(box));
        // The row's own position, which is also its list in `out` further down.
        rows.back().out = rows.size() - 1;
    }
    // The rows as conditions within groups.
    ConditionNode clause;
    clause.group = true;
    // The groups still open, outermost first; the clause itself stays at the bottom and is never
    // popped. Only the innermost group gets new children, so the lists holding the other open
    // groups do not grow and these pointers stay valid.
    std::vector<ConditionNode*> open{&clause};
    for (auto& row : rows) {
        if (row.bracket == "(") {
            ConditionNode group;
            group.group = true;
            group.row = &row;
            open.back()->children.push_back(std::move(group));
            open.push_back(&open.back()->children.back());
        } else if (row.bracket == ")") {
            // A ")" with no open group is skipped; popping here would remove the clause itself.
            if (open.size() > 1) {
                open.back()->close = &row;
                open.pop_back();
            }
        } else if (!row.condition.empty()) {
            ConditionNode node;
            node.row = &row;
            open.back()->children.push_back(std::move(node));
        }
    }
    // Must run before write_group, which reads the kept flags.
    keep(clause);
    // One list for each row read. For "(", a, ")" the three lists get the bracket, the condition
    // and the closing bracket; rows that are not kept leave theirs empty, and the loop below drops
    // those.
    std::vector<Written> out(rows.size());
    write_group(clause, out, 0);
    std::vector<Written> written;
    for (auto& line : out)
        if (!line.empty()) written.push_back(std::move(line));
    return written;
}

}  // namespace corvane::builder

// ---- class -----------------------------------------------------------------------------------------

static void constructed(GObject* obj);

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* p = priv(SELF(obj));
    switch (id) {
    case PROP_DIRTY: g_value_set_boolean(value, p->dirty); break;
    // The value takes its own reference. Both widgets are NULL once the view has been disposed.
    case PROP_VALUES: g_value_set_object(value, p->context_values); break;
    case PROP_LISTBOX: g_value_set_object(value, p->listbox_expression); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// GObject may call this more than once; each step here can be repeated.
static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    auto* p = priv(self);
    p->disposed = true;
    // Needs context_values, so it has to come before the pointers are cleared.
    b::disconnect_completed(self);
    p->current.reset();
    // The template's widgets go with the box's children (GTK 4.8 cannot dispose a base class's
    // template from a subclass instance).
    p->listbox_expression = nullptr;
    p->context_menu = nullptr;
    p->context_values = nullptr;
    G_OBJECT_CLASS(corvane_interface_builder_expression_view_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    // Destroyed here and not in dispose, since the object can still be used between the two. After
    // the parent's finalize the instance's memory is no longer ours.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_builder_expression_view_parent_class)->finalize(obj);
}

// The slots filled here are the defaults a clause view overrides. `constructed` is one of them
// too, which is how a view avoids or replaces the first empty row.
static void corvane_interface_builder_expression_view_class_init(CorvaneInterfaceBuilderExpressionViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->constructed = constructed;
    oc->get_property = get_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    klass->initialize = real_initialize;
    klass->expression = real_expression;
    klass->create_empty_row = real_create_empty_row;
    klass->build_action_box = real_build_action_box;
    klass->build_expression_widgets = real_build_expression_widgets;
    klass->build_join_widgets = real_build_join_widgets;
    klass->show_context_menu = real_show_context_menu;
    klass->listbox_expression_clicked_handler = real_listbox_expression_clicked_handler;
    klass->action_insert_expression_clicked = real_action_insert_expression_clicked;
    klass->expression_name_clicked = real_expression_name_clicked;
    klass->expression_operator_clicked = real_expression_operator_clicked;
    klass->expression_value_clicked = real_expression_value_clicked;
    klass->value_completed_handler = real_value_completed_handler;

    // Read-only: "dirty" changes through make_dirty, and the two widgets come from the template.
    auto flags = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    props[PROP_DIRTY] = g_param_spec_boolean("dirty", nullptr, nullptr, FALSE, flags);
    props[PROP_VALUES] = g_param_spec_object("values", nullptr, nullptr, CORVANE_INTERFACE_BUILDER_TYPE_POPOVER_VALUES, flags);
    props[PROP_LISTBOX] = g_param_spec_object("listbox", nullptr, nullptr, GTK_TYPE_LIST_BOX, flags);
    g_object_class_install_properties(oc, N_PROPS, props);
    // Handlers get the view as an argument in addition to the emitting instance; make_dirty passes
    // the same object for both.
    changed_signal = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 1,
                                  CORVANE_INTERFACE_BUILDER_TYPE_EXPRESSION_VIEW);

    // The template names this type, and GtkBuilder can only create types already registered, so it
    // has to be registered before an instance builds its template.
    g_type_ensure(CORVANE_INTERFACE_BUILDER_TYPE_POPOVER_VALUES);
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Builder/expression.ui");
    // The member name is also the id looked up in the template, so renaming one of these three
    // fields means renaming it in the .ui resource as well.
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderExpressionView, listbox_expression);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderExpressionView, context_menu);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceBuilderExpressionView, context_values);
    // Callbacks are found by function name, so these two names must match the handler names in the
    // template.
    gtk_widget_class_bind_template_callback(wc, listbox_keypress);
    gtk_widget_class_bind_template_callback(wc, listbox_clicked);
}

static void corvane_interface_builder_expression_view_init(Self* self) {
    // Before the template is built: binding writes the children's pointers into this struct, and
    // constructing it afterwards would set them back to NULL.
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    p->customize_title = _("Customize");
    // The popover rows hold the two popovers; they take no selection, focus or click. Only the row
    // itself refuses the focus: the popovers inside must take the keyboard for the user's typing.
    for (GtkListBoxRow* row : b::all_rows(self)) {
        gtk_list_box_row_set_selectable(row, FALSE);
        gtk_list_box_row_set_activatable(row, FALSE);
        gtk_widget_set_focusable(GTK_WIDGET(row), FALSE);
        // Pointer events pass the row by.
        gtk_widget_set_can_target(GTK_WIDGET(row), FALSE);
        gtk_widget_add_css_class(GTK_WIDGET(row), "list-popover-row");
    }
    g_signal_connect_object(p->context_values, "closed", G_CALLBACK(on_values_closed), self, GConnectFlags(0));
}

// The view's own construction (after every instance initializer): its first row. A LIMIT view
// builds its entries instead.
static void constructed(GObject* obj) {
    // Done here and not in init because during instance initialization the object still has the
    // base class, and the create_empty_row of a derived view would not be reached.
    G_OBJECT_CLASS(corvane_interface_builder_expression_view_parent_class)->constructed(obj);
    corvane_interface_builder_expression_view_create_empty_row(SELF(obj));
}

// ---- interface -------------------------------------------------------------------------------------

#define CHECK(self) g_return_if_fail(CORVANE_INTERFACE_BUILDER_IS_EXPRESSION_VIEW(self))
#define CHECK_VAL(self, v) g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_EXPRESSION_VIEW(self), v)

CorvaneInterfaceBuilderExpressionView* corvane_interface_builder_expression_view_new(void) {
    return corvane_interface_builder_expression_view_construct(CORVANE_INTERFACE_BUILDER_TYPE_EXPRESSION_VIEW);
}

CorvaneInterfaceBuilderExpressionView* corvane_interface_builder_expression_view_construct(GType object_type) {
    // Any derived type is accepted, so clause views can use this as their constructor.
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_BUILDER_TYPE_EXPRESSION_VIEW), nullptr);
    return SELF(g_object_new(object_type, nullptr));
}

void corvane_interface_builder_expression_view_initialize(Self* self, Connection* connection, gboolean is_from) {
    CHECK(self);
    KLASS(self)->initialize(self, connection, is_from);
}
gchar* corvane_interface_builder_expression_view_expression(Self* self) {
    CHECK_VAL(self, nullptr);
    // The caller owns the string and frees it with g_free.
    return KLASS(self)->expression(self);
}
void corvane_interface_builder_expression_view_create_empty_row(Self* self) {
    CHECK(self);
    KLASS(self)->create_empty_row(self);
}
GtkBox* corvane_interface_builder_expression_view_build_action_box(Self* self) {
    CHECK_VAL(self, nullptr);
    return KLASS(self)->build_action_box(self);
}
void corvane_interface_builder_expression_view_build_expression_widgets(Self* self, GtkBox* box, const gchar* expr_value, gboolean is_custom) {
    CHECK(self);
    g_return_if_fail(GTK_IS_BOX(box));
    KLASS(self)->build_expression_widgets(self, box, expr_value, is_custom);
}
gboolean corvane_interface_builder_expression_view_build_join_widgets(Self* self, GtkBox* box) {
    CHECK_VAL(self, FALSE);
    g_return_val_if_fail(GTK_IS_BOX(box), FALSE);
    // The result tells whether the connector took a row of its own; callers that go on working
    // with row indexes must add that row.
    return KLASS(self)->build_join_widgets(self, box);
}
void corvane_interface_builder_expression_view_show_context_menu(Self* self, gdouble x, gdouble y) {
    CHECK(self);
    KLASS(self)->show_context_menu(self, x, y);
}
void corvane_interface_builder_expression_view_listbox_expression_clicked_handler(Self* self, GtkGestureClick* gesture, gint n_press,
                                                                                  gdouble x, gdouble y) {
    CHECK(self);
    KLASS(self)->listbox_expression_clicked_handler(self, gesture, n_press, x, y);
}
void corvane_interface_builder_expression_view_action_insert_expression_clicked(Self* self, GtkButton* sender) {
    CHECK(self);
    KLASS(self)->action_insert_expression_clicked(self, sender);
}
void corvane_interface_builder_expression_view_expression_name_clicked(Self* self, GtkButton* sender) {
    CHECK(self);
    KLASS(self)->expression_name_clicked(self, sender);
}
void corvane_interface_builder_expression_view_expression_operator_clicked(Self* self, GtkButton* sender) {
    CHECK(self);
    KLASS(self)->expression_operator_clicked(self, sender);
}
void corvane_interface_builder_expression_view_expression_value_clicked(Self* self, GtkButton* sender) {
    CHECK(self);
    KLASS(self)->expression_value_clicked(self, sender);
}
void corvane_interface_builder_expression_view_value_completed_handler(Self* self, GtkWidget* target) {
    CHECK(self);
    KLASS(self)->value_completed_handler(self, target);
}

gboolean corvane_interface_builder_expression_view_get_dirty(Self* self) {
    CHECK_VAL(self, FALSE);
    return priv(self)->dirty;
}
CorvaneInterfaceBuilderPopoverValues* corvane_interface_builder_expression_view_get_values(Self* self) {
    CHECK_VAL(self, nullptr);
    // Borrowed; NULL after dispose.
    return priv(self)->context_values;
}
GtkListBox* corvane_interface_builder_expression_view_get_listbox(Self* self) {
    CHECK_VAL(self, nullptr);
    return priv(self)->listbox_expression;
}
void corvane_interface_builder_expression_view_make_dirty(Self* self) {
    CHECK(self);
    auto* p = priv(self);
    // "dirty" is notified once, at the first change, while "changed" below goes out at every call.
    // Code that must follow each edit has to listen to the signal and not to the property.
    if (!p->dirty) {
        p->dirty = true;
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_DIRTY]);
    }
    g_signal_emit(self, changed_signal, 0, self);
}

// ---- row operations --------------------------------------------------------------------------------

namespace {
GtkListBoxRow* insert_at_current(Self* self, const gchar* expr_value, gboolean is_custom);

// Inserts `parts` one below the other, in their order, starting at the current row: each part goes
// below the one inserted before it. The current row stays the row that was addressed.
void insert_in_order(Self* self, const std::vector<std::string>& parts) {
    // Held in a reference of its own, because the loop moves the current row along and the one
    // addressed has to be restored at the end.
    auto addressed = corvane::retain(current(self));
    for (const auto& part : parts) {
        GtkListBoxRow* row = insert_at_current(self, part.c_str(), FALSE);
        // With "a" and "b" on an empty row, "a" fills that row and becomes current, then "b" goes
        // below it. Without this step each further part would land directly under the addressed
        // row, in reverse order.
        if (row) b::set_current_row(self, row);
    }
    b::set_current_row(self, addressed.get());
}
}  // namespace

// `expr_value` becomes the name button's label; with `is_custom` it is a complete typed condition.
// Without a current row nothing is inserted.
void corvane_interface_builder_expression_view_insert_expression(Self* self, const gchar* expr_value, gboolean is_custom) {
    CHECK(self);
    g_return_if_fail(expr_value != NULL);
    insert_at_current(self, expr_value, is_custom);
}

namespace {
// The insertion of insert_expression; gives the row that holds the new expression (NULL when there
// is no current row).
GtkListBoxRow* insert_at_current(Self* self, const gchar* expr_value, gboolean is_custom) {
    GtkListBoxRow* cur = current(self);
    if (!cur) return nullptr;
    GtkBox* box = b::row_box(cur);
    // The new row gets the same margin, so the insertion stays in the current row's level.
    const gint m = margin(cur);
    gint index = gtk_list_box_row_get_index(cur);
    GtkBox* target = nullptr;
    gint target_index = index;
    // Referenced because taking the box out of its row would otherwise destroy it before it is put
    // into the new last row.
    Ref<GtkWidget> action = corvane::retain(action_box_of(box));
    if (action) gtk_box_remove(box, action.get());
    // With the action box gone, a remaining child means the row holds an expression; an empty row
    // has none and is filled in place.
    if (gtk_widget_get_first_child(GTK_WIDGET(box))) {
        // The row holds an expression: the new one goes into a row of its own below it (below the
        // connector row, in views whose connectors take one), and only the row that held the action
        // box gets a connector.
        if (action && corvane_interface_builder_expression_view_build_join_widgets(self, box)) index++;
        // With the current row at 3, the new one is 4, or 5 when the connector took row 4 for
        // itself.
        target_index = index + 1;
        insert_row(self, target_index, m, &target);
        corvane_interface_builder_expression_view_build_expression_widgets(self, target, expr_value, is_custom);
    } else {
        target = box;
        corvane_interface_builder_expression_view_build_expression_widgets(self, target, expr_value, is_custom);
    }
    // The action box moves to the new expression, which is now the last of its level. A row from
    // the middle of a level had none, so nothing is moved.
    if (action) gtk_box_append(target, action.get());
    GtkListBoxRow* inserted = b::row_of(GTK_WIDGET(target));
    GtkListBoxRow* next = row_at(self, target_index + 1);
    // A following row at the same margin is a sibling and needs a connector before it. Inserting
    // after a in "a AND b" gives the new row its own "AND", since the one at a now leads to the
    // new row. A closing bracket after the level has a smaller margin and gets none.
    if (next && margin(next) == m) corvane_interface_builder_expression_view_build_join_widgets(self, target);
    corvane_interface_builder_expression_view_make_dirty(self);
    return inserted;
}
}  // namespace

void corvane_interface_builder_expression_view_insert_bracket(Self* self) {
    CHECK(self);
    GtkListBoxRow* cur = current(self);
    if (!cur) return;
    GtkBox* box = b::row_box(cur);
    const gint m = margin(cur);
    gint index = gtk_list_box_row_get_index(cur);
    // Present only when the current row ends its level. It then moves to the new closing row,
    // which takes over as the last of the level.
    Ref<GtkWidget> action = corvane::retain(action_box_of(box));
    if (action) {
        gtk_box_remove(box, action.get());
        if (gtk_widget_get_first_child(GTK_WIDGET(box)) && corvane_interface_builder_expression_view_build_join_widgets(self, box)) index++;
    }
    corvane_interface_builder_expression_view_create_bracket_rows(self, index, m, action.get());
    // create_bracket_rows fills index + 1 to index + 3, so index + 4 is what came after the
    // current row. With the current row at 3 the brackets are rows 4 and 6, the inner row is 5,
    // and a sibling at 7 gets a connector on row 6.
    GtkListBoxRow* after = row_at(self, index + 4);
    if (after && margin(after) == m)
        corvane_interface_builder_expression_view_build_join_widgets(self, b::row_box(row_at(self, index + 3)));
    corvane_interface_builder_expression_view_make_dirty(self);
}

// Inserts "(", an empty inner row and ")" below the row at `index`, in ascending order so that
// each position is right when it is used. `widget` goes behind the ")" and may be NULL.
void corvane_interface_builder_expression_view_create_bracket_rows(Self* self, gint index, gint m, GtkWidget* widget) {
    CHECK(self);
    gtk_list_box_insert(list_of(self), GTK_WIDGET(bracket_row(self, "(", m)), index + 1);
    GtkBox* inner = nullptr;
    // One level deeper and with its own action box, so the group can be filled straight away.
    insert_row(self, index + 2, m + kIndent, &inner);
    gtk_box_append(inner, GTK_WIDGET(corvane_interface_builder_expression_view_build_action_box(self)));
    GtkListBoxRow* close = bracket_row(self, ")", m);
    if (widget) gtk_box_append(b::row_box(close), widget);
    gtk_list_box_insert(list_of(self), GTK_WIDGET(close), index + 3);
}

void corvane_interface_builder_expression_view_remove_rows(Self* self) {
    CHECK(self);
    GtkListBoxRow* cur = current(self);
    if (!cur) return;
    std::vector<Ref<GtkListBoxRow>> doomed;
    // The whole selection goes only if the current row is part of it; otherwise just the current
    // row. References are taken because removing one bracket also removes its partner, which may
    // be further on in the same vector.
    if (gtk_list_box_row_is_selected(cur)) {
        GList* selected = gtk_list_box_get_selected_rows(list_of(self));
        for (GList* l = selected; l; l = l->next) doomed.push_back(corvane::retain(GTK_LIST_BOX_ROW(l->data)));
        g_list_free(selected);
    } else {
        doomed.push_back(corvane::retain(cur));
    }
    remove_clause_rows(self, doomed);
    corvane_interface_builder_expression_view_make_dirty(self);
}

void corvane_interface_builder_expression_view_remove_rows_all(Self* self) {
    CHECK(self);
    // Works on a copy of the row list, so removing rows does not disturb the loop. Popover rows
    // stay.
    for (GtkListBoxRow* row : b::all_rows(self))
        if (is_clause_row(row)) remove_row(self, row);
    // Also lets go of a current row that had already left the list.
    priv(self)->current.reset();
    corvane_interface_builder_expression_view_create_empty_row(self);
    corvane_interface_builder_expression_view_make_dirty(self);
}

void corvane_interface_builder_expression_view_move_rows_up(Self* self) {
    CHECK(self);
    GtkListBoxRow* cur = current(self);
    if (!cur) return;
    gint first = 0, last = 0;
    // The row above the block is moved instead of the block. For a block 3 to 5, row 2 is taken
    // out, the block slides to 2 to 4, and inserting at 5 puts the row right below it; the
    // selection stays untouched.
    block_of(self, cur, first, last);
    GtkListBoxRow* above = row_at(self, first - 1);
    // Popover rows stay on top.
    if (is_clause_row(above)) move_row(self, above, last);
    corvane_interface_builder_expression_view_make_dirty(self);
}

void corvane_interface_builder_expression_view_move_rows_down(Self* self) {
    CHECK(self);
    GtkListBoxRow* cur = current(self);
    if (!cur) return;
    gint first = 0, last = 0;
    block_of(self, cur, first, last);
    // The mirror case: for a block 3 to 5, row 6 is taken out, which leaves the block where it is,
    // and goes back in at 3, pushing the block to 4 to 6.
    GtkListBoxRow* below = row_at(self, last + 1);
    if (is_clause_row(below)) move_row(self, below, first);
    corvane_interface_builder_expression_view_make_dirty(self);
}

void corvane_interface_builder_expression_view_group_rows(Self* self) {
    CHECK(self);
    GtkListBoxRow* cur = current(self);
    if (!cur) return;
    // The level the brackets will stand on; the rows of the block move one step further in.
    const gint m = margin(cur);
    gint first = 0, last = 0;
    block_of(self, cur, first, last);
    GtkListBoxRow* close = bracket_row(self, ")", m);
    // A block that ends its level (the list's last row, or the last row inside a group) keeps the
    // level's action box inside and gives the closing row one of its own; a block followed by a row
    // of its level hands its connector to the closing row.
    GtkListBoxRow* next = row_at(self, last + 1);
    if (!next || margin(next) < m) {
        gtk_box_append(b::row_box(close), GTK_WIDGET(corvane_interface_builder_expression_view_build_action_box(self)));
        gtk_list_box_insert(list_of(self), GTK_WIDGET(close), last + 1);
    } else {
        GtkBox* box = b::row_box(row_at(self, last));
        GtkWidget* tail = gtk_widget_get_last_child(GTK_WIDGET(box));
        if (GTK_IS_BUTTON(tail)) gtk_box_remove(box, tail);
        // The block's last row now ends a level of its own, and each level ends in a row with an
        // action box so that it can grow.
        if (!action_box_of(box)) gtk_box_append(box, GTK_WIDGET(corvane_interface_builder_expression_view_build_action_box(self)));
        gtk_box_append(b::row_box(close), b::connector_button(self));
        gtk_list_box_insert(list_of(self), GTK_WIDGET(close), last + 1);
    }
    for (gint i = first; i <= last; i++) set_margin(row_at(self, i), m + kIndent);
    // Inserted last, because it shifts the rows below it. For a block 2 to 3 the ")" goes in at 4,
    // the margins of 2 and 3 are set, and only then does "(" take position 2, leaving ")" at 5.
    gtk_list_box_insert(list_of(self), GTK_WIDGET(bracket_row(self, "(", m)), first);
    corvane_interface_builder_expression_view_make_dirty(self);
}

void corvane_interface_builder_expression_view_ungroup_rows(Self* self) {
    CHECK(self);
    GtkListBoxRow* cur = current(self);
    if (!cur) return;
    const gint m = margin(cur);
    gint first = gtk_list_box_row_get_index(cur), last = first;
    const gint end = n_rows(self) - 1;
    if (gtk_list_box_row_is_selected(cur)) {
        block_of(self, cur, first, last);
        // A selection without the brackets is widened to them: rows 3 and 4 inside brackets at 2
        // and 5 give first = 2 and last = 5. A selection that starts or ends on a bracket is not
        // widened on that side.
        if (bracket_of(row_at(self, first)).empty()) first--;
        if (bracket_of(row_at(self, last)).empty()) last++;
    }
    // A single row has to be one of the brackets; its partner is then looked for at the same
    // margin, downwards from "(" and upwards from ")". The brackets of nested groups have larger
    // margins and are passed over.
    if (first == last) {
        const std::string bracket = bracket_of(row_at(self, first));
        if (bracket.empty()) {
            corvane_warning("Row at cursor is not group chars: '(', ')'");
        } else if (bracket == "(") {
            while (last < end) {
                last++;
                GtkListBoxRow* row = row_at(self, last);
                if (margin(row) == m && bracket_of(row) == ")") break;
            }
        } else {
            while (first > 0) {
                first--;
                GtkListBoxRow* row = row_at(self, first);
                if (margin(row) == m && bracket_of(row) == "(") break;
            }
        }
    }
    GtkListBoxRow* open = row_at(self, first);
    GtkListBoxRow* close = row_at(self, last);
    // The searches above may end at the edge of the list without a match, and a widened selection
    // may have met an ordinary row, so nothing is changed unless a real pair was found.
    if (!is_clause_row(open) || !is_clause_row(close) || bracket_of(open) != "(" || bracket_of(close) != ")" || last <= first) return;
    ungroup(self, first, last);
    corvane_interface_builder_expression_view_make_dirty(self);
}

namespace {

// Takes away the bracket rows at `first` ("(") and `last` (")"): the rows between move one level
// out, and the group's last inner row takes over what ended the closing row.
void ungroup(Self* self, gint first, gint last) {
    GtkListBoxRow* open = row_at(self, first);
    GtkListBoxRow* close = row_at(self, last);
    // Read before any row is changed; it is the level the inner rows come out to.
    const gint outer = margin(close);
    // Subtracts one step from each row instead of setting one margin, so nested groups keep their
    // shape: margins 30 and 60 become 0 and 30.
    for (gint i = first + 1; i < last; i++) {
        GtkListBoxRow* row = row_at(self, i);
        set_margin(row, margin(row) - kIndent);
    }
    // The group's last inner row takes over what ended the closing row: its connector when the group
    // stood between other rows, its action box when the group ended its level.
    if (last - 1 > first) {
        GtkBox* inner = b::row_box(row_at(self, last - 1));
        if (GtkWidget* action = inner ? action_box_of(inner) : nullptr) {
            std::vector<GtkWidget*> tail = b::children_of(GTK_WIDGET(b::row_box(close)));
            if (!tail.empty()) tail.erase(tail.begin());  // the ")" button
            if (!tail.empty()) {
                // The inner action box is replaced by what the closing row carried, as the row no
                // longer ends a level by itself. Keeping both would leave two action boxes, or one
                // in the middle of a level.
                gtk_box_remove(inner, action);
                for (GtkWidget* w : tail) {
                    // Keeps the widget alive while it belongs to neither box.
                    g_object_ref(w);
                    gtk_box_remove(b::row_box(close), w);
                    gtk_box_append(inner, w);
                    g_object_unref(w);
                }
            } else {
                // The closing row held just its bracket. A sibling after the group then needs a
                // connector, which takes the place of the action box.
                GtkListBoxRow* after = row_at(self, last + 1);
                if (after && margin(after) == outer) {
                    gtk_box_remove(inner, action);
                    gtk_box_append(inner, b::connector_button(self));
                }
            }
        }
    }
    remove_row(self, close);
    remove_row(self, open);
}

// The index of the partner of the bracket row at `index` (the ")" of a "(" or the "(" of a ")", at
// the same margin), or -1.
gint partner_of(Self* self, gint index) {
    // `index` must be that of a bracket row: the row is used without a check, and one that is not
    // "(" is searched from as if it were ")".
    GtkListBoxRow* row = row_at(self, index);
    const std::string bracket = bracket_of(row);
    const gint m = margin(row);
    const gint step = bracket == "(" ? 1 : -1;
    const char* wanted = bracket == "(" ? ")" : "(";
    for (gint i = index + step; GtkListBoxRow* r = row_at(self, i); i += step) {
        if (!is_clause_row(r)) break;
        // A smaller margin means the level has ended without a partner.
        if (margin(r) < m) break;
        // The first row at the same margin decides, since a group's content is deeper. For "(" at
        // 2, inner rows 3 and 4 and ")" at 5 the result is 5.
        if (margin(r) == m) return bracket_of(r) == wanted ? i : -1;
    }
    return -1;
}

// Whether the row at `index` has a row after it at its own level (before the level ends).
bool has_next_sibling(Self* self, gint index) {
    const gint m = margin(row_at(self, index));
    // Deeper rows belong to nested groups and are skipped; the first row at the same or a smaller
    // margin answers. For the last row in a group that is the ")" with its smaller margin, so the
    // result is false.
    for (gint i = index + 1; GtkListBoxRow* r = row_at(self, i); i++)
        if (margin(r) <= m) return margin(r) == m;
    return false;
}

// Whether the row at `index` has a row before it at its own level (after the level begins).
bool has_previous_sibling(Self* self, gint index) {
    const gint m = margin(row_at(self, index));
    for (gint i = index - 1; GtkListBoxRow* r = row_at(self, i); i--) {
        // The rows on top of the list are the popovers' and are no part of any level.
        if (!is_clause_row(r)) return false;
        if (margin(r) <= m) return margin(r) == m;
    }
    return false;
}

bool is_connector(GtkWidget* w) { return w && GTK_IS_BUTTON(w) && b::identity_of(w) == "WIDGET_CONNECT"; }

// After rows went away: what joined a removed row to the rows around it goes too, and every level
// ends in a row holding its action box, so the clause stays whole and can still grow.
void repair_levels(Self* self) {
    // The views whose rows are entries of their own (LIMIT) have no levels to keep.
    if (KLASS(self)->create_empty_row != real_create_empty_row) return;
    // The list is read again at each step, so rows inserted or removed below take effect in the
    // same pass.
    for (gint i = 0; GtkListBoxRow* row = row_at(self, i); i++) {
        if (!is_clause_row(row)) continue;
        GtkBox* box = b::row_box(row);
        if (!box) continue;
        const bool next = has_next_sibling(self, i);
        if (bracket_of(row) == "(") {
            // A group whose rows all went keeps an empty row to insert into.
            GtkListBoxRow* after = row_at(self, i + 1);
            if (after && margin(after) == margin(row) && bracket_of(after) == ")") {
                GtkBox* inner = nullptr;
                // The loop reaches this new row next and leaves it as it is: it ends its level and
                // already has its action box.
                insert_row(self, i + 1, margin(row) + kIndent, &inner);
                gtk_box_append(inner, GTK_WIDGET(corvane_interface_builder_expression_view_build_action_box(self)));
            }
            continue;
        }
        // A join row of its own (FROM) joins the rows before and after it: without either it goes.
        GtkWidget* first = gtk_widget_get_first_child(GTK_WIDGET(box));
        if (is_connector(first)) {
            if (!next || !has_previous_sibling(self, i)) {
                remove_row(self, row);
                // Removing a join row can leave another one without a neighbour. Each restart
                // follows the removal of a row, so the loop comes to an end.
                i = -1;  // the levels are read again from the top
            }
            continue;
        }
        // With rows a AND, b OR, c and c removed, b is now last: its "OR" goes and it gets the
        // action box that went away with c.
        if (!next) {
            // The last row of its level: no connector after it, and the level's action box.
            GtkWidget* action = action_box_of(box);
            GtkWidget* last_button = nullptr;
            for (GtkWidget* c : b::children_of(GTK_WIDGET(box)))
                if (GTK_IS_BUTTON(c)) last_button = c;
            if (is_connector(last_button)) gtk_box_remove(box, last_button);
            if (!action) gtk_box_append(box, GTK_WIDGET(corvane_interface_builder_expression_view_build_action_box(self)));
        }
    }
}

// Removes `doomed` (rows of the list): a bracket row takes its group's brackets away and leaves the
// rows between (as ungrouping does), unless they go too; then the levels are repaired.
void remove_clause_rows(Self* self, const std::vector<Ref<GtkListBoxRow>>& doomed) {
    // Brackets come first, while the margins and partners around them are still in place. Removing
    // just the "(" of a group at 2 to 5 takes rows 2 and 5 away and leaves the two inner rows, one
    // level further out.
    for (const auto& row : doomed) {
        // A row may already be gone as the partner of an earlier bracket; the reference in
        // `doomed` keeps it valid for this check.
        if (!is_clause_row(row.get()) || gtk_widget_get_parent(GTK_WIDGET(row.get())) != GTK_WIDGET(list_of(self))) continue;
        if (bracket_of(row.get()).empty()) continue;
        const gint index = gtk_list_box_row_get_index(row.get());
        const gint partner = partner_of(self, index);
        // A bracket without a partner goes alone and no margins change.
        if (partner < 0) remove_row(self, row.get());
        else ungroup(self, std::min(index, partner), std::max(index, partner));
    }
    for (const auto& row : doomed)
        if (is_clause_row(row.get()) && gtk_widget_get_parent(GTK_WIDGET(row.get())) == GTK_WIDGET(list_of(self))) remove_row(self, row.get());
    // The list is not left without a clause row, as the user would have no "+" to start again
    // with.
    if (!has_clause_rows(self)) corvane_interface_builder_expression_view_create_empty_row(self);
    else repair_levels(self);
}

}  // namespace

void corvane_interface_builder_expression_view_toggle_negator(Self* self) {
    CHECK(self);
    GtkListBoxRow* cur = current(self);
    if (!cur) return;
    GtkBox* box = b::row_box(cur);
    GtkWidget* first = gtk_widget_get_first_child(GTK_WIDGET(box));
    // The state is the widget itself: a row is negated when its first child is the prefix button.
    // That is why the button below is put in front, where the next toggle finds it.
    if (first && GTK_IS_BUTTON(first) && b::identity_of(first) == "WIDGET_PREFIX") {
        gtk_box_remove(box, first);
    } else {
        gtk_box_prepend(box, b::role_button(self, b::Role::Prefix, "NOT", "WIDGET_PREFIX", "list-expression-button"));
    }
    corvane_interface_builder_expression_view_make_dirty(self);
}

void corvane_interface_builder_expression_view_toggle_distinct(Self* self) {
    CHECK(self);
    // The flag is kept as data on the view itself, under the key that rows use for their bracket.
    // Data never set reads as NULL, which is 0, so distinct is off at first.
    gboolean on = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(self), b::kValue));
    g_object_set_data(G_OBJECT(self), b::kValue, GINT_TO_POINTER(!on));
    corvane_interface_builder_expression_view_make_dirty(self);
}

// ---- popover and menus -----------------------------------------------------------------------------

void corvane_interface_builder_expression_view_assign_or_insert_expression(Self* self, GtkWidget* target) {
    CHECK(self);
    auto* values = priv(self)->context_values;
    corvane::CString text(corvane_interface_builder_popover_values_get_expression(values));
    std::string expression = corvane::str_or(text.get());
    // Typed text is the user's SQL and stays whole; picked names come comma-separated.
    std::vector<std::string> parts;
    if (!expression.empty()) {
        // A typed "coalesce(a, b)" must not be cut at its comma, so a custom result is always one
        // part.
        if (b::is_custom_result(values)) parts.push_back(expression);
        else parts = b::split_list(expression);
    }
    if (!target) {
        // With no parts this changes nothing and emits nothing; otherwise each insertion calls
        // make_dirty itself.
        insert_in_order(self, parts);
        return;
    }
    // An empty result puts the target back to its placeholder, such as "<Value>". A target without
    // one keeps its text.
    std::string fallback = b::data_string(target, b::kDefault);
    if (expression.empty() && !fallback.empty()) parts = {fallback};
    if (!parts.empty()) {
        b::set_text_of(target, parts.front());
        if (parts.size() > 1) {
            // The other names go into rows of their own below the target's row.
            GtkListBoxRow* row = b::row_of(target);
            // The remaining names are inserted from the current row, so it has to be the target's.
            // A target outside this list leaves the current row as it was.
            if (row && gtk_widget_get_parent(GTK_WIDGET(row)) == GTK_WIDGET(list_of(self))) b::set_current_row(self, row);
            // For the names a, b and c, the target shows a, and b and c become rows below it in
            // that order.
            insert_in_order(self, std::vector<std::string>(parts.begin() + 1, parts.end()));
        }
    }
    corvane_interface_builder_expression_view_make_dirty(self);
}

void corvane_interface_builder_expression_view_show_popover_values(Self* self, GtkWidget* sender, GtkWidget* target, const gchar* page_name,
                                                                   gboolean show_additional) {
    CHECK(self);
    g_return_if_fail(GTK_IS_WIDGET(sender));
    auto* values = priv(self)->context_values;
    std::string text = target ? b::text_of(target) : std::string();
    // A placeholder is a hint and not a value, so the popover opens empty instead of offering
    // "<Value>" for editing.
    if (!text.empty() && text[0] == '<') text.clear();
    // The text is offered for free editing only when the popover opens directly on that page.
    std::string custom = page_name && std::string(page_name) == "customize" ? text : std::string();
    corvane_interface_builder_popover_values_reset(values, text.c_str(), custom.c_str());
    corvane_interface_builder_popover_values_start(values, target, page_name, show_additional);
    GdkRectangle rect;
    // Points slightly inside the sender. If the sender is not laid out, the view itself serves as
    // the place, and if that fails too the popover stays closed.
    if (!point_in(sender, GTK_POPOVER(values), 10, 20, rect) && !point_in(GTK_WIDGET(self), GTK_POPOVER(values), 10, 20, rect)) return;
    gtk_popover_set_pointing_to(GTK_POPOVER(values), &rect);
    gtk_popover_popup(GTK_POPOVER(values));
}

GMenu* corvane_interface_builder_expression_view_create_menu_model(Self* self, const gchar* const* labels, gint labels_length,
                                                                   const gchar* const* targets, gint targets_length) {
    CHECK_VAL(self, nullptr);
    // The two arrays are read in parallel, so entry i of one belongs to entry i of the other.
    g_return_val_if_fail(labels_length == targets_length, nullptr);
    GMenu* menu = g_menu_new();
    for (gint i = 0; i < labels_length; i++) {
        auto item = corvane::adopt(g_menu_item_new(labels[i], nullptr));
        // Choosing an item activates "builder.apply-label" with the target string, so an action
        // group named "builder" has to be reachable from the menu's place in the widget tree. The
        // item takes over the floating variant.
        g_menu_item_set_action_and_target_value(item.get(), "builder.apply-label", g_variant_new_string(targets[i]));
        // Copies the item's attributes into the menu, so the item can be released at the end of
        // each round.
        g_menu_append_item(menu, item.get());
    }
    return menu;
}

GMenuModel* corvane_interface_builder_expression_view_create_context_menu(Self* self, const gchar* resource_path, const gchar* menu_name) {
    CHECK_VAL(self, nullptr);
    g_return_val_if_fail(resource_path != NULL, nullptr);
    g_return_val_if_fail(menu_name != NULL, nullptr);
    auto builder = corvane::adopt(gtk_builder_new());
    corvane::Error error;
    if (!gtk_builder_add_from_resource(builder.get(), resource_path, error.out())) {
        corvane_warning("Unable to menu resource: %s", error->message);
        return nullptr;
    }
    GObject* object = gtk_builder_get_object(builder.get(), menu_name);
    // The builder owns the object and is released on return, so the caller gets a reference of its
    // own. A missing name, or one that is no menu, gives NULL without a warning.
    return G_IS_MENU_MODEL(object) ? G_MENU_MODEL(g_object_ref(object)) : nullptr;
}

void corvane_interface_builder_expression_view_show_menu_at_pointer(Self* self, GtkWidget* sender, GMenuModel* menu_model) {
    CHECK(self);
    g_return_if_fail(GTK_IS_WIDGET(sender));
    g_return_if_fail(G_IS_MENU_MODEL(menu_model));
    auto* p = priv(self);
    // Where the pointer is over the sender; a sender worked by the keyboard (the pointer elsewhere)
    // gets the menu under its middle.
    double x = gtk_widget_get_width(sender) / 2.0, y = gtk_widget_get_height(sender) / 2.0;
    if (GtkNative* native = gtk_widget_get_native(sender)) {
        GdkSurface* surface = gtk_native_get_surface(native);
        GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(sender));
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        double sx = 0, sy = 0, tx = 0, ty = 0, wx = 0, wy = 0;
        if (surface && pointer && gdk_surface_get_device_position(surface, pointer, &sx, &sy, nullptr)) {
            // The device position is relative to the surface, whose origin can lie outside the
            // window widget, for example because of its shadow. With a surface x of 130 and a
            // transform of 20 the pointer is at 110 in the window.
            gtk_native_get_surface_transform(native, &tx, &ty);
            if (gtk_widget_translate_coordinates(GTK_WIDGET(native), sender, sx - tx, sy - ty, &wx, &wy) && wx >= 0 && wy >= 0 &&
                wx <= gtk_widget_get_width(sender) && wy <= gtk_widget_get_height(sender)) {
                x = wx;
                y = wy;
            }
        }
    }
    GdkRectangle rect;
    if (!point_in(sender, GTK_POPOVER(p->context_menu), x, y, rect)) return;
    // Records which widget the menu was opened for, with a reference so that it outlives a removal
    // from its row. The next menu replaces it and releases the old one.
    g_object_set_data_full(G_OBJECT(p->listbox_expression), b::kTarget, g_object_ref(sender), g_object_unref);
    gtk_popover_menu_set_menu_model(p->context_menu, menu_model);
    gtk_popover_set_pointing_to(GTK_POPOVER(p->context_menu), &rect);
    gtk_popover_popup(GTK_POPOVER(p->context_menu));
}

gboolean corvane_interface_builder_expression_view_listbox_expression_keypress_handler(Self* self, GtkEventControllerKey*, guint keyval,
                                                                                       guint, GdkModifierType) {
    // TRUE stops the key here and FALSE lets it travel on. Apart from the keys listed first, all
    // keys are stopped, including those the list box would use to move the selection.
    CHECK_VAL(self, FALSE);
    switch (keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_Escape:
        // Leaving the list and closing the window stay the keyboard's.
        return FALSE;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: {
        // Delete acts on the selected row and not on the current one, which is set by clicks.
        GtkListBoxRow* row = gtk_list_box_get_selected_row(list_of(self));
        if (!is_clause_row(row)) return TRUE;
        // Takes the same path as the menu's removal, so a bracket loses its partner too and the
        // levels are repaired.
        remove_clause_rows(self, {corvane::retain(row)});
        corvane_interface_builder_expression_view_make_dirty(self);
        return TRUE;
    }
    default: return TRUE;
    }
}

void corvane_interface_builder_expression_view_action_insert_bracket_clicked(Self* self, GtkButton* button) {
    CHECK(self);
    // insert_bracket works on the current row, so the button's row has to become current first.
    b::set_current_row(self, row_of_action_button(button));
    corvane_interface_builder_expression_view_insert_bracket(self);
}

void corvane_interface_builder_expression_view_entry_icon_press_handler(Self* self, GtkEntry* entry, GtkEntryIconPosition, GdkEvent*) {
    CHECK(self);
    g_return_if_fail(GTK_IS_ENTRY(entry));
    corvane_interface_builder_popover_values_update_page_title(priv(self)->context_values, "customize", b::customize_title(self));
    b::connect_completed(self, call_value_completed);
    // The entry is both anchor and target, so the popover opens with the entry's text and the
    // result is written back into it.
    corvane_interface_builder_expression_view_show_popover_values(self, GTK_WIDGET(entry), GTK_WIDGET(entry), "customize", FALSE);
}
