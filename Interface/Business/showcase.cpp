#include "Interface/Business/showcase.hpp"

struct _CorvaneInterfaceBusinessShowcase {
    GObject parent_instance;
    gint id;
    gchar* action;
    gchar* title;
    gchar* content;
    gchar* target;
};

namespace {
enum { PROP_0, PROP_ID, PROP_ACTION, PROP_TITLE, PROP_CONTENT, PROP_TARGET, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

G_DEFINE_FINAL_TYPE(CorvaneInterfaceBusinessShowcase, corvane_interface_business_showcase, G_TYPE_OBJECT)

static gchar** slot(CorvaneInterfaceBusinessShowcase* self, guint id) {
    switch (id) {
    case PROP_ACTION: return &self->action;
    case PROP_TITLE: return &self->title;
    case PROP_CONTENT: return &self->content;
    case PROP_TARGET: return &self->target;
    default: return nullptr;
    }
}
static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_BUSINESS_SHOWCASE(obj);
    if (id == PROP_ID) g_value_set_int(value, self->id);
    else if (gchar** s = slot(self, id)) g_value_set_string(value, *s);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_BUSINESS_SHOWCASE(obj);
    if (id == PROP_ID) {
        self->id = g_value_get_int(value);
    } else if (gchar** s = slot(self, id)) {
        g_free(*s);
        *s = g_value_dup_string(value);
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}
static void finalize(GObject* obj) {
    auto* self = CORVANE_INTERFACE_BUSINESS_SHOWCASE(obj);
    for (guint id = PROP_ACTION; id <= PROP_TARGET; id++) g_free(*slot(self, id));
    G_OBJECT_CLASS(corvane_interface_business_showcase_parent_class)->finalize(obj);
}

static void corvane_interface_business_showcase_class_init(CorvaneInterfaceBusinessShowcaseClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    props[PROP_ID] = g_param_spec_int("id", nullptr, nullptr, G_MININT32, G_MAXINT32, 0, rw);
    props[PROP_ACTION] = g_param_spec_string("action", nullptr, nullptr, nullptr, rw);
    props[PROP_TITLE] = g_param_spec_string("title", nullptr, nullptr, nullptr, rw);
    props[PROP_CONTENT] = g_param_spec_string("content", nullptr, nullptr, nullptr, rw);
    props[PROP_TARGET] = g_param_spec_string("target", nullptr, nullptr, nullptr, rw);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_business_showcase_init(CorvaneInterfaceBusinessShowcase*) {}

CorvaneInterfaceBusinessShowcase* corvane_interface_business_showcase_new(void) {
    return CORVANE_INTERFACE_BUSINESS_SHOWCASE(g_object_new(CORVANE_INTERFACE_BUSINESS_TYPE_SHOWCASE, nullptr));
}
gint corvane_interface_business_showcase_get_id(CorvaneInterfaceBusinessShowcase* self) {
    g_return_val_if_fail(self != NULL, 0);
    return self->id;
}
const gchar* corvane_interface_business_showcase_get_action(CorvaneInterfaceBusinessShowcase* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->action;
}
const gchar* corvane_interface_business_showcase_get_title(CorvaneInterfaceBusinessShowcase* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->title;
}
const gchar* corvane_interface_business_showcase_get_content(CorvaneInterfaceBusinessShowcase* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->content;
}
const gchar* corvane_interface_business_showcase_get_target(CorvaneInterfaceBusinessShowcase* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->target;
}
