/*
 * Keeps hosts and snippet collections in two maps behind one mutex, inside a single process-wide
 * GObject. For snippets, snippet_key works out a key and a folder, which are the two values
 * register_snippets takes, and the other snippet calls then find the collection by that key. The
 * getters take their reference while the lock is held, so a concurrent shutdown cannot free what
 * they return. Loading, saving and clearing run after the lock is released, so slow work does not
 * hold up other callers.
 */
#include "Interface/IntelliSense/data_host_manager.hpp"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/folder_helper.hpp"
#include "Interface/IntelliSense/snippet_setting.hpp"

using Manager = CorvaneInterfaceIntelliSenseDataHostManager;
using DataHost = CorvaneInterfaceIntelliSenseDataHost;
using SnippetSetting = CorvaneInterfaceIntelliSenseSnippetSetting;
using corvane::Ref;

struct _CorvaneInterfaceIntelliSenseDataHostManager {
    GObject parent_instance;
};

// GObject allocates this block as zero-filled memory and runs no C++ constructors, so the mutex
// and the maps are built in init and torn down in finalize.
struct CorvaneInterfaceIntelliSenseDataHostManagerPrivate {
    // The maps are meant for the main thread; the lock only keeps a "closed" signal that arrives on
    // another thread from tearing them.
    std::mutex lock;
    std::map<std::string, Ref<DataHost>> hosts;
    std::map<std::string, Ref<SnippetSetting>> snippets;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceIntelliSenseDataHostManager, corvane_interface_intelli_sense_data_host_manager, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceIntelliSenseDataHostManager, corvane_interface_intelli_sense_data_host_manager)

static void finalize(GObject* obj) {
    // The C++ members go first, because the memory under them is released once the chained
    // finalize has run.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_INTELLI_SENSE_DATA_HOST_MANAGER(obj)));
    G_OBJECT_CLASS(corvane_interface_intelli_sense_data_host_manager_parent_class)->finalize(obj);
}

static void corvane_interface_intelli_sense_data_host_manager_class_init(CorvaneInterfaceIntelliSenseDataHostManagerClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_intelli_sense_data_host_manager_init(Manager* self) {
    corvane::priv_construct(priv(self));
}

Manager* corvane_interface_intelli_sense_data_host_manager_get_singleton(void) {
    static Manager* singleton = nullptr;
    // The first caller creates the object while callers on other threads wait here. The static
    // holds the creation reference, so a caller that unrefs the result would take away the
    // registry's own.
    if (g_once_init_enter(&singleton)) {
        auto* m = CORVANE_INTERFACE_INTELLI_SENSE_DATA_HOST_MANAGER(
            g_object_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_DATA_HOST_MANAGER, nullptr));
        g_once_init_leave(&singleton, m);
    }
    return singleton;
}

void corvane_interface_intelli_sense_data_host_manager_initialize(Manager* self) {
    g_return_if_fail(self != NULL);
}

void corvane_interface_intelli_sense_data_host_manager_register_datahost(Manager* self, const gchar* uuid, DataHost* host) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(uuid != NULL);
    g_return_if_fail(host != NULL);
    std::lock_guard guard(priv(self)->lock);
    // Registering a uuid again replaces the entry: the map lets go of its reference to the earlier
    // host, which is not cleared as it is in shutdown_datahost.
    priv(self)->hosts[uuid] = corvane::retain(host);
}

DataHost* corvane_interface_intelli_sense_data_host_manager_get_datahost(Manager* self, const gchar* uuid) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(uuid != NULL, nullptr);
    std::lock_guard guard(priv(self)->lock);
    auto it = priv(self)->hosts.find(uuid);
    return it == priv(self)->hosts.end() ? nullptr : it->second.dup();
}

void corvane_interface_intelli_sense_data_host_manager_shutdown_datahost(Manager* self, const gchar* uuid) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(uuid != NULL);
    // Declared outside the block so that the reference taken out of the map outlives the lock. The
    // host is then emptied unlocked, and anyone still holding it from get_datahost sees it empty.
    Ref<DataHost> host;
    {
        std::lock_guard guard(priv(self)->lock);
        auto it = priv(self)->hosts.find(uuid);
        if (it == priv(self)->hosts.end()) return;
        host = std::move(it->second);
        priv(self)->hosts.erase(it);
    }
    corvane_interface_intelli_sense_data_host_clear(host.get());
}

void corvane_interface_intelli_sense_data_host_manager_register_snippets(Manager* self, const gchar* key, const gchar* fullpath) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(key != NULL);
    g_return_if_fail(fullpath != NULL);
    {
        std::lock_guard guard(priv(self)->lock);
        // This early check spares loading the file again for a key that is already registered. It
        // settles nothing for good, since the lock is dropped during the load.
        if (priv(self)->snippets.count(key)) return;
    }
    Ref<SnippetSetting> setting = corvane::adopt(corvane_interface_intelli_sense_snippet_setting_new(fullpath));
    corvane_interface_intelli_sense_snippet_setting_load(setting.get(), nullptr);
    std::lock_guard guard(priv(self)->lock);
    // If another thread registered the key during the load, try_emplace keeps that first
    // collection and leaves `setting` untouched. `setting` was declared before the guard, so the
    // spare one is released after the lock.
    priv(self)->snippets.try_emplace(key, std::move(setting));
}

GListModel* corvane_interface_intelli_sense_data_host_manager_get_snippets(Manager* self, const gchar* key) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(key != NULL, nullptr);
    std::lock_guard guard(priv(self)->lock);
    auto it = priv(self)->snippets.find(key);
    if (it == priv(self)->snippets.end()) return nullptr;
    // The added reference belongs to the caller, so the model stays valid even after
    // shutdown_snippets drops the collection.
    return G_LIST_MODEL(g_object_ref(corvane_interface_intelli_sense_snippet_setting_get_model(it->second.get())));
}

gchar* corvane_interface_intelli_sense_data_host_manager_take_snippets_problem(Manager* self, const gchar* key) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(key != NULL, nullptr);
    Ref<SnippetSetting> setting;
    {
        std::lock_guard guard(priv(self)->lock);
        auto it = priv(self)->snippets.find(key);
        if (it == priv(self)->snippets.end()) return nullptr;
        // Copied rather than moved: the collection stays registered, and the copy keeps it alive
        // once the lock is gone.
        setting = it->second;
    }
    return corvane_interface_intelli_sense_snippet_setting_take_problem(setting.get());
}

void corvane_interface_intelli_sense_data_host_manager_shutdown_snippets(Manager* self, const gchar* key) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(key != NULL);
    Ref<SnippetSetting> setting;
    {
        std::lock_guard guard(priv(self)->lock);
        auto it = priv(self)->snippets.find(key);
        if (it == priv(self)->snippets.end()) return;
        // The entry is taken out before the save, so the save runs without the lock. An unknown
        // key has already returned and saves nothing.
        setting = std::move(it->second);
        priv(self)->snippets.erase(it);
    }
    corvane_interface_intelli_sense_snippet_setting_save(setting.get());
}

void corvane_interface_intelli_sense_data_host_manager_shutdown(Manager* self) {
    g_return_if_fail(self != NULL);
    std::vector<Ref<SnippetSetting>> all;
    {
        std::lock_guard guard(priv(self)->lock);
        // Copies the references only, so the map stays as it was and the saves below run unlocked.
        for (const auto& [key, setting] : priv(self)->snippets) all.push_back(setting);
    }
    for (const auto& setting : all) corvane_interface_intelli_sense_snippet_setting_save(setting.get());
}

// Both the key and *folder are new strings that the caller frees with g_free. In mode 1, with
// documents "/home/u" and a provider "Pg" whose safe name is the same, the key is "Pg" and the
// folder "/home/u/Pg".
gchar* corvane_interface_intelli_sense_data_host_manager_snippet_key(CorvaneProvidersContractsServer* server,
                                                                     guint snippet_mode, const gchar* documents,
                                                                     gchar** folder) {
    // Cleared before the checks, so a caller that gets NULL back finds no stale pointer in
    // *folder.
    if (folder) *folder = nullptr;
    g_return_val_if_fail(server != NULL, nullptr);
    g_return_val_if_fail(documents != NULL, nullptr);
    auto* saved = static_cast<CorvaneProvidersContractsServer*>(g_object_get_data(G_OBJECT(server), "SERVER"));
    if (saved && CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(saved)) server = saved;
    gchar* key;
    gchar* dir;
    switch (snippet_mode) {
    case 1: {
        // The key keeps the provider name as it is; only the folder is built from the safe name.
        key = g_strdup(corvane_providers_contracts_server_get_provider(server));
        corvane::CString provider(corvane_interface_helpers_folder_helper_safe_name(key));
        dir = g_build_filename(documents, provider.get(), nullptr);
        break;
    }
    case 2:
        key = g_strdup(corvane_providers_contracts_server_get_uuid(server));
        // Runs even when `folder` is NULL, so asking for the key alone still claims the profile's
        // folder.
        dir = corvane_interface_helpers_folder_helper_profile_folder(documents, server);
        break;
    // Any value other than 1 and 2, 0 included, shares the one "GLOBAL" collection.
    default:
        key = g_strdup("GLOBAL");
        dir = g_strdup(documents);
    }
    if (folder) *folder = dir;
    else g_free(dir);
    return key;
}
