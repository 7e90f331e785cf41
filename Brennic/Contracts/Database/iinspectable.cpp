/*
 * Passes questions about a dialect to the implementing object and gives an empty answer when the
 * slot is unset, so on this side nullptr comes only from a failed instance check.
 */
#include "Brennic/Contracts/Database/iinspectable.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicContractsDatabaseIInspectable, corvane_brennic_contracts_database_iinspectable, G_TYPE_OBJECT)

static void corvane_brennic_contracts_database_iinspectable_default_init(CorvaneBrennicContractsDatabaseIInspectableInterface*) {}

gchar** corvane_brennic_contracts_database_iinspectable_support(CorvaneBrennicContractsDatabaseIInspectable* self, guint code, gint* count) {
    // Zeroed before the check, so a rejected self or an unset slot still leaves the caller a
    // length of 0.
    if (count) *count = 0;
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IINSPECTABLE(self), nullptr);
    auto* iface = CORVANE_BRENNIC_CONTRACTS_DATABASE_IINSPECTABLE_GET_IFACE(self);
    // The one zeroed element is the terminator, which makes an empty array that g_strfreev
    // accepts.
    if (!iface->support) return g_new0(gchar*, 1);
    return iface->support(self, code, count);
}

gchar* corvane_brennic_contracts_database_iinspectable_get_sql_type(CorvaneBrennicContractsDatabaseIInspectable* self,
                                                                   CorvaneProvidersContractsDataType type) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IINSPECTABLE(self), nullptr);
    auto* iface = CORVANE_BRENNIC_CONTRACTS_DATABASE_IINSPECTABLE_GET_IFACE(self);
    return iface->get_sql_type ? iface->get_sql_type(self, type) : g_strdup("");
}
