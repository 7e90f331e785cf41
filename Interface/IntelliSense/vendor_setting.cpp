#include "Interface/IntelliSense/vendor_setting.hpp"

#include <gee.h>
#include <string>
#include "Common/private.hpp"

using VendorSetting = CorvaneInterfaceIntelliSenseVendorSetting;

namespace {
enum { PROP_0, PROP_VENDOR, PROP_KEYWORDS, PROP_FUNCTIONS, N_PROPS };
GParamSpec* props[N_PROPS];

GeeArrayList* new_text_list() {
    return gee_array_list_new(G_TYPE_STRING, GBoxedCopyFunc(g_strdup), g_free, nullptr, nullptr, nullptr);
}
}  // namespace

struct _CorvaneInterfaceIntelliSenseVendorSetting {
    GObject parent_instance;
};

struct CorvaneInterfaceIntelliSenseVendorSettingPrivate {
    std::string vendor;
    GeeArrayList* keywords = nullptr;
    GeeArrayList* functions = nullptr;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceIntelliSenseVendorSetting, corvane_interface_intelli_sense_vendor_setting, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceIntelliSenseVendorSetting, corvane_interface_intelli_sense_vendor_setting)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* p = priv(CORVANE_INTERFACE_INTELLI_SENSE_VENDOR_SETTING(obj));
    switch (id) {
    case PROP_VENDOR: g_value_set_string(value, p->vendor.c_str()); break;
    case PROP_KEYWORDS: g_value_set_object(value, p->keywords); break;
    case PROP_FUNCTIONS: g_value_set_object(value, p->functions); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    if (id == PROP_VENDOR)
        corvane_interface_intelli_sense_vendor_setting_set_vendor(CORVANE_INTERFACE_INTELLI_SENSE_VENDOR_SETTING(obj),
                                                                  g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_INTELLI_SENSE_VENDOR_SETTING(obj));
    g_clear_object(&p->keywords);
    g_clear_object(&p->functions);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_intelli_sense_vendor_setting_parent_class)->finalize(obj);
}

static void corvane_interface_intelli_sense_vendor_setting_class_init(CorvaneInterfaceIntelliSenseVendorSettingClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    props[PROP_VENDOR] = g_param_spec_string("vendor", "vendor", "vendor", "",
        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    props[PROP_KEYWORDS] = g_param_spec_object("keywords", "keywords", "keywords", GEE_TYPE_ARRAY_LIST,
                                               GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    props[PROP_FUNCTIONS] = g_param_spec_object("functions", "functions", "functions", GEE_TYPE_ARRAY_LIST,
                                                GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_intelli_sense_vendor_setting_init(VendorSetting* self) {
    auto* p = corvane::priv_construct(priv(self));
    p->keywords = new_text_list();
    p->functions = new_text_list();
}

VendorSetting* corvane_interface_intelli_sense_vendor_setting_new(void) {
    return CORVANE_INTERFACE_INTELLI_SENSE_VENDOR_SETTING(g_object_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_VENDOR_SETTING, nullptr));
}

const gchar* corvane_interface_intelli_sense_vendor_setting_get_vendor(VendorSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->vendor.c_str();
}

void corvane_interface_intelli_sense_vendor_setting_set_vendor(VendorSetting* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    const char* v = value ? value : "";
    if (priv(self)->vendor == v) return;
    priv(self)->vendor = v;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_VENDOR]);
}

GeeArrayList* corvane_interface_intelli_sense_vendor_setting_get_keywords(VendorSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->keywords;
}

GeeArrayList* corvane_interface_intelli_sense_vendor_setting_get_functions(VendorSetting* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->functions;
}
