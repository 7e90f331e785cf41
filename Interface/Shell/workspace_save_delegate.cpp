#include "Interface/Shell/workspace_save_delegate.hpp"

#include <glib/gi18n-lib.h>
#include <memory>
#include "Interface/Objects/worksheet.hpp"
#include "Interface/Contracts/iworksheet.hpp"

struct _CorvaneInterfaceWorkspaceSaveDelegate {
    PanelSaveDelegate parent_instance;
    GWeakRef widget;
};

namespace {
enum { PROP_0, PROP_WIDGET, N_PROPS };
GParamSpec* props[N_PROPS];
}  // namespace

G_DEFINE_FINAL_TYPE(CorvaneInterfaceWorkspaceSaveDelegate, corvane_interface_workspace_save_delegate,
                    PANEL_TYPE_SAVE_DELEGATE)

namespace {

// Saving stands for the page: the page is the worksheet, whose own save runs, and the delegate
// finishes with its outcome. A page that is no worksheet cannot be saved and says so, so that
// nothing is closed as if it had been saved.
void save_async(PanelSaveDelegate* delegate, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
    auto* self = CORVANE_INTERFACE_WORKSPACE_SAVE_DELEGATE(delegate);
    GTask* task = g_task_new(self, cancellable, callback, data);
    auto page = corvane::Ref<PanelWidget>::adopt(static_cast<PanelWidget*>(g_weak_ref_get(&self->widget)));
    if (!page) {
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "%s", _("This page cannot be saved"));
        g_object_unref(task);
        return;
    }
    corvane::workspace::save_page(GTK_WIDGET(page.get()), [task, page](const GError* error) {
        if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
            // The page has told the user why it was not saved (or the user cancelled its dialog): the
            // save ended without closing the page, which is no fault for the toolkit to report again.
            g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_CANCELLED, "%s", error->message);
        } else if (error) {
            g_task_return_error(task, g_error_copy(error));
        } else {
            panel_save_delegate_set_title(PANEL_SAVE_DELEGATE(g_task_get_source_object(task)), panel_widget_get_title(page.get()));
            g_task_return_boolean(task, TRUE);
        }
        g_object_unref(task);
    });
}

gboolean save_finish(PanelSaveDelegate*, GAsyncResult* result, GError** error) {
    return g_task_propagate_boolean(G_TASK(result), error);
}

// The close question's "Save" closes the page once its save succeeded.
void close_page(PanelSaveDelegate* delegate) {
    if (PanelWidget* page = corvane_interface_workspace_save_delegate_get_widget(CORVANE_INTERFACE_WORKSPACE_SAVE_DELEGATE(delegate)))
        panel_widget_force_close(page);
}

}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WORKSPACE_SAVE_DELEGATE(obj);
    if (id == PROP_WIDGET) g_value_take_object(value, g_weak_ref_get(&self->widget));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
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
    dc->close = close_page;
    props[PROP_WIDGET] = g_param_spec_object("widget", nullptr, nullptr, PANEL_TYPE_WIDGET,
                                             GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_workspace_save_delegate_init(CorvaneInterfaceWorkspaceSaveDelegate* self) {
    g_weak_ref_init(&self->widget, nullptr);
}

PanelSaveDelegate* corvane_interface_workspace_save_delegate_new(PanelWidget* widget) {
    g_return_val_if_fail(widget != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_WORKSPACE_SAVE_DELEGATE(g_object_new(CORVANE_INTERFACE_TYPE_WORKSPACE_SAVE_DELEGATE, nullptr));
    g_weak_ref_set(&self->widget, widget);
    // The close question names the page as it is titled now (a new object saved, then renamed).
    g_object_bind_property(widget, "title", self, "title", G_BINDING_SYNC_CREATE);
    panel_save_delegate_set_icon_name(PANEL_SAVE_DELEGATE(self), panel_widget_get_icon_name(widget));
    return PANEL_SAVE_DELEGATE(self);
}

PanelWidget* corvane_interface_workspace_save_delegate_get_widget(CorvaneInterfaceWorkspaceSaveDelegate* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* widget = static_cast<PanelWidget*>(g_weak_ref_get(&self->widget));
    if (widget) g_object_unref(widget);  // the page lives in its frame
    return widget;
}

namespace corvane::workspace {

void save_page(GtkWidget* page, std::function<void(const GError*)> done) {
    if (!CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(page) || !PANEL_IS_WIDGET(page)) {
        Error error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, _("This page cannot be saved")));
        done(error.get());
        return;
    }
    struct Saving {
        Ref<GtkWidget> page;
        std::function<void(const GError*)> done;
    };
    auto* saving = new Saving{retain(page), std::move(done)};
    corvane_interface_objects_worksheet_save(CORVANE_INTERFACE_OBJECTS_WORKSHEET(page), [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Saving> saving(static_cast<Saving*>(data));
        Error error;
        if (corvane_interface_objects_worksheet_save_outcome(CORVANE_INTERFACE_OBJECTS_WORKSHEET(source), result, error.out())) {
            // Saved: whatever the page did with its mark, it is clean now.
            panel_widget_set_modified(PANEL_WIDGET(source), FALSE);
            saving->done(nullptr);
        } else {
            saving->done(error.get());
        }
    }, saving);
}

void save_pages(std::vector<Ref<GtkWidget>> pages, std::function<void(bool)> done) {
    struct Turn {
        std::vector<Ref<GtkWidget>> pages;
        size_t next = 0;
        std::function<void(bool)> done;
        static void step(std::shared_ptr<Turn> turn) {
            while (turn->next < turn->pages.size() &&
                   !panel_widget_get_modified(PANEL_WIDGET(turn->pages[turn->next].get())))
                turn->next++;
            if (turn->next >= turn->pages.size()) {
                turn->done(true);
                return;
            }
            GtkWidget* page = turn->pages[turn->next++].get();
            save_page(page, [turn](const GError* error) {
                // A page that is not saved ends the round: the pages after it are not asked, so a
                // cancel or a failure is the last thing the user meets.
                if (error) turn->done(false);
                else step(turn);
            });
        }
    };
    auto turn = std::make_shared<Turn>();
    turn->pages = std::move(pages);
    turn->done = std::move(done);
    for (auto& p : turn->pages)
        if (!PANEL_IS_WIDGET(p.get())) p.reset();
    std::erase_if(turn->pages, [](const Ref<GtkWidget>& p) { return !p; });
    Turn::step(turn);
}

}  // namespace corvane::workspace
