/*
 * Adds a "filename" property to the work view and leaves the type open for subclasses. The name is
 * a C++ string in the private data, so init has to construct it and finalize has to destroy it.
 * Property writes go through the public setter, which turns null into "" and notifies only on a
 * change.
 */
#include "Interface/Contracts/file_view.hpp"

#include <string>
#include "Common/private.hpp"

// Kept out of the public header, so subclasses reach the name only through the getter and setter.
struct CorvaneInterfaceContractsFileViewPrivate {
    std::string filename;
};

namespace {
enum { PROP_0, PROP_FILENAME, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceContractsFileView, corvane_interface_contracts_file_view,
                           CORVANE_INTERFACE_CONTRACTS_TYPE_WORK_VIEW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceContractsFileView, corvane_interface_contracts_file_view)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_FILE_VIEW(obj);
    if (id == PROP_FILENAME) g_value_set_string(value, priv(self)->filename.c_str());
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_FILE_VIEW(obj);
    if (id == PROP_FILENAME) corvane_interface_contracts_file_view_set_filename(self, g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void finalize(GObject* obj) {
    // GObject releases the private memory without running C++ destructors, so the string has to be
    // destroyed here, before the parent finalizer frees the instance.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_CONTRACTS_FILE_VIEW(obj)));
    G_OBJECT_CLASS(corvane_interface_contracts_file_view_parent_class)->finalize(obj);
}

static void corvane_interface_contracts_file_view_class_init(CorvaneInterfaceContractsFileViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    props[PROP_FILENAME] = g_param_spec_string("filename", nullptr, nullptr, nullptr,
        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_contracts_file_view_init(CorvaneInterfaceContractsFileView* self) {
    // GObject hands over zeroed memory and runs no C++ constructor; the string must be built
    // before the getter or setter touches it.
    corvane::priv_construct(priv(self));
}

CorvaneInterfaceContractsFileView* corvane_interface_contracts_file_view_new(void) {
    return CORVANE_INTERFACE_CONTRACTS_FILE_VIEW(g_object_new(CORVANE_INTERFACE_CONTRACTS_TYPE_FILE_VIEW, nullptr));
}

const gchar* corvane_interface_contracts_file_view_get_filename(CorvaneInterfaceContractsFileView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_FILE_VIEW(self), nullptr);
    return priv(self)->filename.c_str();
}
void corvane_interface_contracts_file_view_set_filename(CorvaneInterfaceContractsFileView* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_FILE_VIEW(self));
    // Comparing or assigning a std::string with a null pointer is undefined, so null becomes ""
    // first.
    const char* v = value ? value : "";
    if (priv(self)->filename == v) return;
    priv(self)->filename = v;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_FILENAME]);
}
