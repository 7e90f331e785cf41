#pragma once

#include <gtk/gtk.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Interface/Builder/popover_values.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUILDER_TYPE_EXPRESSION_VIEW (corvane_interface_builder_expression_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceBuilderExpressionView, corvane_interface_builder_expression_view, CORVANE_INTERFACE_BUILDER,
                         EXPRESSION_VIEW, GtkBox)

// One clause of the query builder, edited as a list of rows of buttons whose labels are the clause's
// SQL words. The clause text is rebuilt from the labels whenever `expression` is asked for.
//
// The list (property "listbox") holds two popover rows first (the context menu and the value
// popover, property "values"), then the clause rows. A clause row's child is a horizontal box; its
// start margin shows the bracket depth (30 per level). Buttons carry their role as the data string
// "DATA_IDENTITY"; bracket rows carry "(" or ")" as "DATA_VALUE".
//
// Properties (read-only): "dirty" (boolean: the clause was changed once), "values", "listbox".
// Signal "changed" (run last, one argument: the view): after every change of the rows or a label.
struct _CorvaneInterfaceBuilderExpressionViewClass {
    GtkBoxClass parent_class;
    void (*initialize)(CorvaneInterfaceBuilderExpressionView* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                       gboolean is_from);
    gchar* (*expression)(CorvaneInterfaceBuilderExpressionView* self);
    void (*create_empty_row)(CorvaneInterfaceBuilderExpressionView* self);
    GtkBox* (*build_action_box)(CorvaneInterfaceBuilderExpressionView* self);
    void (*build_expression_widgets)(CorvaneInterfaceBuilderExpressionView* self, GtkBox* box, const gchar* expr_value, gboolean is_custom);
    gboolean (*build_join_widgets)(CorvaneInterfaceBuilderExpressionView* self, GtkBox* box);
    void (*show_context_menu)(CorvaneInterfaceBuilderExpressionView* self, gdouble x, gdouble y);
    void (*listbox_expression_clicked_handler)(CorvaneInterfaceBuilderExpressionView* self, GtkGestureClick* gesture, gint n_press,
                                               gdouble x, gdouble y);
    void (*action_insert_expression_clicked)(CorvaneInterfaceBuilderExpressionView* self, GtkButton* sender);
    void (*expression_name_clicked)(CorvaneInterfaceBuilderExpressionView* self, GtkButton* sender);
    void (*expression_operator_clicked)(CorvaneInterfaceBuilderExpressionView* self, GtkButton* sender);
    void (*expression_value_clicked)(CorvaneInterfaceBuilderExpressionView* self, GtkButton* sender);
    void (*value_completed_handler)(CorvaneInterfaceBuilderExpressionView* self, GtkWidget* target);
    gpointer padding[8];
};

// The operators of the WHERE and HAVING operator menus, in menu order.
#define CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_SQL_OPERATION_LIST_LENGTH 14
extern const gchar* const CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_SQL_OPERATION_LIST[];

CorvaneInterfaceBuilderExpressionView* corvane_interface_builder_expression_view_new(void);
CorvaneInterfaceBuilderExpressionView* corvane_interface_builder_expression_view_construct(GType object_type);

// Keeps the connection (held until finalization) and initializes the value popover with it.
void corvane_interface_builder_expression_view_initialize(CorvaneInterfaceBuilderExpressionView* self,
                                                          CorvaneBrennicContractsDatabaseIConnection* connection, gboolean is_from);
// The clause text (a new string); the base gives "".
gchar* corvane_interface_builder_expression_view_expression(CorvaneInterfaceBuilderExpressionView* self);
void corvane_interface_builder_expression_view_create_empty_row(CorvaneInterfaceBuilderExpressionView* self);
// A new action box: "+" (insert expression) and "()" (insert bracket).
GtkBox* corvane_interface_builder_expression_view_build_action_box(CorvaneInterfaceBuilderExpressionView* self);
void corvane_interface_builder_expression_view_build_expression_widgets(CorvaneInterfaceBuilderExpressionView* self, GtkBox* box,
                                                                        const gchar* expr_value, gboolean is_custom);
// Adds what joins the row of `box` to the next one; TRUE when that took a row of its own.
gboolean corvane_interface_builder_expression_view_build_join_widgets(CorvaneInterfaceBuilderExpressionView* self, GtkBox* box);
void corvane_interface_builder_expression_view_show_context_menu(CorvaneInterfaceBuilderExpressionView* self, gdouble x, gdouble y);
void corvane_interface_builder_expression_view_listbox_expression_clicked_handler(CorvaneInterfaceBuilderExpressionView* self,
                                                                                  GtkGestureClick* gesture, gint n_press, gdouble x,
                                                                                  gdouble y);
void corvane_interface_builder_expression_view_action_insert_expression_clicked(CorvaneInterfaceBuilderExpressionView* self,
                                                                                GtkButton* sender);
void corvane_interface_builder_expression_view_expression_name_clicked(CorvaneInterfaceBuilderExpressionView* self, GtkButton* sender);
void corvane_interface_builder_expression_view_expression_operator_clicked(CorvaneInterfaceBuilderExpressionView* self, GtkButton* sender);
void corvane_interface_builder_expression_view_expression_value_clicked(CorvaneInterfaceBuilderExpressionView* self, GtkButton* sender);
void corvane_interface_builder_expression_view_value_completed_handler(CorvaneInterfaceBuilderExpressionView* self, GtkWidget* target);

gboolean corvane_interface_builder_expression_view_get_dirty(CorvaneInterfaceBuilderExpressionView* self);
// Borrowed.
CorvaneInterfaceBuilderPopoverValues* corvane_interface_builder_expression_view_get_values(CorvaneInterfaceBuilderExpressionView* self);
GtkListBox* corvane_interface_builder_expression_view_get_listbox(CorvaneInterfaceBuilderExpressionView* self);
// Sets dirty and emits "changed".
void corvane_interface_builder_expression_view_make_dirty(CorvaneInterfaceBuilderExpressionView* self);

// Row operations. Those that act on the current row (set by the last right-click on the list or the
// last "+" or "()" of an action box) do nothing without one; a current row that is selected stands
// for the whole selection where the operation takes blocks.
void corvane_interface_builder_expression_view_insert_expression(CorvaneInterfaceBuilderExpressionView* self, const gchar* expr_value,
                                                                 gboolean is_custom);
void corvane_interface_builder_expression_view_insert_bracket(CorvaneInterfaceBuilderExpressionView* self);
// Inserts a "(" row, an inner row (margin + 30) with an action box and a ")" row ending with
// `widget` (may be NULL) after the row at `index`.
void corvane_interface_builder_expression_view_create_bracket_rows(CorvaneInterfaceBuilderExpressionView* self, gint index, gint margin,
                                                                   GtkWidget* widget);
void corvane_interface_builder_expression_view_remove_rows(CorvaneInterfaceBuilderExpressionView* self);
void corvane_interface_builder_expression_view_remove_rows_all(CorvaneInterfaceBuilderExpressionView* self);
void corvane_interface_builder_expression_view_move_rows_up(CorvaneInterfaceBuilderExpressionView* self);
void corvane_interface_builder_expression_view_move_rows_down(CorvaneInterfaceBuilderExpressionView* self);
void corvane_interface_builder_expression_view_group_rows(CorvaneInterfaceBuilderExpressionView* self);
void corvane_interface_builder_expression_view_ungroup_rows(CorvaneInterfaceBuilderExpressionView* self);
void corvane_interface_builder_expression_view_toggle_negator(CorvaneInterfaceBuilderExpressionView* self);
void corvane_interface_builder_expression_view_toggle_distinct(CorvaneInterfaceBuilderExpressionView* self);

// Applies the value popover's result to `target` (a button or an entry; NULL inserts it as rows).
void corvane_interface_builder_expression_view_assign_or_insert_expression(CorvaneInterfaceBuilderExpressionView* self, GtkWidget* target);
// Opens the value popover under `sender` for `target` (may be NULL) on `page_name` (NULL: the
// identifier page), with the aggregate row when `show_additional`.
void corvane_interface_builder_expression_view_show_popover_values(CorvaneInterfaceBuilderExpressionView* self, GtkWidget* sender,
                                                                   GtkWidget* target, const gchar* page_name, gboolean show_additional);
// A new menu of `labels`, item i applying `targets[i]` through "builder.apply-label".
GMenu* corvane_interface_builder_expression_view_create_menu_model(CorvaneInterfaceBuilderExpressionView* self, const gchar* const* labels,
                                                                   gint labels_length, const gchar* const* targets, gint targets_length);
// The menu model `menu_name` of the builder file at `resource_path` (a new reference), or NULL.
GMenuModel* corvane_interface_builder_expression_view_create_context_menu(CorvaneInterfaceBuilderExpressionView* self,
                                                                          const gchar* resource_path, const gchar* menu_name);
// Pops `menu_model` up at the pointer; `sender` is stored on the list as "TARGET" for the menu's
// "builder.apply-label".
void corvane_interface_builder_expression_view_show_menu_at_pointer(CorvaneInterfaceBuilderExpressionView* self, GtkWidget* sender,
                                                                    GMenuModel* menu_model);

gboolean corvane_interface_builder_expression_view_listbox_expression_keypress_handler(CorvaneInterfaceBuilderExpressionView* self,
                                                                                       GtkEventControllerKey* controller, guint keyval,
                                                                                       guint keycode, GdkModifierType state);
void corvane_interface_builder_expression_view_action_insert_bracket_clicked(CorvaneInterfaceBuilderExpressionView* self, GtkButton* button);
// For an entry whose icon opens the value popover on its "customize" page for that entry.
void corvane_interface_builder_expression_view_entry_icon_press_handler(CorvaneInterfaceBuilderExpressionView* self, GtkEntry* entry,
                                                                       GtkEntryIconPosition icon_pos, GdkEvent* event);

G_END_DECLS

#ifdef __cplusplus
#include <string>
#include <vector>

// What the clause views share with their base (internal to libquillet).
namespace corvane::builder {

using View = CorvaneInterfaceBuilderExpressionView;
using CompletedHandler = void (*)(View* view, GtkWidget* target);

// Connects `handler` to the value popover's "completed" for one use: it is disconnected by
// disconnect_completed, and in any case when the popover closes.
void connect_completed(View* view, CompletedHandler handler);
void disconnect_completed(View* view);
// The translated "Customize": the title of the popover's typed-text page.
const char* customize_title(View* view);
// The connection given to initialize (borrowed; NULL before).
CorvaneBrennicContractsDatabaseIConnection* connection_of(View* view);
GtkListBoxRow* current_row(View* view);
void set_current_row(View* view, GtkListBoxRow* row);

// Buttons whose click runs the view's handler of that role.
enum class Role { Name, Operator, Value, Connect, Prefix, Bracket, Insert, InsertBracket };
GtkWidget* role_button(View* view, Role role, const std::string& label, const char* identity, const char* css_class);
// The action box of the list views: "+" alone.
GtkBox* insert_only_action_box(View* view);
// A new "AND" connector that toggles with "OR".
GtkWidget* connector_button(View* view);
// A new clause row (a horizontal box with spacing 5) with the given start margin.
GtkListBoxRow* new_row(gint margin, GtkBox** box);

// Loads the clause's context menu `menu_name` from the builder's menus once, and pops it up at
// (x, y) of the list.
void show_clause_menu(View* view, const char* menu_name, gdouble x, gdouble y);
// Every row of the list, popover rows included, in order.
std::vector<GtkListBoxRow*> all_rows(View* view);

// The buttons a condition clause (WHERE, HAVING) writes, one list per row that writes any, as
// (identity, label) pairs in order. Only conditions that can run are written: a condition whose
// value is still a placeholder is left out (an operator that takes no value, IS NULL and IS NOT NULL,
// leaves the placeholder out instead), and so is a group left without conditions, a NOT with
// nothing to negate and a ")" without its "(" ("(" without its ")" is closed at the group's end).
// A condition or group keeps the connector written after it, or "AND" when it has none; one left
// out takes its connector along, and the last of its level writes none.
using Written = std::vector<std::pair<std::string, std::string>>;
std::vector<Written> condition_rows(View* view);

}  // namespace corvane::builder
#endif
