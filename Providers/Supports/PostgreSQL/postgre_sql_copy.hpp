// COPY in and out, and parameterised commands, on the PostgreSQL provider (C++ only).
//
// The data tools move whole tables through these calls: rows leave the server as COPY data and come
// back as COPY data, and a value that must travel inside a statement goes as a bound parameter, never
// pasted into the SQL. Every call holds the provider's lock for its whole length.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <glib.h>
#include "Providers/Contracts/iprovider.hpp"

namespace corvane::dravon {

// Writes COPY data for a running COPY FROM STDIN.
class CopyWriter {
public:
    virtual ~CopyWriter() = default;
    // Sends `data` (any cut of the stream: rows need not be whole). False with the error when the
    // connection refuses it.
    virtual bool put(std::string_view data, GError** error) = 0;
};

// Runs `sql` (a COPY ... TO STDOUT) and hands every row of data, as the server sends it (one line of
// the chosen format, its line end included), to `row`. `row` may stop the copy by returning false with
// an error; the connection is drained and stays usable either way.
bool postgre_sql_provider_copy_out(CorvaneProvidersContractsIProvider* provider, const char* sql,
                                   const std::function<bool(std::string_view row, GError** error)>& row,
                                   GError** error);

// Runs `sql` (a COPY ... FROM STDIN) and lets `produce` write the data. When `produce` fails, the copy
// is ended with its message, so the server rejects it and nothing of it is kept; that failure is the
// one returned. Otherwise the server's verdict is returned, with the rows it took in `rows`.
bool postgre_sql_provider_copy_in(CorvaneProvidersContractsIProvider* provider, const char* sql,
                                  const std::function<bool(CopyWriter& writer, GError** error)>& produce,
                                  guint64* rows, GError** error);

// Runs one statement with text parameters ($1, $2, ...; a null pointer is NULL). Gives the rows of the
// result, each cell a string or nullopt for NULL, when `out` is given, and the command's row count in
// `affected` when given.
bool postgre_sql_provider_exec_params(CorvaneProvidersContractsIProvider* provider, const char* sql,
                                      const std::vector<const char*>& params,
                                      std::vector<std::vector<std::optional<std::string>>>* out, gint64* affected,
                                      GError** error);

// The verifier of `password` for `role` as the server would store it (SCRAM-SHA-256 or md5, by its
// password_encryption setting), computed here so the password itself never reaches the server. A
// new string, or NULL with the error.
gchar* postgre_sql_provider_encrypt_password(CorvaneProvidersContractsIProvider* provider, const char* role, const char* password,
                                             GError** error);

}  // namespace corvane::dravon
