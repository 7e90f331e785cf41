#pragma once

#include <gee.h>
#include <gtk/gtk.h>
#include "Brennic/Contracts/Database/iconnection.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUILDER_TYPE_POPOVER_VALUES (corvane_interface_builder_popover_values_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceBuilderPopoverValues, corvane_interface_builder_popover_values, CORVANE_INTERFACE_BUILDER,
                         POPOVER_VALUES, GtkPopover)

// The picker of the query builder's clause views: identifiers chosen in a tree of the connection's
// schemas, tables, views and columns (optionally inside an aggregate function), or free SQL typed on
// its "customize" page. Names picked in the tree come back quoted by the connection's statement
// generator; typed text comes back as typed.
//
// Signal "completed" (run last; one GtkWidget argument, the target given to `start`): the popover
// closed with a result (something picked, or the typed text changed since `reset`).
struct _CorvaneInterfaceBuilderPopoverValuesClass {
    GtkPopoverClass parent_class;
    void (*load_columns_with_alias)(CorvaneInterfaceBuilderPopoverValues* self, GeeMap* entity_map, gboolean all_columns);
    gpointer padding[8];
};

CorvaneInterfaceBuilderPopoverValues* corvane_interface_builder_popover_values_new(void);
// Keeps the connection (not NULL). With `is_from` the tree stops at tables and views; otherwise they
// expand into their columns.
void corvane_interface_builder_popover_values_initialize(CorvaneInterfaceBuilderPopoverValues* self,
                                                         CorvaneBrennicContractsDatabaseIConnection* connection, gboolean is_from);
// Before each use: the typed text becomes `custom_text`, no aggregate and no identifier is chosen, and
// nothing counts as changed. `text` is accepted and not used. Neither may be NULL.
void corvane_interface_builder_popover_values_reset(CorvaneInterfaceBuilderPopoverValues* self, const gchar* text,
                                                    const gchar* custom_text);
// Keeps `target` (may be NULL) for "completed", shows the page `page_name` ("identifiers" when NULL)
// with the focus in it, and shows the aggregate row exactly when `show_additional`.
void corvane_interface_builder_popover_values_start(CorvaneInterfaceBuilderPopoverValues* self, GtkWidget* target,
                                                    const gchar* page_name, gboolean show_additional);
// The result (a new string): the typed text on the "customize" page; otherwise the chosen
// identifiers in tree order, comma-separated, each inside the aggregate when one is chosen and its
// row is shown; "Unkwon" (translated) when nothing is chosen.
gchar* corvane_interface_builder_popover_values_get_expression(CorvaneInterfaceBuilderPopoverValues* self);
// The title of the stack page `child_name`; a warning in the log when there is no such page.
void corvane_interface_builder_popover_values_update_page_title(CorvaneInterfaceBuilderPopoverValues* self, const gchar* child_name,
                                                               const gchar* title);
// Lists the connection's schemas with their tables and views. Rows fill as the server answers.
void corvane_interface_builder_popover_values_load_entities(CorvaneInterfaceBuilderPopoverValues* self);
// Lists the tables of `entity_map` (keys "schema.table", either part may be a quoted name; values
// the alias or "") with their columns, shown and referred to by the alias when there is one and by
// the table name otherwise; `all_columns` puts an "All columns(*)" entry first. Keys that name no
// table (typed sub-queries, expressions) are left out.
void corvane_interface_builder_popover_values_load_columns_with_alias(CorvaneInterfaceBuilderPopoverValues* self, GeeMap* entity_map,
                                                                      gboolean all_columns);
void corvane_interface_builder_popover_values_real_load_columns_with_alias(CorvaneInterfaceBuilderPopoverValues* self,
                                                                           GeeMap* entity_map, gboolean all_columns);

G_END_DECLS

#ifdef __cplusplus
#include <string>
#include <vector>

namespace corvane::builder {
// Whether the popover's result is the typed text (its "customize" page is in front).
bool is_custom_result(CorvaneInterfaceBuilderPopoverValues* self);
// The SQL of the rows picked on the identifier page, in the order the user picked them.
std::vector<std::string> picked_texts(CorvaneInterfaceBuilderPopoverValues* self);
}  // namespace corvane::builder
#endif
