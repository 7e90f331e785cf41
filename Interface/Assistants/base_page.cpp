/*
 * Keeps the title and progress state that assistant pages share, and sends calls on a page to
 * whatever its class installed. The public initialize and completion functions go straight through
 * the class table, while refusal and leave allow for an empty slot. The default handlers here and
 * subclasses both change progress through set_state, which lets it only rise, and the read-only
 * properties and getters report from the same private data. A subclass is expected to set its
 * title and to raise the state from its own initialize.
 */
#include "Interface/Assistants/base_page.hpp"

typedef struct {
    gchar* title;
    CorvaneInterfaceAssistantsBasePagePageState state;
} CorvaneInterfaceAssistantsBasePagePrivate;

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceAssistantsBasePage, corvane_interface_assistants_base_page, GTK_TYPE_BOX)

namespace {

// GObject reserves property id 0, so PROP_0 fills that slot and props[0] stays null;
// g_object_class_install_properties skips it.
enum { PROP_0, PROP_TITLE, PROP_IS_INITIALIZED, PROP_IS_COMPLETED, N_PROPS };
GParamSpec* props[N_PROPS];
enum { SIGNAL_COMPLETED, N_SIGNALS };
guint signals[N_SIGNALS];

CorvaneInterfaceAssistantsBasePagePrivate* priv(CorvaneInterfaceAssistantsBasePage* self) {
    return static_cast<CorvaneInterfaceAssistantsBasePagePrivate*>(corvane_interface_assistants_base_page_get_instance_private(self));
}

// Default for classes that install no initialize. It stops at INITIALIZED, so such a page counts
// as completed only after something else raises the state.
void real_initialize(CorvaneInterfaceAssistantsBasePage* self) {
    corvane_interface_assistants_base_page_set_state(self, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_INITIALIZED);
}

void real_completion(CorvaneInterfaceAssistantsBasePage* self) {
    // The state is raised before the signal goes out, so a "completed" handler that asks
    // get_is_completed already gets TRUE. An override that does not chain up here emits nothing by
    // itself.
    corvane_interface_assistants_base_page_set_state(self, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
    g_signal_emit(self, signals[SIGNAL_COMPLETED], 0);
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(object);
    switch (id) {
        case PROP_TITLE: g_value_set_string(value, corvane_interface_assistants_base_page_get_title(self)); break;
        case PROP_IS_INITIALIZED: g_value_set_boolean(value, corvane_interface_assistants_base_page_get_is_initialized(self)); break;
        case PROP_IS_COMPLETED: g_value_set_boolean(value, corvane_interface_assistants_base_page_get_is_completed(self)); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

void finalize(GObject* object) {
    g_free(priv(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(object))->title);
    // Chaining up comes last because the parent's finalize leads to the instance being freed, and
    // the private title lives in that memory.
    G_OBJECT_CLASS(corvane_interface_assistants_base_page_parent_class)->finalize(object);
}

}  // namespace

GType corvane_interface_assistants_base_page_page_state_get_type(void) {
    static gsize type = 0;
    // The first caller registers the enum while other threads wait; afterwards the stored nonzero
    // id is returned directly.
    if (g_once_init_enter(&type)) {
        // Must be static: GType keeps this pointer instead of copying the array, and finds its end
        // by the zero entry.
        static const GEnumValue values[] = {
            {CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_ORIGINAL, "CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_ORIGINAL", "original"},
            {CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_INITIALIZED, "CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_INITIALIZED",
             "initialized"},
            {CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED, "CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED", "completed"},
            {0, nullptr, nullptr}};
        g_once_init_leave(&type, g_enum_register_static("CorvaneInterfaceAssistantsBasePagePageState", values));
    }
    return type;
}

static void corvane_interface_assistants_base_page_class_init(CorvaneInterfaceAssistantsBasePageClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    // Only these two slots get defaults. refusal and leave stay null unless a subclass sets them,
    // which is why their wrappers test the slot before calling.
    klass->initialize = real_initialize;
    klass->completion = real_completion;
    // The properties have no write flag and the class installs no set_property, so values change
    // only through the C setters.
    props[PROP_TITLE] = g_param_spec_string("title", nullptr, nullptr, "", GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    props[PROP_IS_INITIALIZED] = g_param_spec_boolean("is-initialized", nullptr, nullptr, FALSE, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    props[PROP_IS_COMPLETED] = g_param_spec_boolean("is-completed", nullptr, nullptr, FALSE, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
    signals[SIGNAL_COMPLETED] = g_signal_new("completed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                                             G_TYPE_NONE, 0);
}

static void corvane_interface_assistants_base_page_init(CorvaneInterfaceAssistantsBasePage* self) {
    // An allocated empty string, so the getter has text to return from the start and both
    // set_title and finalize can call g_free on it.
    priv(self)->title = g_strdup("");
    priv(self)->state = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_ORIGINAL;
    gtk_widget_set_vexpand(GTK_WIDGET(self), TRUE);
    gtk_widget_set_hexpand(GTK_WIDGET(self), TRUE);
}

void corvane_interface_assistants_base_page_initialize(CorvaneInterfaceAssistantsBasePage* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(self));
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_GET_CLASS(self)->initialize(self);
}

void corvane_interface_assistants_base_page_completion(CorvaneInterfaceAssistantsBasePage* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(self));
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_GET_CLASS(self)->completion(self);
}

gchar* corvane_interface_assistants_base_page_refusal(CorvaneInterfaceAssistantsBasePage* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(self), nullptr);
    auto* klass = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_GET_CLASS(self);
    // A class without the hook raises no objection: null means the page may be left.
    return klass->refusal ? klass->refusal(self) : nullptr;
}

void corvane_interface_assistants_base_page_leave(CorvaneInterfaceAssistantsBasePage* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(self));
    auto* klass = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_GET_CLASS(self);
    if (klass->leave) klass->leave(self);
}

const gchar* corvane_interface_assistants_base_page_get_title(CorvaneInterfaceAssistantsBasePage* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(self), nullptr);
    // Borrowed: the pointer is good until the next set_title or the end of the page.
    return priv(self)->title;
}

gboolean corvane_interface_assistants_base_page_get_is_initialized(CorvaneInterfaceAssistantsBasePage* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(self), FALSE);
    // Anything past ORIGINAL counts, so a COMPLETED page reports TRUE here as well.
    return priv(self)->state != CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_ORIGINAL;
}

gboolean corvane_interface_assistants_base_page_get_is_completed(CorvaneInterfaceAssistantsBasePage* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(self), FALSE);
    return priv(self)->state == CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED;
}

void corvane_interface_assistants_base_page_set_title(CorvaneInterfaceAssistantsBasePage* self, const gchar* title) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(self));
    g_free(priv(self)->title);
    // Null is stored as an empty string, keeping the title non-null.
    priv(self)->title = g_strdup(title ? title : "");
}

CorvaneInterfaceAssistantsBasePagePageState corvane_interface_assistants_base_page_get_state(CorvaneInterfaceAssistantsBasePage* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(self), CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_ORIGINAL);
    return priv(self)->state;
}

void corvane_interface_assistants_base_page_set_state(CorvaneInterfaceAssistantsBasePage* self,
                                                      CorvaneInterfaceAssistantsBasePagePageState state) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IS_BASE_PAGE(self));
    // Depends on the numeric order of the enum, 0 < 1 < 2. On a COMPLETED page a request for
    // INITIALIZED compares 1 > 2 and is dropped, so running the default initialize again cannot
    // undo completion.
    if (state > priv(self)->state) priv(self)->state = state;
}
