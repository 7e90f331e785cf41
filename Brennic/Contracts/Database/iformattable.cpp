/*
 * Forwards SQL layout calls to the object that implements the interface and stands in when a slot
 * is unset: the text then comes back unchanged. A self of the wrong type or a NULL sql logs a
 * critical message and returns nullptr.
 */
#include "Brennic/Contracts/Database/iformattable.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicContractsDatabaseIFormattable, corvane_brennic_contracts_database_iformattable, G_TYPE_OBJECT)

static void corvane_brennic_contracts_database_iformattable_default_init(CorvaneBrennicContractsDatabaseIFormattableInterface*) {}

gchar* corvane_brennic_contracts_database_iformattable_beautify(CorvaneBrennicContractsDatabaseIFormattable* self, const gchar* sql) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IFORMATTABLE(self), nullptr);
    g_return_val_if_fail(sql != NULL, nullptr);
    auto* iface = CORVANE_BRENNIC_CONTRACTS_DATABASE_IFORMATTABLE_GET_IFACE(self);
    // The fallback is duplicated so the caller owns and frees the result the same way on both
    // paths.
    return iface->beautify ? iface->beautify(self, sql) : g_strdup(sql);
}

gchar* corvane_brennic_contracts_database_iformattable_minify(CorvaneBrennicContractsDatabaseIFormattable* self, const gchar* sql) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IFORMATTABLE(self), nullptr);
    g_return_val_if_fail(sql != NULL, nullptr);
    auto* iface = CORVANE_BRENNIC_CONTRACTS_DATABASE_IFORMATTABLE_GET_IFACE(self);
    return iface->minify ? iface->minify(self, sql) : g_strdup(sql);
}
