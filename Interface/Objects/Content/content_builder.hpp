#pragma once

#include <gtk/gtk.h>
#include "Brennic/Meta/meta_table.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Widgets/toolbar.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_BUILDER (corvane_interface_objects_content_builder_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsContentBuilder, corvane_interface_objects_content_builder, CORVANE_INTERFACE_OBJECTS,
                     CONTENT_BUILDER, GtkBox)

// The panel above the grid of the table-content browser: a toolbar opening seven pages (the columns to
// show, WHERE rows with brackets and AND/OR connectors, ORDER BY rows, the page size, an export and
// an import form, and a preview of the last page query). It turns its rows into three SQL texts
// (column names quoted, values as escaped literals) and a page size, which the browser reads at every
// page load; it never talks to the database.
// Signals: "sql-changed" () on Execute; "data-export" / "data-import" (format, filename) from the forms
// (an empty file name means the clipboard). Actions of the group "contentbuilder" on the builder:
// "where-column", "where-operator", "order-column" (string), "listbox-where-delete",
// "listbox-where-delete-all", "listbox-order-delete", "listbox-order-delete-all".
// Properties: "editor", "columns", "wheres", "orders" (read), "limit" (read-write).
struct _CorvaneInterfaceObjectsContentBuilder {
    GtkBox parent_instance;
    // Template children (owned by the widget tree).
    CorvaneInterfaceWidgetsToolbar* toolbar;
    GtkStack* stack_customize;
    GtkListBox* listbox_where;
    GtkListBox* listbox_order;
    GtkFlowBox* flowbox_column;
    GtkEntry* entry_limit;
    GtkComboBoxText* combo_export_formats;
    GtkEntry* entry_export;
    GtkWidget* btn_action_export;
    GtkComboBoxText* combo_import_formats;
    GtkEntry* entry_import;
    GtkWidget* btn_action_import;
    GtkWidget* btn_execute;
    CorvaneInterfaceEditorCodeView* view_preview;
    GMenuModel* menu_listbox_where;
    GMenuModel* menu_listbox_order;
};

CorvaneInterfaceObjectsContentBuilder* corvane_interface_objects_content_builder_new(void);

// Lists the table's columns: a check button each on the Column page, an item each in the column menus.
void corvane_interface_objects_content_builder_initialize(CorvaneInterfaceObjectsContentBuilder* self,
                                                          CorvaneBrennicMetaModelMetaTable* table);
// The chosen columns (quoted, ", "-separated) or "*" when none is chosen; the WHERE and ORDER BY texts
// rebuilt from the rows. Owned by the builder until the next call.
const gchar* corvane_interface_objects_content_builder_get_columns(CorvaneInterfaceObjectsContentBuilder* self);
const gchar* corvane_interface_objects_content_builder_get_wheres(CorvaneInterfaceObjectsContentBuilder* self);
const gchar* corvane_interface_objects_content_builder_get_orders(CorvaneInterfaceObjectsContentBuilder* self);
// The page size: the limit entry's text read as a decimal integer when it was changed (0 when it
// holds no number).
gint corvane_interface_objects_content_builder_get_limit(CorvaneInterfaceObjectsContentBuilder* self);
void corvane_interface_objects_content_builder_set_limit(CorvaneInterfaceObjectsContentBuilder* self, gint value);
// The preview editor (borrowed).
CorvaneInterfaceEditorCodeView* corvane_interface_objects_content_builder_get_editor(CorvaneInterfaceObjectsContentBuilder* self);
// The toolbar's minimum height.
gint corvane_interface_objects_content_builder_get_toolbar_height(CorvaneInterfaceObjectsContentBuilder* self);
// The texts behind get_wheres and get_orders; new strings.
gchar* corvane_interface_objects_content_builder_build_where_expression(CorvaneInterfaceObjectsContentBuilder* self);
gchar* corvane_interface_objects_content_builder_build_order_expression(CorvaneInterfaceObjectsContentBuilder* self);
// Rows of a list that are not the holders of a popover.
gint corvane_interface_objects_content_builder_list_children_count(CorvaneInterfaceObjectsContentBuilder* self, GtkListBox* list);
// Appends an empty row: the WHERE list's with its "+" and "()" buttons, the ORDER list's with "+".
void corvane_interface_objects_content_builder_listbox_where_create_empty_row(CorvaneInterfaceObjectsContentBuilder* self);
void corvane_interface_objects_content_builder_listbox_order_create_empty_row(CorvaneInterfaceObjectsContentBuilder* self);

G_END_DECLS

#ifdef __cplusplus
#include <string>
#include "Providers/Contracts/value_money.hpp"
namespace corvane::quillet::content {
// How the session of the page writes amounts of money (as the columns of its last page say): the
// amounts typed into the filter are read by it, as a cell edit reads them.
void set_builder_money_format(CorvaneInterfaceObjectsContentBuilder* self, const values::MoneyFormat& format);
// Why the WHERE text built last (get_wheres) holds a value that no condition can compare as typed: a
// money amount a cell edit would refuse, with the edit's reason; "" when every value reads.
std::string builder_refusal(CorvaneInterfaceObjectsContentBuilder* self);
}  // namespace corvane::quillet::content
#endif
