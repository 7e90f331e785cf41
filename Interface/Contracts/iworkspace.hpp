/*
 * Declares the GObject interface of a workspace: a table of function slots for implementing
 * classes and a plain function per slot for callers. Pages are obtained with build_page,
 * find_worksheets or get_worksheets; show_worksheet then takes the page itself, while
 * close_worksheet takes a name. Saving the workspace, saving the layout and loading the layout are
 * started with a callback and completed by the finish function of the same name. Outside code can
 * follow a workspace through its properties and its two signals.
 */
#pragma once

#include <gtk/gtk.h>
#include <adwaita.h>

G_BEGIN_DECLS

typedef struct _CorvaneInterfaceContractsIdeIWorksheet CorvaneInterfaceContractsIdeIWorksheet;
// Forward declarations are enough because this header uses these types only through pointers, and
// they spare it from including the other interface headers. Repeating an identical typedef is
// legal in C++, so a source file may also include the worksheet header, whose macro declares its
// type again.
typedef struct _CorvaneInterfaceContractsIdeIRepository CorvaneInterfaceContractsIdeIRepository;
typedef struct _CorvaneInterfaceContractsIdeIWorkPanel CorvaneInterfaceContractsIdeIWorkPanel;

#define CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSPACE (corvane_interface_contracts_ide_iworkspace_get_type())
// Generates the cast, the IS_ check and the GET_IFACE accessor, and relies on the table struct
// below being named after the type with Interface appended. The instance struct itself stays
// opaque.
G_DECLARE_INTERFACE(CorvaneInterfaceContractsIdeIWorkspace, corvane_interface_contracts_ide_iworkspace,
                    CORVANE_INTERFACE_CONTRACTS, IDE_IWORKSPACE, GObject)

// One tab of the main window: the pages, panes and connection of one opened profile.
// Properties: "icon", "title" (strings, read/write); "is-work-view" (boolean), "starter" (GtkWidget),
// "explorer", "worksheet" (IWorksheet), "repository" (IRepository), "connection" (the core library's
// connection), read-only. Signals: "closed" (the workspace), "titled" (the new title).
// Connections are passed as GObject: the core library's IConnection.
struct _CorvaneInterfaceContractsIdeIWorkspaceInterface {
    // Must be the first member, since GType addresses the table through it. Slots that an
    // implementing class does not set stay null, which the calling functions test for.
    GTypeInterface parent_iface;
    void (*save)(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncReadyCallback callback, gpointer user_data);
    void (*save_finish)(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncResult* result);
    void (*try_close)(CorvaneInterfaceContractsIdeIWorkspace* self, AdwTabPage* page);
    void (*show_worksheet)(CorvaneInterfaceContractsIdeIWorkspace* self, CorvaneInterfaceContractsIdeIWorksheet* sheet);
    // Identifies the page by a string, so the implementation needs a way to map that name back to
    // a page.
    void (*close_worksheet)(CorvaneInterfaceContractsIdeIWorkspace* self, const gchar* name);
    // Implementations receive length as the caller gave it, already set to 0 if it is not null,
    // and have to tolerate null.
    CorvaneInterfaceContractsIdeIWorksheet** (*find_worksheets)(CorvaneInterfaceContractsIdeIWorkspace* self,
                                                                 const gchar* title, GType type, gint* length);
    CorvaneInterfaceContractsIdeIWorksheet** (*get_worksheets)(CorvaneInterfaceContractsIdeIWorkspace* self, gint* length);
    CorvaneInterfaceContractsIdeIWorkPanel** (*get_workpanels)(CorvaneInterfaceContractsIdeIWorkspace* self, gint* length);
    gboolean (*get_dirty)(CorvaneInterfaceContractsIdeIWorkspace* self);
    void (*build_repository)(CorvaneInterfaceContractsIdeIWorkspace* self, GObject* connection);
    void (*load_layout)(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncReadyCallback callback, gpointer user_data);
    // Unlike the other finish slots, this one returns a number; 0 is also what callers get when
    // the slot is empty.
    gint (*load_layout_finish)(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncResult* result);
    void (*save_layout)(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncReadyCallback callback, gpointer user_data);
    void (*save_layout_finish)(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncResult* result);
    // Must hand out a new reference, because the caller releases what it gets; returning a
    // borrowed pointer would lead to one unref too many.
    GtkWidget* (*get_frame)(CorvaneInterfaceContractsIdeIWorkspace* self, gint area);
    GListModel* (*get_snippets)(CorvaneInterfaceContractsIdeIWorkspace* self);
    // The page class is chosen at run time through the GType, so the result is typed as the
    // interface and a caller casts it if it needs the concrete class.
    CorvaneInterfaceContractsIdeIWorksheet* (*build_page)(CorvaneInterfaceContractsIdeIWorkspace* self, GType type,
                                                          const gchar* title, const gchar* icon, const gchar* database,
                                                          const gchar* schema, const gchar* object, const gchar* extend,
                                                          gboolean reuse);
    // The returned string is borrowed, so the implementation must keep it alive after returning
    // and the caller must not free it.
    const gchar* (*get_icon)(CorvaneInterfaceContractsIdeIWorkspace* self);
    void (*set_icon)(CorvaneInterfaceContractsIdeIWorkspace* self, const gchar* value);
    const gchar* (*get_title)(CorvaneInterfaceContractsIdeIWorkspace* self);
    void (*set_title)(CorvaneInterfaceContractsIdeIWorkspace* self, const gchar* value);
    gboolean (*get_is_work_view)(CorvaneInterfaceContractsIdeIWorkspace* self);
    GtkWidget* (*get_starter)(CorvaneInterfaceContractsIdeIWorkspace* self);
    CorvaneInterfaceContractsIdeIWorksheet* (*get_explorer)(CorvaneInterfaceContractsIdeIWorkspace* self);
    CorvaneInterfaceContractsIdeIWorksheet* (*get_worksheet)(CorvaneInterfaceContractsIdeIWorkspace* self);
    CorvaneInterfaceContractsIdeIRepository* (*get_repository)(CorvaneInterfaceContractsIdeIWorkspace* self);
    // Slots are reached by their offset in this struct, so after adding or reordering any,
    // everything compiled against the table has to be rebuilt.
    GObject* (*get_connection)(CorvaneInterfaceContractsIdeIWorkspace* self);
};

void corvane_interface_contracts_ide_iworkspace_save(CorvaneInterfaceContractsIdeIWorkspace* self,
                                                     GAsyncReadyCallback callback, gpointer user_data);
// Takes the result that the save callback received and belongs on the same workspace that started
// the save.
void corvane_interface_contracts_ide_iworkspace_save_finish(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncResult* result);
void corvane_interface_contracts_ide_iworkspace_try_close(CorvaneInterfaceContractsIdeIWorkspace* self, AdwTabPage* page);
void corvane_interface_contracts_ide_iworkspace_show_worksheet(CorvaneInterfaceContractsIdeIWorkspace* self,
                                                               CorvaneInterfaceContractsIdeIWorksheet* sheet);
void corvane_interface_contracts_ide_iworkspace_close_worksheet(CorvaneInterfaceContractsIdeIWorkspace* self, const gchar* name);
// Arrays below are new, NULL-terminated, and hold their own references.
CorvaneInterfaceContractsIdeIWorksheet** corvane_interface_contracts_ide_iworkspace_find_worksheets(
    CorvaneInterfaceContractsIdeIWorkspace* self, const gchar* title, GType type, gint* length);
// To release the array, drop the reference held by each element and then free the array itself.
// Length may be null, since the terminator also marks the end.
CorvaneInterfaceContractsIdeIWorksheet** corvane_interface_contracts_ide_iworkspace_get_worksheets(
    CorvaneInterfaceContractsIdeIWorkspace* self, gint* length);
CorvaneInterfaceContractsIdeIWorkPanel** corvane_interface_contracts_ide_iworkspace_get_workpanels(
    CorvaneInterfaceContractsIdeIWorkspace* self, gint* length);
gboolean corvane_interface_contracts_ide_iworkspace_get_dirty(CorvaneInterfaceContractsIdeIWorkspace* self);
void corvane_interface_contracts_ide_iworkspace_build_repository(CorvaneInterfaceContractsIdeIWorkspace* self, GObject* connection);
void corvane_interface_contracts_ide_iworkspace_load_layout(CorvaneInterfaceContractsIdeIWorkspace* self,
                                                            GAsyncReadyCallback callback, gpointer user_data);
gint corvane_interface_contracts_ide_iworkspace_load_layout_finish(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncResult* result);
void corvane_interface_contracts_ide_iworkspace_save_layout(CorvaneInterfaceContractsIdeIWorkspace* self,
                                                            GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_contracts_ide_iworkspace_save_layout_finish(CorvaneInterfaceContractsIdeIWorkspace* self, GAsyncResult* result);
// The side frame of an area (2 left, 3 right), a new reference, or NULL.
GtkWidget* corvane_interface_contracts_ide_iworkspace_get_frame(CorvaneInterfaceContractsIdeIWorkspace* self, gint area);
// The workspace's snippets (CodeUnit items), a new reference, or NULL.
GListModel* corvane_interface_contracts_ide_iworkspace_get_snippets(CorvaneInterfaceContractsIdeIWorkspace* self);
// The page built (or, with `reuse`, the newest open page of that type and title): a new reference.
CorvaneInterfaceContractsIdeIWorksheet* corvane_interface_contracts_ide_iworkspace_build_page(
    CorvaneInterfaceContractsIdeIWorkspace* self, GType type, const gchar* title, const gchar* icon,
    const gchar* database, const gchar* schema, const gchar* object, const gchar* extend, gboolean reuse);
const gchar* corvane_interface_contracts_ide_iworkspace_get_icon(CorvaneInterfaceContractsIdeIWorkspace* self);
void corvane_interface_contracts_ide_iworkspace_set_icon(CorvaneInterfaceContractsIdeIWorkspace* self, const gchar* value);
const gchar* corvane_interface_contracts_ide_iworkspace_get_title(CorvaneInterfaceContractsIdeIWorkspace* self);
// Passes the value on as it is, null included; how null is treated depends on the implementation.
void corvane_interface_contracts_ide_iworkspace_set_title(CorvaneInterfaceContractsIdeIWorkspace* self, const gchar* value);
gboolean corvane_interface_contracts_ide_iworkspace_get_is_work_view(CorvaneInterfaceContractsIdeIWorkspace* self);
GtkWidget* corvane_interface_contracts_ide_iworkspace_get_starter(CorvaneInterfaceContractsIdeIWorkspace* self);
CorvaneInterfaceContractsIdeIWorksheet* corvane_interface_contracts_ide_iworkspace_get_explorer(CorvaneInterfaceContractsIdeIWorkspace* self);
CorvaneInterfaceContractsIdeIWorksheet* corvane_interface_contracts_ide_iworkspace_get_worksheet(CorvaneInterfaceContractsIdeIWorkspace* self);
// Can return nullptr, for instance when the implementing class leaves the slot empty, so test the
// result before use.
CorvaneInterfaceContractsIdeIRepository* corvane_interface_contracts_ide_iworkspace_get_repository(CorvaneInterfaceContractsIdeIWorkspace* self);
GObject* corvane_interface_contracts_ide_iworkspace_get_connection(CorvaneInterfaceContractsIdeIWorkspace* self);

G_END_DECLS
