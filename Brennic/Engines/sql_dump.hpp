// The SQL script of chosen objects of a server's databases (C++ only), written by the SQL dump tool
// and by the object tree's dumps, so that both write the same script for the same objects.
//
// The script rebuilds what it copies. Per database: its CREATE DATABASE and a psql connect line when
// the script makes it; then every object in an order the server can make it in, what each needs
// first (the extensions it uses, in their schemas; its types and domains; the sequences its
// defaults call; the routines a default or check calls), never an extension's members or a type's
// own routines; partitioned tables with their partitions attached, inheriting tables inheriting.
// Then the rows of every table, each row once (a table's own rows, never its children's), and after
// them the sequences' positions, the foreign keys, triggers and rules, the materialized views'
// data, and last the privileges, row-level security and policies. Without the tables' DDL the
// script loads the rows into tables that are there: in one transaction, its constraints deferred,
// the tables' triggers and rules not firing for the load, the sequences set after it.
//
// Everything is read through connections of the script's own, each inside one read-only snapshot of
// its database.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <gio/gio.h>
#include "Providers/Contracts/server.hpp"

namespace corvane::brennic::dump {

enum class Kind { Database, Schema, Table, View, Function };

// One chosen object, by its names.
struct Item {
    Kind kind;
    std::string database, schema, name;
};

// The kinds of DDL the script writes.
struct Kinds {
    bool database = true, schema = true, table = true, view = true, function = true;
};

struct Options {
    Kinds kinds;
    bool rows = true;  // the tables' rows follow
    int page_size = 1000;
    GCancellable* cancellable = nullptr;  // stops the script: the connections close, what runs stops
};

class Script {
public:
    // `profile`: the connections the script reads with are opened with it.
    Script(CorvaneProvidersContractsServer* profile, Options options);
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Reads one chosen object into the script (its database's snapshot is opened the first time);
    // false with the error when it cannot be read, and then nothing of it is in the script.
    bool add(const Item& item, GError** error);
    // The number of tables whose rows the script writes.
    size_t tables() const;
    // What the script leaves out, as named to the user (read by write_definitions).
    const std::vector<std::string>& left_out() const;

    // Writes the DDL part. An object that cannot be ordered or written is reported through
    // `failed` and left out; a failed write to `out` ends it, false with the error.
    bool write_definitions(GOutputStream* out, const std::function<void(const GError*)>& failed, GError** error);
    // Writes the rows part: per database, the rows of its tables (each through `table`, which
    // writes one table's rows; by default `write_table`), then what follows the rows.
    using TableWriter = std::function<bool(const std::string& database, const std::string& schema, const std::string& table,
                                           GOutputStream* out, GError** error)>;
    bool write_rows(GOutputStream* out, const TableWriter& table, GError** error);
    // The rows of one table, a page at a time, then an empty line. A failure to read them is an
    // error of another domain than G_IO_ERROR, whose rows written so far stay in `out`.
    bool write_table(const std::string& database, const std::string& schema, const std::string& table, GOutputStream* out, GError** error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole script of `items` into `out`: the object tree's dumps. False with the first error. What
// the script leaves out goes to `left_out` when given, and is named in a comment at its end.
bool write_script(CorvaneProvidersContractsServer* profile, const std::vector<Item>& items, const Options& options, GOutputStream* out,
                  GError** error, std::vector<std::string>* left_out = nullptr);

}  // namespace corvane::brennic::dump
