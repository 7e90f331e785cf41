#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_REPOSITORY_ACTIONS (corvane_interface_actions_repository_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsRepositoryActions, corvane_interface_actions_repository_actions, CORVANE_INTERFACE_ACTIONS, REPOSITORY_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "repository" action group ("Object tree"): the commands on the selected row of the current
// workspace's object tree (append, query, open, edit, rename, attach, detach, truncate, delete,
// refresh, source, dump_all, dump_structure, executor, cut, copy, paste, copy_full_name,
// copy_short_name) and on the selected file of its file panes (file-delete, file-location,
// file-open). No action has a parameter or a state. Destructive commands ask first.
CorvaneInterfaceActionsRepositoryActions* corvane_interface_actions_repository_actions_new(void);

#define CORVANE_INTERFACE_ACTIONS_REPOSITORY_ACTIONS_ACTION_ENTRIES_LENGTH 22
extern const GActionEntry CORVANE_INTERFACE_ACTIONS_REPOSITORY_ACTIONS_action_entries[];

// Asks for a file (offering "<name>.sql", made one safe file name) and writes the object's DDL and,
// with `with_data`, its rows there. Nothing happens without a name and database, or, for objects
// inside a schema, without the schema.
void corvane_interface_actions_repository_actions_dump_to_file(CorvaneInterfaceActionsRepositoryActions* self, gint kind,
                                                               const gchar* database, const gchar* schema, const gchar* object,
                                                               gboolean with_data);

void corvane_interface_actions_repository_actions_action_object_append(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_query(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_open(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_edit(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_rename(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_attach(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_detach(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_truncate(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_delete(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_refresh(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_source(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_dump_all(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_dump_structure(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_executor(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_cut(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_copy(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_paste(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_copy_full_name(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_object_copy_short_name(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_file_delete(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_file_location(GSimpleAction* action, GVariant* parameter, gpointer self);
void corvane_interface_actions_repository_actions_action_file_open(GSimpleAction* action, GVariant* parameter, gpointer self);

G_END_DECLS

#ifdef __cplusplus
#include <gtk/gtk.h>
#include <string>
#include "Providers/Contracts/server.hpp"
namespace corvane::repository {
// Makes Open, Edit, New and View source sensitive exactly when they open something for the selected
// row of the current workspace's tree. The tree calls it when
// its selection changes and before its menu opens.
void update_commands();
// The pieces of the file-pane commands (C++ only). The path of a file pane's row: the names of its
// ancestors and its own, below the pane's folder, joined with the platform's separator.
std::string file_row_path(const char* location, GtkTreeListRow* row);
// The page class and icon for a file: a model page for ".cvn", a SQL worksheet otherwise.
GType file_page_type(const char* path, const char** icon);
// A pane's user folder: the connection's workspace folder (<documents>/<provider>/<title>, as the
// workspace makes it) with "Queries" for the pane named "query", "Models" for any other; "" when
// there is no such folder.
std::string file_pane_user_folder(CorvaneProvidersContractsServer* server, const char* pane_name);
}  // namespace corvane::repository
#endif
