#pragma once

#include <libpanel.h>
#include "Brennic/Contracts/Database/iconnection.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET (corvane_interface_objects_worksheet_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsWorksheet, corvane_interface_objects_worksheet, CORVANE_INTERFACE_OBJECTS,
                         WORKSHEET, PanelWidget)

// The base of every page of a workspace (IWorksheet): bound to one open connection and addressed by
// "database", "schema", "object" and "extend"; "message" is the line the status bar shows; "dirty" is
// the panel's "modified" flag. Texts are never NULL ("" at first).
//
// The connection belongs to the connection manager, which outlives every page of it: the worksheet
// keeps it without a reference. A page class may keep its database, or have a session of its own
// (worksheet_session.hpp): get_connection then gives the session the page's statements go through,
// which the page owns and closes when it leaves. Subclasses override load and save; a change is
// marked by setting the panel's "modified" flag and emitting "changed".
struct _CorvaneInterfaceObjectsWorksheetClass {
    PanelWidgetClass parent_class;
    void (*initialize)(CorvaneInterfaceObjectsWorksheet* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                       const gchar* database, const gchar* schema, const gchar* object, const gchar* extend);
    void (*load)(CorvaneInterfaceObjectsWorksheet* self, GAsyncReadyCallback callback, gpointer user_data);
    void (*load_finish)(CorvaneInterfaceObjectsWorksheet* self, GAsyncResult* result);
    void (*save)(CorvaneInterfaceObjectsWorksheet* self, GAsyncReadyCallback callback, gpointer user_data);
    void (*save_finish)(CorvaneInterfaceObjectsWorksheet* self, GAsyncResult* result);
    const gchar* (*get_database)(CorvaneInterfaceObjectsWorksheet* self);
    void (*set_database)(CorvaneInterfaceObjectsWorksheet* self, const gchar* value);
    const gchar* (*get_schema)(CorvaneInterfaceObjectsWorksheet* self);
    void (*set_schema)(CorvaneInterfaceObjectsWorksheet* self, const gchar* value);
    const gchar* (*get_object)(CorvaneInterfaceObjectsWorksheet* self);
    void (*set_object)(CorvaneInterfaceObjectsWorksheet* self, const gchar* value);
    const gchar* (*get_extend)(CorvaneInterfaceObjectsWorksheet* self);
    void (*set_extend)(CorvaneInterfaceObjectsWorksheet* self, const gchar* value);
    gboolean (*get_dirty)(CorvaneInterfaceObjectsWorksheet* self);
    CorvaneBrennicContractsDatabaseIConnection* (*get_connection)(CorvaneInterfaceObjectsWorksheet* self);
    const gchar* (*get_message)(CorvaneInterfaceObjectsWorksheet* self);
    // The page is leaving its workspace (its tab closed, its workspace or the program closing): a
    // page that has something running stops it here. The base does nothing.
    void (*closing)(CorvaneInterfaceObjectsWorksheet* self);
    gpointer padding[7];
};

CorvaneInterfaceObjectsWorksheet* corvane_interface_objects_worksheet_new(void);
// A plain construction of `object_type` (a subclass).
CorvaneInterfaceObjectsWorksheet* corvane_interface_objects_worksheet_construct(GType object_type);

// Stores the connection and the four texts (none may be NULL) and composes the message from them:
// "database." when there is a database, "schema." when there is a schema other than the database,
// then the object.
void corvane_interface_objects_worksheet_initialize(CorvaneInterfaceObjectsWorksheet* self,
                                                    CorvaneBrennicContractsDatabaseIConnection* connection,
                                                    const gchar* database, const gchar* schema, const gchar* object,
                                                    const gchar* extend);
// The base clears "modified" and completes on the main loop (save then emits "changed").
void corvane_interface_objects_worksheet_load(CorvaneInterfaceObjectsWorksheet* self, GAsyncReadyCallback callback,
                                              gpointer user_data);
void corvane_interface_objects_worksheet_load_finish(CorvaneInterfaceObjectsWorksheet* self, GAsyncResult* result);
void corvane_interface_objects_worksheet_save(CorvaneInterfaceObjectsWorksheet* self, GAsyncReadyCallback callback,
                                              gpointer user_data);
void corvane_interface_objects_worksheet_save_finish(CorvaneInterfaceObjectsWorksheet* self, GAsyncResult* result);
// What became of a save (instead of save_finish, which only ends it): TRUE when the page is saved;
// FALSE with the reason when it is not: G_IO_ERROR_CANCELLED when the user cancelled its file dialog
// or its name prompt (nothing to tell), any other error when the save failed (the page has told the
// user already). A page that is not saved keeps its edits and its modified mark.
gboolean corvane_interface_objects_worksheet_save_outcome(CorvaneInterfaceObjectsWorksheet* self, GAsyncResult* result,
                                                          GError** error);
// Tells the page it is leaving its workspace (see the class's "closing").
void corvane_interface_objects_worksheet_closing(CorvaneInterfaceObjectsWorksheet* self);
// Whether the page has been told that it is leaving its workspace, or has been torn down: work
// queued for it then touches nothing of the workspace (its connection may be gone).
gboolean corvane_interface_objects_worksheet_get_closed(CorvaneInterfaceObjectsWorksheet* self);
// A user's edit: sets the panel's "modified" flag and emits "changed".
void corvane_interface_objects_worksheet_mark_changed(CorvaneInterfaceObjectsWorksheet* self);

// Setters notify only on a change, except set_object, which always notifies and retitles the panel.
const gchar* corvane_interface_objects_worksheet_get_database(CorvaneInterfaceObjectsWorksheet* self);
void corvane_interface_objects_worksheet_set_database(CorvaneInterfaceObjectsWorksheet* self, const gchar* value);
const gchar* corvane_interface_objects_worksheet_get_schema(CorvaneInterfaceObjectsWorksheet* self);
void corvane_interface_objects_worksheet_set_schema(CorvaneInterfaceObjectsWorksheet* self, const gchar* value);
const gchar* corvane_interface_objects_worksheet_get_object(CorvaneInterfaceObjectsWorksheet* self);
void corvane_interface_objects_worksheet_set_object(CorvaneInterfaceObjectsWorksheet* self, const gchar* value);
const gchar* corvane_interface_objects_worksheet_get_extend(CorvaneInterfaceObjectsWorksheet* self);
void corvane_interface_objects_worksheet_set_extend(CorvaneInterfaceObjectsWorksheet* self, const gchar* value);
gboolean corvane_interface_objects_worksheet_get_dirty(CorvaneInterfaceObjectsWorksheet* self);
// Borrowed: the workspace's connection, or the page's own session.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_objects_worksheet_get_connection(
    CorvaneInterfaceObjectsWorksheet* self);
const gchar* corvane_interface_objects_worksheet_get_message(CorvaneInterfaceObjectsWorksheet* self);
// For subclasses: replaces the message (no notification; the status bar polls it).
void corvane_interface_objects_worksheet_set_message(CorvaneInterfaceObjectsWorksheet* self, const gchar* value);

G_END_DECLS
