/*
 * Declares a work view that carries a file name and can be subclassed, with the class structure
 * that subclasses embed.
 */
#pragma once

#include "Interface/Contracts/work_view.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_FILE_VIEW (corvane_interface_contracts_file_view_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceContractsFileView, corvane_interface_contracts_file_view,
                         CORVANE_INTERFACE_CONTRACTS, FILE_VIEW, CorvaneInterfaceContractsWorkView)

// A page bound to a file: adds "filename" (string, "" after construction).
struct _CorvaneInterfaceContractsFileViewClass {
    CorvaneInterfaceContractsWorkViewClass parent_class;
    // Spare slots: a new virtual method can take one without changing the size of the class
    // structure that subclasses embed.
    gpointer padding[4];
};

CorvaneInterfaceContractsFileView* corvane_interface_contracts_file_view_new(void);
// Points into the view's own string, so it is valid only until the name changes or the view is
// finalized.
const gchar* corvane_interface_contracts_file_view_get_filename(CorvaneInterfaceContractsFileView* self);
void corvane_interface_contracts_file_view_set_filename(CorvaneInterfaceContractsFileView* self, const gchar* value);

G_END_DECLS
