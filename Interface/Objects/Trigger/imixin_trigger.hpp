#pragma once

#include <adwaita.h>
#include <gio/gio.h>
#include "Brennic/Contracts/Database/iconnection.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_IMIXIN_TRIGGER (corvane_interface_objects_imixin_trigger_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceObjectsIMixinTrigger, corvane_interface_objects_imixin_trigger, CORVANE_INTERFACE_OBJECTS, IMIXIN_TRIGGER,
                    GObject)

struct _CorvaneInterfaceObjectsIMixinTriggerInterface {
    GTypeInterface parent_iface;
};

// The shape of a "notify" handler, given each column switch.
typedef void (*CorvaneInterfaceObjectsIMixinTriggerSwitcherHandler)(GObject* object, GParamSpec* pspec, gpointer target);

// Rebuilds the UPDATE OF column switches of `expander`: the relation's columns (listed in the
// schema by the connection's statement generator), one switch per column named after it, switched
// on when its name is one of `columns` (a list of plain or quoted names; whole names compare, so
// "id" is not on for "user_id"). `switches` (a GPtrArray of the shown rows, which the call
// empties and refills) is the caller's. The columns are read off the main thread; the callback runs
// once the switches are rebuilt, or once a later rebuild of the same expander has replaced this one
// (which then leaves the switches alone). A failing list is shown in a message box and keeps the old
// switches. Each row's GtkSwitch is its activatable widget; its "notify::active" goes to `handler`
// with `target`.
void corvane_interface_objects_imixin_trigger_build_expander_widgets(
    CorvaneInterfaceObjectsIMixinTrigger* self, AdwExpanderRow* expander, GPtrArray* switches,
    CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema, const gchar* relation,
    const gchar* columns, CorvaneInterfaceObjectsIMixinTriggerSwitcherHandler handler, gpointer target, GAsyncReadyCallback callback,
    gpointer user_data);
void corvane_interface_objects_imixin_trigger_build_expander_widgets_finish(CorvaneInterfaceObjectsIMixinTrigger* self, GAsyncResult* result);

G_END_DECLS
