#include "Brennic/Contracts/Setting/user_setting.hpp"

#include <json-glib/json-glib.h>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Brennic/Contracts/Setting/setting_store.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/password_helper.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Providers/Contracts/profile_file.hpp"

using corvane::CString;
using corvane::Error;
using corvane::Ref;

namespace {
constexpr int FORMAT_VERSION = 1;
constexpr const char* PROXY_PASSWORD = "proxy_password";
constexpr const char* ANALYTICS_API_SECRET = "analytics_api_secret";
// The secrets of the network group: file key and property.
struct Secret {
    const char* key;
    const char* property;
};
constexpr Secret NETWORK_SECRETS[] = {{PROXY_PASSWORD, "proxy-password"}, {ANALYTICS_API_SECRET, "analytics-api-secret"}};
}  // namespace

struct _CorvaneBrennicContractsSettingUserSetting {
    GObject parent_instance;
};

struct CorvaneBrennicContractsSettingUserSettingPrivate {
    Ref<CorvaneBrennicContractsSettingGeneralSetting> general;
    Ref<CorvaneBrennicContractsSettingDataGridSetting> datagrid;
    Ref<CorvaneBrennicContractsSettingEditorSetting> editor;
    Ref<CorvaneBrennicContractsSettingNetworkSetting> network;
    Ref<CorvaneBrennicContractsSettingLoggingSetting> logging;
    Ref<CorvaneBrennicContractsSettingDataToolSetting> datatool;
    std::string path;
    bool loading = false;
    // A damaged file is kept until the user changes a setting.
    bool keep_file = false;
    // The last load found a file it could not take in, or values in it that it could not take as
    // they stand: the first save moves the file aside.
    bool refused = false;
    // What the last load could not take as the file has it, one line each.
    std::vector<std::string> problems;
    // Stored secrets of the network group (by file key) that could not be decrypted (for instance
    // while the key file is missing): written back as they were until the user sets new ones.
    std::map<std::string, std::string> unreadable_secrets;
};

enum { SIGNAL_CHANGED, N_SIGNALS };
static guint signals[N_SIGNALS];

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneBrennicContractsSettingUserSetting, corvane_brennic_contracts_setting_user_setting,
                           G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneBrennicContractsSettingUserSetting, corvane_brennic_contracts_setting_user_setting)

#define SELF(o) CORVANE_BRENNIC_CONTRACTS_SETTING_USER_SETTING(o)

namespace {

struct Group {
    const char* key;
    GObject* object;
};

std::vector<Group> groups_of(CorvaneBrennicContractsSettingUserSettingPrivate* p) {
    return {{"general", G_OBJECT(p->general.get())},   {"datagrid", G_OBJECT(p->datagrid.get())},
            {"editor", G_OBJECT(p->editor.get())},     {"network", G_OBJECT(p->network.get())},
            {"logging", G_OBJECT(p->logging.get())},   {"datatool", G_OBJECT(p->datatool.get())}};
}

// The proxy password and the analytics secret are stored encrypted, never in plain text.
const char* const NETWORK_SKIP[] = {PROXY_PASSWORD, ANALYTICS_API_SECRET, nullptr};

const char* const* skip_for(const char* key) { return g_str_equal(key, "network") ? NETWORK_SKIP : nullptr; }

// Reads a stored secret. One that cannot be decrypted leaves the setting as it is and is kept in
// its stored form.
void load_secret(CorvaneBrennicContractsSettingUserSettingPrivate* p, JsonObject* network, const Secret& secret) {
    JsonNode* node = json_object_get_member(network, secret.key);
    if (!node || !JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_STRING) return;
    const char* stored = json_node_get_string(node);
    if (!stored || !*stored) return;
    Error error;
    CString plain(corvane_brennic_helpers_password_helper_decrypt_text(stored, error.out()));
    if (!plain && g_str_equal(secret.key, ANALYTICS_API_SECRET) &&
        !g_str_has_prefix(stored, CORVANE_BRENNIC_HELPERS_PASSWORD_HELPER_PREFIX)) {
        // Written in plain text by an earlier version: taken as it is, encrypted on the next save.
        g_object_set(p->network.get(), secret.property, stored, nullptr);
        return;
    }
    if (!plain) {
        p->unreadable_secrets[secret.key] = stored;
        corvane_brennic_foundation_logging_service_warning(nullptr, "The %s could not be decrypted: %s",
                                                           g_str_equal(secret.key, PROXY_PASSWORD) ? "proxy password"
                                                                                                   : secret.key,
                                                           error->message);
        return;
    }
    g_object_set(p->network.get(), secret.property, plain.get(), nullptr);
}

// Adds the stored form of a secret; false with `error` when it cannot be made.
bool save_secret(CorvaneBrennicContractsSettingUserSettingPrivate* p, JsonObject* network, const Secret& secret,
                 GError** error) {
    CString plain;
    g_object_get(p->network.get(), secret.property, plain.out(), nullptr);
    if (!plain || !*plain.get()) {
        auto held = p->unreadable_secrets.find(secret.key);
        json_object_set_string_member(network, secret.key, held == p->unreadable_secrets.end() ? "" : held->second.c_str());
        return true;
    }
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(p->network.get()), secret.property);
    if (g_strcmp0(plain.get(), g_value_get_string(g_param_spec_get_default_value(spec))) == 0) return true;  // built in
    Error seal_error;
    CString stored(corvane_brennic_helpers_password_helper_encrypt_text(plain.get(), seal_error.out()));
    if (!stored) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "The %s could not be encrypted, so the settings were not saved: %s",
                    g_str_equal(secret.key, PROXY_PASSWORD) ? "proxy password" : secret.key, seal_error->message);
        return false;
    }
    json_object_set_string_member(network, secret.key, stored.get());
    return true;
}

}  // namespace

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_brennic_contracts_setting_user_setting_parent_class)->finalize(obj);
}

static void corvane_brennic_contracts_setting_user_setting_class_init(CorvaneBrennicContractsSettingUserSettingClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                           nullptr, G_TYPE_NONE, 0);
}

static void corvane_brennic_contracts_setting_user_setting_init(CorvaneBrennicContractsSettingUserSetting* self) {
    auto* p = corvane::priv_construct(priv(self));
    p->general = corvane::adopt(corvane_brennic_contracts_setting_general_setting_new());
    p->datagrid = corvane::adopt(corvane_brennic_contracts_setting_data_grid_setting_new());
    p->editor = corvane::adopt(corvane_brennic_contracts_setting_editor_setting_new());
    p->network = corvane::adopt(corvane_brennic_contracts_setting_network_setting_new());
    p->logging = corvane::adopt(corvane_brennic_contracts_setting_logging_setting_new());
    p->datatool = corvane::adopt(corvane_brennic_contracts_setting_data_tool_setting_new());
    for (auto& g : groups_of(p)) {
        // The groups live exactly as long as this object, so the handlers need no disconnection.
        corvane::on(g.object, "notify", [p](GObject*, GParamSpec* pspec) {
            if (p->loading) return;
            p->keep_file = false;
            for (const Secret& secret : NETWORK_SECRETS)
                if (g_str_equal(g_param_spec_get_name(pspec), secret.property)) p->unreadable_secrets.erase(secret.key);
        });
    }
}

CorvaneBrennicContractsSettingUserSetting* corvane_brennic_contracts_setting_user_setting_new(void) {
    return SELF(g_object_new(CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_USER_SETTING, nullptr));
}

gboolean corvane_brennic_contracts_setting_user_setting_load(CorvaneBrennicContractsSettingUserSetting* self,
                                                            const gchar* path, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(path != NULL, FALSE);
    auto* p = priv(self);
    p->loading = true;
    p->keep_file = false;
    p->refused = false;
    p->problems.clear();
    p->unreadable_secrets.clear();
    p->path = path;
    for (auto& g : groups_of(p)) corvane::setting::reset(g.object);

    // A special file, a huge one or one nested deeper than any settings file never reaches the
    // parser; like a damaged one it is kept, and the defaults are used.
    Error read_error;
    JsonNode* parsed = corvane::dravon::read_json_file(path, read_error.out());
    if (!parsed) {
        p->loading = false;
        if (g_error_matches(read_error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) return TRUE;
        p->keep_file = true;
        p->refused = true;
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA,
                    "The settings file %s could not be read (%s); the defaults are used and the file is kept.", path,
                    read_error->message);
        return FALSE;
    }
    std::unique_ptr<JsonNode, decltype(&json_node_unref)> holder(parsed, json_node_unref);
    JsonNode* root = parsed;
    if (!JSON_NODE_HOLDS_OBJECT(root)) {
        p->loading = false;
        p->keep_file = true;
        p->refused = true;
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA,
                    "The settings file %s is damaged (%s); the defaults are used and the file is kept.", path,
                    "not a settings document");
        return FALSE;
    }
    JsonObject* top = json_node_get_object(root);
    for (auto& g : groups_of(p)) {
        JsonNode* node = json_object_get_member(top, g.key);
        if (!node) continue;
        if (!JSON_NODE_HOLDS_OBJECT(node)) {
            p->problems.push_back(std::string("“") + g.key + "”: not a group of settings; its defaults are used.");
            continue;
        }
        corvane::setting::from_json(g.object, json_node_get_object(node), skip_for(g.key), g.key, &p->problems);
    }
    // Members that are no group would be gone once the settings are written again.
    GList* members = json_object_get_members(top);
    for (GList* m = members; m; m = m->next) {
        const char* key = static_cast<const char*>(m->data);
        if (g_str_equal(key, "version")) continue;
        bool group = false;
        for (auto& g : groups_of(p)) group = group || g_str_equal(key, g.key);
        if (!group) p->problems.push_back(std::string("“") + key + "”: no such group of settings; it is left out.");
    }
    g_list_free(members);
    if (JsonNode* node = json_object_get_member(top, "network"); node && JSON_NODE_HOLDS_OBJECT(node))
        for (const Secret& secret : NETWORK_SECRETS) load_secret(p, json_node_get_object(node), secret);
    // What could not be taken as written is kept for the user: the first save moves the file aside
    // before it writes the values in use.
    if (!p->problems.empty()) p->refused = true;
    p->loading = false;
    return TRUE;
}

gboolean corvane_brennic_contracts_setting_user_setting_save(CorvaneBrennicContractsSettingUserSetting* self,
                                                            GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    auto* p = priv(self);
    if (p->path.empty()) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_INITIALIZED, "No settings file was loaded.");
        return FALSE;
    }
    if (p->keep_file) return TRUE;
    if (p->refused) {
        // What could not be read is kept for the user under another name, never written over.
        if (!corvane::dravon::move_aside(p->path.c_str(), nullptr, error)) return FALSE;
        p->refused = false;
    }
    JsonObject* top = json_object_new();
    json_object_set_int_member(top, "version", FORMAT_VERSION);
    for (auto& g : groups_of(p)) {
        JsonObject* group = corvane::setting::to_json(g.object, skip_for(g.key));
        json_object_set_object_member(top, g.key, group);
        for (const Secret& secret : NETWORK_SECRETS) {
            if (g.object == G_OBJECT(p->network.get()) && !save_secret(p, group, secret, error)) {
                json_object_unref(top);
                return FALSE;
            }
        }
    }
    JsonNode* root = json_node_init_object(json_node_alloc(), top);
    json_object_unref(top);
    auto generator = corvane::adopt(json_generator_new());
    json_generator_set_pretty(generator.get(), TRUE);
    json_generator_set_indent(generator.get(), 2);
    json_generator_set_root(generator.get(), root);
    json_node_unref(root);
    gsize length = 0;
    CString text(json_generator_to_data(generator.get(), &length));
    return corvane::dravon::replace_file(p->path.c_str(), std::string_view(text.get(), length), error, 0600);
}

gchar* corvane_brennic_contracts_setting_user_setting_describe_problems(CorvaneBrennicContractsSettingUserSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* p = priv(self);
    if (p->problems.empty()) return nullptr;
    std::string text;
    for (const auto& line : p->problems) text += (text.empty() ? "" : "\n") + line;
    return g_strdup(text.c_str());
}

const gchar* corvane_brennic_contracts_setting_user_setting_get_path(CorvaneBrennicContractsSettingUserSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->path.c_str();
}

CorvaneBrennicContractsSettingGeneralSetting* corvane_brennic_contracts_setting_user_setting_get_general(
    CorvaneBrennicContractsSettingUserSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->general.get();
}
CorvaneBrennicContractsSettingDataGridSetting* corvane_brennic_contracts_setting_user_setting_get_datagrid(
    CorvaneBrennicContractsSettingUserSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->datagrid.get();
}
CorvaneBrennicContractsSettingEditorSetting* corvane_brennic_contracts_setting_user_setting_get_editor(
    CorvaneBrennicContractsSettingUserSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->editor.get();
}
CorvaneBrennicContractsSettingNetworkSetting* corvane_brennic_contracts_setting_user_setting_get_network(
    CorvaneBrennicContractsSettingUserSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->network.get();
}
CorvaneBrennicContractsSettingLoggingSetting* corvane_brennic_contracts_setting_user_setting_get_logging(
    CorvaneBrennicContractsSettingUserSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->logging.get();
}
CorvaneBrennicContractsSettingDataToolSetting* corvane_brennic_contracts_setting_user_setting_get_datatool(
    CorvaneBrennicContractsSettingUserSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->datatool.get();
}
