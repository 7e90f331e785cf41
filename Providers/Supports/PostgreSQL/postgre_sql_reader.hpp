#pragma once

#include <glib-object.h>
#include "Providers/Contracts/idata_reader.hpp"
#include "Providers/Supports/PostgreSQL/ipostgre_sql_type.hpp"

G_BEGIN_DECLS

typedef struct pg_result PGresult;

#define CORVANE_PROVIDERS_SUPPORTS_TYPE_POSTGRE_SQL_READER (corvane_providers_supports_postgre_sql_reader_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersSupportsPostgreSQLReader, corvane_providers_supports_postgre_sql_reader,
                     CORVANE_PROVIDERS_SUPPORTS, POSTGRE_SQL_READER, GObject)

// A reader before its first row over `_result_`, which stays the caller's: it must outlive the reader.
CorvaneProvidersSupportsPostgreSQLReader* corvane_providers_supports_postgre_sql_reader_new(PGresult* _result_);

G_END_DECLS

#ifdef __cplusplus
#include <string>
namespace corvane::dravon {
// A reader that owns `result` and clears it when finalised. `money_scale`: the decimals of the
// currency of the session the result came from (-1: not known), by which its amounts are read.
CorvaneProvidersSupportsPostgreSQLReader* postgre_sql_reader_adopt(PGresult* result, int money_scale = -1);
// The text of a cell of the current row as libpq keeps it (zero-terminated, "" for SQL NULL), valid
// until the reader is finalised; NULL when there is no current row or no such column.
const char* postgre_sql_reader_peek_text(CorvaneProvidersSupportsPostgreSQLReader* reader, guint16 column, int* length);
// The value of one cell from its text as libpq gives it (`text` null for SQL NULL), for a column of
// type `oid` with type modifier `fmod`. Never null: a text that no typed value can hold
// (infinity, a date before the common era, 24:00:00...) becomes a text value, so no cell is lost.
// `money_scale`: the decimals of the session's currency (-1: not known), by which an amount of money
// (or each amount of an array of them) the session wrote in its monetary format is read.
CorvaneProvidersContractsValueObject* pg_cell_value(guint32 oid, int fmod, const char* text, int length, int money_scale = -1);
// A cell's text as the program keeps it, the one text form of each type whatever the session's own
// settings wrote: an amount of money (and each of an array of them) as its plain amount read with
// `money_scale`, a bytea as "\x" and its hexadecimal digits. False when the server's text is that
// form already; otherwise `out` holds it.
bool pg_cell_text(guint32 oid, const char* text, int length, int money_scale, std::string& out);
}  // namespace corvane::dravon
#endif
