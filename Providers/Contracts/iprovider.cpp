/*
 * Turns calls on a provider into calls through the interface table of the object's class. Each
 * function checks that self is not null and that the slot is filled, then hands its arguments over
 * unchanged. The order of use, such as opening before executing or starting a transaction before
 * committing, is not checked here and is left to the implementer. A failed check logs a critical
 * message and returns null, 0 or FALSE without setting the GError, so an unset error alone does
 * not prove success.
 */
#include "Providers/Contracts/iprovider.hpp"

G_DEFINE_INTERFACE(CorvaneProvidersContractsIProvider, corvane_providers_contracts_iprovider, G_TYPE_OBJECT)

static void corvane_providers_contracts_iprovider_default_init(CorvaneProvidersContractsIProviderInterface* iface) {
    // An interface only declares the property, so each implementing class has to override it. The
    // get_is_opened function below goes through its slot instead, which means the implementer must
    // keep the two in agreement.
    g_object_interface_install_property(
        iface, g_param_spec_boolean("is-opened", "is-opened", "is-opened", FALSE,
                                    GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

using Provider = CorvaneProvidersContractsIProvider;
// Reads the table from the instance's class, so it may be expanded only after self is known to be
// non-null; that fixes the order of the two checks in each function.
#define IFACE(self) CORVANE_PROVIDERS_CONTRACTS_IPROVIDER_GET_IFACE(self)

void corvane_providers_contracts_iprovider_open(Provider* self, CorvaneProvidersContractsServer* server,
                                                const gchar* connection_string, GError** error) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(IFACE(self)->open != NULL);
    IFACE(self)->open(self, server, connection_string, error);
}

void corvane_providers_contracts_iprovider_close(Provider* self, GError** error) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(IFACE(self)->close != NULL);
    IFACE(self)->close(self, error);
}

CorvaneProvidersContractsTableModel* corvane_providers_contracts_iprovider_execute_model(Provider* self,
                                                                                         const gchar* statement,
                                                                                         gint32 option,
                                                                                         GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    // An unfilled slot is caught here rather than called as a null function pointer.
    g_return_val_if_fail(IFACE(self)->execute_model != NULL, nullptr);
    return IFACE(self)->execute_model(self, statement, option, error);
}

gint64 corvane_providers_contracts_iprovider_execute_affect(Provider* self, const gchar* statement, gint32 option,
                                                            GError** error) {
    g_return_val_if_fail(self != NULL, 0);
    // This 0 looks the same as a statement that affected no rows.
    g_return_val_if_fail(IFACE(self)->execute_affect != NULL, 0);
    return IFACE(self)->execute_affect(self, statement, option, error);
}

CorvaneProvidersContractsValueObject* corvane_providers_contracts_iprovider_execute_scalar(Provider* self,
                                                                                           const gchar* statement,
                                                                                           gint32 option,
                                                                                           GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(IFACE(self)->execute_scalar != NULL, nullptr);
    return IFACE(self)->execute_scalar(self, statement, option, error);
}

GObject** corvane_providers_contracts_iprovider_execute_statements(Provider* self, const gchar* statements,
                                                                   gint32 option, gint32* result_length,
                                                                   GError** error) {
    // Cleared before the checks so that an early null return comes with length 0 and a caller's
    // loop over the array runs zero times. The caller may pass null here; the pointer goes on to
    // the implementer as given.
    if (result_length) *result_length = 0;
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(IFACE(self)->execute_statements != NULL, nullptr);
    return IFACE(self)->execute_statements(self, statements, option, result_length, error);
}

CorvaneProvidersContractsIDataReader* corvane_providers_contracts_iprovider_execute_reader(Provider* self,
                                                                                           const gchar* statement,
                                                                                           GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(IFACE(self)->execute_reader != NULL, nullptr);
    return IFACE(self)->execute_reader(self, statement, error);
}

gboolean corvane_providers_contracts_iprovider_transaction(Provider* self, GError** error) {
    // FALSE from a failed check leaves the error unset, so test the returned value as well as the
    // error.
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(IFACE(self)->transaction != NULL, FALSE);
    return IFACE(self)->transaction(self, error);
}

void corvane_providers_contracts_iprovider_commit(Provider* self, GError** error) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(IFACE(self)->commit != NULL);
    IFACE(self)->commit(self, error);
}

void corvane_providers_contracts_iprovider_rollback(Provider* self, GError** error) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(IFACE(self)->rollback != NULL);
    IFACE(self)->rollback(self, error);
}

// There is no error argument, so FALSE covers a closed connection, a null self and an unfilled
// slot alike.
gboolean corvane_providers_contracts_iprovider_get_is_opened(Provider* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(IFACE(self)->get_is_opened != NULL, FALSE);
    return IFACE(self)->get_is_opened(self);
}
