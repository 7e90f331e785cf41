/*
 * Passes backup and restore calls on to the slots an implementer filled in, and answers itself
 * where a start slot is empty. That answer is a GTask carrying a private tag, by which the
 * matching finish function tells it from a result made by the implementer. A caller starts an
 * operation, waits for its callback and hands the result to the finish function of the same
 * operation. A separate helper creates the empty, uniquely named file that a backup can be written
 * to.
 */
#include "Interface/Contracts/irecoverable.hpp"

#include <string>

#include "Common/ref.hpp"

G_DEFINE_INTERFACE(CorvaneInterfaceContractsIRecoverable, corvane_interface_contracts_irecoverable, G_TYPE_OBJECT)

static void corvane_interface_contracts_irecoverable_default_init(CorvaneInterfaceContractsIRecoverableInterface*) {}

#define IFACE(self) CORVANE_INTERFACE_CONTRACTS_IRECOVERABLE_GET_IFACE(self)

namespace {
// Marks the task that answers for an implementer without the start slot.
gpointer empty_tag() { return reinterpret_cast<gpointer>(&empty_tag); }
}  // namespace

void corvane_interface_contracts_irecoverable_backup(CorvaneInterfaceContractsIRecoverable* self,
                                                     const gchar* auto_save_path, GAsyncReadyCallback callback,
                                                     gpointer user_data) {
    // A failed check returns without calling `callback`, so a caller must not count on being
    // called back after passing NULL.
    g_return_if_fail(self != NULL);
    g_return_if_fail(auto_save_path != NULL);
    if (auto fn = IFACE(self)->backup) {
        fn(self, auto_save_path, callback, user_data);
        return;
    }
    // GTask calls back from a later main loop iteration, not from inside this call, and stays
    // alive until then without the reference held here.
    auto task = corvane::adopt(g_task_new(self, nullptr, callback, user_data));
    g_task_set_source_tag(task.get(), empty_tag());
    g_task_return_pointer(task.get(), g_strdup(""), g_free);
}

gchar* corvane_interface_contracts_irecoverable_backup_finish(CorvaneInterfaceContractsIRecoverable* self,
                                                              GAsyncResult* result) {
    g_return_val_if_fail(self != NULL, g_strdup(""));
    g_return_val_if_fail(result != NULL, g_strdup(""));
    // An implementer's own result may also be a GTask on this object, so validity alone does not
    // settle whose it is; the tag does. The validity test goes first because the cast needs a real
    // GTask.
    if (g_task_is_valid(result, self) && g_task_get_source_tag(G_TASK(result)) == empty_tag())
        return static_cast<gchar*>(g_task_propagate_pointer(G_TASK(result), nullptr));
    // A missing slot and a NULL answer both become a new empty string, so the result can be freed
    // the same way.
    auto fn = IFACE(self)->backup_finish;
    gchar* path = fn ? fn(self, result) : nullptr;
    return path ? path : g_strdup("");
}

void corvane_interface_contracts_irecoverable_restore(CorvaneInterfaceContractsIRecoverable* self,
                                                      const gchar* filename, gboolean dirty,
                                                      GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(filename != NULL);
    if (auto fn = IFACE(self)->restore) {
        fn(self, filename, dirty, callback, user_data);
        return;
    }
    auto task = corvane::adopt(g_task_new(self, nullptr, callback, user_data));
    g_task_set_source_tag(task.get(), empty_tag());
    // FALSE reports that no content was loaded.
    g_task_return_boolean(task.get(), FALSE);
}

gboolean corvane_interface_contracts_irecoverable_restore_finish(CorvaneInterfaceContractsIRecoverable* self,
                                                                 GAsyncResult* result) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(result != NULL, FALSE);
    if (g_task_is_valid(result, self) && g_task_get_source_tag(G_TASK(result)) == empty_tag())
        return g_task_propagate_boolean(G_TASK(result), nullptr);
    auto fn = IFACE(self)->restore_finish;
    return fn ? fn(self, result) : FALSE;
}

gchar* corvane_interface_contracts_irecoverable_create_backup_file(const gchar* auto_save_path, const gchar* kind,
                                                                   const gchar* extension, GError** error) {
    // These checks return NULL without filling `error`, unlike the failures further down.
    g_return_val_if_fail(auto_save_path != NULL, nullptr);
    g_return_val_if_fail(kind != NULL, nullptr);
    g_return_val_if_fail(extension != NULL, nullptr);
    GDateTime* now = g_date_time_new_now_local();
    // 5 March, 14:07:09 gives "0305140709". There is no year in it, so a stamp can come back.
    corvane::CString stamp(g_date_time_format(now, "%m%d%H%M%S"));
    g_date_time_unref(now);
    const std::string stem = std::string("corvane-") + kind + "-" + stamp.get();
    // Exclusive creation settles who owns a name, also between pages backed up at once.
    for (unsigned n = 1; n < 10000; n++) {
        // With kind "query" and extension "sql", the first try ends in "query-0305140709.sql" and
        // the second in "query-0305140709-2.sql".
        std::string name = stem + (n > 1 ? "-" + std::to_string(n) : std::string()) + "." + extension;
        corvane::CString path(g_build_filename(auto_save_path, name.c_str(), nullptr));
        auto file = corvane::adopt(g_file_new_for_path(path.get()));
        corvane::Error local;
        auto out = corvane::adopt(g_file_create(file.get(), G_FILE_CREATE_PRIVATE, nullptr, local.out()));
        if (out) {
            // After a failed close the new file is removed again, so that no empty backup stays
            // behind an error.
            if (!g_output_stream_close(G_OUTPUT_STREAM(out.get()), nullptr, local.out())) {
                g_propagate_error(error, local.release());
                g_file_delete(file.get(), nullptr, nullptr);
                return nullptr;
            }
            return path.release();
        }
        // Only a taken name is worth another number; a missing folder, say, would fail the same
        // way for the next one.
        if (!g_error_matches(local.get(), G_IO_ERROR, G_IO_ERROR_EXISTS)) {
            g_propagate_error(error, local.release());
            return nullptr;
        }
    }
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_EXISTS, "No free backup name for %s", stem.c_str());
    return nullptr;
}
