#include "Interface/Objects/Content/content_builder.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Supports/Database/postgre_sql_statement.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/file_dialog.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Objects/Content/content_sql.hpp"

using corvane::CString;
using CStringV = corvane::StrV;
using corvane::Error;
using corvane::Ref;
namespace content = corvane::quillet::content;

struct CorvaneInterfaceObjectsContentBuilderPrivate {
    Ref<GMenu> where_columns;
    Ref<GMenu> order_columns;
    Ref<GMenu> operator_menu;
    Ref<GSimpleActionGroup> actions;
    Ref<CorvaneBrennicContractsDatabaseIStatement> statement;
    GtkWidget* where_popover = nullptr;  // parented to the WHERE list
    GtkWidget* order_popover = nullptr;  // parented to the ORDER list
    Ref<GtkWidget> where_add;            // the "+" and "()" box, at the end of the WHERE list's last row
    Ref<GtkWidget> order_add;            // the ORDER list's "+" button
    std::string columns, wheres, orders;
    gint limit = -1;
    gint brackets = 0;
    std::vector<std::string> names;
    std::map<std::string, CorvaneProvidersContractsDataType> kinds;  // of the table's columns, by name
    corvane::values::MoneyFormat money;  // of the page's session, for the amounts typed
    std::string refusal;                 // of the WHERE text built last
};

namespace {
enum { PROP_0, PROP_EDITOR, PROP_COLUMNS, PROP_WHERES, PROP_ORDERS, PROP_LIMIT, N_PROPS };
GParamSpec* props[N_PROPS];
enum { SIGNAL_DATA_EXPORT, SIGNAL_DATA_IMPORT, SIGNAL_SQL_CHANGED, N_SIGNALS };
guint signals[N_SIGNALS];

constexpr const char* kBracket = "content-bracket";
}  // namespace

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsContentBuilder, corvane_interface_objects_content_builder, GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsContentBuilder, corvane_interface_objects_content_builder)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_CONTENT_BUILDER(o)

namespace {
using Self = CorvaneInterfaceObjectsContentBuilder;

// --- Widgets of the rows ----------------------------------------------------------------------------

GtkWidget* expression_button(const char* label) {
    GtkWidget* button = gtk_button_new_with_label(label);
    gtk_widget_add_css_class(button, "list-expression-button");
    return button;
}

// A button whose every click switches its label between two texts.
GtkWidget* switching_button(const char* first, const char* second) {
    GtkWidget* button = expression_button(first);
    corvane::on(button, "clicked", [a = std::string(first), b = std::string(second)](GtkButton* self) {
        gtk_button_set_label(self, a == corvane::str_or(gtk_button_get_label(self)) ? b.c_str() : a.c_str());
    });
    return button;
}

GtkWidget* active_check() {
    GtkWidget* check = gtk_check_button_new();
    gtk_check_button_set_active(GTK_CHECK_BUTTON(check), TRUE);
    return check;
}

int widgets_in(GtkWidget* box) {
    int n = 0;
    for (GtkWidget* w = gtk_widget_get_first_child(box); w; w = gtk_widget_get_next_sibling(w)) ++n;
    return n;
}

// The rows of a list that are ordinary rows (not the holder of a popover).
std::vector<GtkListBoxRow*> rows_of(GtkListBox* list) {
    std::vector<GtkListBoxRow*> out;
    for (GtkWidget* w = gtk_widget_get_first_child(GTK_WIDGET(list)); w; w = gtk_widget_get_next_sibling(w)) {
        if (!GTK_IS_LIST_BOX_ROW(w)) continue;
        GtkWidget* child = gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(w));
        if (child && GTK_IS_POPOVER(child)) continue;
        out.push_back(GTK_LIST_BOX_ROW(w));
    }
    return out;
}

// Appends a row holding a new horizontal box, and gives the box.
GtkWidget* new_row(GtkListBox* list) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_list_box_append(list, box);
    return box;
}

// Takes a widget out of the box that holds it (it stays alive through the caller's reference).
void take_out(GtkWidget* widget) {
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (parent && GTK_IS_BOX(parent)) gtk_box_remove(GTK_BOX(parent), widget);
}

// The row (list row) that holds `widget`, or NULL.
GtkListBoxRow* row_holding(GtkWidget* widget) {
    GtkWidget* w = widget ? gtk_widget_get_ancestor(widget, GTK_TYPE_LIST_BOX_ROW) : nullptr;
    return w ? GTK_LIST_BOX_ROW(w) : nullptr;
}

std::string default_column(Self* self, GtkListBox* list) {
    auto* p = priv(self);
    gint n = corvane_interface_objects_content_builder_list_children_count(self, list);
    if (n >= 1 && size_t(n) < p->names.size()) return p->names[size_t(n - 1)];
    return "id";
}

// Shows `menu` in `popover`, pointing at `area` (in the coordinates of the popover's list).
void popup(GtkWidget* popover, GMenuModel* menu, const graphene_rect_t& area) {
    gtk_popover_menu_set_menu_model(GTK_POPOVER_MENU(popover), menu);
    GdkRectangle rect{gint(area.origin.x), gint(area.origin.y), gint(area.size.width), gint(area.size.height)};
    gtk_popover_set_pointing_to(GTK_POPOVER(popover), &rect);
    gtk_popover_popup(GTK_POPOVER(popover));
}

// A click on a column or operator button: remembered on its list under `key`, then the menu at it.
void remember_and_popup(GtkWidget* button, GtkListBox* list, const char* key, GtkWidget* popover, GMenuModel* menu) {
    g_object_set_data_full(G_OBJECT(list), key, g_object_ref(button), g_object_unref);
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(button, GTK_WIDGET(list), &bounds)) return;
    popup(popover, menu, bounds);
}

// --- WHERE rows -------------------------------------------------------------------------------------

GtkWidget* where_connector() { return switching_button("AND", "OR"); }

void where_plus_clicked(GtkButton*, Self* self);
void where_bracket_clicked(GtkButton*, Self* self);

void add_condition(Self* self) {
    auto* p = priv(self);
    GtkWidget* row = gtk_widget_get_parent(p->where_add.get());
    if (!row) return;
    take_out(p->where_add.get());
    GtkWidget* target = row;
    if (gtk_widget_get_first_child(row)) {
        // A bracket just opened needs no connector before the condition inside it.
        if (!(widgets_in(row) == 2 && p->brackets % 2 == 1)) gtk_box_append(GTK_BOX(row), where_connector());
        target = new_row(self->listbox_where);
    }
    std::string column = default_column(self, self->listbox_where);
    GtkWidget* column_button = expression_button(column.c_str());
    corvane::on(column_button, "clicked", [self](GtkButton* b) {
        remember_and_popup(GTK_WIDGET(b), self->listbox_where, "WHERE", priv(self)->where_popover,
                           G_MENU_MODEL(priv(self)->where_columns.get()));
    });
    GtkWidget* operator_button = expression_button("=");
    corvane::on(operator_button, "clicked", [self](GtkButton* b) {
        remember_and_popup(GTK_WIDGET(b), self->listbox_where, "OPERATOR", priv(self)->where_popover,
                           G_MENU_MODEL(priv(self)->operator_menu.get()));
    });
    GtkWidget* entry = gtk_entry_new();
    gtk_widget_add_css_class(entry, "list-entry");
    // Enter in a value applies the filter, as Execute does.
    corvane::on(entry, "activate", [self](GtkEntry*) { g_signal_emit(self, signals[SIGNAL_SQL_CHANGED], 0); });
    gtk_box_append(GTK_BOX(target), active_check());
    gtk_box_append(GTK_BOX(target), column_button);
    gtk_box_append(GTK_BOX(target), operator_button);
    gtk_box_append(GTK_BOX(target), entry);
    gtk_box_append(GTK_BOX(target), p->where_add.get());
}

void add_bracket(Self* self) {
    auto* p = priv(self);
    GtkWidget* row = gtk_widget_get_parent(p->where_add.get());
    if (!row) return;
    const char* text = p->brackets % 2 == 0 ? "(" : ")";
    take_out(p->where_add.get());
    GtkWidget* bracket = switching_button("(", ")");
    gtk_button_set_label(GTK_BUTTON(bracket), text);
    g_object_set_data(G_OBJECT(bracket), kBracket, GINT_TO_POINTER(1));
    if (gtk_widget_get_first_child(row)) {
        if (g_str_equal(text, "(")) gtk_box_append(GTK_BOX(row), where_connector());
        GtkWidget* next = new_row(self->listbox_where);
        gtk_box_append(GTK_BOX(next), active_check());
        gtk_box_append(GTK_BOX(next), bracket);
        gtk_box_append(GTK_BOX(next), p->where_add.get());
    } else {
        gtk_box_append(GTK_BOX(row), active_check());
        gtk_box_append(GTK_BOX(row), bracket);
        gtk_box_append(GTK_BOX(new_row(self->listbox_where)), p->where_add.get());
    }
    p->brackets++;
}

void where_plus_clicked(GtkButton*, Self* self) { add_condition(self); }
void where_bracket_clicked(GtkButton*, Self* self) { add_bracket(self); }

// The WHERE rows as texts: for each row whose box starts with a check button, the widgets after it
// as far as they are of the expected kinds (column button, operator button, value entry, connector).
std::vector<content::WhereRow> where_rows(Self* self) {
    std::vector<content::WhereRow> out;
    for (GtkListBoxRow* row : rows_of(self->listbox_where)) {
        GtkWidget* box = gtk_list_box_row_get_child(row);
        if (!box || !GTK_IS_BOX(box)) continue;
        GtkWidget* check = gtk_widget_get_first_child(box);
        if (!check || !GTK_IS_CHECK_BUTTON(check)) continue;
        content::WhereRow item;
        item.active = gtk_check_button_get_active(GTK_CHECK_BUTTON(check));
        GtkWidget* w = gtk_widget_get_next_sibling(check);
        for (int i = 0; i < 4 && w; ++i, w = gtk_widget_get_next_sibling(w)) {
            bool entry = i == 2;
            if (entry ? !GTK_IS_ENTRY(w) : !GTK_IS_BUTTON(w)) break;
            if (i == 0) item.bracket = g_object_get_data(G_OBJECT(w), kBracket) != nullptr;
            item.parts.emplace_back(entry ? gtk_editable_get_text(GTK_EDITABLE(w)) : corvane::str_or(gtk_button_get_label(GTK_BUTTON(w))));
        }
        out.push_back(std::move(item));
    }
    return out;
}

// --- ORDER rows -------------------------------------------------------------------------------------

void add_order(Self* self) {
    auto* p = priv(self);
    GtkWidget* row = gtk_widget_get_parent(p->order_add.get());
    if (!row) return;
    take_out(p->order_add.get());
    GtkWidget* target = gtk_widget_get_first_child(row) ? new_row(self->listbox_order) : row;
    std::string column = default_column(self, self->listbox_order);
    GtkWidget* column_button = expression_button(column.c_str());
    corvane::on(column_button, "clicked", [self](GtkButton* b) {
        remember_and_popup(GTK_WIDGET(b), self->listbox_order, "ORDER", priv(self)->order_popover,
                           G_MENU_MODEL(priv(self)->order_columns.get()));
    });
    gtk_box_append(GTK_BOX(target), active_check());
    gtk_box_append(GTK_BOX(target), column_button);
    gtk_box_append(GTK_BOX(target), switching_button("ASC", "DESC"));
    gtk_box_append(GTK_BOX(target), p->order_add.get());
}

std::vector<content::OrderRow> order_rows(Self* self) {
    std::vector<content::OrderRow> out;
    for (GtkListBoxRow* row : rows_of(self->listbox_order)) {
        GtkWidget* box = gtk_list_box_row_get_child(row);
        if (!box || !GTK_IS_BOX(box)) continue;
        GtkWidget* check = gtk_widget_get_first_child(box);
        if (!check || !GTK_IS_CHECK_BUTTON(check)) continue;
        GtkWidget* column = gtk_widget_get_next_sibling(check);
        GtkWidget* direction = column ? gtk_widget_get_next_sibling(column) : nullptr;
        if (!column || !direction || !GTK_IS_BUTTON(column) || !GTK_IS_BUTTON(direction)) continue;
        out.push_back({bool(gtk_check_button_get_active(GTK_CHECK_BUTTON(check))), corvane::str_or(gtk_button_get_label(GTK_BUTTON(column))),
                       corvane::str_or(gtk_button_get_label(GTK_BUTTON(direction)))});
    }
    return out;
}

// --- Deleting rows ----------------------------------------------------------------------------------

// Removes the selected row (or every row), keeping the list's add control: when its row goes, or the
// list is left without rows, a new empty row takes it.
void delete_rows(Self* self, GtkListBox* list, GtkWidget* add, bool all) {
    std::vector<GtkListBoxRow*> doomed;
    if (all) {
        doomed = rows_of(list);
    } else if (GtkListBoxRow* selected = gtk_list_box_get_selected_row(list)) {
        doomed.push_back(selected);
    } else {
        return;
    }
    bool lost_add = false;
    for (GtkListBoxRow* row : doomed) {
        if (row_holding(add) == row) {
            take_out(add);
            lost_add = true;
        }
        gtk_list_box_remove(list, GTK_WIDGET(row));
    }
    if (lost_add || rows_of(list).empty()) {
        if (list == self->listbox_where) corvane_interface_objects_content_builder_listbox_where_create_empty_row(self);
        else corvane_interface_objects_content_builder_listbox_order_create_empty_row(self);
    }
}

// --- Actions ----------------------------------------------------------------------------------------

void set_remembered_label(GtkListBox* list, const char* key, GVariant* parameter) {
    auto* button = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(list), key));
    if (!button || !parameter || !g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING)) return;
    gtk_button_set_label(GTK_BUTTON(button), g_variant_get_string(parameter, nullptr));
}

void action_where_operator(GSimpleAction*, GVariant* parameter, gpointer data) {
    // Operators are written into the SQL as they stand: only the menu's own are taken.
    if (!parameter || !g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING)) return;
    const auto& ops = content::operators();
    if (std::find(ops.begin(), ops.end(), g_variant_get_string(parameter, nullptr)) == ops.end()) return;
    set_remembered_label(SELF(data)->listbox_where, "OPERATOR", parameter);
}
void action_where_column(GSimpleAction*, GVariant* parameter, gpointer data) {
    set_remembered_label(SELF(data)->listbox_where, "WHERE", parameter);
}
void action_order_column(GSimpleAction*, GVariant* parameter, gpointer data) {
    set_remembered_label(SELF(data)->listbox_order, "ORDER", parameter);
}
void action_where_delete(GSimpleAction*, GVariant*, gpointer data) {
    delete_rows(SELF(data), SELF(data)->listbox_where, priv(SELF(data))->where_add.get(), false);
}
void action_where_delete_all(GSimpleAction*, GVariant*, gpointer data) {
    delete_rows(SELF(data), SELF(data)->listbox_where, priv(SELF(data))->where_add.get(), true);
}
void action_order_delete(GSimpleAction*, GVariant*, gpointer data) {
    delete_rows(SELF(data), SELF(data)->listbox_order, priv(SELF(data))->order_add.get(), false);
}
void action_order_delete_all(GSimpleAction*, GVariant*, gpointer data) {
    delete_rows(SELF(data), SELF(data)->listbox_order, priv(SELF(data))->order_add.get(), true);
}

const GActionEntry kActions[] = {
    {"where-operator", action_where_operator, "s", nullptr, nullptr, {}},
    {"where-column", action_where_column, "s", nullptr, nullptr, {}},
    {"order-column", action_order_column, "s", nullptr, nullptr, {}},
    {"listbox-where-delete", action_where_delete, nullptr, nullptr, nullptr, {}},
    {"listbox-where-delete-all", action_where_delete_all, nullptr, nullptr, nullptr, {}},
    {"listbox-order-delete", action_order_delete, nullptr, nullptr, nullptr, {}},
    {"listbox-order-delete-all", action_order_delete_all, nullptr, nullptr, nullptr, {}},
};

// --- Template callbacks -----------------------------------------------------------------------------

// The browser's divider follows the builder: the toolbar alone, or the toolbar and the open page.
void move_divider(Self* self) {
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(self));
    if (!parent || !GTK_IS_PANED(parent)) return;
    gint position = corvane_interface_objects_content_builder_get_toolbar_height(self);
    if (gtk_widget_get_visible(GTK_WIDGET(self->stack_customize))) {
        gint natural = 0;
        gtk_widget_measure(GTK_WIDGET(self->stack_customize), GTK_ORIENTATION_VERTICAL, gtk_widget_get_width(GTK_WIDGET(self)),
                           nullptr, &natural, nullptr, nullptr);
        position += std::max({natural, gtk_widget_get_height(GTK_WIDGET(self->stack_customize)), 160});
    }
    gtk_paned_set_position(GTK_PANED(parent), position);
}

void toolbar_toggle_clicked_handler(GtkToggleButton* button, Self* self) {
    if (!gtk_toggle_button_get_active(button)) return;
    const char* name = gtk_widget_get_name(GTK_WIDGET(button));
    GtkWidget* stack = GTK_WIDGET(self->stack_customize);
    if (gtk_widget_get_visible(stack) && g_strcmp0(gtk_stack_get_visible_child_name(self->stack_customize), name) == 0) {
        gtk_toggle_button_set_active(button, FALSE);
        gtk_widget_set_visible(stack, FALSE);
    } else {
        gtk_widget_set_visible(stack, TRUE);
        gtk_stack_set_visible_child_name(self->stack_customize, name);
    }
    if (g_strcmp0(name, "Preview") == 0) corvane_interface_editor_code_view_select_all(self->view_preview);
    move_divider(self);
}

void btn_execute_clicked_handler(GtkButton*, Self* self) { g_signal_emit(self, signals[SIGNAL_SQL_CHANGED], 0); }

void flowbox_column_pressed_handler(GtkGestureClick* gesture, gint n_press, gdouble, gdouble, Self* self) {
    if (n_press != 2 || gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture)) != GDK_BUTTON_PRIMARY) return;
    for (gint i = 0;; ++i) {
        GtkFlowBoxChild* child = gtk_flow_box_get_child_at_index(self->flowbox_column, i);
        if (!child) break;
        GtkWidget* check = gtk_flow_box_child_get_child(child);
        if (check && GTK_IS_CHECK_BUTTON(check)) gtk_check_button_set_active(GTK_CHECK_BUTTON(check), FALSE);
    }
}

// A secondary click on a list: the row under the pointer becomes the selected one, then the list's menu.
void list_pressed(GtkListBox* list, GtkWidget* popover, GMenuModel* menu, gdouble x, gdouble y) {
    GtkListBoxRow* row = gtk_list_box_get_row_at_y(list, gint(y));
    if (row) gtk_list_box_select_row(list, row);
    popup(popover, menu, GRAPHENE_RECT_INIT(float(x), float(y), 1.f, 1.f));
}

void listbox_where_pressed_handler(GtkGestureClick*, gint, gdouble x, gdouble y, Self* self) {
    list_pressed(self->listbox_where, priv(self)->where_popover, self->menu_listbox_where, x, y);
}

void listbox_order_pressed_handler(GtkGestureClick*, gint, gdouble x, gdouble y, Self* self) {
    list_pressed(self->listbox_order, priv(self)->order_popover, self->menu_listbox_order, x, y);
}

void emit_form(Self* self, guint signal, GtkComboBoxText* combo, GtkEntry* entry) {
    const char* format = gtk_combo_box_get_active_id(GTK_COMBO_BOX(combo));
    g_signal_emit(self, signals[signal], 0, corvane::str_or(format), gtk_editable_get_text(GTK_EDITABLE(entry)));
}

void btn_action_export_clicked_handler(GtkButton*, Self* self) {
    emit_form(self, SIGNAL_DATA_EXPORT, self->combo_export_formats, self->entry_export);
}

void btn_action_import_clicked_handler(GtkButton*, Self* self) {
    emit_form(self, SIGNAL_DATA_IMPORT, self->combo_import_formats, self->entry_import);
}

GtkWindow* window_of(Self* self) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    return root && GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

// The file dialog of a form: the chosen path goes into the entry.
void choose_file(Self* self, GtkComboBoxText* combo, GtkEntry* entry, bool save) {
    auto dialog = corvane::adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), save ? _("Export data to file") : _("Import data from file"));
    corvane_interface_compat_file_dialog_set_accept_label(dialog.get(), save ? _("Save") : _("Open"));
    corvane_interface_compat_file_dialog_set_modal(dialog.get(), TRUE);
    auto filters = corvane::adopt(g_list_store_new(GTK_TYPE_FILE_FILTER));
    auto format = corvane::adopt(gtk_file_filter_new());
    CString label(gtk_combo_box_text_get_active_text(combo));
    const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(combo));
    gtk_file_filter_set_name(format.get(), corvane::str_or(label.get()));
    CString pattern(g_strdup_printf("*.%s", corvane::str_or(id)));
    gtk_file_filter_add_pattern(format.get(), pattern.get());
    auto all = corvane::adopt(gtk_file_filter_new());
    gtk_file_filter_set_name(all.get(), _("All files"));
    gtk_file_filter_add_pattern(all.get(), "*");
    g_list_store_append(filters.get(), format.get());
    g_list_store_append(filters.get(), all.get());
    corvane_interface_compat_file_dialog_set_filters(dialog.get(), G_LIST_MODEL(filters.get()));
    corvane_interface_compat_file_dialog_set_default_filter(dialog.get(), format.get());
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    auto folder = corvane::adopt(g_file_new_for_path(documents ? documents : g_get_home_dir()));
    corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), folder.get());

    struct Call {
        Ref<Self> self;
        Ref<GtkEntry> entry;
        bool save;
    };
    auto done = [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        auto* d = CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source);
        Error error;
        auto file = corvane::adopt(call->save ? corvane_interface_compat_file_dialog_save_finish(d, result, error.out())
                                              : corvane_interface_compat_file_dialog_open_finish(d, result, error.out()));
        if (file) {
            CString path(g_file_get_path(file.get()));
            if (path) gtk_editable_set_text(GTK_EDITABLE(call->entry.get()), path.get());
            return;
        }
        if (!error || error->domain != CORVANE_INTERFACE_COMPAT_DIALOG_ERROR || error->code != CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED)
            return;  // dismissed or cancelled: nothing changes
        const char* format = call->save ? _("Failed to save the file: %s") : _("Failed to open the file: %s");
        CString text(g_strdup_printf(format, error->message));
        corvane::ui::main_log(corvane::ui::LogLevel::Error, "%s", text.get());
        auto alert = corvane::adopt(corvane_interface_compat_alert_dialog_new(text.get()));
        corvane_interface_compat_alert_dialog_show(alert.get(), window_of(call->self.get()));
    };
    auto* call = new Call{corvane::retain(self), corvane::retain(entry), save};
    if (save) corvane_interface_compat_file_dialog_save(dialog.get(), window_of(self), nullptr, done, call);
    else corvane_interface_compat_file_dialog_open(dialog.get(), window_of(self), nullptr, done, call);
}

void entry_export_icon_release_handler(GtkEntry*, GtkEntryIconPosition position, Self* self) {
    if (position == GTK_ENTRY_ICON_SECONDARY) choose_file(self, self->combo_export_formats, self->entry_export, true);
}

void entry_import_icon_release_handler(GtkEntry*, GtkEntryIconPosition position, Self* self) {
    if (position == GTK_ENTRY_ICON_SECONDARY) choose_file(self, self->combo_import_formats, self->entry_import, false);
}

void rebuild_columns(Self* self) {
    std::vector<std::string> chosen;
    for (gint i = 0;; ++i) {
        GtkFlowBoxChild* child = gtk_flow_box_get_child_at_index(self->flowbox_column, i);
        if (!child) break;
        GtkWidget* check = gtk_flow_box_child_get_child(child);
        if (check && GTK_IS_CHECK_BUTTON(check) && gtk_check_button_get_active(GTK_CHECK_BUTTON(check)))
            chosen.emplace_back(corvane::str_or(gtk_check_button_get_label(GTK_CHECK_BUTTON(check))));
    }
    priv(self)->columns = content::columns_text(priv(self)->statement.get(), chosen);
}

GtkWidget* make_popover(GtkListBox* list) {
    GtkWidget* popover = gtk_popover_menu_new_from_model(nullptr);
    gtk_popover_set_autohide(GTK_POPOVER(popover), TRUE);
    gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
    gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
    gtk_widget_set_parent(popover, GTK_WIDGET(list));
    return popover;
}

}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_EDITOR: g_value_set_object(value, self->view_preview); break;
    case PROP_COLUMNS: g_value_set_string(value, corvane_interface_objects_content_builder_get_columns(self)); break;
    case PROP_WHERES: g_value_set_string(value, corvane_interface_objects_content_builder_get_wheres(self)); break;
    case PROP_ORDERS: g_value_set_string(value, corvane_interface_objects_content_builder_get_orders(self)); break;
    case PROP_LIMIT: g_value_set_int(value, corvane_interface_objects_content_builder_get_limit(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_LIMIT: corvane_interface_objects_content_builder_set_limit(SELF(obj), g_value_get_int(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    auto* p = priv(self);
    for (GtkWidget** popover : {&p->where_popover, &p->order_popover}) {
        if (*popover) gtk_widget_unparent(*popover);
        *popover = nullptr;
    }
    if (self->listbox_where) {
        g_object_set_data(G_OBJECT(self->listbox_where), "WHERE", nullptr);
        g_object_set_data(G_OBJECT(self->listbox_where), "OPERATOR", nullptr);
    }
    if (self->listbox_order) g_object_set_data(G_OBJECT(self->listbox_order), "ORDER", nullptr);
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_BUILDER);
    p->where_add.reset();
    p->order_add.reset();
    G_OBJECT_CLASS(corvane_interface_objects_content_builder_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_content_builder_parent_class)->finalize(obj);
}

static void corvane_interface_objects_content_builder_class_init(CorvaneInterfaceObjectsContentBuilderClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;

    auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    props[PROP_EDITOR] = g_param_spec_object("editor", nullptr, nullptr, CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, ro);
    props[PROP_COLUMNS] = g_param_spec_string("columns", nullptr, nullptr, "*", ro);
    props[PROP_WHERES] = g_param_spec_string("wheres", nullptr, nullptr, "", ro);
    props[PROP_ORDERS] = g_param_spec_string("orders", nullptr, nullptr, "", ro);
    props[PROP_LIMIT] = g_param_spec_int("limit", nullptr, nullptr, G_MININT, G_MAXINT, 0,
                                         GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);

    signals[SIGNAL_DATA_EXPORT] = g_signal_new("data-export", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                               nullptr, G_TYPE_NONE, 2, G_TYPE_STRING, G_TYPE_STRING);
    signals[SIGNAL_DATA_IMPORT] = g_signal_new("data-import", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                               nullptr, G_TYPE_NONE, 2, G_TYPE_STRING, G_TYPE_STRING);
    signals[SIGNAL_SQL_CHANGED] = g_signal_new("sql-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                               nullptr, G_TYPE_NONE, 0);

    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Content/builder.ui");
#define CHILD(name) gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsContentBuilder, name)
    CHILD(toolbar);
    CHILD(stack_customize);
    CHILD(listbox_where);
    CHILD(listbox_order);
    CHILD(flowbox_column);
    CHILD(entry_limit);
    CHILD(combo_export_formats);
    CHILD(entry_export);
    CHILD(btn_action_export);
    CHILD(combo_import_formats);
    CHILD(entry_import);
    CHILD(btn_action_import);
    CHILD(btn_execute);
    CHILD(view_preview);
    CHILD(menu_listbox_where);
    CHILD(menu_listbox_order);
#undef CHILD
#define CALLBACK(name) gtk_widget_class_bind_template_callback_full(wc, #name, G_CALLBACK(name))
    CALLBACK(toolbar_toggle_clicked_handler);
    CALLBACK(btn_execute_clicked_handler);
    CALLBACK(flowbox_column_pressed_handler);
    CALLBACK(listbox_where_pressed_handler);
    CALLBACK(listbox_order_pressed_handler);
    CALLBACK(btn_action_export_clicked_handler);
    CALLBACK(btn_action_import_clicked_handler);
    CALLBACK(entry_export_icon_release_handler);
    CALLBACK(entry_import_icon_release_handler);
#undef CALLBACK
}

static void corvane_interface_objects_content_builder_init(Self* self) {
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    p->statement = corvane::adopt(
        CORVANE_BRENNIC_CONTRACTS_DATABASE_ISTATEMENT(corvane_brennic_supports_database_postgre_sql_statement_new()));

    // The context popovers, pointed at a row's button or at the click.
    p->where_popover = make_popover(self->listbox_where);
    p->order_popover = make_popover(self->listbox_order);

    p->actions = corvane::adopt(g_simple_action_group_new());
    g_action_map_add_action_entries(G_ACTION_MAP(p->actions.get()), kActions, G_N_ELEMENTS(kActions), self);
    gtk_widget_insert_action_group(GTK_WIDGET(self), "contentbuilder", G_ACTION_GROUP(p->actions.get()));

    const struct { const char* id; const char* label; } formats[] = {
        {"csv", N_("Comma seperated values")}, {"tsv", N_("Tab separated values")},     {"json", N_("JavaScript Object Notation")},
        {"sql", N_("SQL Insert Statements")},  {"html", N_("W3C HTML Format")},         {"xml", N_("W3C XML Format")},
        {"md", N_("Markdown Format")},
    };
    for (const auto& f : formats) {
        gtk_combo_box_text_append(self->combo_export_formats, f.id, _(f.label));
        if (g_str_equal(f.id, "csv") || g_str_equal(f.id, "tsv") || g_str_equal(f.id, "json") || g_str_equal(f.id, "xml"))
            gtk_combo_box_text_append(self->combo_import_formats, f.id, _(f.label));
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(self->combo_export_formats), 0);
    gtk_combo_box_set_active(GTK_COMBO_BOX(self->combo_import_formats), 0);

    // The add controls, moved from row to row.
    GtkWidget* add = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    GtkWidget* plus = expression_button("+");
    GtkWidget* bracket = expression_button("()");
    gtk_widget_set_size_request(plus, 20, -1);
    gtk_widget_set_size_request(bracket, 20, -1);
    g_signal_connect(plus, "clicked", G_CALLBACK(where_plus_clicked), self);
    g_signal_connect(bracket, "clicked", G_CALLBACK(where_bracket_clicked), self);
    gtk_box_append(GTK_BOX(add), plus);
    gtk_box_append(GTK_BOX(add), bracket);
    p->where_add = corvane::adopt(GTK_WIDGET(g_object_ref_sink(add)));
    GtkWidget* order_plus = expression_button("+");
    gtk_widget_set_size_request(order_plus, 20, -1);
    corvane::on(order_plus, "clicked", [self](GtkButton*) { add_order(self); });
    p->order_add = corvane::adopt(GTK_WIDGET(g_object_ref_sink(order_plus)));

    gtk_stack_set_visible_child_name(self->stack_customize, "Column");
    corvane_interface_objects_content_builder_listbox_where_create_empty_row(self);
    corvane_interface_objects_content_builder_listbox_order_create_empty_row(self);
    gtk_widget_set_visible(GTK_WIDGET(self->stack_customize), FALSE);

    p->where_columns = corvane::adopt(g_menu_new());
    p->order_columns = corvane::adopt(g_menu_new());
    p->operator_menu = corvane::adopt(g_menu_new());
    for (const auto& op : content::operators()) {
        auto item = corvane::adopt(g_menu_item_new(op.c_str(), nullptr));
        g_menu_item_set_action_and_target_value(item.get(), "contentbuilder.where-operator", g_variant_new_string(op.c_str()));
        g_menu_append_item(p->operator_menu.get(), item.get());
    }
}

CorvaneInterfaceObjectsContentBuilder* corvane_interface_objects_content_builder_new(void) {
    return SELF(g_object_new(CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_BUILDER, nullptr));
}

#define CHECK(self) g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_CONTENT_BUILDER(self))
#define CHECK_VAL(self, v) g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_CONTENT_BUILDER(self), v)

void corvane_interface_objects_content_builder_initialize(Self* self, CorvaneBrennicMetaModelMetaTable* table) {
    CHECK(self);
    g_return_if_fail(table != NULL);
    auto* p = priv(self);
    g_menu_remove_all(p->where_columns.get());
    g_menu_remove_all(p->order_columns.get());
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(table);
    for (gint i = 0, n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns)); i < n; ++i) {
        auto column = corvane::adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        std::string name = corvane::str_or(corvane_brennic_meta_model_meta_object_get_name(column.get()));
        p->names.push_back(name);
        if (CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(column.get()))
            p->kinds[name] = corvane_brennic_meta_model_meta_column_get_data_type(CORVANE_BRENNIC_META_MODEL_META_COLUMN(column.get()));
        GtkWidget* check = gtk_check_button_new_with_label(name.c_str());
        gtk_check_button_set_use_underline(GTK_CHECK_BUTTON(check), FALSE);
        corvane::on(check, "toggled", [self](GtkCheckButton*) { rebuild_columns(self); });
        gtk_flow_box_append(self->flowbox_column, check);
        for (GMenu* menu : {p->where_columns.get(), p->order_columns.get()}) {
            // Menu labels read "_" as a mnemonic mark: doubled, a name with underscores shows as it is.
            CStringV parts(g_strsplit(name.c_str(), "_", -1));
            CString label(g_strjoinv("__", parts.get()));
            auto item = corvane::adopt(g_menu_item_new(label.get(), nullptr));
            g_menu_item_set_action_and_target_value(item.get(),
                                                    menu == p->where_columns.get() ? "contentbuilder.where-column" : "contentbuilder.order-column",
                                                    g_variant_new_string(name.c_str()));
            g_menu_append_item(menu, item.get());
        }
    }
}

const gchar* corvane_interface_objects_content_builder_get_columns(Self* self) {
    CHECK_VAL(self, nullptr);
    const std::string& columns = priv(self)->columns;
    return columns.empty() ? "*" : columns.c_str();
}

const gchar* corvane_interface_objects_content_builder_get_wheres(Self* self) {
    CHECK_VAL(self, nullptr);
    CString text(corvane_interface_objects_content_builder_build_where_expression(self));
    priv(self)->wheres = corvane::str_or(text.get());
    return priv(self)->wheres.c_str();
}

const gchar* corvane_interface_objects_content_builder_get_orders(Self* self) {
    CHECK_VAL(self, nullptr);
    CString text(corvane_interface_objects_content_builder_build_order_expression(self));
    priv(self)->orders = corvane::str_or(text.get());
    return priv(self)->orders.c_str();
}

gint corvane_interface_objects_content_builder_get_limit(Self* self) {
    CHECK_VAL(self, 0);
    auto* p = priv(self);
    const char* text = gtk_editable_get_text(GTK_EDITABLE(self->entry_limit));
    if (std::to_string(p->limit) != text) {
        char* end = nullptr;
        long long value = std::strtoll(text, &end, 10);
        if (end == text) value = 0;
        // An empty entry is the default its placeholder names: every row.
        CString trimmed(g_strstrip(g_strdup(text)));
        if (!*trimmed.get()) value = -1;
        p->limit = gint(std::clamp<long long>(value, G_MININT, G_MAXINT));
    }
    return p->limit;
}

void corvane_interface_objects_content_builder_set_limit(Self* self, gint value) {
    CHECK(self);
    priv(self)->limit = value;
    gtk_editable_set_text(GTK_EDITABLE(self->entry_limit), std::to_string(value).c_str());
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_LIMIT]);
}

CorvaneInterfaceEditorCodeView* corvane_interface_objects_content_builder_get_editor(Self* self) {
    CHECK_VAL(self, nullptr);
    return self->view_preview;
}

gint corvane_interface_objects_content_builder_get_toolbar_height(Self* self) {
    CHECK_VAL(self, 0);
    gint minimum = 0;
    gtk_widget_measure(GTK_WIDGET(self->toolbar), GTK_ORIENTATION_VERTICAL, -1, &minimum, nullptr, nullptr, nullptr);
    return minimum;
}

gchar* corvane_interface_objects_content_builder_build_where_expression(Self* self) {
    CHECK_VAL(self, nullptr);
    auto* p = priv(self);
    return g_strdup(content::where_text(
                        p->statement.get(), where_rows(self),
                        [p](const std::string& name) {
                            auto found = p->kinds.find(name);
                            return found != p->kinds.end() ? found->second : CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UNKNOWN;
                        },
                        p->money, &p->refusal)
                        .c_str());
}

void corvane::quillet::content::set_builder_money_format(Self* self, const values::MoneyFormat& format) {
    CHECK(self);
    priv(self)->money = format;
}

std::string corvane::quillet::content::builder_refusal(Self* self) {
    CHECK_VAL(self, std::string());
    return priv(self)->refusal;
}

gchar* corvane_interface_objects_content_builder_build_order_expression(Self* self) {
    CHECK_VAL(self, nullptr);
    return g_strdup(content::order_text(priv(self)->statement.get(), order_rows(self)).c_str());
}

gint corvane_interface_objects_content_builder_list_children_count(Self* self, GtkListBox* list) {
    CHECK_VAL(self, 0);
    g_return_val_if_fail(GTK_IS_LIST_BOX(list), 0);
    return gint(rows_of(list).size());
}

void corvane_interface_objects_content_builder_listbox_where_create_empty_row(Self* self) {
    CHECK(self);
    take_out(priv(self)->where_add.get());
    gtk_box_append(GTK_BOX(new_row(self->listbox_where)), priv(self)->where_add.get());
}

void corvane_interface_objects_content_builder_listbox_order_create_empty_row(Self* self) {
    CHECK(self);
    take_out(priv(self)->order_add.get());
    gtk_box_append(GTK_BOX(new_row(self->listbox_order)), priv(self)->order_add.get());
}
