#pragma once

#include <glib-object.h>
#include "Providers/Contracts/data_type.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IINSPECTABLE (corvane_brennic_contracts_database_iinspectable_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsDatabaseIInspectable, corvane_brennic_contracts_database_iinspectable,
                    CORVANE_BRENNIC_CONTRACTS_DATABASE, IINSPECTABLE, GObject)

// What a dialect supports: value lists and catalogue queries by support code.
struct _CorvaneBrennicContractsDatabaseIInspectableInterface {
    GTypeInterface parent_iface;
    gchar** (*support)(CorvaneBrennicContractsDatabaseIInspectable* self, guint code, gint* count);
    gchar* (*get_sql_type)(CorvaneBrennicContractsDatabaseIInspectable* self, CorvaneProvidersContractsDataType type);
};

// The list of a support code as a new NULL-terminated string array (its length in `count`, which
// may be NULL); an unknown code gives an empty array. Value lists may hold "##" headings. Entries
// that are SQL are read at column 0; where one holds "%s", the caller puts a quoted literal there
// (the statement generator's pack_value), never raw text.
gchar** corvane_brennic_contracts_database_iinspectable_support(CorvaneBrennicContractsDatabaseIInspectable* self, guint code, gint* count);
// The SQL type name that holds values of `type`, as a new string.
gchar* corvane_brennic_contracts_database_iinspectable_get_sql_type(CorvaneBrennicContractsDatabaseIInspectable* self, CorvaneProvidersContractsDataType type);

G_END_DECLS
