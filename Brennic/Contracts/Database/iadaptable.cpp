#include "Brennic/Contracts/Database/iadaptable.hpp"

G_DEFINE_INTERFACE(CorvaneBrennicContractsDatabaseIAdaptable, corvane_brennic_contracts_database_iadaptable, G_TYPE_OBJECT)

static void corvane_brennic_contracts_database_iadaptable_default_init(CorvaneBrennicContractsDatabaseIAdaptableInterface*) {}

#define IFACE(self) CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE_GET_IFACE(self)

static gboolean unsupported(GError** error) {
    g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -1, "Not supported by this connection.");
    return FALSE;
}

gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_database(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                         CorvaneBrennicMetaModelMetaDatabase* database, gboolean deep,
                                                                         GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IADAPTABLE(self), FALSE);
    g_return_val_if_fail(database != NULL, FALSE);
    return IFACE(self)->fill_meta_database ? IFACE(self)->fill_meta_database(self, database, deep, error) : unsupported(error);
}

gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_schema(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                       CorvaneBrennicMetaModelMetaSchema* schema, gboolean deep,
                                                                       GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IADAPTABLE(self), FALSE);
    g_return_val_if_fail(schema != NULL, FALSE);
    return IFACE(self)->fill_meta_schema ? IFACE(self)->fill_meta_schema(self, schema, deep, error) : unsupported(error);
}

gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_table(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                      CorvaneBrennicMetaModelMetaTable* table, gboolean deep,
                                                                      GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IADAPTABLE(self), FALSE);
    g_return_val_if_fail(table != NULL, FALSE);
    return IFACE(self)->fill_meta_table ? IFACE(self)->fill_meta_table(self, table, deep, error) : unsupported(error);
}

gboolean corvane_brennic_contracts_database_iadaptable_fill_meta_view(CorvaneBrennicContractsDatabaseIAdaptable* self,
                                                                     CorvaneBrennicMetaModelMetaView* view, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IADAPTABLE(self), FALSE);
    g_return_val_if_fail(view != NULL, FALSE);
    return IFACE(self)->fill_meta_view ? IFACE(self)->fill_meta_view(self, view, error) : unsupported(error);
}
