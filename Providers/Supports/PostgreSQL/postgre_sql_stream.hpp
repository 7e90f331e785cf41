// The PostgreSQL provider's calls beyond IProvider (C++ only): streaming the outcomes of a batch of
// statements, cancelling the running one, and the connect timeout.
//
// The provider runs the batch in libpq's single-row mode and hands every outcome to a sink while it
// arrives, on the thread that called: a statement with columns as a table (its columns first, then
// its rows one by one, then its end), a statement without columns as its command count and status.
// Nothing is kept by the provider, so the caller decides where the rows go and when they are shown.
#pragma once

#include <glib.h>
#include <string>
#include "Providers/Contracts/iprovider.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

namespace corvane::dravon {

class StatementSink {
public:
    virtual ~StatementSink() = default;
    // A statement with columns begins: `model` (a new reference for the sink) holds its columns and
    // the materializers of its cells, and no rows.
    virtual void table_begin(CorvaneProvidersContractsTableModel* model) = 0;
    // One row of the current table: `n` cells, valid only during the call.
    virtual void table_row(const CellSpan* cells, guint n) = 0;
    // The current table has all its rows.
    virtual void table_end() = 0;
    // A statement without columns ended, having affected `count` rows; `status` is the server's
    // command status for it (PQcmdStatus: "INSERT 0 1", "COMMIT", or "ROLLBACK" for a COMMIT of a
    // transaction that had failed), valid only during the call.
    virtual void command(guint64 count, const char* status) = 0;
    // The server sent a notice while the batch ran (a NOTICE, a WARNING, an INFO...): `severity` as
    // the protocol names it ("WARNING"), `shown` as the server's language writes it, and its text.
    // Valid only during the call. Sinks that keep no messages ignore it.
    virtual void notice(const char* severity, const char* shown, const char* text) {
        (void)severity;
        (void)shown;
        (void)text;
    }
    // The same notice with its SQLSTATE ("01007" for a grant the server did not make): sinks that read
    // the code take this one; by default it is the notice above.
    virtual void coded_notice(const char* sqlstate, const char* severity, const char* shown, const char* text) {
        (void)sqlstate;
        notice(severity, shown, text);
    }
};

// Runs `statements` on the provider's connection (a PostgreSQL provider) and reports each outcome to
// `sink` in statement order, with the server's notices where they came. False with the first failure; outcomes before it have been reported, a
// table cut off by it gets no table_end, and nothing is reported after it. The connection is drained
// either way, so it stays usable.
bool postgre_sql_provider_execute_streaming(CorvaneProvidersContractsIProvider* provider, const char* statements,
                                            StatementSink& sink, GError** error);

// Asks the server to stop the statement running on the provider's connection (PQcancel). Returns at
// once: the request travels on a thread of its own. Nothing happens without an open connection; a
// server with no statement running ignores it.
void postgre_sql_provider_cancel(CorvaneProvidersContractsIProvider* provider);

// Looks, without waiting, whether the idle connection is still there: a server that went away has
// left its end of the socket readable (its last words, then the end), which is read here so that
// libpq sees the loss before the next statement is sent into it. Returns whether the connection is
// open; `in_transaction` (when given) tells whether its session is inside a transaction block, and
// `failed` (when given) whether that transaction has failed (a statement failed in it, or was
// stopped): the server then runs nothing more in it, and a COMMIT rolls it back.
bool postgre_sql_provider_probe(CorvaneProvidersContractsIProvider* provider, bool* in_transaction, bool* failed = nullptr);

// How long an open waits for the server to answer, in seconds (libpq's connect_timeout; 0 waits as
// long as the network does). The provider starts with kDefaultConnectTimeout.
constexpr guint kDefaultConnectTimeout = 15;
void postgre_sql_provider_set_connect_timeout(CorvaneProvidersContractsIProvider* provider, guint seconds);

// The database the provider's connection is on, as the server named it when it opened ("" when
// the provider is not open).
std::string postgre_sql_provider_database(CorvaneProvidersContractsIProvider* provider);

// The settings every session of the program starts with (its connections' "options"), which fix how
// the server writes and reads values as text whatever the database or the role sets: the ISO date
// style, the postgres interval style, floating numbers with every digit that reads back as the same
// number, bytea in the hexadecimal form. A script that restores values written under them starts
// with the same settings (kSessionSettingLines).
inline constexpr const char* kSessionOptions =
    "-c DateStyle=ISO -c IntervalStyle=postgres -c extra_float_digits=3 -c bytea_output=hex";
inline constexpr const char* kSessionSettingLines =
    "SET client_encoding = 'UTF8';\n"
    "SET standard_conforming_strings = on;\n"
    "SET DateStyle = 'ISO';\n"
    "SET IntervalStyle = 'postgres';\n"
    "SET extra_float_digits = 3;\n";

// The monetary format of the provider's session, as it read it when it opened (and again after a
// statement that may have changed it): the decimals of its currency in `scale` (-1 when not known)
// and its decimal mark in `mark` ('.' when not known). Amounts go to that session as
// corvane::values::money_input(amount, mark) writes them, and come from it as
// corvane::values::money_amount(text, scale) reads them. False when the format is not known.
bool postgre_sql_provider_money_format(CorvaneProvidersContractsIProvider* provider, int* scale, char* mark);

}  // namespace corvane::dravon
