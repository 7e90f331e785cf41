/*
 * Gives each action group a name, a title, a description and a GSimpleActionGroup, and makes its
 * actions reachable from the workbench widget. Construction creates an empty group with default
 * texts, setup then fills in the texts and the actions, and initialize, which the registry calls
 * on registration, dispatches through the class to attach the group under its name. Setup
 * therefore has to come before registration. The application is not stored here but looked up
 * through the registry, so it is NULL until initialize has run.
 */
#include "Interface/Actions/actions_base.hpp"

#include <string>
#include "Common/private.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"

// Holds C++ strings, so it needs a real constructor and destructor run by hand: init and finalize
// do this through priv_construct and priv_destroy.
struct CorvaneInterfaceActionsActionsBasePrivate {
    std::string name = "win";
    std::string title = "Base";
    std::string description = "Description";
    CorvaneInterfaceActionsActionManager* manager = nullptr;  // the registry that registered us; not owned
    // Owned: created in init and released in finalize, so it is there before setup adds the first
    // action.
    GSimpleActionGroup* group = nullptr;
};

namespace {
enum { PROP_0, PROP_APP, PROP_NAME, PROP_TITLE, PROP_DESCRIPTION, PROP_GROUP, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceActionsActionsBase, corvane_interface_actions_actions_base, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceActionsActionsBase, corvane_interface_actions_actions_base)

static void real_initialize(CorvaneInterfaceActionsActionsBase* self, CorvaneInterfaceActionsActionManager* manager) {
    // The name is read at this moment as the prefix of the actions: a group "win" with an action
    // "close" is reached as "win.close". Without a workbench the manager is still remembered, but
    // the group is attached to no widget.
    auto* p = priv(self);
    p->manager = manager;
    auto* app = corvane_interface_actions_action_manager_get_app(manager);
    auto* workbench = app ? corvane_interface_kapplication_get_workbench(app) : nullptr;
    if (workbench) gtk_widget_insert_action_group(GTK_WIDGET(workbench), p->name.c_str(), G_ACTION_GROUP(p->group));
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(obj);
    auto* p = priv(self);
    switch (id) {
    case PROP_APP: g_value_set_object(value, corvane_interface_actions_actions_base_get_app(self)); break;
    case PROP_NAME: g_value_set_string(value, p->name.c_str()); break;
    case PROP_TITLE: g_value_set_string(value, p->title.c_str()); break;
    case PROP_DESCRIPTION: g_value_set_string(value, p->description.c_str()); break;
    case PROP_GROUP: g_value_set_object(value, p->group); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}
static void finalize(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(obj));
    // The group goes first because its pointer lies in the private data destroyed next; the
    // parent's finalize comes last, as it ends the instance itself.
    g_clear_object(&p->group);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_actions_actions_base_parent_class)->finalize(obj);
}

static void corvane_interface_actions_actions_base_class_init(CorvaneInterfaceActionsActionsBaseClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    // A subclass may replace this slot; its version must chain up, or the manager stays NULL and
    // the group is not attached.
    klass->initialize = real_initialize;
    auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    props[PROP_APP] = g_param_spec_object("app", nullptr, nullptr, CORVANE_INTERFACE_TYPE_KAPPLICATION, ro);
    props[PROP_NAME] = g_param_spec_string("name", nullptr, nullptr, "win", ro);
    props[PROP_TITLE] = g_param_spec_string("title", nullptr, nullptr, "Base", ro);
    props[PROP_DESCRIPTION] = g_param_spec_string("description", nullptr, nullptr, "Description", ro);
    props[PROP_GROUP] = g_param_spec_object("group", nullptr, nullptr, G_TYPE_SIMPLE_ACTION_GROUP, ro);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_actions_actions_base_init(CorvaneInterfaceActionsActionsBase* self) {
    // GObject hands out zeroed memory without running C++ constructors, so the strings must be
    // constructed before anything reads or assigns them.
    corvane::priv_construct(priv(self))->group = g_simple_action_group_new();
}

CorvaneInterfaceActionsActionsBase* corvane_interface_actions_actions_base_construct(GType type) {
    g_return_val_if_fail(g_type_is_a(type, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE), nullptr);
    return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(g_object_new(type, nullptr));
}

CorvaneInterfaceActionsActionsBase* corvane_interface_actions_actions_base_new(void) {
    return corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE);
}

void corvane_interface_actions_actions_base_initialize(CorvaneInterfaceActionsActionsBase* self,
                                                       CorvaneInterfaceActionsActionManager* manager) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(manager != NULL);
    CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE_GET_CLASS(self)->initialize(self, manager);
}

CorvaneInterfaceKApplication* corvane_interface_actions_actions_base_get_app(CorvaneInterfaceActionsActionsBase* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* manager = priv(self)->manager;
    return manager ? corvane_interface_actions_action_manager_get_app(manager) : nullptr;
}
const gchar* corvane_interface_actions_actions_base_get_name(CorvaneInterfaceActionsActionsBase* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The text belongs to the object: a later setup or the object's end can invalidate the
    // pointer, so copy it to keep it.
    return priv(self)->name.c_str();
}
const gchar* corvane_interface_actions_actions_base_get_title(CorvaneInterfaceActionsActionsBase* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->title.c_str();
}
const gchar* corvane_interface_actions_actions_base_get_description(CorvaneInterfaceActionsActionsBase* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->description.c_str();
}
GSimpleActionGroup* corvane_interface_actions_actions_base_get_group(CorvaneInterfaceActionsActionsBase* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->group;
}

void corvane_interface_actions_actions_base_setup(CorvaneInterfaceActionsActionsBase* self, const gchar* name,
                                                  const gchar* title, const gchar* description,
                                                  const GActionEntry* entries, gint n_entries) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(name != NULL && title != NULL && description != NULL);
    auto* p = priv(self);
    // The registry's key and the widget's prefix are taken from the name on registration; changing
    // it afterwards would leave both at the old one.
    p->name = name;
    p->title = title;
    p->description = description;
    // Each entry's callbacks get self as their user data. A count of -1, which GIO takes for a
    // NULL-terminated table, adds nothing here, so pass the real length. Calling again adds to the
    // same group, and an action of an existing name replaces the earlier one.
    if (entries && n_entries > 0)
        g_action_map_add_action_entries(G_ACTION_MAP(p->group), entries, n_entries, self);
}
