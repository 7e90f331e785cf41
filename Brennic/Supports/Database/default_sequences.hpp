// The sequences that tables' column defaults draw from, read from the catalogue (C++ only): what the
// dump and the structure synchronisation write of them. A sequence is made once, with its own
// settings and owner, whatever tables use it; it is owned by the one column that owns it in the
// source, which only that column's table says.
#pragma once

#include <optional>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/iconnection.hpp"

namespace corvane::brennic::pg {

struct DefaultSequence {
    std::string table;           // the table whose column default draws from it
    std::string schema, name;    // the sequence
    std::string settings;        // "AS integer INCREMENT BY 1 MINVALUE 1 … NO CYCLE"
    std::optional<std::string> last_value;  // with positions, when the sequence has given a value
    std::string owned_by;        // the column of `table` that owns the sequence (unquoted); "" when no column of it does
    std::string owner;           // the sequence's owner
};

// The sequences the column defaults of `table` of `schema` draw from, or, with `table` empty, of
// every table of `schema`, in the order of the tables' and sequences' names. `positions`: with each
// sequence's last value (which needs the right to read the sequence).
bool default_sequences(CorvaneBrennicContractsDatabaseIConnection* connection, const std::string& schema, const std::string& table,
                       bool positions, std::vector<DefaultSequence>& out, GError** error);

// "CREATE SEQUENCE IF NOT EXISTS <qualified> AS … NO CYCLE" (without a final ";").
std::string create_sequence(const DefaultSequence& sequence, const std::string& qualified);

}  // namespace corvane::brennic::pg
