#pragma once

#include <glib-object.h>
#include "Providers/Contracts/data_type.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_SUPPORTS_TYPE_IPOSTGRE_SQL_TYPE (corvane_providers_supports_ipostgre_sql_type_get_type())
G_DECLARE_INTERFACE(CorvaneProvidersSupportsIPostgreSQLType, corvane_providers_supports_ipostgre_sql_type,
                    CORVANE_PROVIDERS_SUPPORTS, IPOSTGRE_SQL_TYPE, GObject)

// Maps PostgreSQL type OIDs to value kinds and type names; no virtual operations.
struct _CorvaneProvidersSupportsIPostgreSQLTypeInterface {
    GTypeInterface parent_iface;
};

// The value kind of a type OID (unknown for an OID the system does not know).
CorvaneProvidersContractsDataType corvane_providers_supports_ipostgre_sql_type_map_data_type(
    CorvaneProvidersSupportsIPostgreSQLType* self, guint32 oid);
// The upper-case type name of an OID as a new string (empty for an OID the system does not know).
gchar* corvane_providers_supports_ipostgre_sql_type_map_dbms_type(CorvaneProvidersSupportsIPostgreSQLType* self,
                                                                  guint32 oid);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::dravon {
// The same look-ups without an object; the name is static.
CorvaneProvidersContractsDataType pg_data_type(guint32 oid) noexcept;
const char* pg_dbms_type(guint32 oid) noexcept;
}  // namespace corvane::dravon
#endif
