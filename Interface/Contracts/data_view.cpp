/*
 * Holds an SQL text and two integers on top of the work view and publishes them as GObject
 * properties. A write through g_object_set passes through set_property to the same public setters
 * that C++ callers use, so the null handling and change check live in one place. Each setter
 * stores the value first and then notifies through the shared props table, and it does nothing
 * when the value is unchanged. The table is filled in class_init, which GObject runs before the
 * first instance exists.
 */
#include "Interface/Contracts/data_view.hpp"

struct _CorvaneInterfaceContractsDataView {
    CorvaneInterfaceContractsWorkView parent_instance;
    gchar* sql;
    gint page;
    gint line;
};

namespace {
// GObject reserves property id 0, so PROP_0 keeps that slot, the real ids are 1 to 3, N_PROPS is 4
// and props[0] stays null.
enum { PROP_0, PROP_SQL, PROP_PAGE, PROP_LINE, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

G_DEFINE_FINAL_TYPE(CorvaneInterfaceContractsDataView, corvane_interface_contracts_data_view,
                    CORVANE_INTERFACE_CONTRACTS_TYPE_WORK_VIEW)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_DATA_VIEW(obj);
    if (id == PROP_SQL) g_value_set_string(value, self->sql);
    else if (id == PROP_PAGE) g_value_set_int(value, self->page);
    else if (id == PROP_LINE) g_value_set_int(value, self->line);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_DATA_VIEW(obj);
    if (id == PROP_SQL) corvane_interface_contracts_data_view_set_sql(self, g_value_get_string(value));
    else if (id == PROP_PAGE) corvane_interface_contracts_data_view_set_page(self, g_value_get_int(value));
    else if (id == PROP_LINE) corvane_interface_contracts_data_view_set_line(self, g_value_get_int(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
// The string is freed before chaining up, because the parent chain ends by releasing the instance
// memory itself.
static void finalize(GObject* obj) {
    g_free(CORVANE_INTERFACE_CONTRACTS_DATA_VIEW(obj)->sql);
    G_OBJECT_CLASS(corvane_interface_contracts_data_view_parent_class)->finalize(obj);
}

static void corvane_interface_contracts_data_view_class_init(CorvaneInterfaceContractsDataViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // With G_PARAM_EXPLICIT_NOTIFY a g_object_set call emits no "notify" on its own; the signal
    // comes from the setters, and so only on a real change.
    auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_SQL] = g_param_spec_string("sql", nullptr, nullptr, nullptr, flags);
    props[PROP_PAGE] = g_param_spec_int("page", nullptr, nullptr, G_MININT32, G_MAXINT32, 0, flags);
    props[PROP_LINE] = g_param_spec_int("line", nullptr, nullptr, G_MININT32, G_MAXINT32, 0, flags);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_contracts_data_view_init(CorvaneInterfaceContractsDataView* self) {
    // GObject zero-fills the instance, which already gives page and line their 0; sql needs a real
    // string so that the getter does not return null on a new view.
    self->sql = g_strdup("");
}

CorvaneInterfaceContractsDataView* corvane_interface_contracts_data_view_new(void) {
    return CORVANE_INTERFACE_CONTRACTS_DATA_VIEW(g_object_new(CORVANE_INTERFACE_CONTRACTS_TYPE_DATA_VIEW, nullptr));
}

const gchar* corvane_interface_contracts_data_view_get_sql(CorvaneInterfaceContractsDataView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_DATA_VIEW(self), nullptr);
    return self->sql;
}
// Null is stored as "", so setting null on a new view changes nothing and sends no signal.
void corvane_interface_contracts_data_view_set_sql(CorvaneInterfaceContractsDataView* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_DATA_VIEW(self));
    if (!value) value = "";
    // This test must come before the free: a caller may pass back the pointer it got from the
    // getter, which compares equal and returns here while the string is still alive.
    if (g_strcmp0(self->sql, value) == 0) return;
    g_free(self->sql);
    self->sql = g_strdup(value);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_SQL]);
}
gint corvane_interface_contracts_data_view_get_page(CorvaneInterfaceContractsDataView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_DATA_VIEW(self), 0);
    return self->page;
}
void corvane_interface_contracts_data_view_set_page(CorvaneInterfaceContractsDataView* self, gint value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_DATA_VIEW(self));
    if (self->page == value) return;
    self->page = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_PAGE]);
}
gint corvane_interface_contracts_data_view_get_line(CorvaneInterfaceContractsDataView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_DATA_VIEW(self), 0);
    return self->line;
}
void corvane_interface_contracts_data_view_set_line(CorvaneInterfaceContractsDataView* self, gint value) {
    g_return_if_fail(CORVANE_INTERFACE_CONTRACTS_IS_DATA_VIEW(self));
    if (self->line == value) return;
    self->line = value;
    // Sent after the field is stored, so a handler that calls the getter reads the new value.
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_LINE]);
}
