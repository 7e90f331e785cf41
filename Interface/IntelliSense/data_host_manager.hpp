#pragma once

#include <gio/gio.h>
#include "Interface/IntelliSense/data_host.hpp"
#include "Providers/Contracts/server.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_INTELLI_SENSE_TYPE_DATA_HOST_MANAGER (corvane_interface_intelli_sense_data_host_manager_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceIntelliSenseDataHostManager, corvane_interface_intelli_sense_data_host_manager,
                     CORVANE_INTERFACE_INTELLI_SENSE, DATA_HOST_MANAGER, GObject)

// The process-wide registry of metadata hosts (by connection uuid) and snippet collections (by key).
// The caller takes no reference of its own.
CorvaneInterfaceIntelliSenseDataHostManager* corvane_interface_intelli_sense_data_host_manager_get_singleton(void);
void corvane_interface_intelli_sense_data_host_manager_initialize(CorvaneInterfaceIntelliSenseDataHostManager* self);

void corvane_interface_intelli_sense_data_host_manager_register_datahost(CorvaneInterfaceIntelliSenseDataHostManager* self,
                                                                         const gchar* uuid,
                                                                         CorvaneInterfaceIntelliSenseDataHost* host);
// A new reference, or NULL.
CorvaneInterfaceIntelliSenseDataHost* corvane_interface_intelli_sense_data_host_manager_get_datahost(
    CorvaneInterfaceIntelliSenseDataHostManager* self, const gchar* uuid);
void corvane_interface_intelli_sense_data_host_manager_shutdown_datahost(CorvaneInterfaceIntelliSenseDataHostManager* self,
                                                                         const gchar* uuid);

// Registers the collection of `fullpath`/snippets.json under `key` unless the key is taken.
void corvane_interface_intelli_sense_data_host_manager_register_snippets(CorvaneInterfaceIntelliSenseDataHostManager* self,
                                                                         const gchar* key, const gchar* fullpath);
// Why the collection registered under `key` could not read its file (a new string), the first time
// it is asked; NULL otherwise (see SnippetSetting's take_problem).
gchar* corvane_interface_intelli_sense_data_host_manager_take_snippets_problem(CorvaneInterfaceIntelliSenseDataHostManager* self,
                                                                              const gchar* key);
// The collection's list model of CodeUnit (a new reference), or NULL.
GListModel* corvane_interface_intelli_sense_data_host_manager_get_snippets(CorvaneInterfaceIntelliSenseDataHostManager* self,
                                                                          const gchar* key);
void corvane_interface_intelli_sense_data_host_manager_shutdown_snippets(CorvaneInterfaceIntelliSenseDataHostManager* self,
                                                                         const gchar* key);
// Saves every registered collection; the registrations stay.
void corvane_interface_intelli_sense_data_host_manager_shutdown(CorvaneInterfaceIntelliSenseDataHostManager* self);

// The snippet key and folder for a profile under the setting general.snippet_mode: 1 the provider
// name (documents/provider), 2 the uuid of the saved profile (the profile's folder, FolderHelper's
// profile_folder, which it claims), otherwise "GLOBAL" (documents). `server` may be a connection's
// own copy of the profile: the saved profile it carries as "SERVER" is used then, so every
// connection of one profile shares one collection. Provider and title become single, safe folder
// names. Returns the key; *folder receives the folder.
gchar* corvane_interface_intelli_sense_data_host_manager_snippet_key(CorvaneProvidersContractsServer* server,
                                                                     guint snippet_mode, const gchar* documents,
                                                                     gchar** folder);

G_END_DECLS
