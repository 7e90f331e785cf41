#pragma once

#include <glib-object.h>
#include "Providers/Contracts/server.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_HELPERS_TYPE_FOLDER_HELPER (corvane_interface_helpers_folder_helper_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceHelpersFolderHelper, corvane_interface_helpers_folder_helper,
                     CORVANE_INTERFACE_HELPERS, FOLDER_HELPER, GObject)

// One folder name from outside text (a provider, a profile title): valid UTF-8 without separators
// or control characters, never empty, "." or "..", and at most 200 bytes. A new string.
gchar* corvane_interface_helpers_folder_helper_safe_name(const gchar* text);

// The folder of a connection profile's files ("layout.json", "snippets.json", "AutoSave", "Queries",
// "Models") under the documents folder `documents`: the provider, then the profile title, each made
// one safe folder name. `server` may be a connection's own copy of the profile: the saved profile it
// carries as "SERVER" is used then. A title folder belongs to the first profile that used it (its
// uuid is kept in it as ".corvane-profile"); another profile with the same title gets the title
// followed by its uuid. The folder is created and marked when it is claimed. A new string.
gchar* corvane_interface_helpers_folder_helper_profile_folder(const gchar* documents,
                                                              CorvaneProvidersContractsServer* server);

G_END_DECLS
