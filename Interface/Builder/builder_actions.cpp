/*
 * Offers the builder's row commands as a GSimpleActionGroup acting on whichever expression page is
 * active when a command runs. Most commands call one page operation directly. The two value
 * insertions wait instead: they open the page's value popover, remember page and popover, and
 * finish on "completed" or give up on "closed". The view, the page and the popover are watched
 * through weak references, so drop_pending and finalize must undo these before the private data is
 * freed. The object is a fundamental type with its own reference count, not a GObject.
 */
#include "Interface/Builder/builder_actions.hpp"

#include <string>

#include "Common/fundamental.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Builder/builder_view.hpp"
#include "Interface/Builder/from_view.hpp"

using Self = CorvaneInterfaceBuilderBuilderActions;
using View = CorvaneInterfaceBuilderExpressionView;

// Weak notifications and signal handlers point at this struct or its owner, so it may be deleted
// only after they are removed. At most one insertion is pending at a time.
struct _CorvaneInterfaceBuilderBuilderActionsPrivate {
    CorvaneInterfaceBuilderBuilderView* view = nullptr;  // not held: the view owns its actions
    corvane::Ref<GSimpleActionGroup> group;
    // The insertion waiting for the value popover of `page` ("insert-general" / "insert-custom").
    View* page = nullptr;
    GObject* values = nullptr;
    // Zero means not connected, which drop_pending checks before it disconnects.
    gulong completed_id = 0;
    gulong closed_id = 0;
    bool custom = false;
};

namespace {

#define PRIV(self) (static_cast<Self*>(self)->priv)

// The page is looked up on each call, so a command follows the user's switch between pages. Null
// means that the view is gone or has no active page.
View* active_page(Self* self) {
    auto* view = self->priv->view;
    return view ? corvane_interface_builder_builder_view_get_active(view) : nullptr;
}

// ---- the pending insertion -------------------------------------------------------------------------

void forget_page(gpointer data, GObject*) {
    auto* p = static_cast<CorvaneInterfaceBuilderBuilderActionsPrivate*>(data);
    p->page = nullptr;
}

// The popover's signal handlers go with it, so their ids are cleared without disconnecting.
void forget_values(gpointer data, GObject*) {
    auto* p = static_cast<CorvaneInterfaceBuilderBuilderActionsPrivate*>(data);
    p->values = nullptr;
    p->completed_id = p->closed_id = 0;
}

// Ends the wait whatever its state: page and popover are checked separately because either may
// have gone first. With nothing pending it does nothing, so callers need not ask beforehand.
void drop_pending(Self* self) {
    auto* p = self->priv;
    if (p->values) {
        if (p->completed_id) g_signal_handler_disconnect(p->values, p->completed_id);
        if (p->closed_id) g_signal_handler_disconnect(p->values, p->closed_id);
        g_object_weak_unref(p->values, forget_values, p);
    }
    if (p->page) g_object_weak_unref(G_OBJECT(p->page), forget_page, p);
    p->values = nullptr;
    p->page = nullptr;
    p->completed_id = p->closed_id = 0;
}

void pending_completed(Self* self) {
    auto* p = self->priv;
    // These are copied out because drop_pending clears the fields. Dropping before the insertion
    // means that neither a repeated "completed" nor the later "closed" finds this wait still
    // connected.
    View* page = p->page;
    GObject* values = p->values;
    const bool custom = p->custom;
    drop_pending(self);
    // The page may have been finalized while the popover was open; the result then has no place to
    // go.
    if (!page || !values) return;
    corvane::CString text(corvane_interface_builder_popover_values_get_expression(CORVANE_INTERFACE_BUILDER_POPOVER_VALUES(values)));
    corvane_interface_builder_expression_view_insert_expression(page, corvane::str_or(text.get()), custom);
}

// Asks the value popover of the page in front for an expression and inserts it as one row.
void insert_from_popover(Self* self, bool custom) {
    View* page = active_page(self);
    if (!page) return;
    // A command chosen again replaces the earlier wait, otherwise one result would be inserted
    // twice.
    drop_pending(self);
    auto* p = self->priv;
    auto* values = corvane_interface_builder_expression_view_get_values(page);
    // FROM picks among the connection's tables, as its "+" does (its condition buttons leave the
    // picker on the chosen tables' columns).
    if (CORVANE_INTERFACE_BUILDER_IS_FROM_VIEW(page)) corvane_interface_builder_popover_values_load_entities(values);
    p->page = page;
    p->values = G_OBJECT(values);
    p->custom = custom;
    // Weak references keep the wait from prolonging the life of a closed page or its popover.
    g_object_weak_ref(G_OBJECT(page), forget_page, p);
    g_object_weak_ref(p->values, forget_values, p);
    // Connected before the popover is shown, so a result or a close that comes during the show is
    // not missed. The handler holds a bare self, which is why finalize also drops the wait.
    p->completed_id = corvane::on(values, "completed", [self](CorvaneInterfaceBuilderPopoverValues*, GtkWidget*) { pending_completed(self); });
    // The popover's own close rule runs first and emits "completed" when there is a result; a close
    // without one leaves nothing connected for a later use of the popover.
    p->closed_id = corvane::on(values, "closed", [self](GtkPopover*) { drop_pending(self); });
    corvane_interface_builder_expression_view_show_popover_values(page, GTK_WIDGET(page), nullptr, nullptr, FALSE);
    // A popover that did not open will send no "closed", so the wait is ended here. If it already
    // completed or closed, this call finds nothing to do.
    if (!gtk_widget_get_visible(GTK_WIDGET(values))) drop_pending(self);
}

// ---- actions ---------------------------------------------------------------------------------------

template <void (*Operation)(View*)>
void row_activated(GSimpleAction*, GVariant*, gpointer data) {
    if (View* page = active_page(static_cast<Self*>(data))) Operation(page);
}

void insert_general_activated(GSimpleAction*, GVariant*, gpointer data) { insert_from_popover(static_cast<Self*>(data), false); }
void insert_custom_activated(GSimpleAction*, GVariant*, gpointer data) { insert_from_popover(static_cast<Self*>(data), true); }

// The widget to relabel is the one stored on the page's list box under "TARGET". Without one, or
// with a widget of another kind, no text is set, but the page is still marked dirty.
void apply_label_activated(GSimpleAction*, GVariant* parameter, gpointer data) {
    View* page = active_page(static_cast<Self*>(data));
    if (!page) return;
    auto* list = corvane_interface_builder_expression_view_get_listbox(page);
    auto* target = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(list), "TARGET"));
    // A missing parameter or one that is not a string counts as an empty label, which clears the
    // target's text.
    const char* label = parameter && g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING) ? g_variant_get_string(parameter, nullptr) : "";
    if (GTK_IS_BUTTON(target)) gtk_button_set_label(GTK_BUTTON(target), label);
    else if (GTK_IS_EDITABLE(target)) gtk_editable_set_text(GTK_EDITABLE(target), label);
    corvane_interface_builder_expression_view_make_dirty(page);
}

// These names are what menus and shortcuts refer to, so renaming one breaks its users. None of the
// actions has a state, and only "apply-label" takes a parameter, a string.
const GActionEntry entries[] = {
    {"move-up", row_activated<corvane_interface_builder_expression_view_move_rows_up>, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"move-down", row_activated<corvane_interface_builder_expression_view_move_rows_down>, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"toggle-negator", row_activated<corvane_interface_builder_expression_view_toggle_negator>, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"toggle-distinct", row_activated<corvane_interface_builder_expression_view_toggle_distinct>, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"insert-general", insert_general_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"insert-custom", insert_custom_activated, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"insert-bracket", row_activated<corvane_interface_builder_expression_view_insert_bracket>, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"remove-rows", row_activated<corvane_interface_builder_expression_view_remove_rows>, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"remove-all", row_activated<corvane_interface_builder_expression_view_remove_rows_all>, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"group-rows", row_activated<corvane_interface_builder_expression_view_group_rows>, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"ungroup-rows", row_activated<corvane_interface_builder_expression_view_ungroup_rows>, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"apply-label", apply_label_activated, "s", nullptr, nullptr, {0, 0, 0}},
};

// With the pointer cleared active_page returns null, so a group that outlives the view has
// commands that do nothing.
void forget_view(gpointer data, GObject*) { static_cast<CorvaneInterfaceBuilderBuilderActionsPrivate*>(data)->view = nullptr; }

// ---- type ------------------------------------------------------------------------------------------

void actions_finalize(Self* self) {
    auto* p = self->priv;
    drop_pending(self);
    if (p->view) g_object_weak_unref(G_OBJECT(p->view), forget_view, p);
    // Whoever still holds the group finds it empty rather than acting through a freed object.
    if (p->group) {
        // The names are a separate list, so removing actions while walking it is sound. The
        // actions were added with self as their data, without a reference.
        corvane::StrV names(g_action_group_list_actions(G_ACTION_GROUP(p->group.get())));
        for (gchar** n = names.get(); n && *n; n++) g_action_map_remove_action(G_ACTION_MAP(p->group.get()), *n);
    }
    delete p;
    self->priv = nullptr;
    g_type_free_instance(reinterpret_cast<GTypeInstance*>(self));
}

// Puts the destructor into the class, where unref looks it up when the count reaches zero.
void actions_class_init(gpointer klass, gpointer) { static_cast<CorvaneInterfaceBuilderBuilderActionsClass*>(klass)->finalize = actions_finalize; }

void actions_instance_init(GTypeInstance* instance, gpointer) {
    auto* self = reinterpret_cast<Self*>(instance);
    // The first reference belongs to whoever creates the object. The private data must exist from
    // here on, since construct fills it right after.
    self->ref_count = 1;
    self->priv = new CorvaneInterfaceBuilderBuilderActionsPrivate();
}

using Value = corvane::fundamental::Value<corvane_interface_builder_builder_actions_ref, corvane_interface_builder_builder_actions_unref>;

}  // namespace

// Registers the type once even when several threads ask together: one runs the block while the
// others wait for g_once_init_leave to publish the id.
GType corvane_interface_builder_builder_actions_get_type(void) {
    static gsize type_id = 0;
    if (g_once_init_enter(&type_id)) {
        GType id = Value::register_type("CorvaneInterfaceBuilderBuilderActions", sizeof(CorvaneInterfaceBuilderBuilderActionsClass), actions_class_init,
                                        nullptr, sizeof(CorvaneInterfaceBuilderBuilderActions), actions_instance_init);
        g_once_init_leave(&type_id, id);
    }
    return type_id;
}

GType corvane_interface_builder_param_spec_builder_actions_get_type(void) {
    static gsize type_id = 0;
    if (g_once_init_enter(&type_id)) {
        // Asking for the actions type here registers it first, so the param spec type always has a
        // valid value type.
        GType id = Value::register_param_spec("CorvaneInterfaceBuilderParamSpecBuilderActions", corvane_interface_builder_builder_actions_get_type());
        g_once_init_leave(&type_id, id);
    }
    return type_id;
}

CorvaneInterfaceBuilderBuilderActions* corvane_interface_builder_builder_actions_new(CorvaneInterfaceBuilderBuilderView* view) {
    return corvane_interface_builder_builder_actions_construct(CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_ACTIONS, view);
}

CorvaneInterfaceBuilderBuilderActions* corvane_interface_builder_builder_actions_construct(GType object_type,
                                                                                        CorvaneInterfaceBuilderBuilderView* view) {
    // A wrong type or a view that is not a builder view gives a critical message and null, before
    // anything is created.
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_ACTIONS), nullptr);
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_BUILDER_VIEW(view), nullptr);
    auto* self = reinterpret_cast<Self*>(g_type_create_instance(object_type));
    auto* p = self->priv;
    p->view = view;
    // The view is not kept alive; the weak reference is there to clear p->view when it goes, and
    // finalize removes it if the view lives longer.
    g_object_weak_ref(G_OBJECT(view), forget_view, p);
    p->group = corvane::adopt(g_simple_action_group_new());
    // The group gets self as plain user data. Holding a reference to self there would form a
    // cycle, as self owns the group.
    g_action_map_add_action_entries(G_ACTION_MAP(p->group.get()), entries, G_N_ELEMENTS(entries), self);
    return self;
}

GSimpleActionGroup* corvane_interface_builder_builder_actions_get_group(CorvaneInterfaceBuilderBuilderActions* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_BUILDER_IS_BUILDER_ACTIONS(self), nullptr);
    // The group is borrowed: a caller that keeps it takes its own reference, and finds it empty
    // once these actions are finalized.
    return self->priv->group.get();
}

gpointer corvane_interface_builder_builder_actions_ref(gpointer instance) {
    g_return_val_if_fail(instance != NULL, nullptr);
    g_atomic_int_inc(&static_cast<Self*>(instance)->ref_count);
    return instance;
}

void corvane_interface_builder_builder_actions_unref(gpointer instance) {
    g_return_if_fail(instance != NULL);
    auto* self = static_cast<Self*>(instance);
    // Only the caller that brings the count to zero finalizes. Going through the instance's class
    // lets a derived type run its own finalize.
    if (g_atomic_int_dec_and_test(&self->ref_count))
        reinterpret_cast<CorvaneInterfaceBuilderBuilderActionsClass*>(self->parent_instance.g_class)->finalize(self);
}

GParamSpec* corvane_interface_builder_param_spec_builder_actions(const gchar* name, const gchar* nick, const gchar* blurb, GType object_type,
                                                                 GParamFlags flags) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_ACTIONS), nullptr);
    auto* spec = static_cast<GParamSpec*>(g_param_spec_internal(CORVANE_INTERFACE_BUILDER_TYPE_PARAM_SPEC_BUILDER_ACTIONS, name, nick, blurb, flags));
    // Narrows the property to object_type, which the check above has shown to be the actions type
    // or one derived from it.
    spec->value_type = object_type;
    return spec;
}

// Differs from the take form only in the last argument. By GObject convention set adds a reference
// for the value, while take hands over the caller's.
void corvane_interface_builder_value_set_builder_actions(GValue* value, gpointer v_object) {
    Value::set(value, v_object, CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_ACTIONS, false);
}

void corvane_interface_builder_value_take_builder_actions(GValue* value, gpointer v_object) {
    Value::set(value, v_object, CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_ACTIONS, true);
}

gpointer corvane_interface_builder_value_get_builder_actions(const GValue* value) {
    return Value::get(value, CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_ACTIONS);
}
