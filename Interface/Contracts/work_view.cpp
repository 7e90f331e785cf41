/*
 * Implements the base record of a workspace page as a GObject whose properties are all strings
 * kept in one array. Property ids double as array positions, so generic access, the named
 * accessors and the default class name all reach the same slots. Writes through a setter or
 * through g_object_set meet in one helper that turns NULL into "" and notifies only on a change.
 * The strings are C++ objects inside memory that GObject allocates, so they are constructed in the
 * instance init and destroyed in finalize. After construction a record already carries the name of
 * its concrete type, which the layout loader later uses to choose the class to build.
 */
#include "Interface/Contracts/work_view.hpp"

#include <array>
#include <string>
#include "Common/private.hpp"

// Lives in the private area of the instance, so derived records such as the text view can add
// fields of their own without touching these.
struct CorvaneInterfaceContractsWorkViewPrivate {
    // A property's slot is its id minus one, because id 0 is reserved by GObject: "class" has id 1
    // and slot 0, "extend" has id 8 and slot 7.
    std::array<std::string, 8> values;  // in property order
};

namespace {
// The order is shared with the name table in class init and with the array size. A new property
// needs an entry here, a name at the same place there, and a larger array and loop bound.
enum { PROP_0, PROP_CLASS, PROP_VIEW, PROP_ICON, PROP_TITLE, PROP_DATABASE, PROP_SCHEMA, PROP_CONTENT, PROP_EXTEND, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceContractsWorkView, corvane_interface_contracts_work_view, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceContractsWorkView, corvane_interface_contracts_work_view)

static void set_string(CorvaneInterfaceContractsWorkView* self, guint id, const gchar* value) {
    // The id must lie between PROP_CLASS and PROP_EXTEND; PROP_0 would wrap around to an index far
    // outside the array. The generic setter checks the range, and the named setters pass
    // constants.
    std::string& slot = priv(self)->values[id - 1];
    const char* v = value ? value : "";
    // Returning on equal text avoids needless notifications, and it also covers a caller that
    // hands back the pointer lent by the getter.
    if (slot == v) return;
    // The copy may reallocate the string, so a pointer obtained earlier from the getter must not
    // be used after a change.
    slot = v;
    g_object_notify_by_pspec(G_OBJECT(self), props[id]);
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(obj);
    // The GValue receives its own copy, so it outlives later changes to the record, unlike the
    // pointers the named getters return.
    if (id > PROP_0 && id < N_PROPS) g_value_set_string(value, priv(self)->values[id - 1].c_str());
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(obj);
    if (id > PROP_0 && id < N_PROPS) set_string(self, id, g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void constructed(GObject* obj) {
    G_OBJECT_CLASS(corvane_interface_contracts_work_view_parent_class)->constructed(obj);
    // Every record names its own class, so a reader can tell the kinds apart.
    auto* self = CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(obj);
    // The type name is that of the concrete instance, so a text page's record gets
    // "CorvaneInterfaceContractsTextView" although this code belongs to the base class. The slot
    // is written directly, without a notification. The properties are not construct properties, so
    // a "class" value passed to g_object_new is applied after this step and replaces the default.
    if (priv(self)->values[PROP_CLASS - 1].empty()) priv(self)->values[PROP_CLASS - 1] = G_OBJECT_TYPE_NAME(obj);
}
static void finalize(GObject* obj) {
    // GObject releases instance memory without running C++ destructors, so the strings have to be
    // destroyed here or their heap buffers would leak.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(obj)));
    G_OBJECT_CLASS(corvane_interface_contracts_work_view_parent_class)->finalize(obj);
}

static void corvane_interface_contracts_work_view_class_init(CorvaneInterfaceContractsWorkViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->constructed = constructed;
    oc->finalize = finalize;
    // The default is NULL while the value starts as "": the JSON writer leaves out members equal to
    // their default, and string members are always written.
    const char* names[] = {"class", "view", "icon", "title", "database", "schema", "content", "extend"};
    // Each id is i + 1, which keeps props[0] empty as g_object_class_install_properties expects.
    // For i = 3 the name "title" lands on PROP_TITLE, id 4.
    for (guint i = 0; i < 8; i++)
        props[i + 1] = g_param_spec_string(names[i], nullptr, nullptr, nullptr,
            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_contracts_work_view_init(CorvaneInterfaceContractsWorkView* self) {
    // Zero-filled memory is not a valid std::string, so the array has to be constructed before a
    // property is read or written. GObject runs the base class's init before those of derived
    // records, so their init code can already use these properties.
    corvane::priv_construct(priv(self));
}

CorvaneInterfaceContractsWorkView* corvane_interface_contracts_work_view_new(void) {
    return CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(g_object_new(CORVANE_INTERFACE_CONTRACTS_TYPE_WORK_VIEW, nullptr));
}

// As in the other getters, the pointer stays owned by the record, and NULL comes back only when
// the instance check fails; an unset value reads as "".
const gchar* corvane_interface_contracts_work_view_get_class(CorvaneInterfaceContractsWorkView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self), nullptr);
    return priv(self)->values[PROP_CLASS - 1].c_str();
}
// The layout loader accepts only the four known record type names, so a record saved with any
// other text here is skipped on the next load.
void corvane_interface_contracts_work_view_set_class(CorvaneInterfaceContractsWorkView* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self));
    set_string(self, PROP_CLASS, value);
}
const gchar* corvane_interface_contracts_work_view_get_view(CorvaneInterfaceContractsWorkView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self), nullptr);
    return priv(self)->values[PROP_VIEW - 1].c_str();
}
// Any text is stored. Whether it names a page that may be built is decided later by the layout's
// page type lookup.
void corvane_interface_contracts_work_view_set_view(CorvaneInterfaceContractsWorkView* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self));
    set_string(self, PROP_VIEW, value);
}
const gchar* corvane_interface_contracts_work_view_get_icon(CorvaneInterfaceContractsWorkView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self), nullptr);
    return priv(self)->values[PROP_ICON - 1].c_str();
}
void corvane_interface_contracts_work_view_set_icon(CorvaneInterfaceContractsWorkView* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self));
    set_string(self, PROP_ICON, value);
}
const gchar* corvane_interface_contracts_work_view_get_title(CorvaneInterfaceContractsWorkView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self), nullptr);
    return priv(self)->values[PROP_TITLE - 1].c_str();
}
void corvane_interface_contracts_work_view_set_title(CorvaneInterfaceContractsWorkView* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self));
    set_string(self, PROP_TITLE, value);
}
const gchar* corvane_interface_contracts_work_view_get_database(CorvaneInterfaceContractsWorkView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self), nullptr);
    return priv(self)->values[PROP_DATABASE - 1].c_str();
}
void corvane_interface_contracts_work_view_set_database(CorvaneInterfaceContractsWorkView* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self));
    set_string(self, PROP_DATABASE, value);
}
const gchar* corvane_interface_contracts_work_view_get_schema(CorvaneInterfaceContractsWorkView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self), nullptr);
    return priv(self)->values[PROP_SCHEMA - 1].c_str();
}
void corvane_interface_contracts_work_view_set_schema(CorvaneInterfaceContractsWorkView* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self));
    set_string(self, PROP_SCHEMA, value);
}
const gchar* corvane_interface_contracts_work_view_get_content(CorvaneInterfaceContractsWorkView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self), nullptr);
    return priv(self)->values[PROP_CONTENT - 1].c_str();
}
void corvane_interface_contracts_work_view_set_content(CorvaneInterfaceContractsWorkView* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self));
    set_string(self, PROP_CONTENT, value);
}
const gchar* corvane_interface_contracts_work_view_get_extend(CorvaneInterfaceContractsWorkView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self), nullptr);
    return priv(self)->values[PROP_EXTEND - 1].c_str();
}
void corvane_interface_contracts_work_view_set_extend(CorvaneInterfaceContractsWorkView* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_WORK_VIEW(self));
    set_string(self, PROP_EXTEND, value);
}
