#include "Brennic/Contracts/Database/ibuildable.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicContractsDatabaseIBuildable, corvane_brennic_contracts_database_ibuildable, G_TYPE_OBJECT)

static void corvane_brennic_contracts_database_ibuildable_default_init(CorvaneBrennicContractsDatabaseIBuildableInterface*) {}

#define IFACE(self) CORVANE_BRENNIC_CONTRACTS_DATABASE_IBUILDABLE_GET_IFACE(self)

gchar* corvane_brennic_contracts_database_ibuildable_build_table(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                CorvaneBrennicMetaModelMetaTable* table, gboolean complete) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(table != NULL, nullptr);
    return IFACE(self)->build_table ? IFACE(self)->build_table(self, table, complete) : g_strdup("");
}

gchar* corvane_brennic_contracts_database_ibuildable_build_view(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                               CorvaneBrennicMetaModelMetaView* view) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(view != NULL, nullptr);
    return IFACE(self)->build_view ? IFACE(self)->build_view(self, view) : g_strdup("");
}

gchar* corvane_brennic_contracts_database_ibuildable_build_schema(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicMetaModelMetaSchema* schema, gboolean complete) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    return IFACE(self)->build_schema ? IFACE(self)->build_schema(self, schema, complete) : g_strdup("");
}

gchar* corvane_brennic_contracts_database_ibuildable_create_database(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                    CorvaneBrennicMetaModelMetaDatabase* database, gboolean complete) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(database != NULL, nullptr);
    return IFACE(self)->create_database ? IFACE(self)->create_database(self, database, complete) : g_strdup("");
}
