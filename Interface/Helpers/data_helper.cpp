#include "Interface/Helpers/data_helper.hpp"

#include <cstring>

#include "Common/ref.hpp"
#include "Interface/Helpers/main_log.hpp"

using corvane::ui::LogLevel;
using corvane::ui::main_log;

struct _CorvaneInterfaceHelpersDataHelper {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceHelpersDataHelper, corvane_interface_helpers_data_helper, G_TYPE_OBJECT)

static void corvane_interface_helpers_data_helper_class_init(CorvaneInterfaceHelpersDataHelperClass*) {}
static void corvane_interface_helpers_data_helper_init(CorvaneInterfaceHelpersDataHelper*) {}

gboolean corvane_interface_helpers_data_helper_save_resource_to_file(const gchar* resource, const gchar* filename) {
    g_return_val_if_fail(resource != NULL, FALSE);
    g_return_val_if_fail(filename != NULL, FALSE);
    corvane::Error error;
    corvane::Bytes data(g_resources_lookup_data(resource, G_RESOURCE_LOOKUP_FLAGS_NONE, error.out()));
    if (data) {
        gsize size = 0;
        const auto* bytes = static_cast<const gchar*>(g_bytes_get_data(data.get(), &size));
        // Written beside the target and renamed over it: never a partial file.
        if (g_file_set_contents_full(filename, bytes ? bytes : "", gssize(size), G_FILE_SET_CONTENTS_CONSISTENT, 0644,
                                     error.out()))
            return TRUE;
    }
    main_log(LogLevel::Error, "failed to save resource to file: %s", error->message);
    return FALSE;
}

guint corvane_interface_helpers_data_helper_find_string_list(GtkStringList* list, const gchar* text, gboolean contains) {
    g_return_val_if_fail(list != NULL, GTK_INVALID_LIST_POSITION);
    g_return_val_if_fail(text != NULL, GTK_INVALID_LIST_POSITION);
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(list));
    for (guint i = 0; i < n; i++) {
        const char* entry = gtk_string_list_get_string(list, i);
        if (!entry) continue;
        if (contains ? strstr(entry, text) != nullptr : strcmp(entry, text) == 0) return i;
    }
    return GTK_INVALID_LIST_POSITION;
}
