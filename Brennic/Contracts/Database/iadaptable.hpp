#pragma once

#include <glib-object.h>
#include <gio/gio.h>
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Meta/meta_role.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_view.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IADAPTABLE (corvane_brennic_contracts_database_iadaptable_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsDatabaseIAdaptable, corvane_brennic_contracts_database_iadaptable,
                    CORVANE_BRENNIC_CONTRACTS_DATABASE, IADAPTABLE, GObject)

// Fills meta objects from the catalogue of the connection's database. Each fill first empties what
// an earlier fill added (reset), keeps the object's names, and marks the filled object with the
// object data "FILLED". An object that does not exist is an error.
struct _CorvaneBrennicContractsDatabaseIAdaptableInterface {
    GTypeInterface parent_iface;
    gboolean (*fill_meta_database)(CorvaneBrennicContractsDatabaseIAdaptable* self, CorvaneBrennicMetaModelMetaDatabase* database,
                                   gboolean deep, GError** error);
    gboolean (*fill_meta_schema)(CorvaneBrennicContractsDatabaseIAdaptable* self, CorvaneBrennicMetaModelMetaSchema* schema,
                                 gboolean deep, GError** error);
    gboolean (*fill_meta_table)(CorvaneBrennicContractsDatabaseIAdaptable* self, CorvaneBrennicMetaModelMetaTable* table,
                                gboolean deep, GError** error);
    gboolean (*fill_meta_view)(CorvaneBrennicContractsDatabaseIAdaptable* self, CorvaneBrennicMetaModelMetaView* view, GError** error);
    gboolean (*fill_meta_function)(CorvaneBrennicContractsDatabaseIAdaptable* self, CorvaneBrennicMetaModelMetaFunction* function,
                                   GError** error);
    gboolean (*fill_meta_role)(CorvaneBrennicContractsDatabaseIAdaptable* self, CorvaneBrennicMetaModelMetaRole* role, GError** error);
    gboolean (*fill_meta_index)(CorvaneBrennicContractsDatabaseIAdaptable* self, CorvaneBrennicMetaModelMetaIndex* index, GError** error);
    gboolean (*fill_meta_trigger)(CorvaneBrennicContractsDatabaseIAdaptable* self, CorvaneBrennicMetaModelMetaTrigger* trigger,
                                  GError** error);
};

// The database's attributes (ENCODING, LC_COLLATE, LC_CTYPE, OWNER, TABLESPACE, "CONNECTION LIMIT",
// ALLOW_CONNECTIONS, IS_TEMPLATE and its comment) and, when it is the connection's database, its
// user schemas (deep: each schema filled deep too) and EXTENSION, the names of its extensions
// joined by "," ("" for none); another database has no EXTENSION key.
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_database(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                         CorvaneBrennicMetaModelMetaDatabase* database, gboolean deep,
                                                                         GError** error);
// The schema's owner and comment, its tables, views and routines (deep: each filled too).
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_schema(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                       CorvaneBrennicMetaModelMetaSchema* schema, gboolean deep,
                                                                       GError** error);
// Everything a CREATE script needs: columns, primary key, constraints, indexes, options and
// comments. `deep` asks for the table's dependent objects as well.
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_table(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                      CorvaneBrennicMetaModelMetaTable* table, gboolean deep,
                                                                      GError** error);
// The view's definition, columns and attributes.
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_view(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                     CorvaneBrennicMetaModelMetaView* view, GError** error);

// The routine's kind, return type, parameters, body and attributes. When the object carries the
// attribute ARGUMENTS (argument types as the filler writes them), the routine with those identity
// arguments is read; otherwise the only one of that name (an overloaded name is refused with an
// error).
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_function(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                         CorvaneBrennicMetaModelMetaFunction* function, GError** error);

// The index of the object's schema and name: its table (entity), kind ("UNIQUE" or ""), method,
// elements, INCLUDE, predicate, tablespace, storage parameters (with) and comment. An index that
// backs a constraint is refused (the table designer edits it).
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_index(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                      CorvaneBrennicMetaModelMetaIndex* index, GError** error);
// The trigger of the object's schema and name: the kind of its relation ("TABLE", "VIEW",
// "MATERIALIZED VIEW", "FOREIGN TABLE", "PARTITIONED TABLE") and the relation (target), and what the
// table designer reads of a trigger. A target set beforehand picks the relation; without one, a
// name that triggers of several relations of the schema carry is refused rather than one chosen.
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_trigger(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                        CorvaneBrennicMetaModelMetaTrigger* trigger, GError** error);

// The same fills without blocking the caller: the catalogue is read on a worker thread into a copy
// of the object, and the copy's content replaces the object's on the caller's thread-default main
// context just before the callback runs there. The object is never touched by another thread, so
// the caller may go on reading it (a tree shows its name) while the fill runs.
void corvane_brennic_contracts_database_iadaptable_fill_meta_database_async(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                           CorvaneBrennicMetaModelMetaDatabase* database, gboolean deep,
                                                                           GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_database_finish(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                                GAsyncResult* result, GError** error);
void corvane_brennic_contracts_database_iadaptable_fill_meta_schema_async(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                         CorvaneBrennicMetaModelMetaSchema* schema, gboolean deep,
                                                                         GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_schema_finish(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                              GAsyncResult* result, GError** error);
void corvane_brennic_contracts_database_iadaptable_fill_meta_table_async(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                        CorvaneBrennicMetaModelMetaTable* table, gboolean deep,
                                                                        GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_table_finish(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                             GAsyncResult* result, GError** error);
void corvane_brennic_contracts_database_iadaptable_fill_meta_view_async(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                       CorvaneBrennicMetaModelMetaView* view,
                                                                       GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_view_finish(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                            GAsyncResult* result, GError** error);
void corvane_brennic_contracts_database_iadaptable_fill_meta_function_async(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                           CorvaneBrennicMetaModelMetaFunction* function,
                                                                           GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_function_finish(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                                GAsyncResult* result, GError** error);
void corvane_brennic_contracts_database_iadaptable_fill_meta_index_async(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                        CorvaneBrennicMetaModelMetaIndex* index,
                                                                        GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_index_finish(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                             GAsyncResult* result, GError** error);
void corvane_brennic_contracts_database_iadaptable_fill_meta_trigger_async(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                          CorvaneBrennicMetaModelMetaTrigger* trigger,
                                                                          GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_trigger_finish(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                               GAsyncResult* result, GError** error);

// A role's (or user's) OID, LOGIN and the six other flags, CONNECTION_LIMIT, VALID_UNTIL (ISO 8601
// in UTC, or "infinity"; absent when it has none) and COMMENT; its memberships both ways
// (relations); its privileges from the ACLs of databases, tablespaces, languages, foreign data
// wrappers and servers, large objects, and, in the connection's database, schemas, tables, views,
// sequences, routines, types and domains. The stored password is never read.
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_role(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                     CorvaneBrennicMetaModelMetaRole* role, GError** error);
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_user(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                     CorvaneBrennicMetaModelMetaUser* user, GError** error);
void corvane_brennic_contracts_database_iadaptable_fill_meta_role_async(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                       CorvaneBrennicMetaModelMetaRole* role,
                                                                       GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_role_finish(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                            GAsyncResult* result, GError** error);

G_END_DECLS
