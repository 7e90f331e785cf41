/*
 * Declares the panel interface: its type macro, the table of slots that an implementing class
 * fills, and the public functions through which callers reach those slots. Callers hold a pointer
 * to the interface type and need not know the concrete class. Every property has one getter slot
 * and one setter slot, and each slot has a public function with the same signature.
 */
#pragma once

#include <gtk/gtk.h>

// Gives the functions C linkage, so that C and C++ sources agree on their names.
G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORK_PANEL (corvane_interface_contracts_ide_iwork_panel_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceContractsIdeIWorkPanel, corvane_interface_contracts_ide_iwork_panel,
                    CORVANE_INTERFACE_CONTRACTS, IDE_IWORK_PANEL, GObject)

// A side panel of a workspace. Properties (read/write): "icon" (GIcon), "title" (string),
// "visible", "auto-hide" (booleans), "child" (GtkWidget).
struct _CorvaneInterfaceContractsIdeIWorkPanelInterface {
    // Has to stay the first member, because GObject treats the whole table as a GTypeInterface.
    GTypeInterface parent_iface;
    // Slots are filled in the implementer's interface init function; one left unset stays null,
    // and the public function tests for that.
    GIcon* (*get_icon)(CorvaneInterfaceContractsIdeIWorkPanel* self);
    void (*set_icon)(CorvaneInterfaceContractsIdeIWorkPanel* self, GIcon* value);
    // The const return type tells callers not to free or change the text.
    const gchar* (*get_title)(CorvaneInterfaceContractsIdeIWorkPanel* self);
    void (*set_title)(CorvaneInterfaceContractsIdeIWorkPanel* self, const gchar* value);
    gboolean (*get_visible)(CorvaneInterfaceContractsIdeIWorkPanel* self);
    void (*set_visible)(CorvaneInterfaceContractsIdeIWorkPanel* self, gboolean value);
    gboolean (*get_auto_hide)(CorvaneInterfaceContractsIdeIWorkPanel* self);
    void (*set_auto_hide)(CorvaneInterfaceContractsIdeIWorkPanel* self, gboolean value);
    GtkWidget* (*get_child)(CorvaneInterfaceContractsIdeIWorkPanel* self);
    void (*set_child)(CorvaneInterfaceContractsIdeIWorkPanel* self, GtkWidget* value);
};

GIcon* corvane_interface_contracts_ide_iwork_panel_get_icon(CorvaneInterfaceContractsIdeIWorkPanel* self);
void corvane_interface_contracts_ide_iwork_panel_set_icon(CorvaneInterfaceContractsIdeIWorkPanel* self, GIcon* value);
const gchar* corvane_interface_contracts_ide_iwork_panel_get_title(CorvaneInterfaceContractsIdeIWorkPanel* self);
void corvane_interface_contracts_ide_iwork_panel_set_title(CorvaneInterfaceContractsIdeIWorkPanel* self, const gchar* value);
gboolean corvane_interface_contracts_ide_iwork_panel_get_visible(CorvaneInterfaceContractsIdeIWorkPanel* self);
void corvane_interface_contracts_ide_iwork_panel_set_visible(CorvaneInterfaceContractsIdeIWorkPanel* self, gboolean value);
gboolean corvane_interface_contracts_ide_iwork_panel_get_auto_hide(CorvaneInterfaceContractsIdeIWorkPanel* self);
void corvane_interface_contracts_ide_iwork_panel_set_auto_hide(CorvaneInterfaceContractsIdeIWorkPanel* self, gboolean value);
GtkWidget* corvane_interface_contracts_ide_iwork_panel_get_child(CorvaneInterfaceContractsIdeIWorkPanel* self);
void corvane_interface_contracts_ide_iwork_panel_set_child(CorvaneInterfaceContractsIdeIWorkPanel* self, GtkWidget* value);

G_END_DECLS
