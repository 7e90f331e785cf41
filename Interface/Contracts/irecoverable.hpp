#pragma once

#include <gio/gio.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_IRECOVERABLE (corvane_interface_contracts_irecoverable_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceContractsIRecoverable, corvane_interface_contracts_irecoverable,
                    CORVANE_INTERFACE_CONTRACTS, IRECOVERABLE, GObject)

// A page whose unsaved content can be backed up into the auto-save folder and brought back.
struct _CorvaneInterfaceContractsIRecoverableInterface {
    GTypeInterface parent_iface;
    void (*backup)(CorvaneInterfaceContractsIRecoverable* self, const gchar* auto_save_path,
                   GAsyncReadyCallback callback, gpointer user_data);
    // A new string: the path `restore` rebuilds the page from, or "" when nothing was written.
    gchar* (*backup_finish)(CorvaneInterfaceContractsIRecoverable* self, GAsyncResult* result);
    void (*restore)(CorvaneInterfaceContractsIRecoverable* self, const gchar* filename, gboolean dirty,
                    GAsyncReadyCallback callback, gpointer user_data);
    // TRUE when the content was loaded; a caller keeps the backup file when it is FALSE.
    gboolean (*restore_finish)(CorvaneInterfaceContractsIRecoverable* self, GAsyncResult* result);
};

void corvane_interface_contracts_irecoverable_backup(CorvaneInterfaceContractsIRecoverable* self,
                                                     const gchar* auto_save_path, GAsyncReadyCallback callback,
                                                     gpointer user_data);
gchar* corvane_interface_contracts_irecoverable_backup_finish(CorvaneInterfaceContractsIRecoverable* self,
                                                              GAsyncResult* result);
void corvane_interface_contracts_irecoverable_restore(CorvaneInterfaceContractsIRecoverable* self,
                                                      const gchar* filename, gboolean dirty,
                                                      GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_contracts_irecoverable_restore_finish(CorvaneInterfaceContractsIRecoverable* self,
                                                                 GAsyncResult* result);

// Creates a new empty backup file in `auto_save_path`, named "corvane-<kind>-%m%d%H%M%S.<extension>"
// after the local time, and returns its path (a new string). A name already taken, by a backup of
// the same second or otherwise, gets "-2", "-3", … before the extension, so every backup has a
// file of its own. NULL with an error when no file can be created.
gchar* corvane_interface_contracts_irecoverable_create_backup_file(const gchar* auto_save_path, const gchar* kind,
                                                                   const gchar* extension, GError** error);

G_END_DECLS
