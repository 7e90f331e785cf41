/*
 * Converts profiles, groups and their containers to JSON nodes and back. Both directions are
 * driven by the GObject properties of a profile, so its members need no separate list here. The
 * list functions handle one level, call the container functions for the next and so on down to the
 * profiles, with the element type choosing the branch. Reading and writing are all or nothing: the
 * first failure releases what was built and returns null with the error set. Passwords are sealed
 * while writing if the caller asks for it, and are read back exactly as stored.
 */
#include "Providers/Contracts/server_json.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <gee.h>
#include <glib/gi18n-lib.h>

#include "Common/log.hpp"

namespace corvane::server_json {

namespace {

// Members that hold passwords; they never reach the disk in the clear.
constexpr const char* kSecretMembers[] = {"password", "ssh-password", "ssl-password"};

// The names must match the property names exactly. A new property holding a password has to be
// added to the array above, or server_to_node writes it as plain text even when sealing is
// requested.
bool is_secret(const char* name) {
    for (const char* s : kSecretMembers)
        if (std::strcmp(s, name) == 0) return true;
    return false;
}

// Always returns FALSE, so a check can report and leave in one statement. The path shows where
// reading stopped: starting from "x" it may read "x[2].servers[0].port".
gboolean fail(GError** error, const std::string& path, const char* why) {
    // The detail goes to the debug log only; the caller gets the store's one message.
    corvane_debug("servers.json: %s: %s", path.c_str(), why);
    g_set_error_literal(error, CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING_ERROR,
                        CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING_ERROR_LOAD,
                        _("Failed to load database setting file."));
    return FALSE;
}

// The properties of `type` in id order: the order of the members on disk.
std::vector<GParamSpec*> properties_in_order(GType type) {
    // Taking a class reference makes sure class_init has run and the properties are installed.
    auto* klass = static_cast<GObjectClass*>(g_type_class_ref(type));
    guint n = 0;
    GParamSpec** specs = g_object_class_list_properties(klass, &n);
    std::vector<GParamSpec*> out(specs, specs + n);
    // Only the array is ours to free; the param specs in it belong to the class.
    g_free(specs);
    g_type_class_unref(klass);
    // Sorting by id ties the result to the enum in server.cpp, whatever order the listing has.
    std::stable_sort(out.begin(), out.end(), [](GParamSpec* a, GParamSpec* b) {
        return a->param_id < b->param_id;
    });
    return out;
}

// Built on the first call and then reused for each profile read or written.
const std::vector<GParamSpec*>& server_properties() {
    static const std::vector<GParamSpec*> specs = properties_in_order(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER);
    return specs;
}

// Accepts only a real string; null, numbers and nested nodes are refused. The limit counts bytes,
// not characters, and a text of exactly kMaxText bytes passes.
bool text_ok(JsonNode* node, const std::string& path, GError** error) {
    if (!JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_STRING)
        return fail(error, path, "not a string");
    if (std::strlen(json_node_get_string(node)) > kMaxText) return fail(error, path, "text too long");
    return true;
}

// A string member or null; null reads as null, as the property may hold.
bool read_text(JsonNode* node, const std::string& path, const gchar** out, GError** error) {
    // The text handed out is borrowed from the node, so it must be used or copied while the node
    // is alive.
    if (JSON_NODE_HOLDS_NULL(node)) { *out = nullptr; return true; }
    if (!text_ok(node, path, error)) return false;
    *out = json_node_get_string(node);
    return true;
}

// The property type decides which JSON type is accepted, and nothing is converted: a port given as
// the string "22" is refused. The target is touched only after the whole member has passed its
// checks.
bool read_member(GObject* target, GParamSpec* pspec, JsonNode* node, const std::string& path, GError** error) {
    GValue v = G_VALUE_INIT;
    g_value_init(&v, pspec->value_type);
    bool ok = true;
    if (pspec->value_type == G_TYPE_STRING) {
        const gchar* text = nullptr;
        ok = read_text(node, path, &text, error);
        if (ok) g_value_set_string(&v, text);
    } else if (pspec->value_type == G_TYPE_UINT) {
        if (!JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_INT64) {
            ok = fail(error, path, "not an integer");
        } else {
            // The range is checked before the cast, since 4294967318 would otherwise wrap around
            // to 22.
            gint64 n = json_node_get_int(node);
            if (n < 0 || n > gint64(G_MAXUINT32)) ok = fail(error, path, "number out of range");
            else g_value_set_uint(&v, guint(n));  // the setter keeps the low 16 bits of a port
        }
    } else if (pspec->value_type == G_TYPE_BOOLEAN) {
        if (!JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_BOOLEAN)
            ok = fail(error, path, "not a boolean");
        else g_value_set_boolean(&v, json_node_get_boolean(node));
    } else if (pspec->value_type == G_TYPE_STRV) {
        if (JSON_NODE_HOLDS_NULL(node)) {
            g_value_set_boxed(&v, nullptr);
        } else if (!JSON_NODE_HOLDS_ARRAY(node)) {
            ok = fail(error, path, "not an array");
        } else {
            JsonArray* array = json_node_get_array(node);
            guint n = json_array_get_length(array);
            // The array is zeroed and has one spare slot, so it is null-terminated at every
            // moment. If an item fails, the names copied so far can still be released as a normal
            // string array.
            gchar** names = g_new0(gchar*, gsize(n) + 1);
            for (guint i = 0; ok && i < n; ++i) {
                JsonNode* item = json_array_get_element(array, i);
                ok = text_ok(item, path + "[" + std::to_string(i) + "]", error);
                if (ok) names[i] = g_strdup(json_node_get_string(item));
            }
            // The value takes over the array on success and failure alike, and the unset at the
            // end frees it.
            g_value_take_boxed(&v, names);
        }
    } else {
        ok = fail(error, path, "unexpected property type");
    }
    if (ok) g_object_set_property(target, pspec->name, &v);
    g_value_unset(&v);
    return ok;
}

// Returns a new reference, or null with the error set. The loop runs over the properties and not
// over the JSON members, so unknown members are ignored.
CorvaneProvidersContractsServer* server_from_node(JsonNode* node, const std::string& path, GError** error) {
    if (!JSON_NODE_HOLDS_OBJECT(node)) { fail(error, path, "not an object"); return nullptr; }
    auto* server = corvane_providers_contracts_server_new();
    JsonObject* object = json_node_get_object(node);
    for (GParamSpec* pspec : server_properties()) {
        JsonNode* member = json_object_get_member(object, pspec->name);
        if (!member) continue;  // missing: the new-profile value stays
        if (!read_member(G_OBJECT(server), pspec, member, path + "." + pspec->name, error)) {
            // Drops the half-filled profile, so the caller never receives one.
            g_object_unref(server);
            return nullptr;
        }
    }
    return server;
}

// Reads "name" and the one list member of a group or an organization.
GObject* container_from_node(JsonNode* node, GType type, const char* list_member, GType element,
                             const std::string& path, GError** error) {
    if (!JSON_NODE_HOLDS_OBJECT(node)) { fail(error, path, "not an object"); return nullptr; }
    JsonObject* object = json_node_get_object(node);
    // A missing name gives "", while an explicit JSON null gives a null name.
    const gchar* name = "";
    if (JsonNode* n = json_object_get_member(object, "name"))
        if (!read_text(n, path + ".name", &name, error)) return nullptr;
    GeeArrayList* list = nullptr;
    if (JsonNode* l = json_object_get_member(object, list_member)) {
        // This is where reading goes down a level: an element of group type leads back into this
        // function, and an element of server type ends in server_from_node.
        list = list_from_node(l, element, (path + "." + list_member).c_str(), error);
        if (!list) return nullptr;
    } else {
        list = new_list(element);
    }
    auto* obj = G_OBJECT(g_object_new(type, "name", name, list_member, list, nullptr));
    // g_object_new does not take over our reference to the list, so it is released here.
    g_object_unref(list);
    return obj;
}

JsonNode* name_node(const gchar* name) {
    JsonNode* node = json_node_new(JSON_NODE_VALUE);
    json_node_set_string(node, name);
    return node;
}

JsonNode* container_to_node(GObject* obj, const char* list_member, GType element, Secrets secrets, GError** error) {
    gchar* name = nullptr;
    GeeArrayList* list = nullptr;
    // g_object_get returns a copy of the name and a new reference to the list, and both must be
    // released on every path.
    g_object_get(obj, "name", &name, list_member, &list, nullptr);
    // The list is converted before the JSON object is created, so a failure leaves only the name
    // to free.
    JsonNode* items = list_to_node(list, element, secrets, error);
    if (list) g_object_unref(list);
    if (!items) { g_free(name); return nullptr; }
    JsonObject* object = json_object_new();
    // A null name is left out, and reading such an object gives the name "".
    if (name) json_object_set_member(object, "name", name_node(name));
    // The object takes ownership of items, so it is not released afterwards.
    json_object_set_member(object, list_member, items);
    g_free(name);
    JsonNode* node = json_node_new(JSON_NODE_OBJECT);
    json_node_take_object(node, object);
    return node;
}

// Without a registered seal function this fails instead of returning the plain text, which stops
// the whole write. The caller frees the result with g_free.
gchar* seal(const gchar* secret, GError** error) {
    auto func = corvane_providers_contracts_server_setting_get_seal_func();
    if (!func) {
        g_set_error_literal(error, CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING_ERROR,
                            CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING_ERROR_SEAL,
                            _("Passwords cannot be protected; the connection profiles were not saved."));
        return nullptr;
    }
    return func(secret, error);
}

}  // namespace

// The list takes its own reference to each item added and drops it on removal. Code that adds an
// item therefore still has to release its own.
GeeArrayList* new_list(GType element) {
    return gee_array_list_new(element, GBoxedCopyFunc(g_object_ref), g_object_unref, nullptr, nullptr, nullptr);
}

// Members equal to the declared default are omitted: ssh-port 22 is left out, 2222 is written. For
// strings the declared default is null, so an empty string is written as "". Reading relies on a
// new profile already holding the omitted values.
JsonNode* server_to_node(CorvaneProvidersContractsServer* server, Secrets secrets, GError** error) {
    JsonObject* object = json_object_new();
    for (GParamSpec* pspec : server_properties()) {
        GValue v = G_VALUE_INIT;
        g_value_init(&v, pspec->value_type);
        g_object_get_property(G_OBJECT(server), pspec->name, &v);
        // A member holding its declared default is left out.
        if (g_param_value_defaults(pspec, &v)) { g_value_unset(&v); continue; }
        JsonNode* member = nullptr;
        if (pspec->value_type == G_TYPE_STRING) {
            const gchar* text = g_value_get_string(&v);
            member = json_node_new(JSON_NODE_VALUE);
            // Empty passwords are not sealed and are written as "", so they need no seal function.
            if (secrets == Secrets::Seal && is_secret(pspec->name) && text && *text) {
                gchar* sealed = seal(text, error);
                if (!sealed) {
                    // The member is not yet part of the object, so it has to be released
                    // separately.
                    json_node_unref(member);
                    g_value_unset(&v);
                    json_object_unref(object);
                    return nullptr;
                }
                json_node_set_string(member, sealed);
                g_free(sealed);
            } else {
                json_node_set_string(member, text);
            }
        } else if (pspec->value_type == G_TYPE_UINT) {
            member = json_node_new(JSON_NODE_VALUE);
            json_node_set_int(member, g_value_get_uint(&v));
        } else if (pspec->value_type == G_TYPE_BOOLEAN) {
            member = json_node_new(JSON_NODE_VALUE);
            json_node_set_boolean(member, g_value_get_boolean(&v));
        } else if (pspec->value_type == G_TYPE_STRV) {
            JsonArray* array = json_array_new();
            if (auto** names = static_cast<gchar**>(g_value_get_boxed(&v)))
                for (gchar** p = names; *p; ++p) json_array_add_string_element(array, *p);
            member = json_node_new(JSON_NODE_ARRAY);
            json_node_take_array(member, array);
        }
        // The JSON node has its own copy of the text by now, so the value can be cleared.
        g_value_unset(&v);
        if (member) json_object_set_member(object, pspec->name, member);
    }
    JsonNode* node = json_node_new(JSON_NODE_OBJECT);
    json_node_take_object(node, object);
    return node;
}

JsonNode* list_to_node(GeeArrayList* list, GType element, Secrets secrets, GError** error) {
    JsonArray* array = json_array_new();
    // A null list is written as an empty array.
    gint n = list ? gee_collection_get_size(GEE_COLLECTION(list)) : 0;
    for (gint i = 0; i < n; ++i) {
        auto* item = static_cast<GObject*>(gee_list_get(GEE_LIST(list), i));
        JsonNode* node = nullptr;
        // A null entry or an object of another type ends the write with an error, so the casts
        // below only see matching objects.
        if (!item || !g_type_is_a(G_OBJECT_TYPE(item), element)) {
            g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "A list of %s holds an object of another kind.",
                        g_type_name(element));
        } else if (element == CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER) {
            node = server_to_node(CORVANE_PROVIDERS_CONTRACTS_SERVER(item), secrets, error);
        } else if (element == CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_GROUP) {
            node = container_to_node(item, "servers", CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER, secrets, error);
        } else {
            node = container_to_node(item, "groups", CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_GROUP, secrets, error);
        }
        // gee_list_get returned a new reference, which is dropped here before the result is
        // examined, so the failure path needs no extra release.
        if (item) g_object_unref(item);
        // Releasing the array also frees the nodes already added to it.
        if (!node) { json_array_unref(array); return nullptr; }
        json_array_add_element(array, node);
    }
    JsonNode* node = json_node_new(JSON_NODE_ARRAY);
    json_node_take_array(node, array);
    return node;
}

// JSON null reads as an empty list, and any other non-array is an error. A single bad item
// discards the whole list, so the caller gets either all items or null.
GeeArrayList* list_from_node(JsonNode* node, GType element, const char* path, GError** error) {
    if (JSON_NODE_HOLDS_NULL(node)) return new_list(element);
    if (!JSON_NODE_HOLDS_ARRAY(node)) { fail(error, path, "not an array"); return nullptr; }
    JsonArray* array = json_node_get_array(node);
    GeeArrayList* list = new_list(element);
    guint n = json_array_get_length(array);
    for (guint i = 0; i < n; ++i) {
        std::string item_path = std::string(path) + "[" + std::to_string(i) + "]";
        JsonNode* item_node = json_array_get_element(array, i);
        GObject* item = nullptr;
        if (element == CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER)
            item = G_OBJECT(server_from_node(item_node, item_path, error));
        else if (element == CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_GROUP)
            item = container_from_node(item_node, element, "servers", CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER,
                                       item_path, error);
        else
            item = container_from_node(item_node, element, "groups", CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_GROUP,
                                       item_path, error);
        if (!item) { g_object_unref(list); return nullptr; }
        gee_collection_add(GEE_COLLECTION(list), item);
        // The list now holds its own reference through the copy function given in new_list.
        g_object_unref(item);
    }
    return list;
}

}  // namespace corvane::server_json
