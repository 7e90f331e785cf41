// The rows of a table as a script of INSERT statements (C++ only), shared by every tool that writes
// table data into an SQL file: the object dumps of the object list and tree, and the SQL dump tool.
//
// Rows are read from one consistent moment of the database: a Snapshot is a connection of its own to
// the same profile inside a read-only REPEATABLE READ transaction, so rows that other sessions insert,
// update or delete while the script is written neither appear twice nor go missing. The rows travel
// through a server-side cursor fetched a page at a time and each page is written before the next is
// read, so the memory used does not grow with the table.
#pragma once

#include <functional>
#include <memory>
#include <gio/gio.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Common/ref.hpp"

namespace corvane::brennic {

// A connection of its own to `profile` (to `database` instead of the profile's own database when it
// is given and differs), opened with the user's network settings: the workers of the data tools read
// and write through one of these instead of the connection of the window that started them. NULL
// with the error when it cannot be opened. Blocking: call it from the worker.
Ref<CorvaneBrennicContractsDatabaseIConnection> open_own_connection(CorvaneProvidersContractsServer* profile, const char* database,
                                                                    GError** error);

class Snapshot {
public:
    // Opens a new connection with the profile of `like` (to `database` instead of the profile's own
    // database when it is given and differs) and the user's network settings, and begins the
    // read-only REPEATABLE READ transaction. NULL with the error when either fails.
    static std::unique_ptr<Snapshot> open(CorvaneBrennicContractsDatabaseIConnection* like, const char* database, GError** error);
    // The same with the profile itself (a worker keeps a copy of the profile, not the connection).
    static std::unique_ptr<Snapshot> open(CorvaneProvidersContractsServer* profile, const char* database, GError** error);
    // Ends the transaction (nothing was written) and closes the connection.
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    // The snapshot's connection (borrowed): everything read through it sees the same moment.
    CorvaneBrennicContractsDatabaseIConnection* connection() const { return connection_.get(); }

private:
    explicit Snapshot(Ref<CorvaneBrennicContractsDatabaseIConnection> connection) : connection_(std::move(connection)) {}
    Ref<CorvaneBrennicContractsDatabaseIConnection> connection_;
};

// The SET lines a script of rows starts with (and repeats after each \connect): the settings the
// program's own sessions write values under (dates, intervals, floating numbers, bytea), so that the
// script reads them back as they were whatever the database it runs in sets.
const char* script_setting_lines();

struct TableRowsOptions {
    // Rows fetched and written per page.
    int page_size = 1000;
    // Called after each written page with the rows written so far; returning false stops the
    // writer with G_IO_ERROR_CANCELLED.
    std::function<bool(gint64 rows)> on_page;
};

// Writes every row of `schema`.`table` (a table or anything else that can be read, a view say) as the
// snapshot sees it to `out`, the table's own rows only (its children's belong to them): one INSERT statement of `target` per row, each followed by "\n". Values
// are the server's own text of each cell made into a literal by `target`'s pack_value, NULL as the
// bare word NULL; generated columns are left out (the server computes them again) and rows of a
// table with GENERATED ALWAYS identity columns insert OVERRIDING SYSTEM VALUE, so the script
// restores what it read. Returns the number of rows written, or -1 with the error of the read or the
// write; the rows written before a failure stay in `out`.
gint64 write_table_rows(Snapshot& snapshot, CorvaneBrennicContractsDatabaseIStatement* target, const char* schema, const char* table,
                        GOutputStream* out, const TableRowsOptions& options, GCancellable* cancellable, GError** error);

}  // namespace corvane::brennic
