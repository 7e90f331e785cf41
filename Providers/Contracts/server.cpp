/*
 * Implements a connection profile as a GObject whose fields are reachable both through typed C
 * functions and through GObject properties. Both routes end in the same small setters, which store
 * the value first and send a notify signal afterwards. Strings live in one array indexed by
 * property id, so a single table and a single macro serve them all, while ports, flags and the
 * database list have their own fields. The property ids also fix the order in which
 * server_json.cpp writes the members, and cloning is done by walking the same ids.
 */
#include "Providers/Contracts/server.hpp"

// The order of these ids matters beyond this file: server_json.cpp sorts the properties by id to
// lay out the members on disk. A new id placed in the middle moves the later members down. Keep
// N_PROPS last, since it sizes the arrays and ends the loops, and give each id a param spec in
// class_init.
enum {
    PROP_0,
    PROP_UUID, PROP_PROVIDER, PROP_DRIVER, PROP_TITLE, PROP_HOST, PROP_PORT, PROP_USERNAME, PROP_PASSWORD,
    PROP_INITIAL, PROP_FILENAME, PROP_LOCATION, PROP_EXTENSIONS, PROP_DATABASES, PROP_OPTIONS, PROP_SSH_USING,
    PROP_SSH_PROCESS, PROP_SSH_HOST, PROP_SSH_PORT, PROP_SSH_AUTH_TYPE, PROP_SSH_USERNAME, PROP_SSH_PASSWORD,
    PROP_SSH_KEY_PRIVATE_FILE, PROP_SSL_USING, PROP_SSL_CA_FILE, PROP_SSL_CERT_FILE, PROP_SSL_KEY_FILE,
    PROP_SSL_MODE, PROP_SSL_PASSWORD,
    N_PROPS
};

// The instance owns its strings and the database array. A text slot or the array may be null once
// a caller has set null, so readers must allow for it. The two members databases and
// databases_length change together, in set_databases.
struct _CorvaneProvidersContractsServer {
    GObject parent_instance;
    gchar* text[N_PROPS];  // the string properties, indexed by property id (other slots stay null)
    gchar** databases;
    gint databases_length;
    guint16 port;
    guint16 ssh_port;
    gboolean ssh_using;
    gboolean ssl_using;
};

G_DEFINE_TYPE(CorvaneProvidersContractsServer, corvane_providers_contracts_server, G_TYPE_OBJECT)

static GParamSpec* props[N_PROPS];

namespace {

using Server = CorvaneProvidersContractsServer;

// Name and new-profile value of each string property.
struct TextProp { guint id; const char* name; const char* initial; };
// Each id listed here gets a string param spec in class_init and a starting value in init. The
// initial value is not the declared default of the property, which is null for all of them. So an
// untouched "" or "require" still differs from the default and is written out by server_to_node.
constexpr TextProp kTextProps[] = {
    {PROP_UUID, "uuid", ""},
    {PROP_PROVIDER, "provider", "UNKNOWN"},
    {PROP_DRIVER, "driver", ""},
    {PROP_TITLE, "title", ""},
    {PROP_HOST, "host", ""},
    {PROP_USERNAME, "username", ""},
    {PROP_PASSWORD, "password", ""},
    {PROP_INITIAL, "initial", ""},
    {PROP_FILENAME, "filename", ""},
    {PROP_LOCATION, "location", ""},
    {PROP_EXTENSIONS, "extensions", ""},
    {PROP_OPTIONS, "options", ""},
    {PROP_SSH_PROCESS, "ssh-process", ""},
    {PROP_SSH_HOST, "ssh-host", ""},
    {PROP_SSH_AUTH_TYPE, "ssh-auth-type", "password"},
    {PROP_SSH_USERNAME, "ssh-username", ""},
    {PROP_SSH_PASSWORD, "ssh-password", ""},
    {PROP_SSH_KEY_PRIVATE_FILE, "ssh-key-private-file", ""},
    {PROP_SSL_CA_FILE, "ssl-ca-file", ""},
    {PROP_SSL_CERT_FILE, "ssl-cert-file", ""},
    {PROP_SSL_KEY_FILE, "ssl-key-file", ""},
    {PROP_SSL_MODE, "ssl-mode", "require"},
    {PROP_SSL_PASSWORD, "ssl-password", ""},
};

// Text is recognised by exclusion: an id in range that is not one of the five listed here counts
// as text. A new property of another type must be added to this list, or an id without its own
// case would be handled as a string.
bool is_text_prop(guint id) {
    return id != PROP_PORT && id != PROP_DATABASES && id != PROP_SSH_USING && id != PROP_SSH_PORT &&
           id != PROP_SSL_USING && id > PROP_0 && id < N_PROPS;
}

void set_text(Server* self, guint id, const gchar* value) {
    // g_strcmp0 accepts null and treats null and "" as different, so going from "" to null counts
    // as a change and notifies.
    if (g_strcmp0(self->text[id], value) == 0) return;
    gchar* old = self->text[id];
    // Duplicating before freeing keeps the call valid when value points into the old string, for
    // example at its tail. The notification comes last, so a handler that reads the property sees
    // the new text.
    self->text[id] = g_strdup(value);
    g_free(old);
    g_object_notify_by_pspec(G_OBJECT(self), props[id]);
}

// The caller must pass the field and the id that belong together, as the id alone decides which
// property is announced.
void set_port_field(Server* self, guint16* field, guint id, guint16 value) {
    if (*field == value) return;
    *field = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[id]);
}

void set_flag_field(Server* self, gboolean* field, guint id, gboolean value) {
    // Flags are reduced to exactly TRUE or FALSE before comparing. Without this, passing 2 while
    // the field holds TRUE would look like a change and notify for nothing.
    value = value ? TRUE : FALSE;
    if (*field == value) return;
    *field = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[id]);
}

// The caller owns the returned string and releases it with g_free. GLib gives the uuid in lower
// case, so a second buffer holds the upper-case form and the first is freed here.
gchar* fresh_uuid() {
    gchar* random = g_uuid_string_random();
    gchar* upper = g_ascii_strup(random, -1);
    g_free(random);
    return upper;
}

}  // namespace

// Values read through a property are copies, as g_value_set_string and g_value_set_boxed duplicate
// what they are given. This differs from the typed getters, which lend the stored pointer.
static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_SERVER(obj);
    switch (id) {
    case PROP_PORT: g_value_set_uint(value, self->port); break;
    case PROP_SSH_PORT: g_value_set_uint(value, self->ssh_port); break;
    case PROP_SSH_USING: g_value_set_boolean(value, self->ssh_using); break;
    case PROP_SSL_USING: g_value_set_boolean(value, self->ssl_using); break;
    case PROP_DATABASES: g_value_set_boxed(value, self->databases); break;
    default:
        if (is_text_prop(id)) g_value_set_string(value, self->text[id]);
        else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// The properties are declared with explicit notify, so GObject sends nothing by itself when they
// are set. The signal comes from the helpers called here.
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_SERVER(obj);
    switch (id) {
    // The property accepts the full guint range while the field has 16 bits, so the upper bits are
    // dropped: 70000 becomes 70000 - 65536 = 4464.
    case PROP_PORT: set_port_field(self, &self->port, id, guint16(g_value_get_uint(value) & 0xFFFFu)); break;
    case PROP_SSH_PORT: set_port_field(self, &self->ssh_port, id, guint16(g_value_get_uint(value) & 0xFFFFu)); break;
    case PROP_SSH_USING: set_flag_field(self, &self->ssh_using, id, g_value_get_boolean(value)); break;
    case PROP_SSL_USING: set_flag_field(self, &self->ssl_using, id, g_value_get_boolean(value)); break;
    case PROP_DATABASES: {
        // The array is only borrowed from the GValue, and set_databases makes its own copy. Null
        // is tested first because g_strv_length needs a real array.
        auto** names = static_cast<gchar**>(g_value_get_boxed(value));
        corvane_providers_contracts_server_set_databases(self, names, names ? gint(g_strv_length(names)) : 0);
        break;
    }
    default:
        if (is_text_prop(id)) set_text(self, id, g_value_get_string(value));
        else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void finalize(GObject* obj) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_SERVER(obj);
    // The loop covers all slots, including those of non-text ids. These stay null, and g_free
    // ignores null, as g_strfreev does for a null database array.
    for (auto& t : self->text) g_free(t);
    g_strfreev(self->databases);
    // Chaining up comes last, after the fields of this type have been released.
    G_OBJECT_CLASS(corvane_providers_contracts_server_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_server_class_init(CorvaneProvidersContractsServerClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // Static strings is allowed because the property names are literals that outlive the class.
    // Explicit notify leaves it to the setters to stay silent when a value is unchanged.
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    for (const auto& t : kTextProps)
        props[t.id] = g_param_spec_string(t.name, t.name, t.name, nullptr, flags);
    // The declared defaults of ports and flags must match the values that init leaves in a new
    // object. server_to_node omits a member equal to its declared default, and loading keeps the
    // new object's value for a missing member. If init used 2222 while the default here stayed 22,
    // a saved 22 would come back as 2222.
    props[PROP_PORT] = g_param_spec_uint("port", "port", "port", 0, G_MAXUINT, 0, flags);
    props[PROP_SSH_PORT] = g_param_spec_uint("ssh-port", "ssh-port", "ssh-port", 0, G_MAXUINT, 22, flags);
    props[PROP_SSH_USING] = g_param_spec_boolean("ssh-using", "ssh-using", "ssh-using", FALSE, flags);
    props[PROP_SSL_USING] = g_param_spec_boolean("ssl-using", "ssl-using", "ssl-using", FALSE, flags);
    props[PROP_DATABASES] = g_param_spec_boxed("databases", "databases", "databases", G_TYPE_STRV, flags);
    // Installed one by one in id order: the order is the order of the members in "servers.json".
    for (guint id = 1; id < N_PROPS; ++id) g_object_class_install_property(oc, id, props[id]);
}

// GObject hands over zero-filled memory, so both flags start as FALSE without a line here. The
// uuid starts as "" and is filled in only by new_with_provider, by a clone with a new uuid, or by
// a later set.
static void corvane_providers_contracts_server_init(CorvaneProvidersContractsServer* self) {
    for (const auto& t : kTextProps) self->text[t.id] = g_strdup(t.initial);
    // A new profile holds an empty but non-null array, just the terminator. This is distinct from
    // the null that set_databases stores when it is given null.
    self->databases = g_new0(gchar*, 1);
    self->databases_length = 0;
    self->port = 0;
    self->ssh_port = 22;
}

CorvaneProvidersContractsServer* corvane_providers_contracts_server_new(void) {
    return CORVANE_PROVIDERS_CONTRACTS_SERVER(g_object_new(CORVANE_PROVIDERS_CONTRACTS_TYPE_SERVER, nullptr));
}

CorvaneProvidersContractsServer* corvane_providers_contracts_server_new_with_provider(const gchar* provider) {
    g_return_val_if_fail(provider != NULL, nullptr);
    auto* self = corvane_providers_contracts_server_new();
    // The slots are replaced directly instead of through set_text. The object has just been
    // created here, so there is no listener to notify, but the initial strings still have to be
    // freed.
    g_free(self->text[PROP_PROVIDER]);
    self->text[PROP_PROVIDER] = g_strdup(provider);
    g_free(self->text[PROP_UUID]);
    self->text[PROP_UUID] = fresh_uuid();
    return self;
}

CorvaneProvidersContractsServer* corvane_providers_contracts_server_clone(CorvaneProvidersContractsServer* self,
                                                                          gboolean new_uuid) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* copy = CORVANE_PROVIDERS_CONTRACTS_SERVER(g_object_new(G_OBJECT_TYPE(self), nullptr));
    // Copying goes through the properties, so a new property is cloned without a change here. Id 0
    // is skipped because it is reserved by GObject and has no param spec.
    for (guint id = 1; id < N_PROPS; ++id) {
        GParamSpec* pspec = props[id];
        if (!(pspec->flags & G_PARAM_WRITABLE)) continue;
        GValue v = G_VALUE_INIT;
        // The value is initialised with the type of the property, so it is passed on without
        // conversion. It holds its own copy of strings and arrays, which is why it must be unset
        // on each turn.
        g_value_init(&v, pspec->value_type);
        g_object_get_property(G_OBJECT(self), pspec->name, &v);
        g_object_set_property(G_OBJECT(copy), pspec->name, &v);
        g_value_unset(&v);
    }
    if (new_uuid) {
        gchar* uuid = fresh_uuid();
        // set_text duplicates the uuid, so the local string is still ours to free.
        set_text(copy, PROP_UUID, uuid);
        g_free(uuid);
    } else if (auto* saved = g_object_get_data(G_OBJECT(self), "SERVER")) {
        // A copy under the same uuid stands for the same profile: it keeps the saved profile that
        // the connections' own copies name as "SERVER" (its log, its folders).
        g_object_set_data_full(G_OBJECT(copy), "SERVER", g_object_ref(saved), g_object_unref);
    }
    return copy;
}

// Generates one getter and one setter for a string property. The getter lends the pointer in the
// slot, which stays valid until that text changes or the object goes away. ID must be a text
// property, as the slots of other ids stay null.
#define CORVANE_SERVER_TEXT_ACCESSORS(name, ID)                                                           \
    const gchar* corvane_providers_contracts_server_get_##name(CorvaneProvidersContractsServer* self) {  \
        g_return_val_if_fail(self != NULL, nullptr);                                                      \
        return self->text[ID];                                                                            \
    }                                                                                                     \
    void corvane_providers_contracts_server_set_##name(CorvaneProvidersContractsServer* self,            \
                                                       const gchar* value) {                              \
        g_return_if_fail(self != NULL);                                                                   \
        set_text(self, ID, value);                                                                        \
    }

CORVANE_SERVER_TEXT_ACCESSORS(uuid, PROP_UUID)
CORVANE_SERVER_TEXT_ACCESSORS(provider, PROP_PROVIDER)
CORVANE_SERVER_TEXT_ACCESSORS(driver, PROP_DRIVER)
CORVANE_SERVER_TEXT_ACCESSORS(title, PROP_TITLE)
CORVANE_SERVER_TEXT_ACCESSORS(host, PROP_HOST)
CORVANE_SERVER_TEXT_ACCESSORS(username, PROP_USERNAME)
CORVANE_SERVER_TEXT_ACCESSORS(password, PROP_PASSWORD)
CORVANE_SERVER_TEXT_ACCESSORS(initial, PROP_INITIAL)
CORVANE_SERVER_TEXT_ACCESSORS(filename, PROP_FILENAME)
CORVANE_SERVER_TEXT_ACCESSORS(location, PROP_LOCATION)
CORVANE_SERVER_TEXT_ACCESSORS(extensions, PROP_EXTENSIONS)
CORVANE_SERVER_TEXT_ACCESSORS(options, PROP_OPTIONS)
CORVANE_SERVER_TEXT_ACCESSORS(ssh_process, PROP_SSH_PROCESS)
CORVANE_SERVER_TEXT_ACCESSORS(ssh_host, PROP_SSH_HOST)
CORVANE_SERVER_TEXT_ACCESSORS(ssh_auth_type, PROP_SSH_AUTH_TYPE)
CORVANE_SERVER_TEXT_ACCESSORS(ssh_username, PROP_SSH_USERNAME)
CORVANE_SERVER_TEXT_ACCESSORS(ssh_password, PROP_SSH_PASSWORD)
CORVANE_SERVER_TEXT_ACCESSORS(ssh_key_private_file, PROP_SSH_KEY_PRIVATE_FILE)
CORVANE_SERVER_TEXT_ACCESSORS(ssl_ca_file, PROP_SSL_CA_FILE)
CORVANE_SERVER_TEXT_ACCESSORS(ssl_cert_file, PROP_SSL_CERT_FILE)
CORVANE_SERVER_TEXT_ACCESSORS(ssl_key_file, PROP_SSL_KEY_FILE)
CORVANE_SERVER_TEXT_ACCESSORS(ssl_mode, PROP_SSL_MODE)
CORVANE_SERVER_TEXT_ACCESSORS(ssl_password, PROP_SSL_PASSWORD)

guint16 corvane_providers_contracts_server_get_port(CorvaneProvidersContractsServer* self) {
    g_return_val_if_fail(self != NULL, 0);
    return self->port;
}
void corvane_providers_contracts_server_set_port(CorvaneProvidersContractsServer* self, guint16 value) {
    g_return_if_fail(self != NULL);
    set_port_field(self, &self->port, PROP_PORT, value);
}
guint16 corvane_providers_contracts_server_get_ssh_port(CorvaneProvidersContractsServer* self) {
    g_return_val_if_fail(self != NULL, 0);
    return self->ssh_port;
}
void corvane_providers_contracts_server_set_ssh_port(CorvaneProvidersContractsServer* self, guint16 value) {
    g_return_if_fail(self != NULL);
    set_port_field(self, &self->ssh_port, PROP_SSH_PORT, value);
}
gboolean corvane_providers_contracts_server_get_ssh_using(CorvaneProvidersContractsServer* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return self->ssh_using;
}
void corvane_providers_contracts_server_set_ssh_using(CorvaneProvidersContractsServer* self, gboolean value) {
    g_return_if_fail(self != NULL);
    set_flag_field(self, &self->ssh_using, PROP_SSH_USING, value);
}
gboolean corvane_providers_contracts_server_get_ssl_using(CorvaneProvidersContractsServer* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return self->ssl_using;
}
void corvane_providers_contracts_server_set_ssl_using(CorvaneProvidersContractsServer* self, gboolean value) {
    g_return_if_fail(self != NULL);
    set_flag_field(self, &self->ssl_using, PROP_SSL_USING, value);
}

gchar** corvane_providers_contracts_server_get_databases(CorvaneProvidersContractsServer* self, gint* result_length) {
    // The length is cleared before the check on self, so a refused call still leaves 0 in the
    // caller's variable.
    if (result_length) *result_length = 0;
    g_return_val_if_fail(self != NULL, nullptr);
    if (result_length) *result_length = self->databases_length;
    return self->databases;
}

void corvane_providers_contracts_server_set_databases(CorvaneProvidersContractsServer* self, gchar** value,
                                                      gint value_length) {
    g_return_if_fail(self != NULL);
    // Only the array pointer is compared, not the names. Handing back the lent array does nothing,
    // whatever length is given, while a separate array with equal names is copied and announced.
    if (value == self->databases) return;
    gchar** copy = nullptr;
    gint count = 0;
    if (value) {
        // A negative count means the array is null-terminated.
        count = value_length >= 0 ? value_length : gint(g_strv_length(value));
        // The extra zeroed slot is the terminator. Null entries inside the counted range become
        // "", because a null would end the list early: {"a", null, "b"} with length 3 is stored as
        // "a", "", "b".
        copy = g_new0(gchar*, gsize(count) + 1);
        for (gint i = 0; i < count; ++i) copy[i] = g_strdup(value[i] ? value[i] : "");
    }
    // The old array is freed only after the copy is complete, so value may hold strings taken from
    // it. Array and length are both updated before the signal, so a handler never sees them
    // disagree.
    gchar** old = self->databases;
    self->databases = copy;
    self->databases_length = count;
    g_strfreev(old);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_DATABASES]);
}
