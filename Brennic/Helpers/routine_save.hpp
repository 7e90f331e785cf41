#pragma once

#include <gio/gio.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Meta/meta_function.hpp"

G_BEGIN_DECLS

// Saves the routine `edited` describes (its schema and name, is-function, parameters, return type,
// body, LANGUAGE, "EXTERNAL SECURITY", OWNER and comment) in one transaction, so a failure keeps the
// stored routine as it was and reports the server's message.
//
// `stored_arguments` names the routine being edited by its identity argument types (ARGUMENTS as
// the catalogue filler writes them, "" for none), or is NULL for a new routine. `shown` (may be
// NULL) is the stored routine as the editor showed it: only what differs from it is sent
// (alter_function), so a save that changes nothing sends nothing, and one that changes only the
// owner or the comment sends only that. When the definition changes, the edited routine is first
// created under a private name in the session's temporary schema to learn its identity and result
// as the server reads them. While they equal the stored routine's (and no parameter default is
// removed), the routine is replaced in place (CREATE OR REPLACE keeps its grants and the triggers
// and views that use it); otherwise the stored routine is dropped, by its own identity, and the
// edited one created with its owner and comment. A new routine, or a changed identity, that another
// routine of that name already has is refused rather than replacing it.
//
// On success the edited routine's attribute ARGUMENTS holds the saved routine's identity argument
// types. Blocking; holds the connection's transaction lease until it returns.
gboolean corvane_brennic_helpers_routine_save_run(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                 CorvaneBrennicMetaModelMetaFunction* edited, CorvaneBrennicMetaModelMetaFunction* shown,
                                                 const gchar* stored_arguments, GError** error);
// The same on a worker thread; `edited` and `shown` must not change until the callback, which runs
// on the caller's main context.
void corvane_brennic_helpers_routine_save_run_async(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                   CorvaneBrennicMetaModelMetaFunction* edited, CorvaneBrennicMetaModelMetaFunction* shown,
                                                   const gchar* stored_arguments, GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_brennic_helpers_routine_save_run_finish(CorvaneBrennicContractsDatabaseIConnection* connection, GAsyncResult* result,
                                                        GError** error);

// The statements a save of `edited` would run now, in order (the drop of the stored routine when
// it is not replaced in place, then the CREATE OR REPLACE and what follows it), worked out exactly as
// the save does; a definition change is worked out in a transaction that is then rolled back, and
// anything else without reaching the server. NULL with the reason the save would fail. Blocking.
gchar** corvane_brennic_helpers_routine_save_plan(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                 CorvaneBrennicMetaModelMetaFunction* edited, CorvaneBrennicMetaModelMetaFunction* shown,
                                                 const gchar* stored_arguments, GError** error);

G_END_DECLS
