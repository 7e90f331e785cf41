#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IDATA_SHEET (corvane_interface_contracts_ide_idata_sheet_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceContractsIdeIDataSheet, corvane_interface_contracts_ide_idata_sheet,
                    CORVANE_INTERFACE_CONTRACTS, IDE_IDATA_SHEET, GObject)

// A page that shows a data grid. Property: "datagrid" (the page's DataGridView, read).
struct _CorvaneInterfaceContractsIdeIDataSheetInterface {
    GTypeInterface parent_iface;
    GtkWidget* (*get_datagrid)(CorvaneInterfaceContractsIdeIDataSheet* self);
};

// The grid on which the "datagrid" actions work; not owned by the caller.
GtkWidget* corvane_interface_contracts_ide_idata_sheet_get_datagrid(CorvaneInterfaceContractsIdeIDataSheet* self);

G_END_DECLS
