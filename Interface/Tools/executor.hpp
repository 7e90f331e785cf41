#pragma once

#include <adwaita.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Contracts/thread_progress.hpp"

G_BEGIN_DECLS

// The SQL-script executor: a modal window that runs a script file statement by statement on a
// connection of its own to the profile of the connection it was given, on the worker thread
// "SQL execute", showing the counts, the elapsed time and the failures while it runs.
#define CORVANE_INTERFACE_TYPE_EXECUTOR (corvane_interface_executor_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceExecutor, corvane_interface_executor, CORVANE_INTERFACE, EXECUTOR, GtkWindow)

struct _CorvaneInterfaceExecutorClass {
    GtkWindowClass parent_class;
    gpointer padding[8];
};

CorvaneInterfaceExecutor* corvane_interface_executor_new(void);
// The same for a subtype of the executor.
CorvaneInterfaceExecutor* corvane_interface_executor_construct(GType object_type);
// Binds the window to a connection (its profile is read when a run starts), the database the script
// runs in and the schema shown as context. All three are required.
void corvane_interface_executor_initialize(CorvaneInterfaceExecutor* self, CorvaneBrennicContractsDatabaseIConnection* connection,
                                           const gchar* database, const gchar* schema);
void corvane_interface_executor_update_expander_title(CorvaneInterfaceExecutor* self);
// The preview: the first 512 bytes of the file at the path entry, converted from the chosen encoding.
void corvane_interface_executor_combo_encoding_changed_handler(CorvaneInterfaceExecutor* self);
// "Execute": starts a run when the path names an existing file; otherwise does nothing.
void corvane_interface_executor_button_start_handler(CorvaneInterfaceExecutor* self);
// The window's progress record (not owned); shared by all its runs.
CorvaneBrennicContractsThreadProgress* corvane_interface_executor_get_progress(CorvaneInterfaceExecutor* self);

// The host of one run: the script, its encoding, the profile to connect with and the shared
// progress record. A reference-counted instance of a fundamental type (see
// Interface/thread_run_host.hpp); the window keeps one reference and the worker another until it ends.
typedef struct _CorvaneInterfaceExecutorThreadRunHost CorvaneInterfaceExecutorThreadRunHost;
#define CORVANE_INTERFACE_TYPE_EXECUTOR_THREAD_RUN_HOST (corvane_interface_executor_thread_run_host_get_type())
GType corvane_interface_executor_thread_run_host_get_type(void) G_GNUC_CONST;
// `profile` is the connection profile the worker opens its own connection with (to `database`).
CorvaneInterfaceExecutorThreadRunHost* corvane_interface_executor_thread_run_host_construct(GType object_type,
                                                                                           CorvaneBrennicContractsThreadProgress* data,
                                                                                           CorvaneProvidersContractsServer* profile,
                                                                                           const gchar* database, GFile* file,
                                                                                           const gchar* encoding, gboolean continue_on_error);
CorvaneInterfaceExecutorThreadRunHost* corvane_interface_executor_thread_run_host_ref(CorvaneInterfaceExecutorThreadRunHost* self);
void corvane_interface_executor_thread_run_host_unref(CorvaneInterfaceExecutorThreadRunHost* self);
// Starts the worker thread "SQL execute".
void corvane_interface_executor_thread_run_host_run(CorvaneInterfaceExecutorThreadRunHost* self);
// The worker's body (runs the whole script on the calling thread); drops one reference at its end.
gpointer corvane_interface_executor_thread_run_host_thread_func(CorvaneInterfaceExecutorThreadRunHost* self);

G_DEFINE_AUTOPTR_CLEANUP_FUNC(CorvaneInterfaceExecutorThreadRunHost, corvane_interface_executor_thread_run_host_unref)

G_END_DECLS
