#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_IFORMATTABLE (corvane_brennic_contracts_database_iformattable_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsDatabaseIFormattable, corvane_brennic_contracts_database_iformattable,
                    CORVANE_BRENNIC_CONTRACTS_DATABASE, IFORMATTABLE, GObject)

// SQL layout. Both keep the meaning of the text: strings, quoted names, dollar-quoted bodies and
// (for beautify) comments are carried over byte for byte.
struct _CorvaneBrennicContractsDatabaseIFormattableInterface {
    GTypeInterface parent_iface;
    gchar* (*beautify)(CorvaneBrennicContractsDatabaseIFormattable* self, const gchar* sql);
    gchar* (*minify)(CorvaneBrennicContractsDatabaseIFormattable* self, const gchar* sql);
};

// One clause per line, keywords in upper case, nested parts indented; a new string.
gchar* corvane_brennic_contracts_database_iformattable_beautify(CorvaneBrennicContractsDatabaseIFormattable* self, const gchar* sql);
// Comments removed and white space squeezed to single blanks where needed; a new string.
gchar* corvane_brennic_contracts_database_iformattable_minify(CorvaneBrennicContractsDatabaseIFormattable* self, const gchar* sql);

G_END_DECLS
