/*
 * Lets libpanel save a workspace page through a delegate that does not keep the page alive. The
 * constructor stores the page in a weak reference and takes over its title and icon name. A save
 * turns that into a strong reference for as long as it runs, passes the work to the page's
 * worksheet interface, and then updates the page's modified flag and the delegate's title before
 * its task completes. Users of the delegate read the outcome through save_finish.
 */
#include "Interface/workspace_save_delegate.hpp"

#include <glib/gi18n-lib.h>
#include "Common/log.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/workspace_services.hpp"

struct _CorvaneInterfaceWorkspaceSaveDelegate {
    PanelSaveDelegate parent_instance;
    // Weak, so that the delegate does not keep its page alive; it reads as null once the page is
    // gone.
    GWeakRef widget;
};

namespace {
enum { PROP_0, PROP_WIDGET, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

G_DEFINE_FINAL_TYPE(CorvaneInterfaceWorkspaceSaveDelegate, corvane_interface_workspace_save_delegate,
                    PANEL_TYPE_SAVE_DELEGATE)

namespace {

// Saving stands for the page: the page is the worksheet, so it is saved itself and its modified
// flag cleared; a page that is no worksheet cannot be saved and the save reports it, so that
// nothing is closed as if it had been saved.
void save_async(PanelSaveDelegate* delegate, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
    auto* self = CORVANE_INTERFACE_WORKSPACE_SAVE_DELEGATE(delegate);
    corvane_warning("save_async: %f", panel_save_delegate_get_progress(delegate));
    GTask* task = g_task_new(self, cancellable, callback, data);
    // g_weak_ref_get returns a strong reference or null. From here on each path has to release it
    // or pass it on.
    auto* page = static_cast<PanelWidget*>(g_weak_ref_get(&self->widget));
    if (!page || !corvane::workspace::is_worksheet(page)) {
        if (page) g_object_unref(page);
        // Failure also goes through the task, so the caller's callback runs and save_finish
        // returns FALSE with this error.
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "%s", _("This page cannot be saved"));
        g_object_unref(task);
        return;
    }
    // The task takes over the page reference, which keeps the page alive until the save is over,
    // even if its frame drops it meanwhile.
    g_task_set_task_data(task, page, g_object_unref);
    // The creator's reference to the task travels as user data and is released at the end of the
    // lambda. The lambda captures nothing, as it has to convert to a plain C callback.
    corvane_interface_contracts_ide_iworksheet_save(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page),
        [](GObject* source, GAsyncResult* result, gpointer d) {
            GTask* task = G_TASK(d);
            auto* page = PANEL_WIDGET(source);
            corvane_interface_contracts_ide_iworksheet_save_finish(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page), result);
            // The flag is cleared before the task returns, so whoever waits for the save finds the
            // page unmodified.
            panel_widget_set_modified(page, FALSE);
            // The delegate is the task's source object, which the task references, so it is still
            // alive here. Its title is read again from the page in case saving changed it.
            auto* self = PANEL_SAVE_DELEGATE(g_task_get_source_object(task));
            panel_save_delegate_set_title(self, panel_widget_get_title(page));
            g_task_return_boolean(task, TRUE);
            g_object_unref(task);
        }, task);
}

// Hands over the task's boolean; when the task holds an error, that error moves to `error` and the
// result is FALSE.
gboolean save_finish(PanelSaveDelegate*, GAsyncResult* result, GError** error) {
    return g_task_propagate_boolean(G_TASK(result), error);
}

}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WORKSPACE_SAVE_DELEGATE(obj);
    // take_object passes the strong reference from the weak one on to the value. Setting it with
    // g_value_set_object would add a second reference and leak the first.
    if (id == PROP_WIDGET) g_value_take_object(value, g_weak_ref_get(&self->widget));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    // GLib tracks the address of a weak reference, so it must be cleared before the instance's
    // memory is freed.
    g_weak_ref_clear(&CORVANE_INTERFACE_WORKSPACE_SAVE_DELEGATE(obj)->widget);
    G_OBJECT_CLASS(corvane_interface_workspace_save_delegate_parent_class)->finalize(obj);
}

static void corvane_interface_workspace_save_delegate_class_init(CorvaneInterfaceWorkspaceSaveDelegateClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    auto* dc = PANEL_SAVE_DELEGATE_CLASS(klass);
    dc->save_async = save_async;
    dc->save_finish = save_finish;
    // Read-only and without a construct flag: the page is set by the constructor function below,
    // not through g_object_new.
    props[PROP_WIDGET] = g_param_spec_object("widget", nullptr, nullptr, PANEL_TYPE_WIDGET,
                                             GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_workspace_save_delegate_init(CorvaneInterfaceWorkspaceSaveDelegate* self) {
    g_weak_ref_init(&self->widget, nullptr);
}

// Returns a new reference that the caller owns. Later title changes of the page reach the delegate
// only through a finished save; the icon name is not updated again.
PanelSaveDelegate* corvane_interface_workspace_save_delegate_new(PanelWidget* widget) {
    g_return_val_if_fail(widget != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_WORKSPACE_SAVE_DELEGATE(g_object_new(CORVANE_INTERFACE_TYPE_WORKSPACE_SAVE_DELEGATE, nullptr));
    g_weak_ref_set(&self->widget, widget);
    panel_save_delegate_set_title(PANEL_SAVE_DELEGATE(self), panel_widget_get_title(widget));
    panel_save_delegate_set_icon_name(PANEL_SAVE_DELEGATE(self), panel_widget_get_icon_name(widget));
    return PANEL_SAVE_DELEGATE(self);
}

// Returns a borrowed pointer, or null when the page is gone. A caller that keeps it beyond the
// current step must take its own reference.
PanelWidget* corvane_interface_workspace_save_delegate_get_widget(CorvaneInterfaceWorkspaceSaveDelegate* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* widget = static_cast<PanelWidget*>(g_weak_ref_get(&self->widget));
    if (widget) g_object_unref(widget);  // the page lives in its frame
    return widget;
}
