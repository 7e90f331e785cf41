/*
 * Keeps the proxy, online service and connection timeout settings as properties of one GObject,
 * backed by a per-instance value table. Typed setters clamp and go through g_object_set_property
 * into set_property, and getters read the table directly. The proxy password gets extra care: when
 * its stored value is replaced, the old text is withdrawn from the secret helper and the new one
 * registered, and finalize withdraws the last one. That bookkeeping sits in set_property, so
 * generic property writes are covered as well as the typed setter.
 */
#include "Brennic/Contracts/Setting/network_setting.hpp"

#include <string>
#include "Brennic/Helpers/secret_helper.hpp"
#include "Brennic/Contracts/Setting/setting_store.hpp"
#include "Common/private.hpp"

struct _CorvaneBrennicContractsSettingNetworkSetting {
    GObject parent_instance;
};

// Lives in memory that GObject only zeroes, so the C++ member is set up by priv_construct in the
// init function and ended by priv_destroy in finalize.
struct CorvaneBrennicContractsSettingNetworkSettingPrivate {
    corvane::setting::Values values;
};

// The order fixes the property ids and the table indexes together. Id 0 belongs to GObject, the 11
// keys take 1 to 11, and N_PROPS, which is 12, must stay last as the bound for both.
enum { PROP_0, PROP_PROXY_USING, PROP_PROXY_TYPE, PROP_PROXY_HOST, PROP_PROXY_PORT, PROP_PROXY_USERNAME, PROP_PROXY_PASSWORD,
       PROP_ANALYTICS_ENDPOINT, PROP_ANALYTICS_MEASUREMENT_ID, PROP_ANALYTICS_API_SECRET, PROP_VERSION_ENDPOINT, PROP_CONNECT_TIMEOUT, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneBrennicContractsSettingNetworkSetting, corvane_brennic_contracts_setting_network_setting, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneBrennicContractsSettingNetworkSetting, corvane_brennic_contracts_setting_network_setting)

#define SELF(o) CORVANE_BRENNIC_CONTRACTS_SETTING_NETWORK_SETTING(o)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    // Ids 0 and 12 or above are logged and refused before they can be used as a table index.
    if (id == PROP_0 || id >= N_PROPS) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
        return;
    }
    // The caller gets a copy, so for the text keys it owns its own string, independent of later
    // writes.
    g_value_copy(priv(SELF(obj))->values.at(id), value);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_0 || id >= N_PROPS) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
        return;
    }
    auto& values = priv(SELF(obj))->values;
    // The password takes its own path because the secret helper has to follow each replacement of
    // the stored text.
    if (id == PROP_PROXY_PASSWORD) {
        // Taken as a copy before the write: g_value_get_string only lends the text inside the
        // slot, and that pointer must not be used once store has replaced the value. std::string
        // cannot be built from a null pointer, so the slot has to hold a string.
        std::string old = g_value_get_string(values.at(id));
        // The helper calls run only when store reports success. Otherwise the registered password
        // is left alone.
        if (corvane::setting::store(obj, pspec, id, values.at(id), value)) {
            corvane_brennic_helpers_secret_helper_unprotect(old.c_str());
            // Reads the slot again instead of using value, so what gets registered is the text
            // actually stored.
            corvane_brennic_helpers_secret_helper_protect(g_value_get_string(values.at(id)));
        }
        return;
    }
    corvane::setting::store(obj, pspec, id, values.at(id), value);
}

static void finalize(GObject* obj) {
    auto* p = priv(SELF(obj));
    // Has to precede priv_destroy, since the password text is read from the table that the call
    // destroys. It mirrors the protect call made in set_property, so the helper does not go on
    // holding a password whose settings object is gone.
    corvane_brennic_helpers_secret_helper_unprotect(g_value_get_string(p->values.at(PROP_PROXY_PASSWORD)));
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_brennic_contracts_setting_network_setting_parent_class)->finalize(obj);
}

static void corvane_brennic_contracts_setting_network_setting_class_init(CorvaneBrennicContractsSettingNetworkSettingClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    constexpr auto FLAGS = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_PROXY_USING] = g_param_spec_boolean("proxy-using", nullptr, nullptr, FALSE, FLAGS);
    props[PROP_PROXY_TYPE] = g_param_spec_uint("proxy-type", nullptr, nullptr, 0, 1, 0, FLAGS);
    props[PROP_PROXY_HOST] = g_param_spec_string("proxy-host", nullptr, nullptr, "", FLAGS);
    // The upper bound 65535 is the highest TCP port number.
    props[PROP_PROXY_PORT] = g_param_spec_uint("proxy-port", nullptr, nullptr, 0, 65535, 8080, FLAGS);
    props[PROP_PROXY_USERNAME] = g_param_spec_string("proxy-username", nullptr, nullptr, "", FLAGS);
    props[PROP_PROXY_PASSWORD] = g_param_spec_string("proxy-password", nullptr, nullptr, "", FLAGS);
    // Online services: nothing is sent while an endpoint is empty, which is the default.
    props[PROP_ANALYTICS_ENDPOINT] = g_param_spec_string("analytics-endpoint", nullptr, nullptr, "", FLAGS);
    props[PROP_ANALYTICS_MEASUREMENT_ID] = g_param_spec_string("analytics-measurement-id", nullptr, nullptr, "G-7KQ9M2XT5D", FLAGS);
    props[PROP_ANALYTICS_API_SECRET] = g_param_spec_string("analytics-api-secret", nullptr, nullptr, "Nw5Tc8Hq1Vy3Bd6P_pQe2R", FLAGS);
    props[PROP_VERSION_ENDPOINT] = g_param_spec_string("version-endpoint", nullptr, nullptr, "", FLAGS);
    // Seconds an open waits for a database server to answer (0: as long as the network does).
    props[PROP_CONNECT_TIMEOUT] = g_param_spec_uint("connect-timeout", nullptr, nullptr, 0, 3600, 15, FLAGS);
    // Registers the specs at indexes 1 to 11, so each of them must have been assigned by this
    // point.
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_brennic_contracts_setting_network_setting_init(CorvaneBrennicContractsSettingNetworkSetting* self) {
    // The table has to be constructed before init is called on it; GObject has already run
    // class_init, so props is complete.
    auto* p = corvane::priv_construct(priv(self));
    p->values.init(G_OBJECT(self), props, N_PROPS);
}

// Returns a new reference that the caller owns.
CorvaneBrennicContractsSettingNetworkSetting* corvane_brennic_contracts_setting_network_setting_new(void) {
    return SELF(g_object_new(CORVANE_BRENNIC_CONTRACTS_SETTING_TYPE_NETWORK_SETTING, nullptr));
}

gboolean corvane_brennic_contracts_setting_network_setting_get_proxy_using(CorvaneBrennicContractsSettingNetworkSetting* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return g_value_get_boolean(priv(self)->values.at(PROP_PROXY_USING));
}

void corvane_brennic_contracts_setting_network_setting_set_proxy_using(CorvaneBrennicContractsSettingNetworkSetting* self, gboolean value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_BOOLEAN);
    // The wrapper's type must match the boolean spec, as the g_value_set functions only accept a
    // GValue initialised for their own type.
    g_value_set_boolean(&v, value);
    // Reduces a non-zero argument to TRUE, so 2 is stored as 1.
    g_param_value_validate(props[PROP_PROXY_USING], &v);
    g_object_set_property(G_OBJECT(self), "proxy-using", &v);
    g_value_unset(&v);
}

guint corvane_brennic_contracts_setting_network_setting_get_proxy_type(CorvaneBrennicContractsSettingNetworkSetting* self) {
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_uint(priv(self)->values.at(PROP_PROXY_TYPE));
}

// Only 0 and 1 are in range, so 4 is stored as 1.
void corvane_brennic_contracts_setting_network_setting_set_proxy_type(CorvaneBrennicContractsSettingNetworkSetting* self, guint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_UINT);
    g_value_set_uint(&v, value);
    g_param_value_validate(props[PROP_PROXY_TYPE], &v);
    g_object_set_property(G_OBJECT(self), "proxy-type", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_network_setting_get_proxy_host(CorvaneBrennicContractsSettingNetworkSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_PROXY_HOST));
}

void corvane_brennic_contracts_setting_network_setting_set_proxy_host(CorvaneBrennicContractsSettingNetworkSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_PROXY_HOST], &v);
    g_object_set_property(G_OBJECT(self), "proxy-host", &v);
    g_value_unset(&v);
}

guint corvane_brennic_contracts_setting_network_setting_get_proxy_port(CorvaneBrennicContractsSettingNetworkSetting* self) {
    // The fallback 0 is itself within the port range, and differs from the default 8080.
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_uint(priv(self)->values.at(PROP_PROXY_PORT));
}

void corvane_brennic_contracts_setting_network_setting_set_proxy_port(CorvaneBrennicContractsSettingNetworkSetting* self, guint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_UINT);
    g_value_set_uint(&v, value);
    // A port of 70000 becomes 65535. Without the clamp the property system would log a warning and
    // keep the previous port.
    g_param_value_validate(props[PROP_PROXY_PORT], &v);
    g_object_set_property(G_OBJECT(self), "proxy-port", &v);
    g_value_unset(&v);
}

const gchar* corvane_brennic_contracts_setting_network_setting_get_proxy_username(CorvaneBrennicContractsSettingNetworkSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_PROXY_USERNAME));
}

void corvane_brennic_contracts_setting_network_setting_set_proxy_username(CorvaneBrennicContractsSettingNetworkSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_PROXY_USERNAME], &v);
    g_object_set_property(G_OBJECT(self), "proxy-username", &v);
    g_value_unset(&v);
}

// Returns the plain text lent by the table. Setting a new password ends its lifetime, so a caller
// that needs it across a write must copy it first.
const gchar* corvane_brennic_contracts_setting_network_setting_get_proxy_password(CorvaneBrennicContractsSettingNetworkSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return g_value_get_string(priv(self)->values.at(PROP_PROXY_PASSWORD));
}

void corvane_brennic_contracts_setting_network_setting_set_proxy_password(CorvaneBrennicContractsSettingNetworkSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_STRING);
    // v holds its own duplicate of the text until g_value_unset, so the caller may free or reuse
    // its buffer after the call.
    g_value_set_string(&v, value);
    g_param_value_validate(props[PROP_PROXY_PASSWORD], &v);
    // Must go through the property system: writing the slot directly would skip the secret helper
    // calls in set_property.
    g_object_set_property(G_OBJECT(self), "proxy-password", &v);
    g_value_unset(&v);
}

// Expands to one getter per use; ##member pastes the key into the function name, so the first
// argument has to be spelled exactly as in the public declaration. The text is lent, not copied.
#define STRING_GETTER(member, PROP)                                                                     \
    const gchar* corvane_brennic_contracts_setting_network_setting_get_##member(                         \
        CorvaneBrennicContractsSettingNetworkSetting* self) {                                            \
        g_return_val_if_fail(self != NULL, nullptr);                                                     \
        return g_value_get_string(priv(self)->values.at(PROP));                                          \
    }
// These four keys get typed getters here but no typed setters. Their specs are still read-write,
// so they can be changed by name through g_object_set_property. The macro is undefined afterwards
// to keep its short name from leaking further.
STRING_GETTER(analytics_endpoint, PROP_ANALYTICS_ENDPOINT)
STRING_GETTER(analytics_measurement_id, PROP_ANALYTICS_MEASUREMENT_ID)
STRING_GETTER(analytics_api_secret, PROP_ANALYTICS_API_SECRET)
STRING_GETTER(version_endpoint, PROP_VERSION_ENDPOINT)
#undef STRING_GETTER

guint corvane_brennic_contracts_setting_network_setting_get_connect_timeout(CorvaneBrennicContractsSettingNetworkSetting* self) {
    // The fallback 0 is also a valid setting, the one that leaves the wait to the network, and not
    // the default 15.
    g_return_val_if_fail(self != NULL, 0);
    return g_value_get_uint(priv(self)->values.at(PROP_CONNECT_TIMEOUT));
}

void corvane_brennic_contracts_setting_network_setting_set_connect_timeout(CorvaneBrennicContractsSettingNetworkSetting* self, guint value) {
    g_return_if_fail(self != NULL);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_TYPE_UINT);
    g_value_set_uint(&v, value);
    // Limits the wait to one hour: 5000 becomes 3600, while 0 passes and keeps its special
    // meaning.
    g_param_value_validate(props[PROP_CONNECT_TIMEOUT], &v);
    g_object_set_property(G_OBJECT(self), "connect-timeout", &v);
    g_value_unset(&v);
}
