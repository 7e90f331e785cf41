#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_HELPERS_TYPE_DATA_HELPER (corvane_interface_helpers_data_helper_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceHelpersDataHelper, corvane_interface_helpers_data_helper,
                     CORVANE_INTERFACE_HELPERS, DATA_HELPER, GObject)

// Writes the resource at `resource` to `filename`, replacing the file only once the whole resource
// is written. FALSE, with a line in the main log, when that cannot be done.
gboolean corvane_interface_helpers_data_helper_save_resource_to_file(const gchar* resource, const gchar* filename);
// The position of the first entry of `list` equal to `text` (containing it, with `contains`);
// GTK_INVALID_LIST_POSITION when none matches.
guint corvane_interface_helpers_data_helper_find_string_list(GtkStringList* list, const gchar* text, gboolean contains);

G_END_DECLS
