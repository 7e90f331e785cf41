/*
 * Declares a derivable base for collectors that feed completion entries to a data host. The public
 * functions only forward to class slots of the same name, and the default collect calls the other
 * three in turn. A derived class therefore normally replaces single slots in its class init and
 * creates its instances through the construct function, which hands the vendor entry to the base.
 */
#pragma once

#include <glib-object.h>
#include "Interface/IntelliSense/icollector.hpp"
#include "Interface/IntelliSense/vendor_setting.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_INTELLI_SENSE_TYPE_COLLECTOR_BASE (corvane_interface_intelli_sense_collector_base_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceIntelliSenseCollectorBase, corvane_interface_intelli_sense_collector_base,
                         CORVANE_INTERFACE_INTELLI_SENSE, COLLECTOR_BASE, GObject)

// The common collector: key words and function signatures from a vendor entry of "intellisense.json".
// Collection ends quietly at the next record or statement once the connection is no longer open.
struct _CorvaneInterfaceIntelliSenseCollectorBaseClass {
    GObjectClass parent_class;
    // The default runs the key words, the functions and the tables in this order and tests the
    // connection before each. An override that does not chain up has to do both itself.
    void (*collect)(CorvaneInterfaceIntelliSenseCollectorBase* self, CorvaneInterfaceIntelliSenseDataHost* data_host,
                    CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database);
    // The default appends the vendor's key words with their list position as index, or nothing
    // without a vendor.
    void (*collect_keywords)(CorvaneInterfaceIntelliSenseCollectorBase* self, CorvaneInterfaceIntelliSenseDataHost* data_host,
                             CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database);
    // The default parses the vendor's signatures into name and type, or appends nothing without a
    // vendor.
    void (*collect_functions)(CorvaneInterfaceIntelliSenseCollectorBase* self, CorvaneInterfaceIntelliSenseDataHost* data_host,
                              CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database);
    // The default appends nothing, so tables appear only if a derived class fills this slot.
    void (*collect_tables)(CorvaneInterfaceIntelliSenseCollectorBase* self, CorvaneInterfaceIntelliSenseDataHost* data_host,
                           CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database);
    // Spare room for later slots. Replacing one pointer here with one new slot keeps the struct
    // size, and so the layout of derived classes, unchanged.
    gpointer padding[8];
};

// `vendor` may be NULL; the collector keeps a reference.
CorvaneInterfaceIntelliSenseCollectorBase* corvane_interface_intelli_sense_collector_base_new(
    CorvaneInterfaceIntelliSenseVendorSetting* vendor);
// For the constructors of derived classes: object_type must be the base type or one derived from
// it, as the new object is cast to the base. The caller owns the result.
CorvaneInterfaceIntelliSenseCollectorBase* corvane_interface_intelli_sense_collector_base_construct(
    GType object_type, CorvaneInterfaceIntelliSenseVendorSetting* vendor);
// The vendor entry, lent; NULL when there is none.
CorvaneInterfaceIntelliSenseVendorSetting* corvane_interface_intelli_sense_collector_base_get_vendor(
    CorvaneInterfaceIntelliSenseCollectorBase* self);

// Entry point for a full collection. host, connection and database must not be NULL, or the
// default logs a critical warning and returns without collecting.
void corvane_interface_intelli_sense_collector_base_collect(CorvaneInterfaceIntelliSenseCollectorBase* self,
                                                            CorvaneInterfaceIntelliSenseDataHost* data_host,
                                                            CorvaneBrennicContractsDatabaseIConnection* connection,
                                                            const gchar* database);
// The single steps can also be called on their own, with the same arguments as a full collection.
void corvane_interface_intelli_sense_collector_base_collect_keywords(CorvaneInterfaceIntelliSenseCollectorBase* self,
                                                                     CorvaneInterfaceIntelliSenseDataHost* data_host,
                                                                     CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                     const gchar* database);
void corvane_interface_intelli_sense_collector_base_collect_functions(CorvaneInterfaceIntelliSenseCollectorBase* self,
                                                                      CorvaneInterfaceIntelliSenseDataHost* data_host,
                                                                      CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                      const gchar* database);
void corvane_interface_intelli_sense_collector_base_collect_tables(CorvaneInterfaceIntelliSenseCollectorBase* self,
                                                                   CorvaneInterfaceIntelliSenseDataHost* data_host,
                                                                   CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                   const gchar* database);

G_END_DECLS
