#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_WORK_VIEW (corvane_interface_contracts_work_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceContractsWorkView, corvane_interface_contracts_work_view,
                         CORVANE_INTERFACE_CONTRACTS, WORK_VIEW, GObject)

// One page of a workspace as "layout.json" keeps it. Properties (strings, "" after construction):
// "class" (the record's own type name), "view" (the page's type name), "icon", "title", "database",
// "schema", "content", and "extend" (the page's extend text: an editor's second name, such as an
// index's table or a routine's identity arguments; "" in layouts written before it was kept).
struct _CorvaneInterfaceContractsWorkViewClass {
    GObjectClass parent_class;
    gpointer padding[4];
};

CorvaneInterfaceContractsWorkView* corvane_interface_contracts_work_view_new(void);

// Getters lend the string; setters copy it and notify only on a change.
const gchar* corvane_interface_contracts_work_view_get_class(CorvaneInterfaceContractsWorkView* self);
void corvane_interface_contracts_work_view_set_class(CorvaneInterfaceContractsWorkView* self, const gchar* value);
const gchar* corvane_interface_contracts_work_view_get_view(CorvaneInterfaceContractsWorkView* self);
void corvane_interface_contracts_work_view_set_view(CorvaneInterfaceContractsWorkView* self, const gchar* value);
const gchar* corvane_interface_contracts_work_view_get_icon(CorvaneInterfaceContractsWorkView* self);
void corvane_interface_contracts_work_view_set_icon(CorvaneInterfaceContractsWorkView* self, const gchar* value);
const gchar* corvane_interface_contracts_work_view_get_title(CorvaneInterfaceContractsWorkView* self);
void corvane_interface_contracts_work_view_set_title(CorvaneInterfaceContractsWorkView* self, const gchar* value);
const gchar* corvane_interface_contracts_work_view_get_database(CorvaneInterfaceContractsWorkView* self);
void corvane_interface_contracts_work_view_set_database(CorvaneInterfaceContractsWorkView* self, const gchar* value);
const gchar* corvane_interface_contracts_work_view_get_schema(CorvaneInterfaceContractsWorkView* self);
void corvane_interface_contracts_work_view_set_schema(CorvaneInterfaceContractsWorkView* self, const gchar* value);
const gchar* corvane_interface_contracts_work_view_get_content(CorvaneInterfaceContractsWorkView* self);
void corvane_interface_contracts_work_view_set_content(CorvaneInterfaceContractsWorkView* self, const gchar* value);
const gchar* corvane_interface_contracts_work_view_get_extend(CorvaneInterfaceContractsWorkView* self);
void corvane_interface_contracts_work_view_set_extend(CorvaneInterfaceContractsWorkView* self, const gchar* value);

G_END_DECLS
