// The import engine (C++ only): a file into a table of a PostgreSQL connection, as one transaction.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Supports/Data/data_format.hpp"
#include "Providers/Contracts/iprovider.hpp"

namespace corvane::brennic::data {

struct ImportPlan {
    Format format = Format::Dsv;
    Options options;      // FILENAME, ENCODING, ACTION, CONTINUE, INCONVERTIBLE and the format's keys
    std::string schema;   // the target table
    std::string table;
    // (target column, source column) for every column that is fed from the file.
    std::vector<std::pair<std::string, std::string>> mapping;
};

// Where the import tells what it runs: each statement before it runs (G_LOG_LEVEL_INFO for the
// import's own, G_LOG_LEVEL_DEBUG for the reads it makes on the way), and each failure (a NULL
// statement with the error).
using StatementLog = std::function<void(GLogLevelFlags severity, const char* sql, const GError* failure)>;

// Imports the file of `plan` into its table over `provider` (a PostgreSQL provider whose connection
// nobody else uses meanwhile). Values travel as COPY data or bound parameters; identifiers are quoted.
// Returns the rows inserted, updated or deleted, or -1 with the error (the table then is unchanged).
// A statement run for each row of the file (when rows are tried one by one) is told once. Under
// CONTINUE each row left out is logged, counted in the progress record's error count and its message
// ("Row N…") offered to the record's queue, once per row.
gint64 import_file(CorvaneProvidersContractsIProvider* provider, const ImportPlan& plan, GCancellable* cancellable,
                   CorvaneBrennicContractsThreadProgress* progress, const StatementLog& log, GError** error);

}  // namespace corvane::brennic::data
