#pragma once

#include <adwaita.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Contracts/thread_progress.hpp"

G_BEGIN_DECLS

// The SQL dump tool: a modal window that writes the DDL of the ticked databases, schemas, tables,
// views and functions and then the rows of their tables as INSERT statements to a script file, on
// the worker thread "SQL Dump" with connections of its own, so that the script restores them.
#define CORVANE_INTERFACE_TYPE_DUMPER (corvane_interface_dumper_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDumper, corvane_interface_dumper, CORVANE_INTERFACE, DUMPER, GtkWindow)

CorvaneInterfaceDumper* corvane_interface_dumper_new(void);
// Binds the window to a connection (a reference is kept) and fills the tree's databases.
void corvane_interface_dumper_initialize(CorvaneInterfaceDumper* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                                         const gchar* database, const gchar* schema, const gchar* object);
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_dumper_get_connection(CorvaneInterfaceDumper* self);
// Refreshes the expander's title and subtitle; returns the list of enabled DDL kinds (a new string),
// "DATABASE, SCHEMA, TABLE, VIEW, FUNCTION" when every switch is on.
gchar* corvane_interface_dumper_update_expander_title(CorvaneInterfaceDumper* self);
// The tree of databases (their children load on first expansion).
GtkTreeListModel* corvane_interface_dumper_get_tree(CorvaneInterfaceDumper* self);
// Ticks or unticks the object of a tree row as its switch does: down to everything below it, and
// (unticking) up through its ancestors.
void corvane_interface_dumper_set_selection(CorvaneInterfaceDumper* self, GtkTreeListRow* row, gboolean state);
// "Dump".
void corvane_interface_dumper_button_start_handler(CorvaneInterfaceDumper* self);
// The window's progress record (not owned).
CorvaneBrennicContractsThreadProgress* corvane_interface_dumper_get_progress(CorvaneInterfaceDumper* self);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::ui::dump {

// Writes the script of one table (its DDL, its rows, then its keys and sequence positions) to `file`
// on the calling thread, exactly as a run of the window with that table ticked does, reporting
// through `progress`. For measurements and tools without a window.
void write_table(CorvaneProvidersContractsServer* profile, const char* database, const char* schema, const char* table, GFile* file,
                 CorvaneBrennicContractsThreadProgress* progress);

}  // namespace corvane::ui::dump
#endif
