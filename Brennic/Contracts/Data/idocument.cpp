/*
 * Frees the texts of a document configuration and forwards document production through the
 * interface table to the implementing object.
 */
#include "Brennic/Contracts/Data/idocument.hpp"

// Each text must be NULL or come from GLib's allocator, as it is given to g_free. Clearing the
// pointers makes a second call on the same record harmless.
void corvane_brennic_contracts_data_configuration_destroy(CorvaneBrennicContractsDataConfiguration* self) {
    if (!self) return;
    g_clear_pointer(&self->title, g_free);
    g_clear_pointer(&self->version, g_free);
    g_clear_pointer(&self->description, g_free);
    g_clear_pointer(&self->organization, g_free);
    g_clear_pointer(&self->website, g_free);
}

G_DEFINE_INTERFACE(CorvaneBrennicContractsDataIDocument, corvane_brennic_contracts_data_idocument, G_TYPE_OBJECT)

static void corvane_brennic_contracts_data_idocument_default_init(CorvaneBrennicContractsDataIDocumentInterface*) {}

gboolean corvane_brennic_contracts_data_idocument_produce(CorvaneBrennicContractsDataIDocument* self,
                                                          CorvaneBrennicMetaModelMetaDatabase* database, const gchar* path,
                                                          CorvaneBrennicContractsDataConfiguration* configuration,
                                                          GCancellable* cancellable, CorvaneBrennicContractsThreadProgress* progress,
                                                          GError** error) {
    // Only the object, the database and the path are checked; configuration, cancellable and
    // progress go on as given, NULL included, so the implementation has to cope with that.
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATA_IS_IDOCUMENT(self), FALSE);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_DATABASE(database), FALSE);
    g_return_val_if_fail(path != NULL, FALSE);
    // The slot is called untested, so an implementation must fill in produce.
    return CORVANE_BRENNIC_CONTRACTS_DATA_IDOCUMENT_GET_IFACE(self)->produce(self, database, path, configuration, cancellable, progress,
                                                                             error);
}
