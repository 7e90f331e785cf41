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
namespace corvane::dravon {
// A reader that owns `result` and clears it when finalised.
CorvaneProvidersSupportsPostgreSQLReader* postgre_sql_reader_adopt(PGresult* result);
// The text of a cell of the current row as libpq keeps it (zero-terminated, "" for SQL NULL), valid
// until the reader is finalised; NULL when there is no current row or no such column.
const char* postgre_sql_reader_peek_text(CorvaneProvidersSupportsPostgreSQLReader* reader, guint16 column, int* length);
// The value of one cell from its text as libpq gives it (`text` null for SQL NULL), for a column of
// type `oid` with type modifier `fmod`. Never null: a text that no typed value can hold
// (infinity, a date before the common era, 24:00:00...) becomes a text value, so no cell is lost.
CorvaneProvidersContractsValueObject* pg_cell_value(guint32 oid, int fmod, const char* text, int length);
}  // namespace corvane::dravon
#endif
