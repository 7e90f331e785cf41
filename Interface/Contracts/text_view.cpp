/*
 * Defines a GObject record for a text page, built on the file view record and adding a cursor
 * position, a dirty flag and a charset name. Generic property access, such as the one the layout
 * code uses when it writes records, is routed to the same setters as direct calls, so both follow
 * the same normalising and change checks. Each setter compares first, stores second and notifies
 * last, so a handler that reads the property sees the new value. The charset string is owned by
 * the record and freed when it is finalized.
 */
#include "Interface/Contracts/text_view.hpp"

struct _CorvaneInterfaceContractsTextView {
    // Must stay the first member: GObject casts between a type and its parent by using the same
    // address.
    CorvaneInterfaceContractsFileView parent_instance;
    gint position;
    gboolean dirty;
    // NULL until a setter first stores something; NULL and "" both read back as "".
    gchar* encoding;
};

namespace {
enum { PROP_0, PROP_POSITION, PROP_DIRTY, PROP_ENCODING, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

G_DEFINE_FINAL_TYPE(CorvaneInterfaceContractsTextView, corvane_interface_contracts_text_view,
                    CORVANE_INTERFACE_CONTRACTS_TYPE_FILE_VIEW)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_TEXT_VIEW(obj);
    if (id == PROP_POSITION) g_value_set_int(value, self->position);
    else if (id == PROP_DIRTY) g_value_set_boolean(value, self->dirty);
    else if (id == PROP_ENCODING) g_value_set_string(value, self->encoding ? self->encoding : "");
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_TEXT_VIEW(obj);
    if (id == PROP_POSITION) corvane_interface_contracts_text_view_set_position(self, g_value_get_int(value));
    else if (id == PROP_DIRTY) corvane_interface_contracts_text_view_set_dirty(self, g_value_get_boolean(value));
    else if (id == PROP_ENCODING) corvane_interface_contracts_text_view_set_encoding(self, g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    g_free(CORVANE_INTERFACE_CONTRACTS_TEXT_VIEW(obj)->encoding);
    G_OBJECT_CLASS(corvane_interface_contracts_text_view_parent_class)->finalize(obj);
}

static void corvane_interface_contracts_text_view_class_init(CorvaneInterfaceContractsTextViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // With explicit notify, g_object_set emits nothing by itself; "notify" comes only from the
    // setters, and only when a value really changes.
    auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_POSITION] = g_param_spec_int("position", nullptr, nullptr, G_MININT32, G_MAXINT32, 0, flags);
    props[PROP_DIRTY] = g_param_spec_boolean("dirty", nullptr, nullptr, FALSE, flags);
    // "" (left out of the layout) for UTF-8.
    props[PROP_ENCODING] = g_param_spec_string("encoding", nullptr, nullptr, "", flags);
    g_object_class_install_properties(oc, N_PROPS, props);
}

// Nothing to set: GObject zero-fills a new instance, which gives position 0, dirty FALSE and a
// NULL encoding, matching the defaults declared for the properties.
static void corvane_interface_contracts_text_view_init(CorvaneInterfaceContractsTextView*) {}

CorvaneInterfaceContractsTextView* corvane_interface_contracts_text_view_new(void) {
    return CORVANE_INTERFACE_CONTRACTS_TEXT_VIEW(g_object_new(CORVANE_INTERFACE_CONTRACTS_TYPE_TEXT_VIEW, nullptr));
}

gint corvane_interface_contracts_text_view_get_position(CorvaneInterfaceContractsTextView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_TEXT_VIEW(self), 0);
    return self->position;
}
void corvane_interface_contracts_text_view_set_position(CorvaneInterfaceContractsTextView* self, gint value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_TEXT_VIEW(self));
    if (self->position == value) return;
    self->position = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_POSITION]);
}
gboolean corvane_interface_contracts_text_view_get_dirty(CorvaneInterfaceContractsTextView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_TEXT_VIEW(self), FALSE);
    return self->dirty;
}
void corvane_interface_contracts_text_view_set_dirty(CorvaneInterfaceContractsTextView* self, gboolean value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_TEXT_VIEW(self));
    // Any nonzero gboolean becomes TRUE before the comparison. Without this, passing 2 while 1 is
    // stored would count as a change and notify.
    value = value != FALSE;
    if (self->dirty == value) return;
    self->dirty = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_DIRTY]);
}
const gchar* corvane_interface_contracts_text_view_get_encoding(CorvaneInterfaceContractsTextView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_TEXT_VIEW(self), "");
    return self->encoding ? self->encoding : "";
}
void corvane_interface_contracts_text_view_set_encoding(CorvaneInterfaceContractsTextView* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_TEXT_VIEW(self));
    // "utf-8" and NULL collapse to "", which equals the property's default, so a UTF-8 page gets
    // no "encoding" member in the layout.
    if (!value || g_ascii_strcasecmp(value, "UTF-8") == 0) value = "";
    // This test also covers a caller that passes back the pointer lent by the getter: the texts
    // are equal, so the function returns before that string is freed.
    if (g_strcmp0(self->encoding ? self->encoding : "", value) == 0) return;
    g_free(self->encoding);
    self->encoding = g_strdup(value);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ENCODING]);
}
