/*
 * Registers the kinds of database object as a GObject enum and turns a kind into its short name.
 * One static table serves both purposes: GObject reads it up to the null row, and the name lookup
 * uses the kind as an index into it.
 */
#include "Providers/Contracts/db_object.hpp"

namespace {

// Values must run from 0 without gaps and in row order, since the lookup below takes row n for
// value n. The table must also outlive the registration, because GObject does not copy it.
const GEnumValue kDBObjects[] = {
#define KIND(num, upper, nick) {num, "CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_" upper, nick}
    KIND(0, "UNKNOWN", "unknown"),          KIND(1, "AGGREGATE", "aggregate"),
    KIND(2, "ASSEMBLY", "assembly"),        KIND(3, "BACKUP", "backup"),
    KIND(4, "CHECK", "check"),              KIND(5, "CAST", "cast"),
    KIND(6, "CLASS", "class"),              KIND(7, "CLASSIFIER", "classifier"),
    KIND(8, "COLUMN", "column"),            KIND(9, "CONTRAINT", "contraint"),
    KIND(10, "CONVERSION", "conversion"),   KIND(11, "DATABASE", "database"),
    KIND(12, "DEVICE", "device"),           KIND(13, "DOMAIN", "domain"),
    KIND(14, "ENDPOINT", "endpoint"),       KIND(15, "EVENT", "event"),
    KIND(16, "EXCLUDE", "exclude"),         KIND(17, "FOREIGN", "foreign"),
    KIND(18, "FUNCTION", "function"),       KIND(19, "INDEX", "index"),
    KIND(20, "JOB", "job"),                 KIND(21, "LANGUAGE", "language"),
    KIND(22, "MATERIALIZED", "materialized"), KIND(23, "OPERATOR", "operator"),
    KIND(24, "PACKAGE", "package"),         KIND(25, "PARTITION_FUNCTION", "partition-function"),
    KIND(26, "PARTITION_SCHEME", "partition-scheme"), KIND(27, "PRIMARY", "primary"),
    KIND(28, "PROCEDURE", "procedure"),     KIND(29, "QUERY", "query"),
    KIND(30, "REPORT", "report"),           KIND(31, "ROLE", "role"),
    KIND(32, "ROUTINE", "routine"),         KIND(33, "RULE", "rule"),
    KIND(34, "SCHEMA", "schema"),           KIND(35, "SEQUENCE", "sequence"),
    KIND(36, "SERVER", "server"),           KIND(37, "STATISTICS", "statistics"),
    KIND(38, "SYNONYM", "synonym"),         KIND(39, "TABLE", "table"),
    KIND(40, "TABLESPACE", "tablespace"),   KIND(41, "TRIGGER", "trigger"),
    KIND(42, "TYPE", "type"),               KIND(43, "UNIQUE", "unique"),
    KIND(44, "USER", "user"),               KIND(45, "VIEW", "view"),
#undef KIND
    {0, nullptr, nullptr},
};
// Leaves out the terminating row: 47 elements give 46 kinds, 0 to 45. It follows the table when
// rows are added.
constexpr int kCount = G_N_ELEMENTS(kDBObjects) - 1;

}  // namespace

GType corvane_providers_contracts_db_object_get_type(void) {
    static gsize id = 0;
    if (g_once_init_enter(&id)) {
        GType t = g_enum_register_static(g_intern_static_string("CorvaneProvidersContractsDBObject"), kDBObjects);
        g_once_init_leave(&id, t);
    }
    return id;
}

gchar* corvane_providers_contracts_db_object_to_string(CorvaneProvidersContractsDBObject self) {
    const int n = static_cast<int>(self);
    // A number outside the table logs a critical message and returns null; otherwise the caller
    // gets a copy to release with g_free.
    g_return_val_if_fail(n >= 0 && n < kCount, nullptr);
    return g_strdup(kDBObjects[n].value_nick);
}
