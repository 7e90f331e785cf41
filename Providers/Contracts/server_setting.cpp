/*
 * Holds the connection profiles as three lists in a GObject and moves them between memory and one
 * JSON file. A load passes the file through a chain of checks and replaces the lists only when the
 * whole chain succeeds; a save builds the complete text, passwords sealed, before it touches the
 * disk. A load must come first, because it alone sets the file name. It also decides, through
 * keep_aside, whether the next save must move the existing file out of the way. Append and remove
 * change a list in place and emit "changed", whereas replacing a whole list notifies its property.
 */
#include "Providers/Contracts/server_setting.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gee.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>

#include "Common/log.hpp"
#include "Providers/Contracts/profile_file.hpp"
#include "Providers/Contracts/server_json.hpp"

using corvane::server_json::Secrets;

// The three lists are created in init and replaced only through set_list, whose callers refuse
// null, so code running before dispose uses them without a null check.
struct _CorvaneProvidersContractsServerSetting {
    GObject parent_instance;
    // Own copy, set by load even when loading fails. It is "" until the first load, and save
    // refuses an empty name.
    gchar* filename;
    GeeArrayList* organizations;
    GeeArrayList* groups;
    GeeArrayList* servers;
    // The last load found a file it could not read; the first save moves that file aside instead of
    // overwriting what may be the user's only copy of the profiles.
    gboolean keep_aside;
    // Set together with keep_aside but outlives it: a save clears the flag and leaves this text
    // until the next load.
    gchar* problem;  // why the last load could not read the file, or null
    gchar* kept_as;  // where a save moved that file, or null
};

static void serializable_iface_init(JsonSerializableIface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsServerSetting, corvane_providers_contracts_server_setting,
                        G_TYPE_OBJECT, G_IMPLEMENT_INTERFACE(JSON_TYPE_SERIALIZABLE, serializable_iface_init))

G_DEFINE_QUARK(ServerSetting, corvane_providers_contracts_server_setting_error)

enum { PROP_0, PROP_ORGANIZATIONS, PROP_GROUPS, PROP_SERVERS, N_PROPS };
// Indexed by property id. Entry 0 stays null, since GObject reserves id 0.
static GParamSpec* props[N_PROPS];
enum { SIGNAL_CHANGED, N_SIGNALS };
static guint signals[N_SIGNALS];

// Shared by all stores of the process, hence atomic: a thread reading the pointer while another
// installs one gets either the old or the new value. Null until one is installed.
static std::atomic<CorvaneProvidersContractsServerSettingSealFunc> seal_func{nullptr};

#define SELF(o) CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING(o)

namespace {

using Store = CorvaneProvidersContractsServerSetting;

// A profile file larger than this is not ours.
constexpr gsize kMaxFileSize = corvane::dravon::kProfileFileMax;
// The tree nests eight levels deep; anything far deeper is refused before the parser recurses into it.
constexpr int kMaxDepth = corvane::dravon::kJsonDepthMax;

// One row per list. The name serves both as GObject property and as member key in the file, so
// renaming it changes the file format. The element type is a function because GTypes are
// registered at run time and are not constants.
struct ListProp { guint id; const char* name; GType (*element)(); };
// Init, class_init, load, save and the JSON hooks walk this table; its order is also the order of
// the members in the saved file.
const ListProp kListProps[] = {
    {PROP_ORGANIZATIONS, "organizations", corvane_providers_contracts_organization_get_type},
    {PROP_GROUPS, "groups", corvane_providers_contracts_server_group_get_type},
    {PROP_SERVERS, "servers", corvane_providers_contracts_server_get_type},
};

// Returns the address of the field, so callers can replace the list as well as read it. Any id but
// the first two means servers, so ids must be checked beforehand.
GeeArrayList** list_slot(Store* self, guint id) {
    switch (id) {
    case PROP_ORGANIZATIONS: return &self->organizations;
    case PROP_GROUPS: return &self->groups;
    default: return &self->servers;
    }
}

// Setting the list already held does nothing and notifies nobody. Otherwise the notification comes
// last, so that handlers read the new list.
void set_list(Store* self, guint id, GeeArrayList* value) {
    GeeArrayList** slot = list_slot(self, id);
    if (*slot == value) return;
    g_object_ref(value);
    g_clear_object(slot);
    *slot = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[id]);
}

// Returns FALSE so that callers can write `ok = load_failed(&local)`. GLib expects an empty error
// to fill, which is why they clear `local` first.
gboolean load_failed(GError** error) {
    g_set_error_literal(error, CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING_ERROR,
                        CORVANE_PROVIDERS_CONTRACTS_SERVER_SETTING_ERROR_LOAD,
                        _("Failed to load database setting file."));
    return FALSE;
}


// Finds the list that a pair of names stands for. The organization only selects which groups are
// searched: if empty or unknown, the top-level groups are used. A group that is empty or not found
// yields the top-level profiles. Among equal names the first one wins. The result is borrowed from
// the tree and must not be released.
GeeArrayList* choose_list(Store* self, const gchar* group_name, const gchar* org_name) {
    GeeArrayList* groups = self->groups;
    if (*org_name) {
        gint n = gee_collection_get_size(GEE_COLLECTION(self->organizations));
        for (gint i = 0; i < n; ++i) {
            // gee_list_get returns a new reference, so every element fetched here has to be
            // released again.
            auto* org = static_cast<CorvaneProvidersContractsOrganization*>(gee_list_get(GEE_LIST(self->organizations), i));
            bool match = g_strcmp0(corvane_providers_contracts_organization_get_name(org), org_name) == 0;
            if (match) groups = corvane_providers_contracts_organization_get_groups(org);
            g_object_unref(org);  // still held by the list
            if (match) break;
        }
    }
    // Without a group name the organization has no effect: ("", "Acme") gives the top-level
    // profiles, even if "Acme" exists.
    if (!*group_name) return self->servers;
    gint n = gee_collection_get_size(GEE_COLLECTION(groups));
    for (gint i = 0; i < n; ++i) {
        auto* group = static_cast<CorvaneProvidersContractsServerGroup*>(gee_list_get(GEE_LIST(groups), i));
        GeeArrayList* servers = nullptr;
        if (g_strcmp0(corvane_providers_contracts_server_group_get_name(group), group_name) == 0)
            servers = corvane_providers_contracts_server_group_get_servers(group);
        g_object_unref(group);
        if (servers) return servers;
    }
    return self->servers;
}

// Keeps the references that gee_list_get returns; unite_servers passes them on to its caller.
void collect(GeeArrayList* servers, std::vector<CorvaneProvidersContractsServer*>& out) {
    gint n = gee_collection_get_size(GEE_COLLECTION(servers));
    for (gint i = 0; i < n; ++i)
        out.push_back(static_cast<CorvaneProvidersContractsServer*>(gee_list_get(GEE_LIST(servers), i)));
}

// Only the group's own reference is dropped here; those on its profiles stay in `out`.
void collect_groups(GeeArrayList* groups, std::vector<CorvaneProvidersContractsServer*>& out) {
    gint n = gee_collection_get_size(GEE_COLLECTION(groups));
    for (gint i = 0; i < n; ++i) {
        auto* group = static_cast<CorvaneProvidersContractsServerGroup*>(gee_list_get(GEE_LIST(groups), i));
        collect(corvane_providers_contracts_server_group_get_servers(group), out);
        g_object_unref(group);
    }
}

}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    // The range check matters because list_slot would answer an unknown id with the servers list.
    if (id > PROP_0 && id < N_PROPS) g_value_set_object(value, *list_slot(SELF(obj), id));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    if (id > PROP_0 && id < N_PROPS) {
        auto* list = static_cast<GeeArrayList*>(g_value_get_object(value));
        // Refusing null here keeps the lists non-null for the rest of the code.
        g_return_if_fail(list != NULL);
        set_list(SELF(obj), id, list);
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// GObject may run dispose more than once; g_clear_object nulls each field, so a second pass finds
// nothing to release.
static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    g_clear_object(&self->organizations);
    g_clear_object(&self->groups);
    g_clear_object(&self->servers);
    G_OBJECT_CLASS(corvane_providers_contracts_server_setting_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    g_free(SELF(obj)->filename);
    g_free(SELF(obj)->problem);
    g_free(SELF(obj)->kept_as);
    G_OBJECT_CLASS(corvane_providers_contracts_server_setting_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_server_setting_class_init(CorvaneProvidersContractsServerSettingClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    // With explicit notify GObject does not emit "notify" by itself after a property is set;
    // set_list does so, and only on a real change.
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    for (const auto& p : kListProps)
        props[p.id] = g_param_spec_object(p.name, p.name, p.name, GEE_TYPE_ARRAY_LIST, flags);
    g_object_class_install_properties(oc, N_PROPS, props);
    signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                           nullptr, nullptr, G_TYPE_NONE, 0);
}

// Gives a new store three empty lists, so it can be filled and read without a load.
static void corvane_providers_contracts_server_setting_init(CorvaneProvidersContractsServerSetting* self) {
    self->filename = g_strdup("");
    for (const auto& p : kListProps) *list_slot(self, p.id) = corvane::server_json::new_list(p.element());
}

// Used when json-glib serialises the object. Passwords are written as the profile holds them,
// without the seal function; save does not come through here but builds its nodes with
// Secrets::Seal.
static JsonNode* serialize_property(JsonSerializable* serializable, const gchar* name, const GValue* value,
                                    GParamSpec* pspec) {
    for (const auto& p : kListProps)
        if (std::strcmp(name, p.name) == 0)
            return corvane::server_json::list_to_node(static_cast<GeeArrayList*>(g_value_get_object(value)),
                                                      p.element(), Secrets::AsHeld, nullptr);
    return json_serializable_default_serialize_property(serializable, name, value, pspec);
}

static gboolean deserialize_property(JsonSerializable* serializable, const gchar* name, GValue* value,
                                     GParamSpec* pspec, JsonNode* node) {
    for (const auto& p : kListProps) {
        if (std::strcmp(name, p.name) != 0) continue;
        // The error detail is dropped here: json-glib only learns from FALSE that the property
        // could not be read.
        GeeArrayList* list = corvane::server_json::list_from_node(node, p.element(), name, nullptr);
        if (!list) return FALSE;
        // The value takes over the only reference to the new list, so nothing is released here.
        g_value_take_object(value, list);
        return TRUE;
    }
    return json_serializable_default_deserialize_property(serializable, name, value, pspec, node);
}

static void serializable_iface_init(JsonSerializableIface* iface) {
    iface->serialize_property = serialize_property;
    iface->deserialize_property = deserialize_property;
}

CorvaneProvidersContractsServerSetting* corvane_providers_contracts_server_setting_new(void) {
    return SELF(g_object_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER_SETTING, nullptr));
}

// Each stage runs only while `ok` holds. The first failure leaves its error in `local` for the
// caller and a text for the user in `why`. New lists are collected apart from the tree, so a bad
// third list cannot leave the first two replaced.
gboolean corvane_providers_contracts_server_setting_load(CorvaneProvidersContractsServerSetting* self,
                                                         const gchar* filename, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(filename != NULL, FALSE);
    gchar* old = self->filename;
    self->filename = g_strdup(filename);
    g_free(old);
    // The outcome of an earlier load is forgotten first, so after a successful load the next save
    // writes without moving anything.
    self->keep_aside = FALSE;
    g_clear_pointer(&self->problem, g_free);
    g_clear_pointer(&self->kept_as, g_free);

    // Errors are gathered locally because the caller may pass null, while the code below has to
    // inspect the error.
    GError* local = nullptr;
    std::string text;
    std::string why;  // what the user is told
    bool ok = corvane::dravon::read_bounded(filename, kMaxFileSize, text, &local);
    if (!ok) why = local->message;
    // Only this file error becomes the store's own load error. Others, such as a missing file,
    // keep their code, which is tested further down.
    if (!ok && g_error_matches(local, G_FILE_ERROR, G_FILE_ERROR_INVAL)) {
        corvane_debug("%s: %s", filename, local->message);
        g_clear_error(&local);
        load_failed(&local);
    }
    // Must run before the parser, which would otherwise recurse into text of any depth.
    if (ok && !corvane::dravon::check_json_text(text, filename, kMaxDepth, &local)) {
        corvane_debug("%s", local->message);
        why = local->message;
        g_clear_error(&local);
        ok = load_failed(&local);
    }
    JsonParser* parser = nullptr;
    if (ok) {
        parser = json_parser_new_immutable();
        ok = json_parser_load_from_data(parser, text.data(), gssize(text.size()), &local);
        if (!ok) {
            // "<data>:line:column: ..." as json-glib words it: the file's name in place of "<data>".
            why = local->message;
            // Example: "<data>:3:5: text" becomes the quoted file name followed by ":3:5: text",
            // as "<data>" is 6 characters long. Only `why` is reworded; the error returned to the
            // caller keeps json-glib's text.
            if (why.rfind("<data>", 0) == 0) {
                gchar* display = g_filename_display_name(filename);
                why = std::string("“") + display + "”" + why.substr(6);
                g_free(display);
            }
        }
    }
    // Indexed by property id with entry 0 unused. Starting as null lets the cleanup at the end
    // release just the lists that were created.
    GeeArrayList* lists[N_PROPS] = {};
    if (ok) {
        JsonNode* root = json_parser_get_root(parser);
        // Valid JSON may still have another root, such as [] or a bare number.
        if (!root || !JSON_NODE_HOLDS_OBJECT(root)) {
            corvane_debug("%s: the root is not an object", filename);
            why = _("It holds no tree of connection profiles.");
            ok = load_failed(&local);
        }
        for (const auto& p : kListProps) {
            if (!ok) break;
            // An absent member counts as an empty list, so a file holding just {} loads as an
            // empty tree. A member that is present but malformed fails the whole load.
            JsonNode* member = json_object_get_member(json_node_get_object(root), p.name);
            lists[p.id] = member ? corvane::server_json::list_from_node(member, p.element(), p.name, &local)
                                 : corvane::server_json::new_list(p.element());
            ok = lists[p.id] != nullptr;
            if (!ok) why = _("An entry in it holds a value of the wrong kind.");
        }
    }
    if (parser) g_object_unref(parser);
    if (ok) {
        // Each call notifies separately: a handler for groups still sees the old servers and
        // organizations. All three new lists are in place only when organizations is notified.
        for (guint id : {guint(PROP_GROUPS), guint(PROP_SERVERS), guint(PROP_ORGANIZATIONS)})
            set_list(self, id, lists[id]);
    } else {
        // A file that exists but could not be taken in is kept for the user until a save moves it aside.
        self->keep_aside = !g_error_matches(local, G_FILE_ERROR, G_FILE_ERROR_NOENT);
        // A missing file fails the load too, but sets neither the flag nor this text, so the next
        // save simply creates the file.
        if (self->keep_aside) self->problem = g_strdup(why.empty() ? local->message : why.c_str());
        // Hands `local` over to the caller, or frees it if the caller passed null.
        g_propagate_error(error, local);
    }
    // After success the tree has its own references and this drops the ones from creation; after a
    // failure it frees the lists built so far.
    for (auto* list : lists)
        if (list) g_object_unref(list);
    return ok;
}

// The text is complete before any file is moved or written, so a password that cannot be sealed
// leaves the disk as it was.
gboolean corvane_providers_contracts_server_setting_save(CorvaneProvidersContractsServerSetting* self, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    if (!self->filename || !*self->filename) {
        g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NOENT, _("No file name is set for the connection profiles."));
        return FALSE;
    }
    JsonObject* root = json_object_new();
    for (const auto& p : kListProps) {
        JsonNode* node = corvane::server_json::list_to_node(*list_slot(self, p.id), p.element(), Secrets::Seal, error);
        if (!node) {
            // Also frees the members added so far, because the object owns them.
            json_object_unref(root);
            return FALSE;
        }
        json_object_set_member(root, p.name, node);
    }
    JsonNode* root_node = json_node_new(JSON_NODE_OBJECT);
    // The node takes over `root`, so from here on only `root_node` has to be released.
    json_node_take_object(root_node, root);
    JsonGenerator* generator = json_generator_new();
    json_generator_set_pretty(generator, TRUE);
    json_generator_set_indent(generator, 2);
    json_generator_set_indent_char(generator, ' ');
    json_generator_set_root(generator, root_node);
    gsize length = 0;
    gchar* data = json_generator_to_data(generator, &length);
    g_object_unref(generator);
    json_node_unref(root_node);

    if (self->keep_aside) {
        // Never over an earlier damaged copy either.
        std::string aside;
        // If the move fails, keep_aside stays set: nothing is overwritten and the next save tries
        // the move again.
        if (!corvane::dravon::move_aside(self->filename, &aside, error)) {
            g_free(data);
            return FALSE;
        }
        if (!aside.empty()) {
            corvane_warning("the unreadable profile file was kept as %s", aside.c_str());
            g_free(self->kept_as);
            self->kept_as = g_strdup(aside.c_str());
        }
    }
    // Must be read before the flag is cleared. Load resets kept_as, so with the flag still set a
    // non-null value means that this very save moved the file.
    const bool moved = self->keep_aside && self->kept_as;
    // Cleared even if the write below fails, since the unreadable file is no longer under this
    // name and a later save has nothing left to move.
    self->keep_aside = FALSE;
    // Written to a temporary file and renamed over the old one, readable by the user only.
    gboolean ok = corvane::dravon::replace_file(self->filename, std::string_view(data, length), error, 0600);
    g_free(data);
    // Who shows where the old file is learns that it moved.
    if (moved) g_signal_emit(self, signals[SIGNAL_CHANGED], 0);
    return ok;
}

// The string belongs to the store and is freed by the next load, so callers that keep it need a
// copy.
const gchar* corvane_providers_contracts_server_setting_get_problem(CorvaneProvidersContractsServerSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->problem;
}

const gchar* corvane_providers_contracts_server_setting_get_kept_as(CorvaneProvidersContractsServerSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->kept_as;
}

// Names that match nothing do not fail: the profile then lands in the top-level list. The list
// object stays the same, so "changed" is emitted but no property notification.
void corvane_providers_contracts_server_setting_append(CorvaneProvidersContractsServerSetting* self,
                                                       CorvaneProvidersContractsServer* server,
                                                       const gchar* group_name, const gchar* org_name) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(server != NULL);
    g_return_if_fail(group_name != NULL);
    g_return_if_fail(org_name != NULL);
    gee_collection_add(GEE_COLLECTION(choose_list(self, group_name, org_name)), server);
    g_signal_emit(self, signals[SIGNAL_CHANGED], 0);
}

// Takes the names that append took, as only the one list they lead to is searched. "changed" is
// emitted even when the profile was not in it.
void corvane_providers_contracts_server_setting_remove(CorvaneProvidersContractsServerSetting* self,
                                                       CorvaneProvidersContractsServer* server,
                                                       const gchar* group_name, const gchar* org_name) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(server != NULL);
    g_return_if_fail(group_name != NULL);
    g_return_if_fail(org_name != NULL);
    GeeArrayList* list = choose_list(self, group_name, org_name);
    gint n = gee_collection_get_size(GEE_COLLECTION(list));
    for (gint i = 0; i < n; ++i) {
        gpointer item = gee_list_get(GEE_LIST(list), i);
        g_object_unref(item);
        // Compares object identity, not names or content, and stops at the first hit: removing a
        // from [a, b, a] leaves [b, a].
        if (item == server) {
            // gee_list_remove_at passes the list's reference to the caller, so it is released
            // here.
            g_object_unref(gee_list_remove_at(GEE_LIST(list), i));
            break;
        }
    }
    g_signal_emit(self, signals[SIGNAL_CHANGED], 0);
}

CorvaneProvidersContractsServer** corvane_providers_contracts_server_setting_unite_servers(
    CorvaneProvidersContractsServerSetting* self, gint* result_length) {
    // Set before the check on self, so the caller reads 0 when null is returned.
    if (result_length) *result_length = 0;
    g_return_val_if_fail(self != NULL, nullptr);
    std::vector<CorvaneProvidersContractsServer*> all;
    gint n = gee_collection_get_size(GEE_COLLECTION(self->organizations));
    for (gint i = 0; i < n; ++i) {
        auto* org = static_cast<CorvaneProvidersContractsOrganization*>(gee_list_get(GEE_LIST(self->organizations), i));
        collect_groups(corvane_providers_contracts_organization_get_groups(org), all);
        g_object_unref(org);
    }
    collect_groups(self->groups, all);
    collect(self->servers, all);
    // The extra zeroed slot is the terminator: two profiles in an organization, three in top-level
    // groups and one at the top give 7 slots and a length of 6. An empty tree gives an array
    // holding just the null, not a null pointer.
    auto** out = g_new0(CorvaneProvidersContractsServer*, all.size() + 1);
    for (gsize i = 0; i < all.size(); ++i) out[i] = all[i];  // the references taken while collecting
    if (result_length) *result_length = gint(all.size());
    return out;
}

// Defines the getter and setter pair that the header declares for one list. The setter goes
// through set_list, so it notifies just like a property write.
#define CORVANE_SETTING_LIST_ACCESSORS(name, ID)                                                                   \
    GeeArrayList* corvane_providers_contracts_server_setting_get_##name(CorvaneProvidersContractsServerSetting* self) { \
        g_return_val_if_fail(self != NULL, nullptr);                                                               \
        return *list_slot(self, ID);                                                                               \
    }                                                                                                              \
    void corvane_providers_contracts_server_setting_set_##name(CorvaneProvidersContractsServerSetting* self,       \
                                                               GeeArrayList* value) {                              \
        g_return_if_fail(self != NULL);                                                                            \
        g_return_if_fail(value != NULL);                                                                           \
        set_list(self, ID, value);                                                                                 \
    }

// A further list needs a line here as well as a property id, a table row, a field, a case in
// list_slot, a release in dispose and a place in the order in which load sets the lists.
CORVANE_SETTING_LIST_ACCESSORS(organizations, PROP_ORGANIZATIONS)
CORVANE_SETTING_LIST_ACCESSORS(groups, PROP_GROUPS)
CORVANE_SETTING_LIST_ACCESSORS(servers, PROP_SERVERS)

void corvane_providers_contracts_server_setting_set_seal_func(CorvaneProvidersContractsServerSettingSealFunc func) {
    seal_func.store(func);
}

// Another thread may install a different function between two calls, so fetch the pointer once,
// test it for null and call that same copy.
CorvaneProvidersContractsServerSettingSealFunc corvane_providers_contracts_server_setting_get_seal_func(void) {
    return seal_func.load();
}
