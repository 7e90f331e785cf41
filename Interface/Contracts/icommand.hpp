/*
 * Declares the interface of a command that runs asynchronously, with its table of slots and the
 * public functions that call through it. A caller starts with run, waits for the callback and
 * hands the result it receives to run_finish.
 */
#pragma once

#include <gio/gio.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_ICOMMAND (corvane_interface_contracts_ide_icommand_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceContractsIdeICommand, corvane_interface_contracts_ide_icommand,
                    CORVANE_INTERFACE_CONTRACTS, IDE_ICOMMAND, GObject)

// A runnable command with an icon and titles. Properties (read/write): "icon" (GIcon), "title",
// "subtitle" (strings). The argument of `run` is any object the command understands.
struct _CorvaneInterfaceContractsIdeICommandInterface {
    GTypeInterface parent_iface;
    // Starts the command and is expected to call callback with user_data once the work is over, as
    // GIO asynchronous calls do.
    void (*run)(CorvaneInterfaceContractsIdeICommand* self, GObject* argument, GAsyncReadyCallback callback,
                gpointer user_data);
    // Ends the call begun by run; result is the object given to the callback.
    void (*run_finish)(CorvaneInterfaceContractsIdeICommand* self, GAsyncResult* result);
    // The accessor slots below back the three properties. A class that fills them should also
    // route its property handlers to the same values, or g_object_get and these functions will
    // disagree.
    GIcon* (*get_icon)(CorvaneInterfaceContractsIdeICommand* self);
    void (*set_icon)(CorvaneInterfaceContractsIdeICommand* self, GIcon* value);
    const gchar* (*get_title)(CorvaneInterfaceContractsIdeICommand* self);
    void (*set_title)(CorvaneInterfaceContractsIdeICommand* self, const gchar* value);
    const gchar* (*get_subtitle)(CorvaneInterfaceContractsIdeICommand* self);
    void (*set_subtitle)(CorvaneInterfaceContractsIdeICommand* self, const gchar* value);
};

// Calling this on an object that is not a command logs a critical warning and returns without
// running anything.
void corvane_interface_contracts_ide_icommand_run(CorvaneInterfaceContractsIdeICommand* self, GObject* argument,
                                                  GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_contracts_ide_icommand_run_finish(CorvaneInterfaceContractsIdeICommand* self, GAsyncResult* result);
GIcon* corvane_interface_contracts_ide_icommand_get_icon(CorvaneInterfaceContractsIdeICommand* self);
void corvane_interface_contracts_ide_icommand_set_icon(CorvaneInterfaceContractsIdeICommand* self, GIcon* value);
const gchar* corvane_interface_contracts_ide_icommand_get_title(CorvaneInterfaceContractsIdeICommand* self);
void corvane_interface_contracts_ide_icommand_set_title(CorvaneInterfaceContractsIdeICommand* self, const gchar* value);
const gchar* corvane_interface_contracts_ide_icommand_get_subtitle(CorvaneInterfaceContractsIdeICommand* self);
void corvane_interface_contracts_ide_icommand_set_subtitle(CorvaneInterfaceContractsIdeICommand* self, const gchar* value);

G_END_DECLS
