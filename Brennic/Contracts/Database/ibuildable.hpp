#pragma once

#include <glib-object.h>
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Meta/meta_role.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Transform/table_patch.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IBUILDABLE (corvane_brennic_contracts_database_ibuildable_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsDatabaseIBuildable, corvane_brennic_contracts_database_ibuildable,
                    CORVANE_BRENNIC_CONTRACTS_DATABASE, IBUILDABLE, GObject)

// DDL from meta objects; every name is quoted and every text is a literal. Expressions (defaults,
// checks, view definitions, index elements) are SQL the catalogue or the designer wrote and are
// carried as they stand. Table, schema and database DDL comes as a statement list (a NULL-terminated
// array of statements without their ";"), which a caller runs statement by statement as it is, never
// cut again; a script is the statements joined (join_statements). View DDL is still one script:
// statements each ending in ";" and a line end.
struct _CorvaneBrennicContractsDatabaseIBuildableInterface {
    GTypeInterface parent_iface;
    gchar** (*build_table)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaTable* table, gboolean complete);
    gchar* (*build_view)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaView* view);
    gchar** (*patch_table)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicTransformTablePatch* patch, GError** error);
    gchar** (*build_schema)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaSchema* schema, gboolean complete,
                            GError** error);
    gchar** (*create_database)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaDatabase* database,
                               gboolean complete, GError** error);
    gchar** (*alter_schema)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaSchema* loaded,
                            CorvaneBrennicMetaModelMetaSchema* edited, GError** error);
    gchar** (*alter_database)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaDatabase* loaded,
                              CorvaneBrennicMetaModelMetaDatabase* edited, GError** error);
    gchar** (*build_function)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaFunction* function,
                              GError** error);
    gchar** (*patch_function)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaFunction* function,
                              GError** error);
    gchar* (*build_caller)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaFunction* function);
    gchar** (*patch_view)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaView* catalog,
                          CorvaneBrennicMetaModelMetaView* edited, GError** error);
    gchar** (*build_role)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaRole* role, gboolean user,
                          GError** error);
    gchar** (*build_index)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaIndex* index, GError** error);
    gchar** (*build_trigger)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaTrigger* trigger, GError** error);
    gchar** (*create_object)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaObject* object,
                             gboolean complete, GError** error);
    gchar** (*patch_object)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaObject* object,
                            gboolean complete, GError** error);
    gchar** (*alter_function)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaFunction* loaded,
                              CorvaneBrennicMetaModelMetaFunction* edited, GError** error);
    gchar** (*alter_index)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaIndex* loaded,
                           CorvaneBrennicMetaModelMetaIndex* edited, GError** error);
    gchar** (*alter_trigger)(CorvaneBrennicContractsDatabaseIBuildable* self, CorvaneBrennicMetaModelMetaTrigger* loaded,
                             CorvaneBrennicMetaModelMetaTrigger* edited, GError** error);
};

// CREATE TABLE with its columns and constraints; with `complete`, also its owner, comments and
// indexes, so that the statements recreate an equal table. A new statement list.
gchar** corvane_brennic_contracts_database_ibuildable_build_table(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicMetaModelMetaTable* table, gboolean complete);
// The statements that make the patch's catalogue table equal to its edited table, in an order the
// server accepts (an empty list when nothing differs). A change PostgreSQL cannot make (the
// expression of a generated column) or a part too incomplete to write (a constraint that defines
// nothing, a column without a name) is refused with an error naming it; nothing is left out.
gchar** corvane_brennic_contracts_database_ibuildable_patch_table(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicTransformTablePatch* patch, GError** error);
// A statement list as one script: each statement followed by ";" and a line end (a new string).
gchar* corvane_brennic_contracts_database_ibuildable_join_statements(const gchar* const* statements);
// CREATE [MATERIALIZED] VIEW with its options and comment.
gchar* corvane_brennic_contracts_database_ibuildable_build_view(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                               CorvaneBrennicMetaModelMetaView* view);

// CREATE SCHEMA; with `complete`, also its owner and comment. A schema without a name is refused
// with an error. A new statement list, or NULL with the error.
gchar** corvane_brennic_contracts_database_ibuildable_build_schema(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                  CorvaneBrennicMetaModelMetaSchema* schema, gboolean complete,
                                                                  GError** error);
// CREATE DATABASE with the attributes the database holds (owner, encoding, collation and ctype,
// template, tablespace, and connection limit, ALLOW_CONNECTIONS and IS_TEMPLATE where they differ
// from the server's defaults); with `complete`, also its comment, and template0 when no template is
// named, so that a copy may take the original's encoding and locale. EXTENSION is not written: an
// extension is created inside its database, which a connection to another one cannot reach.
gchar** corvane_brennic_contracts_database_ibuildable_create_database(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                     CorvaneBrennicMetaModelMetaDatabase* database, gboolean complete,
                                                                     GError** error);
// The statements that turn the schema as `loaded` into the `edited` one, only for what differs, the
// RENAME first (an empty list when nothing differs). An empty OWNER means the owner stays.
gchar** corvane_brennic_contracts_database_ibuildable_alter_schema(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                  CorvaneBrennicMetaModelMetaSchema* loaded,
                                                                  CorvaneBrennicMetaModelMetaSchema* edited, GError** error);
// The same for a database: RENAME, OWNER, the connection options (CONNECTION LIMIT,
// ALLOW_CONNECTIONS, IS_TEMPLATE), SET TABLESPACE, the comment, then the extensions (CREATE
// EXTENSION for a name `edited` adds, with its version; DROP EXTENSION for one it removes; names
// are compared, versions never change an installed extension). An empty OWNER, TABLESPACE or
// TEMPLATE, or a key `edited` lacks, means unchanged. Refused with an error: a change of ENCODING,
// LC_COLLATE, LC_CTYPE or TEMPLATE (fixed when a database is created), a connection limit that is not
// a whole number, and extensions for a database `loaded` has no EXTENSION for (the filler reads
// them only for the database its connection is open on, where CREATE EXTENSION acts).
gchar** corvane_brennic_contracts_database_ibuildable_alter_database(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                    CorvaneBrennicMetaModelMetaDatabase* loaded,
                                                                    CorvaneBrennicMetaModelMetaDatabase* edited, GError** error);
// The statements that make the view `catalog` (filled from the catalogue) equal to `edited`, in
// the order the server needs (an empty list when nothing differs; see the Patcher's
// diff_meta_view). A view: CREATE OR REPLACE VIEW for a changed definition (with all its options),
// else ALTER VIEW ... SET/RESET for its options; then OWNER TO and COMMENT. A materialized view:
// DROP and CREATE when its definition changed (with its fill factor, other options, tablespace,
// data, owner and comment), else SET (fillfactor), SET TABLESPACE, OWNER TO, REFRESH ... WITH [NO]
// DATA when only its data option changed, and COMMENT. A view without a name, or a change between
// a view and a materialized view, is refused with an error. A new statement list, or NULL.
gchar** corvane_brennic_contracts_database_ibuildable_patch_view(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                CorvaneBrennicMetaModelMetaView* catalog,
                                                                CorvaneBrennicMetaModelMetaView* edited, GError** error);

// CREATE OR REPLACE FUNCTION (or PROCEDURE, by is-function) with its parameters (their test values
// left out), return type (RETURNS void for a function that has neither one nor an output
// parameter), LANGUAGE, SECURITY (from "EXTERNAL SECURITY") and the body in a dollar quote whose tag
// the body does not hold; then OWNER TO when OWNER is set and the comment (NULL when empty), both
// naming the routine with its parameter signature. A routine without a name, or a parameter
// without a type, is refused with an error. A new statement list, or NULL with the error.
gchar** corvane_brennic_contracts_database_ibuildable_build_function(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                    CorvaneBrennicMetaModelMetaFunction* function, GError** error);
// The statements that turn the routine as an editor showed it (`loaded`) into the `edited` one, only
// for what differs (see object_changes.hpp): the CREATE OR REPLACE of build_function when its
// definition differs (the server keeps the owner, comment and grants), OWNER TO when the owner
// differs and is not empty, the comment when it differs; an empty list when nothing differs. A
// change of signature that needs the routine made anew is the caller's to plan (routine_save.hpp).
// A new statement list, or NULL with the error.
gchar** corvane_brennic_contracts_database_ibuildable_alter_function(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                    CorvaneBrennicMetaModelMetaFunction* loaded,
                                                                    CorvaneBrennicMetaModelMetaFunction* edited, GError** error);
// The statements that change a stored routine to the one described, for servers that alter a
// routine in place; a builder without a form of its own gives build_function.
gchar** corvane_brennic_contracts_database_ibuildable_patch_function(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                    CorvaneBrennicMetaModelMetaFunction* function, GError** error);
// The statement that runs the routine with the test values its parameters carry ("name type =>
// value"): SELECT * FROM f(a => v) for a function, CALL p(a => v) for a procedure. The routine's
// name is quoted; values are SQL the user wrote and go in as they stand. A parameter without a test
// value is left to its default, or given NULL when it has none (a procedure's OUT parameters get
// NULL); without parameter names the values go by position. A new string.
gchar* corvane_brennic_contracts_database_ibuildable_build_caller(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicMetaModelMetaFunction* function);
// CREATE ROLE with the role's flags (those that differ from the server's defaults), connection
// limit and expiry, then its comment; never a password (the role editor sets a verifier). A connection
// limit that is not a whole number and a role without a name are refused. build_user is the same
// for a user, whose LOGIN is on unless it says otherwise. A new statement list, or NULL with the error.
gchar** corvane_brennic_contracts_database_ibuildable_build_role(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                CorvaneBrennicMetaModelMetaRole* role, GError** error);
gchar** corvane_brennic_contracts_database_ibuildable_build_user(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                CorvaneBrennicMetaModelMetaUser* user, GError** error);

// CREATE [UNIQUE] INDEX [CONCURRENTLY] on the index's table (entity, in the index's schema) with its
// method, elements (SQL as written), INCLUDE, storage parameters, tablespace and predicate, then its
// comment when it has one. Of the storage parameters ("name = value" pairs joined by ",") only
// those the method accepts are written (fillfactor: btree, hash, gist, spgist; buffering: gist;
// fastupdate and gin_pending_list_limit: gin; pages_per_range and autosummarize: brin; any for a
// method of an extension), each only with a value of its kind. An index without a name, a table or
// an element is refused. A CONCURRENTLY statement cannot run inside a transaction. A new statement
// list, or NULL with the error.
gchar** corvane_brennic_contracts_database_ibuildable_build_index(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicMetaModelMetaIndex* index, GError** error);
// The statements that turn the index as an editor showed it (`loaded`, named as it is stored) into
// the `edited` one, only for what differs: another table or definition (unique, method, elements,
// included columns, predicate) drops the index and makes it anew (build_index); otherwise ALTER INDEX
// RENAME, SET TABLESPACE, RESET and SET of the storage parameters that differ (those the method
// accepts), and the comment. An empty list when nothing differs. A new statement list, or NULL with
// the error.
gchar** corvane_brennic_contracts_database_ibuildable_alter_index(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicMetaModelMetaIndex* loaded,
                                                                 CorvaneBrennicMetaModelMetaIndex* edited, GError** error);
// CREATE [CONSTRAINT] TRIGGER on the trigger's target (in its schema), then its comment when it has
// one. Events may be written "INSERT,UPDATE" or "INSERT OR UPDATE"; the UPDATE OF columns are a
// list of names (plain or quoted). A trigger without a name or a target, or lacking its fire time,
// events or function, is refused. A new statement list, or NULL with the error.
gchar** corvane_brennic_contracts_database_ibuildable_build_trigger(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                   CorvaneBrennicMetaModelMetaTrigger* trigger, GError** error);
// The statements that turn the trigger as an editor showed it (`loaded`, named and placed as it is
// stored) into the `edited` one, only for what differs: another table or definition drops it and
// makes it anew (build_trigger), in the enabled state `edited` holds in its attribute ENABLED (the
// catalogue's tgenabled: O, D, R or A) and with its comment; otherwise a rename and the comment.
// An empty list when nothing differs. A new statement list, or NULL with the error.
gchar** corvane_brennic_contracts_database_ibuildable_alter_trigger(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                   CorvaneBrennicMetaModelMetaTrigger* loaded,
                                                                   CorvaneBrennicMetaModelMetaTrigger* edited, GError** error);

// Objects compared across two databases (structure synchronisation). The object is a table, view or
// routine whose version (DataVersion) records what the comparison found, and whose names (schema
// included) are those it is to have in the target.
//
// create_object: the statements that create the object (a table with `complete` as build_table
// takes it); an empty list for another kind. A new statement list, or NULL with the error.
gchar** corvane_brennic_contracts_database_ibuildable_create_object(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                   CorvaneBrennicMetaModelMetaObject* object, gboolean complete,
                                                                   GError** error);
// patch_object: the statements that apply the object's recorded state to the target: insert creates
// it, delete drops it (IF EXISTS), update changes the target's object, held as the object data
// "TARGET" (a MetaObject of the same kind as the target database has it), into this one (a table
// through the Patcher and patch_table, a view through patch_view, a routine with CREATE OR REPLACE,
// or DROP and CREATE when its kind or return type changed); identical and anything else give an
// empty list. An update without its "TARGET" is refused with an error.
gchar** corvane_brennic_contracts_database_ibuildable_patch_object(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                  CorvaneBrennicMetaModelMetaObject* object, gboolean complete,
                                                                  GError** error);
// The same as one script (join_statements), for showing: a new string, "" when there is nothing
// to do; a refusal is given as an SQL comment line holding its message.
gchar* corvane_brennic_contracts_database_ibuildable_build_create(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicMetaModelMetaObject* object, gboolean complete);
gchar* corvane_brennic_contracts_database_ibuildable_build_patch(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                CorvaneBrennicMetaModelMetaObject* object, gboolean complete);

G_END_DECLS
