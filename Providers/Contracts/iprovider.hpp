/*
 * Defines the function table that a connection class fills in and the public functions that call
 * through it. Callers hold only the interface pointer, so the concrete class can change without
 * touching them. One statement can be run for a table, an affected count, a single value or a
 * reader, and a group of statements for an array of objects. Operations that can fail take a
 * trailing GError location, which by GLib convention is either null or points to a null GError
 * pointer.
 */
#pragma once

#include <glib-object.h>
#include "Providers/Contracts/idata_reader.hpp"
#include "Providers/Contracts/value_object.hpp"

// C linkage keeps the function names unmangled, so definitions and callers must both see these
// declarations.
G_BEGIN_DECLS

typedef struct _CorvaneProvidersContractsServer CorvaneProvidersContractsServer;
// Server and TableModel are used here only through pointers, so naming them is enough and their
// headers need not be included.
typedef struct _CorvaneProvidersContractsTableModel CorvaneProvidersContractsTableModel;

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_IPROVIDER (corvane_providers_contracts_iprovider_get_type())
// Also generates the cast and type-check macros and the GET_IFACE lookup that the calling
// functions depend on.
G_DECLARE_INTERFACE(CorvaneProvidersContractsIProvider, corvane_providers_contracts_iprovider,
                    CORVANE_PROVIDERS_CONTRACTS, IPROVIDER, GObject)

// A connection to one database server. Every result is a new reference owned by the caller.
struct _CorvaneProvidersContractsIProviderInterface {
    // Has to stay the first member, because GObject treats the start of this struct as a
    // GTypeInterface.
    GTypeInterface parent_iface;
    void (*open)(CorvaneProvidersContractsIProvider* self, CorvaneProvidersContractsServer* server,
                 const gchar* connection_string, GError** error);
    void (*close)(CorvaneProvidersContractsIProvider* self, GError** error);
    CorvaneProvidersContractsTableModel* (*execute_model)(CorvaneProvidersContractsIProvider* self,
                                                          const gchar* statement, gint32 option, GError** error);
    // The count is signed 64-bit and has no value set aside for failure, so failure has to be told
    // through error.
    gint64 (*execute_affect)(CorvaneProvidersContractsIProvider* self, const gchar* statement, gint32 option,
                             GError** error);
    CorvaneProvidersContractsValueObject* (*execute_scalar)(CorvaneProvidersContractsIProvider* self,
                                                            const gchar* statement, gint32 option, GError** error);
    // The element count comes back only through result_length; nothing here promises a closing
    // null entry, so walk the array by that count.
    GObject** (*execute_statements)(CorvaneProvidersContractsIProvider* self, const gchar* statements, gint32 option,
                                    gint32* result_length, GError** error);
    // Takes no option argument, unlike the other execute slots.
    CorvaneProvidersContractsIDataReader* (*execute_reader)(CorvaneProvidersContractsIProvider* self,
                                                            const gchar* statement, GError** error);
    // Starts the group that commit or rollback ends; of the three, only this one returns a
    // gboolean besides the error.
    gboolean (*transaction)(CorvaneProvidersContractsIProvider* self, GError** error);
    void (*commit)(CorvaneProvidersContractsIProvider* self, GError** error);
    void (*rollback)(CorvaneProvidersContractsIProvider* self, GError** error);
    // Cannot report an error, so the implementer has to answer with TRUE or FALSE in every state.
    gboolean (*get_is_opened)(CorvaneProvidersContractsIProvider* self);
};

// These functions mirror the slots above argument for argument; a changed slot signature must be
// changed here and in the forwarding definition too.
void corvane_providers_contracts_iprovider_open(CorvaneProvidersContractsIProvider* self,
                                                CorvaneProvidersContractsServer* server,
                                                const gchar* connection_string, GError** error);
void corvane_providers_contracts_iprovider_close(CorvaneProvidersContractsIProvider* self, GError** error);
CorvaneProvidersContractsTableModel* corvane_providers_contracts_iprovider_execute_model(
    CorvaneProvidersContractsIProvider* self, const gchar* statement, gint32 option, GError** error);
gint64 corvane_providers_contracts_iprovider_execute_affect(CorvaneProvidersContractsIProvider* self,
                                                            const gchar* statement, gint32 option, GError** error);
CorvaneProvidersContractsValueObject* corvane_providers_contracts_iprovider_execute_scalar(
    CorvaneProvidersContractsIProvider* self, const gchar* statement, gint32 option, GError** error);
// An array of new references (each a TableModel or a value); free each with g_object_unref and the
// array with g_free.
GObject** corvane_providers_contracts_iprovider_execute_statements(CorvaneProvidersContractsIProvider* self,
                                                                   const gchar* statements, gint32 option,
                                                                   gint32* result_length, GError** error);
CorvaneProvidersContractsIDataReader* corvane_providers_contracts_iprovider_execute_reader(
    CorvaneProvidersContractsIProvider* self, const gchar* statement, GError** error);
gboolean corvane_providers_contracts_iprovider_transaction(CorvaneProvidersContractsIProvider* self, GError** error);
void corvane_providers_contracts_iprovider_commit(CorvaneProvidersContractsIProvider* self, GError** error);
void corvane_providers_contracts_iprovider_rollback(CorvaneProvidersContractsIProvider* self, GError** error);
gboolean corvane_providers_contracts_iprovider_get_is_opened(CorvaneProvidersContractsIProvider* self);

G_END_DECLS
