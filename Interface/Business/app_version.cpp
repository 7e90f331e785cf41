#include "Interface/Business/app_version.hpp"

struct _CorvaneInterfaceBusinessAppVersion {
    GObject parent_instance;
    guint8 policy;
};

namespace {
enum { PROP_0, PROP_POLICY, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

G_DEFINE_FINAL_TYPE(CorvaneInterfaceBusinessAppVersion, corvane_interface_business_app_version, G_TYPE_OBJECT)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_POLICY) g_value_set_uchar(value, CORVANE_INTERFACE_BUSINESS_APP_VERSION(obj)->policy);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_POLICY) CORVANE_INTERFACE_BUSINESS_APP_VERSION(obj)->policy = g_value_get_uchar(value);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void corvane_interface_business_app_version_class_init(CorvaneInterfaceBusinessAppVersionClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    props[PROP_POLICY] = g_param_spec_uchar("policy", nullptr, nullptr, 0, 255, 0,
                                            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_business_app_version_init(CorvaneInterfaceBusinessAppVersion*) {}

CorvaneInterfaceBusinessAppVersion* corvane_interface_business_app_version_new(void) {
    return CORVANE_INTERFACE_BUSINESS_APP_VERSION(g_object_new(CORVANE_INTERFACE_BUSINESS_TYPE_APP_VERSION, nullptr));
}

guint8 corvane_interface_business_app_version_get_policy(CorvaneInterfaceBusinessAppVersion* self) {
    g_return_val_if_fail(self != NULL, 0);
    return self->policy;
}
