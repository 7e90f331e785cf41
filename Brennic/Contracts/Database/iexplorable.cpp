/*
 * Forwards an object-list request to the implementing class through its interface table, handing
 * arguments, result and error through unchanged.
 */
#include "Brennic/Contracts/Database/iexplorable.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicContractsDatabaseIExplorable, corvane_brennic_contracts_database_iexplorable, G_TYPE_OBJECT)

static void corvane_brennic_contracts_database_iexplorable_default_init(CorvaneBrennicContractsDatabaseIExplorableInterface*) {}

CorvaneProvidersContractsTableModel* corvane_brennic_contracts_database_iexplorable_load_objects(
    CorvaneBrennicContractsDatabaseIExplorable* self, const gchar* database, const gchar* schema, CorvaneProvidersContractsDBObject kind,
    const gchar* extra, GError** error) {
    // A NULL or foreign `self` returns NULL with `error` left unset, so a NULL result alone does
    // not mean `error` can be read.
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IEXPLORABLE(self), nullptr);
    auto* iface = CORVANE_BRENNIC_CONTRACTS_DATABASE_IEXPLORABLE_GET_IFACE(self);
    // An implementation that leaves this slot unset reads as having no objects, not as a failure.
    if (!iface->load_objects) return corvane_providers_contracts_table_model_new();
    return iface->load_objects(self, database, schema, kind, extra, error);
}
