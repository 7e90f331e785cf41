#include "Interface/Objects/Model/model_view.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Archives/archive_base.hpp"
#include "Interface/Archives/model_archive.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Contracts/irecoverable.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Objects/Model/model_helper.hpp"
#include "Interface/Widgets/toolbar.hpp"

using corvane::CString;
using corvane::Error;
using corvane::ui::LogLevel;
using corvane::ui::main_log;

enum { PROP_0, PROP_FILENAME, PROP_DIAGRAM, N_PROPS };
static GParamSpec* props[N_PROPS];

struct CorvaneInterfaceObjectsModelViewPrivate {
    CorvaneInterfaceWidgetsToolbar* toolbar = nullptr;  // template child
    // The diagram's model file is a copy the page was restored from (the workspace deletes it):
    // saves go to the page's own file instead.
    bool restored = false;
    // A restore is loading its copy: the copy is neither the page's file nor its title.
    bool restoring = false;
    bool restore_loaded = false;
};

static void irecoverable_init(CorvaneInterfaceContractsIRecoverableInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsModelView, corvane_interface_objects_model_view,
                              CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET,
                              G_ADD_PRIVATE(CorvaneInterfaceObjectsModelView)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IRECOVERABLE, irecoverable_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsModelView, corvane_interface_objects_model_view)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(o)

namespace {

using Self = CorvaneInterfaceObjectsModelView;

// The model pages alive, so that a model file is shown by one page only.
std::vector<Self*>& live_pages() {
    static std::vector<Self*> pages;
    return pages;
}

// Whether two paths name one file: the same file on disk (links and other spellings of the path
// included), or the same path when either is not there.
bool same_file(const char* a, const char* b) {
    if (!a || !b || !*a || !*b) return false;
    struct stat sa {}, sb {};
    if (stat(a, &sa) == 0 && stat(b, &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    CString ca(g_canonicalize_filename(a, nullptr)), cb(g_canonicalize_filename(b, nullptr));
    return g_strcmp0(ca.get(), cb.get()) == 0;
}

void mark_modified(Self* self, bool modified) {
    panel_widget_set_modified(PANEL_WIDGET(self), modified);
    g_signal_emit_by_name(self, "changed");
}

void show_error(Self* self, const char* format, const char* message) {
    CString text(g_strdup_printf(format, message ? message : ""));
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
}

void model_changed_handler(CorvaneInterfaceModelDiagram*, Self* self) { mark_modified(self, true); }

// A save to or a load from a file: the page stands for that file now, under its name.
void file_changed_handler(CorvaneInterfaceModelDiagram* diagram, const gchar* path, Self* self) {
    auto* p = priv(self);
    if (p->restoring) {
        p->restore_loaded = true;
        return;
    }
    p->restored = false;
    if (g_strcmp0(corvane_interface_model_diagram_get_filename(diagram), path) != 0)
        corvane_interface_model_diagram_set_filename(diagram, path);
    CString name(g_path_get_basename(path));
    panel_widget_set_title(PANEL_WIDGET(self), name.get());
    mark_modified(self, false);
}

void diagram_filename_notified(GObject*, GParamSpec*, Self* self) {
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_FILENAME]);
}

void save_page(Self* self, GTask* task);

// The save through a file picked in the save dialog: the task ends with the dialog's outcome.
void save_through_dialog(Self* self, GTask* task) {
    corvane::model::save_model_dialog(self->diagram, [task](corvane::model::DialogOutcome outcome, const GError* failure) {
        switch (outcome) {
        case corvane::model::DialogOutcome::Done: g_task_return_boolean(task, TRUE); break;
        case corvane::model::DialogOutcome::Failed:
            g_task_return_error(task, failure ? g_error_copy(failure)
                                              : g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, _("The model was not saved")));
            break;
        case corvane::model::DialogOutcome::Cancelled:
            g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_CANCELLED, "%s", _("The save was cancelled"));
            break;
        }
        g_object_unref(task);
    });
}

// The model file was written by another page or program since this page read it: saving now
// would drop that. The user chooses: keep it (nothing is written), save this model elsewhere, or
// write over it.
void ask_before_writing_over(Self* self, GTask* task, const GError* why) {
    CString name(g_path_get_basename(corvane::str_or(corvane_interface_model_diagram_get_filename(self->diagram))));
    CString heading(g_strdup_printf(_("“%s” changed since this page opened it"), name.get()));
    const std::string detail = std::string(why->message) + ".\n" +
                               _("Another page or program saved it. Saving this page over it drops what was saved there; "
                                 "“Save As…” keeps both.");
    corvane::ui::ask_confirm(GTK_WIDGET(self), heading.get(), detail.c_str(), {_("Cancel"), _("Save As…"), _("Save Over It")},
                             [task](int answer) {
                                 auto* self = SELF(g_task_get_source_object(task));
                                 if (answer == 2) {
                                     if (auto* archive = corvane_interface_model_diagram_get_archive(self->diagram))
                                         corvane::archives::take_file_as_it_is(CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(archive));
                                     save_page(self, task);
                                 } else if (answer == 1) {
                                     save_through_dialog(self, task);
                                 } else {
                                     g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_CANCELLED, "%s",
                                                             _("The save was cancelled"));
                                     g_object_unref(task);
                                 }
                             });
}

// The page's save, whatever asked for it: through its model file, to the file it stands for, or
// to a file the user picks. The task ends once that is known: TRUE when the model was written and
// the mark cleared; the failure otherwise (already shown to the user), G_IO_ERROR_CANCELLED when
// the user dismissed the file dialog (nothing shown, the page and its mark unchanged).
void save_page(Self* self, GTask* task) {
    auto* p = priv(self);
    auto* archive = corvane_interface_model_diagram_get_archive(self->diagram);
    const std::string filename = corvane::str_or(corvane_interface_model_diagram_get_filename(self->diagram));
    Error error;
    if (archive && !p->restored) {
        if (!corvane_interface_archives_model_archive_save(archive, error.out())) {
            if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_WRONG_ETAG)) {
                ask_before_writing_over(self, task, error.get());
                return;
            }
            show_error(self, _("Failed to save model: %s"), error->message);
            g_task_return_error(task, error.release());
        } else {
            mark_modified(self, false);
            g_task_return_boolean(task, TRUE);
        }
        g_object_unref(task);
        return;
    }
    if (!filename.empty()) {
        if (!corvane::model::diagram_save(self->diagram, filename.c_str(), error.out())) {
            show_error(self, _("Failed to save model: %s"), error->message);
            g_task_return_error(task, error.release());
        } else {
            g_task_return_boolean(task, TRUE);
        }
        g_object_unref(task);
        return;
    }
    // Never saved: the answer comes when the user has picked a file and it was written.
    save_through_dialog(self, task);
}

// The page leaves its workspace (its tab, its workspace or the program closing): its model file's
// work folder goes now, not only when the page is finally let go of.
void real_closing(CorvaneInterfaceObjectsWorksheet* sheet) {
    auto* self = SELF(sheet);
    if (self->diagram) corvane_interface_model_diagram_close(self->diagram);
}

// No command of the toolbar acts while a model file loads.
void diagram_loading_notified(GObject* diagram, GParamSpec*, Self* self) {
    gboolean loading = FALSE;
    g_object_get(diagram, "loading", &loading, nullptr);
    gtk_widget_set_sensitive(GTK_WIDGET(priv(self)->toolbar), !loading);
}

void real_save(CorvaneInterfaceObjectsWorksheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    corvane_interface_objects_model_view_save_model_async(SELF(sheet), callback, user_data);
}

void real_save_finish(CorvaneInterfaceObjectsWorksheet* sheet, GAsyncResult* result) {
    corvane_interface_objects_model_view_save_model_finish(SELF(sheet), result, nullptr);
}

// --- IRecoverable -------------------------------------------------------------------------------

// A model that is its saved file needs no copy. Otherwise a copy goes into a file of its own in
// the auto-save folder, written through an archive of its own: the diagram's model file, its
// recorded file name and its modified mark stay as they are, so a later Save still writes the
// user's file.
void backup(CorvaneInterfaceContractsIRecoverable* recoverable, const gchar* auto_save_path,
            GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = SELF(recoverable);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    // A page still reading its file (a restore, an open) stands for that file: what the diagram
    // holds meanwhile is not what the page will show.
    if (corvane::model::diagram_loading(self->diagram)) {
        g_task_return_pointer(task, g_strdup(corvane::model::diagram_loading_path(self->diagram)), g_free);
        g_object_unref(task);
        return;
    }
    const std::string filename = corvane::str_or(corvane_interface_model_diagram_get_filename(self->diagram));
    if (!filename.empty() && !panel_widget_get_modified(PANEL_WIDGET(self))) {
        g_task_return_pointer(task, g_strdup(filename.c_str()), g_free);
        g_object_unref(task);
        return;
    }
    Error error;
    CString path(corvane_interface_contracts_irecoverable_create_backup_file(auto_save_path, "model", "cvn", error.out()));
    if (path) {
        auto file = corvane::adopt(g_file_new_for_path(path.get()));
        auto copy = corvane::adopt(corvane_interface_archives_model_archive_new(self->diagram, file.get()));
        bool saved = corvane_interface_archives_archive_base_prepare(CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(copy.get()), error.out()) &&
                     corvane_interface_archives_model_archive_save(copy.get(), error.out());
        corvane_interface_archives_model_archive_close(copy.get(), nullptr);
        if (!saved) {
            g_remove(path.get());
            path.reset();
        }
    }
    if (!path) {
        main_log(LogLevel::Error, _("Failed to save model: %s"), error ? error->message : "");
        g_task_return_pointer(task, g_strdup(""), g_free);
    } else {
        g_task_return_pointer(task, g_strdup(path.get()), g_free);
    }
    g_object_unref(task);
}

gchar* backup_finish(CorvaneInterfaceContractsIRecoverable*, GAsyncResult* result) {
    auto* path = static_cast<gchar*>(g_task_propagate_pointer(G_TASK(result), nullptr));
    return path ? path : g_strdup("");
}

// Loads the copy under the title the page had, with the modified mark it was backed up with. The
// task ends when the copy has been read (off the main thread) or could not be.
void restore(CorvaneInterfaceContractsIRecoverable* recoverable, const gchar* path, gboolean dirty,
             GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = SELF(recoverable);
    auto* p = priv(self);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    std::string title = corvane::str_or(panel_widget_get_title(PANEL_WIDGET(self)));
    p->restoring = true;
    p->restore_loaded = false;
    corvane::model::diagram_load(self->diagram, path, [task, title, dirty](const GError* error) {
        auto* self = SELF(g_task_get_source_object(task));
        auto* p = priv(self);
        p->restoring = false;
        // Stopped (the page closed, or another file opened in its place): the page is not touched.
        if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_task_return_boolean(task, FALSE);
            g_object_unref(task);
            return;
        }
        if (p->restore_loaded) p->restored = true;
        if (error) show_error(self, _("Failed to load model: %s"), error->message);
        panel_widget_set_title(PANEL_WIDGET(self), title.c_str());
        mark_modified(self, dirty);
        g_task_return_boolean(task, p->restore_loaded);
        g_object_unref(task);
    });
}

gboolean restore_finish(CorvaneInterfaceContractsIRecoverable*, GAsyncResult* result) {
    return g_task_propagate_boolean(G_TASK(result), nullptr);
}

}  // namespace

static void irecoverable_init(CorvaneInterfaceContractsIRecoverableInterface* iface) {
    iface->backup = backup;
    iface->backup_finish = backup_finish;
    iface->restore = restore;
    iface->restore_finish = restore_finish;
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = SELF(obj);
    switch (id) {
    case PROP_FILENAME: g_value_set_string(value, corvane_interface_objects_model_view_get_filename(self)); break;
    case PROP_DIAGRAM: g_value_set_object(value, self->diagram); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_FILENAME: corvane_interface_objects_model_view_set_filename(SELF(obj), g_value_get_string(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// The page going away closes its model file (the work folder beside it goes). It happens before
// the template lets go of the diagram.
static void dispose(GObject* obj) {
    auto* self = SELF(obj);
    std::erase(live_pages(), self);
    if (self->diagram) corvane_interface_model_diagram_close(self->diagram);
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW);
    G_OBJECT_CLASS(corvane_interface_objects_model_view_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_model_view_parent_class)->finalize(obj);
}

static void corvane_interface_objects_model_view_class_init(CorvaneInterfaceObjectsModelViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* sc = CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass);
    sc->save = real_save;
    sc->closing = real_closing;
    sc->save_finish = real_save_finish;

    props[PROP_FILENAME] = g_param_spec_string("filename", nullptr, nullptr, "",
                                               GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    props[PROP_DIAGRAM] = g_param_spec_object("diagram", nullptr, nullptr, CORVANE_INTERFACE_MODEL_TYPE_DIAGRAM,
                                              GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);

    auto* wc = GTK_WIDGET_CLASS(klass);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    g_type_ensure(CORVANE_INTERFACE_MODEL_TYPE_DIAGRAM);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Model/model.ui");
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsModelView, toolbar);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsModelView, diagram);
    gtk_widget_class_bind_template_callback(wc, model_changed_handler);
    gtk_widget_class_bind_template_callback(wc, file_changed_handler);
}

static void corvane_interface_objects_model_view_init(CorvaneInterfaceObjectsModelView* self) {
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_widgets_toolbar_set_style(p->toolbar, CORVANE_INTERFACE_WIDGETS_TOOLBAR_STYLE_ICON);
    gtk_widget_set_focus_on_click(GTK_WIDGET(self), TRUE);
    g_signal_connect_object(self->diagram, "notify::filename", G_CALLBACK(diagram_filename_notified), self, GConnectFlags(0));
    g_signal_connect_object(self->diagram, "notify::loading", G_CALLBACK(diagram_loading_notified), self, GConnectFlags(0));
    gtk_widget_grab_focus(GTK_WIDGET(self->diagram));
    live_pages().push_back(self);
}

CorvaneInterfaceObjectsModelView* corvane_interface_objects_model_view_new(void) {
    return SELF(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW));
}

const gchar* corvane_interface_objects_model_view_get_filename(CorvaneInterfaceObjectsModelView* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(self), nullptr);
    return corvane_interface_model_diagram_get_filename(self->diagram);
}

void corvane_interface_objects_model_view_set_filename(CorvaneInterfaceObjectsModelView* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(self));
    // The diagram's notification is passed on as this page's.
    corvane_interface_model_diagram_set_filename(self->diagram, value);
}

void corvane_interface_objects_model_view_open_file(CorvaneInterfaceObjectsModelView* self, const gchar* path) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(self));
    g_return_if_fail(path != NULL);
    corvane_interface_model_diagram_load_from_file(self->diagram, path);
}

void corvane_interface_objects_model_view_save_model_async(CorvaneInterfaceObjectsModelView* self,
                                                           GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(self));
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_objects_model_view_save_model_async));
    save_page(self, task);
}

gboolean corvane_interface_objects_model_view_save_model_finish(CorvaneInterfaceObjectsModelView* self,
                                                                GAsyncResult* result, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(self), FALSE);
    g_return_val_if_fail(g_task_is_valid(result, self), FALSE);
    return g_task_propagate_boolean(G_TASK(result), error);
}

void corvane_interface_objects_model_view_save_model(CorvaneInterfaceObjectsModelView* self) {
    corvane_interface_objects_model_view_save_model_async(self, nullptr, nullptr);
}

namespace {

void open_dialog(Self* self) { corvane::model::open_model_dialog(self->diagram, {}); }

}  // namespace

void corvane_interface_objects_model_view_open_model(CorvaneInterfaceObjectsModelView* self) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(self));
    if (!panel_widget_get_modified(PANEL_WIDGET(self))) {
        open_dialog(self);
        return;
    }
    // Another model takes this page's place: its unsaved changes are saved, dropped or kept as the
    // user says.
    auto alert = corvane::adopt(corvane_interface_compat_alert_dialog_new(_("Save changes to this model?")));
    corvane_interface_compat_alert_dialog_set_detail(
        alert.get(), _("Opening another model replaces this one. Its changes are lost if you don't save them."));
    const gchar* buttons[] = {_("Cancel"), _("Don't save"), _("Save"), nullptr};
    corvane_interface_compat_alert_dialog_set_buttons(alert.get(), buttons);
    corvane_interface_compat_alert_dialog_set_cancel_button(alert.get(), 0);
    corvane_interface_compat_alert_dialog_set_default_button(alert.get(), 2);
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    corvane_interface_compat_alert_dialog_choose(
        alert.get(), GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto keep = corvane::adopt(SELF(data));
            const int answer = corvane_interface_compat_alert_dialog_choose_finish(CORVANE_INTERFACE_COMPAT_ALERT_DIALOG(source),
                                                                                   result, nullptr);
            if (answer == 1) {
                open_dialog(keep.get());
            } else if (answer == 2) {
                corvane_interface_objects_model_view_save_model_async(
                    keep.get(),
                    [](GObject* page, GAsyncResult* saved, gpointer) {
                        auto* view = SELF(page);
                        if (corvane_interface_objects_model_view_save_model_finish(view, saved, nullptr)) open_dialog(view);
                    },
                    nullptr);
            }
        },
        g_object_ref(self));
}

CorvaneInterfaceObjectsModelView* corvane::model::page_of_file(const char* path, CorvaneInterfaceObjectsModelView* except) {
    for (Self* page : live_pages()) {
        if (page == except || !page->diagram) continue;
        // Only a page in a window stands for its file to the user.
        if (!gtk_widget_get_root(GTK_WIDGET(page))) continue;
        if (same_file(path, corvane_interface_model_diagram_get_filename(page->diagram)) ||
            (corvane::model::diagram_loading(page->diagram) && !priv(page)->restoring &&
             same_file(path, corvane::model::diagram_loading_path(page->diagram))))
            return page;
    }
    return nullptr;
}

void corvane::model::bring_forward(CorvaneInterfaceObjectsModelView* page) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(page));
    GtkWidget* widget = GTK_WIDGET(page);
    // The workspace tab that holds the page, then the page in its frame.
    if (GtkWidget* tabs = gtk_widget_get_ancestor(widget, ADW_TYPE_TAB_VIEW)) {
        AdwTabView* view = ADW_TAB_VIEW(tabs);
        for (int i = 0, n = adw_tab_view_get_n_pages(view); i < n; i++) {
            AdwTabPage* tab = adw_tab_view_get_nth_page(view, i);
            GtkWidget* child = adw_tab_page_get_child(tab);
            if (child == widget || gtk_widget_is_ancestor(widget, child)) {
                adw_tab_view_set_selected_page(view, tab);
                break;
            }
        }
    }
    panel_widget_raise(PANEL_WIDGET(page));
    if (GtkRoot* root = gtk_widget_get_root(widget); GTK_IS_WINDOW(root)) gtk_window_present(GTK_WINDOW(root));
    gtk_widget_grab_focus(GTK_WIDGET(page->diagram));
}
