#pragma once

#include <gio/gio.h>
#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Meta/meta_database.hpp"

G_BEGIN_DECLS

// The document information written at the head of a schema document; the texts belong to the record
// and are freed by corvane_brennic_contracts_data_configuration_destroy.
typedef struct _CorvaneBrennicContractsDataConfiguration {
    gchar* title;
    gchar* version;
    gchar* description;
    gchar* organization;
    gchar* website;
} CorvaneBrennicContractsDataConfiguration;

// Frees the five texts (the record itself stays with its owner) and sets them to NULL.
void corvane_brennic_contracts_data_configuration_destroy(CorvaneBrennicContractsDataConfiguration* self);

#define CORVANE_BRENNIC_CONTRACTS_DATA_TYPE_IDOCUMENT (corvane_brennic_contracts_data_idocument_get_type())
G_DECLARE_INTERFACE(CorvaneBrennicContractsDataIDocument, corvane_brennic_contracts_data_idocument, CORVANE_BRENNIC_CONTRACTS_DATA,
                    IDOCUMENT, GObject)

struct _CorvaneBrennicContractsDataIDocumentInterface {
    GTypeInterface parent_iface;
    gboolean (*produce)(CorvaneBrennicContractsDataIDocument* self, CorvaneBrennicMetaModelMetaDatabase* database, const gchar* path,
                        CorvaneBrennicContractsDataConfiguration* configuration, GCancellable* cancellable,
                        CorvaneBrennicContractsThreadProgress* progress, GError** error);
};

// Writes a document of the tables and views of `database` (its schemas as filled) to `path`, replacing
// the file whole; `configuration`, `cancellable` and `progress` may be NULL.
gboolean corvane_brennic_contracts_data_idocument_produce(CorvaneBrennicContractsDataIDocument* self,
                                                          CorvaneBrennicMetaModelMetaDatabase* database, const gchar* path,
                                                          CorvaneBrennicContractsDataConfiguration* configuration,
                                                          GCancellable* cancellable, CorvaneBrennicContractsThreadProgress* progress,
                                                          GError** error);

G_END_DECLS
