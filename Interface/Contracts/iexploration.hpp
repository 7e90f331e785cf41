#pragma once

#include <gio/gio.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Providers/Contracts/db_object.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MIXIN_TYPE_IEXPLORATION (corvane_interface_mixin_iexploration_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceMixinIExploration, corvane_interface_mixin_iexploration, CORVANE_INTERFACE_MIXIN, IEXPLORATION,
                    GObject)

// Operations on database objects for any page or pane that holds a connection: drop, rename, empty a
// table, an object's source (its DDL) and dumps of the DDL, with a table's rows as INSERT statements,
// to a stream, a text or a file. The implementer gives only its connection (property "dbclient",
// read-only); the operations are plain functions of the interface.
//
// `kind` is a DBObject code; database, schema and name are the object's. A NULL text argument is a
// programming error: a warning, nothing done, no error. Errors of the database and of the writes are
// handed to the caller unchanged.
//
// The blocking forms wait for the server and belong on a worker thread; the user interface uses the
// _async forms, which take the connection on the calling thread, run on a worker and complete on the
// caller's main context. Every dump reads through a snapshot of its own (a read-only REPEATABLE READ
// transaction on a separate connection, rows fetched through a cursor a page at a time), so rows
// changed by others meanwhile are neither repeated nor lost, and memory does not grow with the table.
struct _CorvaneInterfaceMixinIExplorationInterface {
    GTypeInterface parent_iface;
    // The connection the operations run on (borrowed); default: none.
    CorvaneBrennicContractsDatabaseIConnection* (*get_dbclient)(CorvaneInterfaceMixinIExploration* self);
};

CorvaneBrennicContractsDatabaseIConnection* corvane_interface_mixin_iexploration_get_dbclient(CorvaneInterfaceMixinIExploration* self);

// The statement generator's DROP (`target`: the table of an index or trigger, say). A kind the
// generator has no statement for is an error, never a silent success.
gboolean corvane_interface_mixin_iexploration_object_delete(CorvaneInterfaceMixinIExploration* self, CorvaneProvidersContractsDBObject kind,
                                                            const gchar* database, const gchar* schema, const gchar* name,
                                                            const gchar* target, GError** error);
gboolean corvane_interface_mixin_iexploration_object_rename(CorvaneInterfaceMixinIExploration* self, CorvaneProvidersContractsDBObject kind,
                                                            const gchar* database, const gchar* schema, const gchar* name_old,
                                                            const gchar* name_new, GError** error);
// TRUNCATE of schema.name; `kind` is not used.
gboolean corvane_interface_mixin_iexploration_object_truncate(CorvaneInterfaceMixinIExploration* self, CorvaneProvidersContractsDBObject kind,
                                                              const gchar* database, const gchar* schema, const gchar* name,
                                                              GError** error);
// The DDL of a database, schema, table or view from the DDL builder, of any other kind from the
// statement generator's source query ("" when it has none or finds no row). A new string, or NULL
// with the error.
gchar* corvane_interface_mixin_iexploration_object_source(CorvaneInterfaceMixinIExploration* self, CorvaneProvidersContractsDBObject kind,
                                                          const gchar* database, const gchar* schema, const gchar* name, GError** error);
// The rows of schema.name as INSERT statements, one a line.
gboolean corvane_interface_mixin_iexploration_object_dump_to_stream(CorvaneInterfaceMixinIExploration* self, GDataOutputStream* stream,
                                                                    const gchar* database, const gchar* schema, const gchar* name,
                                                                    GError** error);
// The dump of one object: a database's CREATE DATABASE then each of its schemas; a schema's CREATE
// SCHEMA then each of its tables; a table's or view's DDL; any other kind's source. With `with_data`,
// each table and view is followed by "\n" and its rows. A new string, or NULL with the error.
gchar* corvane_interface_mixin_iexploration_object_dump_to_text(CorvaneInterfaceMixinIExploration* self, CorvaneProvidersContractsDBObject kind,
                                                                const gchar* database, const gchar* schema, const gchar* name,
                                                                gboolean with_data, GError** error);
// The same dump into the file `filename`, which is replaced only when the whole dump succeeded: it is
// written beside it under a temporary name first, so a failure leaves any earlier file as it was.
gboolean corvane_interface_mixin_iexploration_object_dump_to_file(CorvaneInterfaceMixinIExploration* self, const gchar* filename,
                                                                  CorvaneProvidersContractsDBObject kind, const gchar* database,
                                                                  const gchar* schema, const gchar* name, gboolean with_data,
                                                                  GError** error);

// Off the main thread: the same operations, completing on the caller's main context.
void corvane_interface_mixin_iexploration_object_delete_async(CorvaneInterfaceMixinIExploration* self, CorvaneProvidersContractsDBObject kind,
                                                              const gchar* database, const gchar* schema, const gchar* name,
                                                              const gchar* target, GCancellable* cancellable,
                                                              GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_mixin_iexploration_object_delete_finish(CorvaneInterfaceMixinIExploration* self, GAsyncResult* result,
                                                                   GError** error);
void corvane_interface_mixin_iexploration_object_rename_async(CorvaneInterfaceMixinIExploration* self, CorvaneProvidersContractsDBObject kind,
                                                              const gchar* database, const gchar* schema, const gchar* name_old,
                                                              const gchar* name_new, GCancellable* cancellable,
                                                              GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_mixin_iexploration_object_rename_finish(CorvaneInterfaceMixinIExploration* self, GAsyncResult* result,
                                                                   GError** error);
void corvane_interface_mixin_iexploration_object_truncate_async(CorvaneInterfaceMixinIExploration* self,
                                                                CorvaneProvidersContractsDBObject kind, const gchar* database,
                                                                const gchar* schema, const gchar* name, GCancellable* cancellable,
                                                                GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_mixin_iexploration_object_truncate_finish(CorvaneInterfaceMixinIExploration* self, GAsyncResult* result,
                                                                     GError** error);
void corvane_interface_mixin_iexploration_object_source_async(CorvaneInterfaceMixinIExploration* self, CorvaneProvidersContractsDBObject kind,
                                                              const gchar* database, const gchar* schema, const gchar* name,
                                                              GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data);
gchar* corvane_interface_mixin_iexploration_object_source_finish(CorvaneInterfaceMixinIExploration* self, GAsyncResult* result,
                                                                 GError** error);
void corvane_interface_mixin_iexploration_object_dump_to_file_async(CorvaneInterfaceMixinIExploration* self, const gchar* filename,
                                                                    CorvaneProvidersContractsDBObject kind, const gchar* database,
                                                                    const gchar* schema, const gchar* name, gboolean with_data,
                                                                    GCancellable* cancellable, GAsyncReadyCallback callback,
                                                                    gpointer user_data);
gboolean corvane_interface_mixin_iexploration_object_dump_to_file_finish(CorvaneInterfaceMixinIExploration* self, GAsyncResult* result,
                                                                         GError** error);
// What the dump of a finished object_dump_to_file_async left out, named one after another ("" when
// nothing); borrowed from the result.
const gchar* corvane_interface_mixin_iexploration_object_dump_to_file_left_out(GAsyncResult* result);

G_END_DECLS
