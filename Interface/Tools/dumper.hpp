#pragma once

#include <adwaita.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Meta/meta_table.hpp"

G_BEGIN_DECLS

// The SQL dump tool: a modal window that writes the DDL of the ticked databases, schemas, tables,
// views and functions and then the rows of their tables as INSERT statements to a script file, on
// the worker thread "SQL Dump" with connections of its own, so that the script restores them.
#define CORVANE_INTERFACE_TYPE_DUMPER (corvane_interface_dumper_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceDumper, corvane_interface_dumper, CORVANE_INTERFACE, DUMPER, GtkWindow)

struct _CorvaneInterfaceDumperClass {
    GtkWindowClass parent_class;
    gpointer padding[8];
};

CorvaneInterfaceDumper* corvane_interface_dumper_new(void);
// The same for a subtype of the dump tool.
CorvaneInterfaceDumper* corvane_interface_dumper_construct(GType object_type);
// Binds the window to a connection (a reference is kept) and fills the tree's databases.
void corvane_interface_dumper_initialize(CorvaneInterfaceDumper* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                                         const gchar* database, const gchar* schema, const gchar* object);
// The connection of the read-only property "connection" (not owned).
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_dumper_get_connection(CorvaneInterfaceDumper* self);
// Refreshes the expander's title and subtitle; returns the list of enabled DDL kinds (a new string),
// "DATABASE, SCHEMA, TABLE, VIEW, FUNCTION" when every switch is on.
gchar* corvane_interface_dumper_update_expander_title(CorvaneInterfaceDumper* self);
// The tree of databases (their children load on first expansion).
GtkTreeListModel* corvane_interface_dumper_get_tree(CorvaneInterfaceDumper* self);
// A row's switch: marks the row's object and everything below it (loaded or not) with `state`.
void corvane_interface_dumper_travel_down_and_update_state(CorvaneInterfaceDumper* self, GtkTreeListRow* row, gboolean state);
// Unticking (`state` false) also clears the mark of every row above; ticking never marks them.
void corvane_interface_dumper_travel_up_and_update_state(CorvaneInterfaceDumper* self, GtkTreeListRow* row, gboolean state);
// The ticked objects in tree order (a new list of MetaObject): a ticked database whole; in an
// unticked database that was loaded, a ticked schema whole, else its ticked tables, views and
// functions.
GeeArrayList* corvane_interface_dumper_collect_database_object(CorvaneInterfaceDumper* self);
// "Dump".
void corvane_interface_dumper_button_start_handler(CorvaneInterfaceDumper* self);
// The window's progress record (not owned).
CorvaneBrennicContractsThreadProgress* corvane_interface_dumper_get_progress(CorvaneInterfaceDumper* self);

// The host of one dump: the objects, the file, the DDL kinds and the window's progress record. A
// reference-counted instance of a fundamental type (see Interface/thread_run_host.hpp); the window
// keeps one reference and the worker "SQL Dump" another until it ends.
typedef struct _CorvaneInterfaceDumperThreadRunHost CorvaneInterfaceDumperThreadRunHost;
#define CORVANE_INTERFACE_TYPE_DUMPER_THREAD_RUN_HOST (corvane_interface_dumper_thread_run_host_get_type())
GType corvane_interface_dumper_thread_run_host_get_type(void) G_GNUC_CONST;
// All arguments required. The worker reads the objects afresh through connections of its own to the
// profile of `connection`; `ddl_flags` ("DATABASE, SCHEMA, TABLE, VIEW, FUNCTION" or part of it)
// names the kinds whose DDL is written.
CorvaneInterfaceDumperThreadRunHost* corvane_interface_dumper_thread_run_host_construct(
    GType object_type, CorvaneBrennicContractsThreadProgress* data, CorvaneBrennicContractsDatabaseIConnection* connection,
    GeeArrayList* list_objects, const gchar* vendor, GFile* file, const gchar* ddl_flags);
CorvaneInterfaceDumperThreadRunHost* corvane_interface_dumper_thread_run_host_ref(CorvaneInterfaceDumperThreadRunHost* self);
void corvane_interface_dumper_thread_run_host_unref(CorvaneInterfaceDumperThreadRunHost* self);
// Starts the worker "SQL Dump" (it holds a reference of its own until it ends).
void corvane_interface_dumper_thread_run_host_run(CorvaneInterfaceDumperThreadRunHost* self);
// The worker's body: the whole dump on the calling thread, into the file only when all of it was
// written; drops one reference at its end.
gpointer corvane_interface_dumper_thread_run_host_thread_func(CorvaneInterfaceDumperThreadRunHost* self);
// The DDL of every object to `stream`, in an order the server can make them in (counted per object).
// FALSE with the error only when the stream fails; an object that cannot be read is reported.
gboolean corvane_interface_dumper_thread_run_host_build_script_schema(CorvaneInterfaceDumperThreadRunHost* self, GOutputStream* stream,
                                                                      GError** error);
// Per database the rows of its tables and what comes after them (keys, triggers, sequence
// positions, refreshes). FALSE with the error only when the stream fails.
gboolean corvane_interface_dumper_thread_run_host_build_script_data(CorvaneInterfaceDumperThreadRunHost* self, GOutputStream* stream,
                                                                    GError** error);
// The rows of one table (its database, schema and name), 1000 at a time, then an empty line; counted.
// FALSE with the error only when the stream fails; rows that cannot be read are reported.
gboolean corvane_interface_dumper_thread_run_host_build_script_table(CorvaneInterfaceDumperThreadRunHost* self,
                                                                     CorvaneBrennicMetaModelMetaTable* table, GOutputStream* stream,
                                                                     GError** error);
G_DEFINE_AUTOPTR_CLEANUP_FUNC(CorvaneInterfaceDumperThreadRunHost, corvane_interface_dumper_thread_run_host_unref)

G_END_DECLS
