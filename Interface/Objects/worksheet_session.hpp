// Where a page's statements run (internal to libquillet; main thread only).
//
// A workspace has one connection, which the object tree moves to the database the user clicks. A
// page bound to an object keeps the database it was opened on: it works through the workspace's
// connection while that is on its database, and through a session of its own on its database once
// the workspace's connection is elsewhere, or from the start when it was made for another database.
// A SQL worksheet has a session of its own from the start, which only it uses: a transaction the
// user begins there holds the user's statements and nothing the program sends. An editor that runs
// what the user types (its Execute) runs it on a second session of its own on its database, opened
// at its first run, apart from the one its reads and saves go through: a transaction begun there
// holds only what is typed there, and no save, read or tree move of the program's meets it.
#pragma once

#include <functional>
#include <string>
#include "Interface/Objects/worksheet.hpp"

namespace corvane::ui {

enum class PageSession {
    Follows,  // the workspace's connection, wherever it goes (object list, search, history, tools)
    Keeps,    // its own database: the workspace's connection while it is there, else a session of its own
    Own,      // a session of its own on its database from the start, used by the page alone
};

// Called in class_init: how the pages of `type` (and of its subclasses) hold their database.
void worksheet_class_set_session(GType type, PageSession how);
// A page that keeps its database names its object, schema and database in its tab's tooltip.
// Called in class_init: the pages of `type` edit objects that live in no schema (schemas, roles,
// users), so their tooltips name the database alone.
void worksheet_class_names_no_schema(GType type);

// Borrowed: the session what the user types on the page runs on (the page's Execute). A worksheet's
// own session; for a page that keeps its database, its second session, opened now when it has none
// (calls made on it wait for the open); get_connection's for any other page.
CorvaneBrennicContractsDatabaseIConnection* worksheet_typed_session(CorvaneInterfaceObjectsWorksheet* sheet);

// The database the page works on: the one it keeps, or the one the workspace's connection is on now
// for a page that follows it ("" when neither is known).
std::string worksheet_session_database(CorvaneInterfaceObjectsWorksheet* sheet);

// The database `connection` is on now, or is going to (a move under way): its profile's initial
// database, or the one it opened on when the profile names none.
std::string connection_current_database(CorvaneBrennicContractsDatabaseIConnection* connection);

// `ready` hears, once, how the opening of the page's own session ended (NULL, or why it could not be
// opened); at once when the page opens none now.
void worksheet_when_session_ready(CorvaneInterfaceObjectsWorksheet* sheet, std::function<void(const GError* error)> ready);

// A page that keeps its database keeps `database` from now on (a database editor whose database was
// created, or renamed): its own sessions close, and its next statement opens one there, or goes
// through the workspace's connection while that is there. Pages of other kinds are left as they are.
void worksheet_keep_database(CorvaneInterfaceObjectsWorksheet* sheet, const std::string& database);

// Borrowed: the workspace's connection the page was made with, on whatever database the object tree
// has moved it to.
CorvaneBrennicContractsDatabaseIConnection* worksheet_workspace_connection(CorvaneInterfaceObjectsWorksheet* sheet);

// Borrowed: the page's session of what the user types, when it is inside a transaction the user
// began and has not ended (NULL otherwise).
CorvaneBrennicContractsDatabaseIConnection* worksheet_open_transaction(CorvaneInterfaceObjectsWorksheet* sheet);

}  // namespace corvane::ui
