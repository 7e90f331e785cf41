/*
 * Declares the GObject interface through which a workspace page is given its connection and
 * object, loaded, saved and asked for its state. The struct holds the function slots that an
 * implementing class fills in, and the functions after it offer the same operations to callers.
 * Loading and saving are split in the GIO manner: the start call takes a callback, and the
 * GAsyncResult handed to that callback goes to the finish call. The connection enters through
 * initialize, while database, schema, object and extend also have setters.
 */
#pragma once

#include <gio/gio.h>

// Gives the declarations C linkage in C++, so a source file that defines these functions must
// include this header or the names will not match at link time.
G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSHEET (corvane_interface_contracts_ide_iworksheet_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceContractsIdeIWorksheet, corvane_interface_contracts_ide_iworksheet,
                    CORVANE_INTERFACE_CONTRACTS, IDE_IWORKSHEET, GObject)

// A page of a workspace bound to a connection and an object.
// Properties: "connection" (the core library's connection, read), "database", "schema", "object",
// "extend" (strings, read/write), "message" (string, read), "dirty" (boolean, read).
// Signal: "changed" (no arguments).
struct _CorvaneInterfaceContractsIdeIWorksheetInterface {
    // Must stay first: GType treats a pointer to this struct as a GTypeInterface pointer.
    GTypeInterface parent_iface;
    void (*initialize)(CorvaneInterfaceContractsIdeIWorksheet* self, GObject* connection, const gchar* database,
                       const gchar* schema, const gchar* object, const gchar* extend);
    void (*load)(CorvaneInterfaceContractsIdeIWorksheet* self, GAsyncReadyCallback callback, gpointer user_data);
    // Returns nothing and has no GError parameter, so an implementation has to report a failed
    // load some other way.
    void (*load_finish)(CorvaneInterfaceContractsIdeIWorksheet* self, GAsyncResult* result);
    // No GCancellable is passed, here or in load, so a caller cannot cancel a started operation
    // through these slots.
    void (*save)(CorvaneInterfaceContractsIdeIWorksheet* self, GAsyncReadyCallback callback, gpointer user_data);
    void (*save_finish)(CorvaneInterfaceContractsIdeIWorksheet* self, GAsyncResult* result);
    // Typed as plain GObject, which keeps the core library's headers out of this one; the caller
    // casts to the type it needs.
    GObject* (*get_connection)(CorvaneInterfaceContractsIdeIWorksheet* self);
    // The const return marks the string as borrowed: the caller must not free it, and should copy
    // it if it has to outlive a later change.
    const gchar* (*get_database)(CorvaneInterfaceContractsIdeIWorksheet* self);
    void (*set_database)(CorvaneInterfaceContractsIdeIWorksheet* self, const gchar* value);
    const gchar* (*get_schema)(CorvaneInterfaceContractsIdeIWorksheet* self);
    void (*set_schema)(CorvaneInterfaceContractsIdeIWorksheet* self, const gchar* value);
    const gchar* (*get_object)(CorvaneInterfaceContractsIdeIWorksheet* self);
    void (*set_object)(CorvaneInterfaceContractsIdeIWorksheet* self, const gchar* value);
    const gchar* (*get_extend)(CorvaneInterfaceContractsIdeIWorksheet* self);
    void (*set_extend)(CorvaneInterfaceContractsIdeIWorksheet* self, const gchar* value);
    const gchar* (*get_message)(CorvaneInterfaceContractsIdeIWorksheet* self);
    // The "changed" signal carries no arguments, so a handler that wants the current flag has to
    // read it here.
    gboolean (*get_dirty)(CorvaneInterfaceContractsIdeIWorksheet* self);
};

void corvane_interface_contracts_ide_iworksheet_initialize(CorvaneInterfaceContractsIdeIWorksheet* self, GObject* connection,
                                                           const gchar* database, const gchar* schema,
                                                           const gchar* object, const gchar* extend);
void corvane_interface_contracts_ide_iworksheet_load(CorvaneInterfaceContractsIdeIWorksheet* self,
                                                     GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_contracts_ide_iworksheet_load_finish(CorvaneInterfaceContractsIdeIWorksheet* self, GAsyncResult* result);
void corvane_interface_contracts_ide_iworksheet_save(CorvaneInterfaceContractsIdeIWorksheet* self,
                                                     GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_contracts_ide_iworksheet_save_finish(CorvaneInterfaceContractsIdeIWorksheet* self, GAsyncResult* result);
GObject* corvane_interface_contracts_ide_iworksheet_get_connection(CorvaneInterfaceContractsIdeIWorksheet* self);
const gchar* corvane_interface_contracts_ide_iworksheet_get_database(CorvaneInterfaceContractsIdeIWorksheet* self);
void corvane_interface_contracts_ide_iworksheet_set_database(CorvaneInterfaceContractsIdeIWorksheet* self, const gchar* value);
const gchar* corvane_interface_contracts_ide_iworksheet_get_schema(CorvaneInterfaceContractsIdeIWorksheet* self);
void corvane_interface_contracts_ide_iworksheet_set_schema(CorvaneInterfaceContractsIdeIWorksheet* self, const gchar* value);
const gchar* corvane_interface_contracts_ide_iworksheet_get_object(CorvaneInterfaceContractsIdeIWorksheet* self);
void corvane_interface_contracts_ide_iworksheet_set_object(CorvaneInterfaceContractsIdeIWorksheet* self, const gchar* value);
const gchar* corvane_interface_contracts_ide_iworksheet_get_extend(CorvaneInterfaceContractsIdeIWorksheet* self);
void corvane_interface_contracts_ide_iworksheet_set_extend(CorvaneInterfaceContractsIdeIWorksheet* self, const gchar* value);
const gchar* corvane_interface_contracts_ide_iworksheet_get_message(CorvaneInterfaceContractsIdeIWorksheet* self);
gboolean corvane_interface_contracts_ide_iworksheet_get_dirty(CorvaneInterfaceContractsIdeIWorksheet* self);

G_END_DECLS
