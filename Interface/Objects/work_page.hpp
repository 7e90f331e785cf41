#pragma once

#include <adwaita.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Meta/meta_object.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE (corvane_interface_objects_work_page_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsWorkPage, corvane_interface_objects_work_page, CORVANE_INTERFACE_OBJECTS,
                         WORK_PAGE, AdwBin)

// One tab of an object editor, editing one aspect of the editor's meta object. An IMetaLoader whose
// connection is the page's, so a page fills its choices from the inspector or from SQL.
// Properties (read-only): "dirty", "connection". Signal "changed" (no arguments): the user edited.
// The connection is kept without a reference (the connection manager outlives every editor).
struct _CorvaneInterfaceObjectsWorkPageClass {
    AdwBinClass parent_class;
    void (*initialize)(CorvaneInterfaceObjectsWorkPage* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                       const gchar* database, const gchar* schema, GAsyncReadyCallback callback, gpointer user_data);
    void (*initialize_finish)(CorvaneInterfaceObjectsWorkPage* self, GAsyncResult* result);
    void (*load)(CorvaneInterfaceObjectsWorkPage* self, CorvaneBrennicMetaModelMetaObject* object);
    void (*save)(CorvaneInterfaceObjectsWorkPage* self, CorvaneBrennicMetaModelMetaObject* object);
    void (*activate)(CorvaneInterfaceObjectsWorkPage* self);
    gboolean (*get_dirty)(CorvaneInterfaceObjectsWorkPage* self);
    gpointer padding[8];
};

CorvaneInterfaceObjectsWorkPage* corvane_interface_objects_work_page_construct(GType object_type);

// The base stores the connection, the schema and the database, clears dirty and completes on the
// main loop. None may be NULL.
void corvane_interface_objects_work_page_initialize(CorvaneInterfaceObjectsWorkPage* self,
                                                    CorvaneBrennicContractsDatabaseIConnection* connection,
                                                    const gchar* database, const gchar* schema,
                                                    GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_objects_work_page_initialize_finish(CorvaneInterfaceObjectsWorkPage* self, GAsyncResult* result);
// Fills the page from the meta object / writes it back (the base only clears dirty).
void corvane_interface_objects_work_page_load(CorvaneInterfaceObjectsWorkPage* self,
                                              CorvaneBrennicMetaModelMetaObject* object);
void corvane_interface_objects_work_page_save(CorvaneInterfaceObjectsWorkPage* self,
                                              CorvaneBrennicMetaModelMetaObject* object);
// The page became the editor's current tab (the base does nothing).
void corvane_interface_objects_work_page_activate(CorvaneInterfaceObjectsWorkPage* self);
gboolean corvane_interface_objects_work_page_get_dirty(CorvaneInterfaceObjectsWorkPage* self);
// Sets dirty and emits "changed"; pages call it from their widgets' change handlers.
void corvane_interface_objects_work_page_make_dirty_and_event(CorvaneInterfaceObjectsWorkPage* self);
// Borrowed; NULL before initialize.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_objects_work_page_get_connection(
    CorvaneInterfaceObjectsWorkPage* self);
// The names given to initialize ("" before).
const gchar* corvane_interface_objects_work_page_get_database(CorvaneInterfaceObjectsWorkPage* self);
const gchar* corvane_interface_objects_work_page_get_schema(CorvaneInterfaceObjectsWorkPage* self);

G_END_DECLS
