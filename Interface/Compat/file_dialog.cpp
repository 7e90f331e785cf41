/*
 * Lets a caller ask the user for a file to open, a file to save or a folder through one
 * asynchronous API, whichever side of GTK 4.10 the build is on. A GObject keeps the settings, and
 * its setters notify only on a real change. Each request reads those settings into a fresh GTK
 * dialog: a GtkFileChooserNative before 4.10, a GtkFileDialog from 4.10 on. The answer travels
 * through a GTask whose source is the settings object, and the caller collects it with the
 * matching finish function. On the older path three events race to answer (a response, a
 * cancellation, the end of the dialog), and a `done` flag lets only the first one through.
 */
#include "Interface/Compat/file_dialog.hpp"

#include <glib/gi18n-lib.h>
#include <string>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Compat/alert_dialog.hpp"

using corvane::Ref;

// The instance holds only the parent, which must come first for GObject casts to work; the C++
// state is in the private struct.
struct _CorvaneInterfaceCompatFileDialog {
    GObject parent_instance;
};

// The settings are read when a request starts, so changing a field here does not alter a dialog
// that is already open. An empty accept label or initial name means "not set", and GTK's own
// default is then left in place.
struct CorvaneInterfaceCompatFileDialogPrivate {
    std::string title;
    std::string accept_label;
    std::string initial_name;
    // Must agree with the TRUE in the "modal" param spec: GObject does not apply a spec's default
    // to a property that is not a construct one.
    bool modal = true;
    Ref<GFile> initial_folder;
    // The caller's list model itself, not a copy of its items.
    Ref<GListModel> filters;
    // Need not be among `filters`.
    Ref<GtkFileFilter> default_filter;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceCompatFileDialog, corvane_interface_compat_file_dialog, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceCompatFileDialog, corvane_interface_compat_file_dialog)

namespace {

// Ids start at 1 because GObject reserves 0; `props` is indexed by the same ids, so its slot 0
// stays NULL as g_object_class_install_properties expects.
enum { PROP_0, PROP_TITLE, PROP_ACCEPT_LABEL, PROP_MODAL, PROP_INITIAL_FOLDER, PROP_INITIAL_NAME, PROP_FILTERS,
       PROP_DEFAULT_FILTER, N_PROPS };
GParamSpec* props[N_PROPS];

// Stores the string and notifies, or returns false without notifying when the text is the same.
// The value is copied into `v` before the field changes, so a pointer obtained from the matching
// getter may be passed back in. The field is written before the notification, so handlers already
// read the new text.
bool set_string(CorvaneInterfaceCompatFileDialog* self, std::string& field, const gchar* value, int prop) {
    std::string v = corvane::str_or(value);
    if (v == field) return false;
    field = std::move(v);
    g_object_notify_by_pspec(G_OBJECT(self), props[prop]);
    return true;
}

#if !GTK_CHECK_VERSION(4, 10, 0)
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
struct Pending {
    // Keeps the task at hand until the answer; the task in turn holds references to the settings
    // object and the cancellable.
    Ref<GTask> task;
    // 0 means that no handler is connected, so there is nothing to disconnect.
    gulong cancel_id = 0;
    // Set by the first answer. It also guards the dialog's in-flight reference: whoever answers
    // first is the one that drops it.
    bool done = false;
};

// The pending choice rides on its native dialog (a GTK object we do not subclass), so it lives
// exactly as long as the dialog: the one key, and the one setter and getter of it.
constexpr const char* kPendingKey = "corvane-file-pending";
// `gone` runs when the dialog is finalized, or if the key were set again.
void set_pending(GtkNativeDialog* native, Pending* p, GDestroyNotify gone) { g_object_set_data_full(G_OBJECT(native), kPendingKey, p, gone); }
Pending* pending_of(gpointer native) { return static_cast<Pending*>(g_object_get_data(G_OBJECT(native), kPendingKey)); }

// Answers the task once; the first caller wins. `file` and `error` are handed over to the task, so
// the caller must not release them after an accepted answer.
void finish(Pending* p, GFile* file, GError* error) {
    if (p->done) return;
    // Set before the task returns, because GTask may run the user's callback directly inside
    // g_task_return_*, and that callback could lead back here.
    p->done = true;
    // g_cancellable_disconnect waits for a running "cancelled" handler to end, so this must not be
    // called from within that handler: it would wait for itself. The handler in `run` therefore
    // only queues an idle.
    if (p->cancel_id) g_cancellable_disconnect(g_task_get_cancellable(p->task.get()), p->cancel_id);
    p->cancel_id = 0;
    if (error) g_task_return_error(p->task.get(), error);
    else g_task_return_pointer(p->task.get(), file, g_object_unref);
}

// Builds, wires up and shows one native dialog. Ownership is a chain: the in-flight reference
// keeps the dialog alive, the dialog owns `p`, and `p` holds the task. Dropping the in-flight
// reference once after the answer takes the whole chain down.
void run(CorvaneInterfaceCompatFileDialog* self, GtkWindow* parent, GtkFileChooserAction action,
         GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data, gpointer tag) {
    auto* d = priv(self);
    auto* p = new Pending;
    p->task = corvane::adopt(g_task_new(self, cancellable, callback, user_data));
    g_task_set_source_tag(p->task.get(), tag);
    g_task_set_check_cancellable(p->task.get(), FALSE);  // a cancellation is reported in our own domain
    if (g_cancellable_is_cancelled(cancellable)) {
        // No dialog is built for a request that is cancelled beforehand. The task was created in
        // this same turn of the main loop, so GTask delays the callback to a later one and the
        // caller is not re-entered from here.
        finish(p, nullptr, g_error_new_literal(CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                               CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_CANCELLED, "Cancelled by application"));
        // No dialog owns `p` yet, so it is deleted by hand.
        delete p;
        return;
    }
    // NULL makes GTK use its default label for the action; an empty string would be taken as the
    // label itself.
    const char* accept = d->accept_label.empty() ? nullptr : d->accept_label.c_str();
    // The dialog's own reference is the one "in flight": dropped once it has answered.
    GtkFileChooserNative* native = gtk_file_chooser_native_new(d->title.c_str(), parent, action, accept, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), d->modal);
    if (d->filters) {
        guint n = g_list_model_get_n_items(d->filters.get());
        for (guint i = 0; i < n; i++) {
            // g_list_model_get_item returns a new reference, hence `adopt` and not `retain`.
            auto f = corvane::adopt(static_cast<GObject*>(g_list_model_get_item(d->filters.get(), i)));
            // The model may hold objects of another type; those are skipped.
            if (GTK_IS_FILE_FILTER(f.get())) gtk_file_chooser_add_filter(chooser, GTK_FILE_FILTER(f.get()));
        }
    }
    if (d->default_filter) {
        // The chooser has to know a filter before it can be selected, so a default outside the
        // list is added first. With filters A and B and default C, the user is offered A, B, C
        // with C selected; with default B, `listed` becomes true at index 1 and nothing is added
        // twice. Filters are compared by identity, not by name or pattern.
        bool listed = false;
        if (d->filters) {
            guint n = g_list_model_get_n_items(d->filters.get());
            for (guint i = 0; i < n && !listed; i++) {
                auto f = corvane::adopt(static_cast<GObject*>(g_list_model_get_item(d->filters.get(), i)));
                listed = f.get() == G_OBJECT(d->default_filter.get());
            }
        }
        if (!listed) gtk_file_chooser_add_filter(chooser, d->default_filter.get());
        gtk_file_chooser_set_filter(chooser, d->default_filter.get());
    }
    // The NULL error argument means that a folder GTK cannot use is not reported, and the dialog
    // still opens.
    if (d->initial_folder) gtk_file_chooser_set_current_folder(chooser, d->initial_folder.get(), nullptr);
    // A suggested name makes sense to the chooser only when saving, so it is left out for the
    // other actions.
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE && !d->initial_name.empty())
        gtk_file_chooser_set_current_name(chooser, d->initial_name.c_str());

    // `p` lives as long as the native dialog object.
    set_pending(GTK_NATIVE_DIALOG(native), p, [](gpointer data) {
        // Runs as the dialog is finalized. If nothing has answered by then, the task is completed
        // here, so the caller's callback still runs instead of waiting forever.
        auto* p = static_cast<Pending*>(data);
        finish(p, nullptr, g_error_new_literal(CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                               CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED, "The dialog went away"));
        delete p;
    });
    corvane::on(native, "response", [p](GtkNativeDialog* native, int response) {
        // A dialog answers once: a second response (a button pressed again before the dialog went
        // away) must not drop the in-flight reference a second time.
        if (p->done) return;
        // gtk_file_chooser_get_file returns a new reference, which `finish` passes on to the task.
        if (response == GTK_RESPONSE_ACCEPT) {
            GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(native));
            if (file) finish(p, file, nullptr);
            else finish(p, nullptr, g_error_new_literal(CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                                        CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED, "No file chosen"));
        } else {
            // Any response other than ACCEPT counts as a dismissal, closing the window included.
            finish(p, nullptr, g_error_new_literal(CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                                   CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_DISMISSED, "Dismissed by user"));
        }
        // Drop the in-flight reference once the dialog is done with its own emission.
        g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer n) -> gboolean {
            // This may be the last reference, and with it `p` is freed too, so nothing may use
            // either afterwards.
            g_object_unref(n);
            return G_SOURCE_REMOVE;
        }, native, nullptr);
    });
    if (cancellable) {
        // If the cancellable fired after the check at the top, g_cancellable_connect calls the
        // handler at once and returns 0. `cancel_id` then stays 0, `finish` has nothing to
        // disconnect, and the queued idle still answers the request.
        p->cancel_id = g_cancellable_connect(cancellable, G_CALLBACK(+[](GCancellable*, gpointer native) {
            // Runs on the cancelling thread; the dialog is closed on the main loop.
            g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer n) -> gboolean {
                // The idle holds its own reference, so the dialog and its `p` are still there even
                // if a response came in between and dropped the in-flight one. In that case `done`
                // is set and nothing more happens.
                auto* p = pending_of(n);
                if (p && !p->done) {
                    finish(p, nullptr, g_error_new_literal(CORVANE_INTERFACE_COMPAT_DIALOG_ERROR,
                                                           CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_CANCELLED,
                                                           "Cancelled by application"));
                    // Hiding a native dialog from code emits no "response", so the in-flight
                    // reference has to be dropped here and not by the response handler.
                    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(n));
                    // The dialog outlives this call, since the idle's own reference goes only
                    // after the callback has returned.
                    g_object_unref(n);  // the in-flight reference
                }
                return G_SOURCE_REMOVE;
            }, g_object_ref(native), g_object_unref);
        }), native, nullptr);
    }
    // Shown last, once the pending data and the handlers are in place to receive an answer.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}
G_GNUC_END_IGNORE_DEPRECATIONS
#else
GtkFileDialog* build_real(CorvaneInterfaceCompatFileDialog* self) {
    auto* d = priv(self);
    GtkFileDialog* fd = gtk_file_dialog_new();
    gtk_file_dialog_set_title(fd, d->title.c_str());
    if (!d->accept_label.empty()) gtk_file_dialog_set_accept_label(fd, d->accept_label.c_str());
    gtk_file_dialog_set_modal(fd, d->modal);
    if (d->initial_folder) gtk_file_dialog_set_initial_folder(fd, d->initial_folder.get());
    if (!d->initial_name.empty()) gtk_file_dialog_set_initial_name(fd, d->initial_name.c_str());
    if (d->filters) gtk_file_dialog_set_filters(fd, d->filters.get());
    if (d->default_filter) gtk_file_dialog_set_default_filter(fd, d->default_filter.get());
    return fd;
}

using RealFinish = GFile* (*)(GtkFileDialog*, GAsyncResult*, GError**);
// Passes GTK's answer on to our task. The finish function is a template argument because a
// GAsyncReadyCallback has a single data pointer, and that already carries the task.
template <RealFinish F> void real_done(GObject* src, GAsyncResult* res, gpointer data) {
    // Takes over the reference that g_task_new gave to the function that started the request.
    auto task = corvane::adopt(static_cast<GTask*>(data));
    GError* error = nullptr;
    GFile* file = F(GTK_FILE_DIALOG(src), res, &error);
    if (error) {
        // Moves the error into our domain with its number unchanged, which works because the
        // dialog codes are the same on both sides: GTK's DISMISSED, 2, becomes our DISMISSED, 2.
        // The "%s" keeps a percent sign in the message from being read as a format.
        g_task_return_new_error(task.get(), CORVANE_INTERFACE_COMPAT_DIALOG_ERROR, error->code, "%s", error->message);
        g_error_free(error);
    } else {
        g_task_return_pointer(task.get(), file, g_object_unref);
    }
    // Drops the reference made by `build_real`; `src` is that GtkFileDialog.
    g_object_unref(src);
}
#endif

// Shared by the three finish functions. `result` must come from a request made on this same
// object, or NULL is returned with a critical warning and `error` left unset. The file's reference
// passes to the caller, so a result can be collected only once.
GFile* finish_file(CorvaneInterfaceCompatFileDialog* self, GAsyncResult* result, GError** error) {
    g_return_val_if_fail(g_task_is_valid(result, self), nullptr);
    return static_cast<GFile*>(g_task_propagate_pointer(G_TASK(result), error));
}

}  // namespace

// Goes through the public setters, so that g_object_set and a direct call share the same
// comparison and notification. The cast macros let a NULL object through.
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_COMPAT_FILE_DIALOG(obj);
    switch (id) {
    case PROP_TITLE: corvane_interface_compat_file_dialog_set_title(self, g_value_get_string(value)); break;
    case PROP_ACCEPT_LABEL: corvane_interface_compat_file_dialog_set_accept_label(self, g_value_get_string(value)); break;
    case PROP_MODAL: corvane_interface_compat_file_dialog_set_modal(self, g_value_get_boolean(value)); break;
    case PROP_INITIAL_FOLDER:
        corvane_interface_compat_file_dialog_set_initial_folder(self, G_FILE(g_value_get_object(value)));
        break;
    case PROP_INITIAL_NAME: corvane_interface_compat_file_dialog_set_initial_name(self, g_value_get_string(value)); break;
    case PROP_FILTERS:
        corvane_interface_compat_file_dialog_set_filters(self, G_LIST_MODEL(g_value_get_object(value)));
        break;
    case PROP_DEFAULT_FILTER:
        corvane_interface_compat_file_dialog_set_default_filter(self, GTK_FILE_FILTER(g_value_get_object(value)));
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// The GValue gets its own copy of a string and its own reference to an object. An unset string
// reads as "", not NULL.
static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* d = priv(CORVANE_INTERFACE_COMPAT_FILE_DIALOG(obj));
    switch (id) {
    case PROP_TITLE: g_value_set_string(value, d->title.c_str()); break;
    case PROP_ACCEPT_LABEL: g_value_set_string(value, d->accept_label.c_str()); break;
    case PROP_MODAL: g_value_set_boolean(value, d->modal); break;
    case PROP_INITIAL_FOLDER: g_value_set_object(value, d->initial_folder.get()); break;
    case PROP_INITIAL_NAME: g_value_set_string(value, d->initial_name.c_str()); break;
    case PROP_FILTERS: g_value_set_object(value, d->filters.get()); break;
    case PROP_DEFAULT_FILTER: g_value_set_object(value, d->default_filter.get()); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void finalize(GObject* obj) {
    // Must come before the parent's finalize: it ends the life of the C++ members, whose memory
    // belongs to the instance and goes with it.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_COMPAT_FILE_DIALOG(obj)));
    G_OBJECT_CLASS(corvane_interface_compat_file_dialog_parent_class)->finalize(obj);
}

static void corvane_interface_compat_file_dialog_class_init(CorvaneInterfaceCompatFileDialogClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->set_property = set_property;
    oc->get_property = get_property;
    oc->finalize = finalize;
    // EXPLICIT_NOTIFY stops g_object_set from emitting "notify" by itself. The setters do it, so
    // assigning an equal value stays silent.
    const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_TITLE] = g_param_spec_string("title", nullptr, nullptr, "", rw);
    props[PROP_ACCEPT_LABEL] = g_param_spec_string("accept-label", nullptr, nullptr, "", rw);
    props[PROP_MODAL] = g_param_spec_boolean("modal", nullptr, nullptr, TRUE, rw);
    props[PROP_INITIAL_FOLDER] = g_param_spec_object("initial-folder", nullptr, nullptr, G_TYPE_FILE, rw);
    props[PROP_INITIAL_NAME] = g_param_spec_string("initial-name", nullptr, nullptr, "", rw);
    props[PROP_FILTERS] = g_param_spec_object("filters", nullptr, nullptr, G_TYPE_LIST_MODEL, rw);
    props[PROP_DEFAULT_FILTER] = g_param_spec_object("default-filter", nullptr, nullptr, GTK_TYPE_FILE_FILTER, rw);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_compat_file_dialog_init(CorvaneInterfaceCompatFileDialog* self) {
    // GObject hands out zeroed memory and runs no C++ constructors, so the strings and references
    // must be constructed before anything touches them. Instance init runs ahead of any property
    // being set.
    corvane::priv_construct(priv(self));
}

CorvaneInterfaceCompatFileDialog* corvane_interface_compat_file_dialog_new(void) {
    return CORVANE_INTERFACE_COMPAT_FILE_DIALOG(g_object_new(CORVANE_INTERFACE_COMPAT_TYPE_FILE_DIALOG, nullptr));
}

// The pointer belongs to the dialog object and holds until the title changes or the object is
// finalized; copy it to keep it longer. The other string getters work the same way.
const gchar* corvane_interface_compat_file_dialog_get_title(CorvaneInterfaceCompatFileDialog* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->title.c_str();
}
void corvane_interface_compat_file_dialog_set_title(CorvaneInterfaceCompatFileDialog* self, const gchar* title) {
    g_return_if_fail(self != NULL);
    set_string(self, priv(self)->title, title, PROP_TITLE);
}
const gchar* corvane_interface_compat_file_dialog_get_accept_label(CorvaneInterfaceCompatFileDialog* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->accept_label.c_str();
}
void corvane_interface_compat_file_dialog_set_accept_label(CorvaneInterfaceCompatFileDialog* self, const gchar* label) {
    g_return_if_fail(self != NULL);
    set_string(self, priv(self)->accept_label, label, PROP_ACCEPT_LABEL);
}
gboolean corvane_interface_compat_file_dialog_get_modal(CorvaneInterfaceCompatFileDialog* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return priv(self)->modal;
}
void corvane_interface_compat_file_dialog_set_modal(CorvaneInterfaceCompatFileDialog* self, gboolean modal) {
    g_return_if_fail(self != NULL);
    // A gboolean is an int, so it is reduced to a bool before comparing: with modal already true,
    // a value of 2 counts as equal and causes no notification.
    if (priv(self)->modal == bool(modal)) return;
    priv(self)->modal = modal;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_MODAL]);
}
// Borrowed, like the other object getters: the caller takes a reference if it needs to keep the
// result.
GFile* corvane_interface_compat_file_dialog_get_initial_folder(CorvaneInterfaceCompatFileDialog* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->initial_folder.get();
}
void corvane_interface_compat_file_dialog_set_initial_folder(CorvaneInterfaceCompatFileDialog* self, GFile* folder) {
    g_return_if_fail(self != NULL);
    auto* d = priv(self);
    if (d->initial_folder.get() == folder) return;
    // Two GFile objects can name the same place, which is no change. g_file_equal needs two real
    // files, hence the checks before it.
    if (folder && d->initial_folder && g_file_equal(folder, d->initial_folder.get())) return;
    d->initial_folder = corvane::retain(folder);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_INITIAL_FOLDER]);
}
const gchar* corvane_interface_compat_file_dialog_get_initial_name(CorvaneInterfaceCompatFileDialog* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->initial_name.c_str();
}
void corvane_interface_compat_file_dialog_set_initial_name(CorvaneInterfaceCompatFileDialog* self, const gchar* name) {
    g_return_if_fail(self != NULL);
    set_string(self, priv(self)->initial_name, name, PROP_INITIAL_NAME);
}
GListModel* corvane_interface_compat_file_dialog_get_filters(CorvaneInterfaceCompatFileDialog* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->filters.get();
}
// Compares the model's identity only: adding items to the list already set does not notify, but
// the next request will see them.
void corvane_interface_compat_file_dialog_set_filters(CorvaneInterfaceCompatFileDialog* self, GListModel* filters) {
    g_return_if_fail(self != NULL);
    if (priv(self)->filters.get() == filters) return;
    priv(self)->filters = corvane::retain(filters);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_FILTERS]);
}
GtkFileFilter* corvane_interface_compat_file_dialog_get_default_filter(CorvaneInterfaceCompatFileDialog* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->default_filter.get();
}
void corvane_interface_compat_file_dialog_set_default_filter(CorvaneInterfaceCompatFileDialog* self,
                                                             GtkFileFilter* filter) {
    g_return_if_fail(self != NULL);
    if (priv(self)->default_filter.get() == filter) return;
    priv(self)->default_filter = corvane::retain(filter);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_DEFAULT_FILTER]);
}

#if !GTK_CHECK_VERSION(4, 10, 0)
// This and its two siblings differ in the chooser action and in the tag, the function's own
// address, which marks the task with the call that started it.
void corvane_interface_compat_file_dialog_open(CorvaneInterfaceCompatFileDialog* self, GtkWindow* parent,
                                               GCancellable* cancellable, GAsyncReadyCallback callback,
                                               gpointer user_data) {
    g_return_if_fail(self != NULL);
    run(self, parent, GTK_FILE_CHOOSER_ACTION_OPEN, cancellable, callback, user_data,
        reinterpret_cast<gpointer>(corvane_interface_compat_file_dialog_open));
}
void corvane_interface_compat_file_dialog_save(CorvaneInterfaceCompatFileDialog* self, GtkWindow* parent,
                                               GCancellable* cancellable, GAsyncReadyCallback callback,
                                               gpointer user_data) {
    g_return_if_fail(self != NULL);
    run(self, parent, GTK_FILE_CHOOSER_ACTION_SAVE, cancellable, callback, user_data,
        reinterpret_cast<gpointer>(corvane_interface_compat_file_dialog_save));
}
void corvane_interface_compat_file_dialog_select_folder(CorvaneInterfaceCompatFileDialog* self, GtkWindow* parent,
                                                        GCancellable* cancellable, GAsyncReadyCallback callback,
                                                        gpointer user_data) {
    g_return_if_fail(self != NULL);
    run(self, parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, cancellable, callback, user_data,
        reinterpret_cast<gpointer>(corvane_interface_compat_file_dialog_select_folder));
}
#else
// The task's only reference held here travels as user data to `real_done`, which releases it. The
// task keeps `self` alive until the answer arrives, so the caller may drop its own reference
// meanwhile.
void corvane_interface_compat_file_dialog_open(CorvaneInterfaceCompatFileDialog* self, GtkWindow* parent,
                                               GCancellable* cancellable, GAsyncReadyCallback callback,
                                               gpointer user_data) {
    g_return_if_fail(self != NULL);
    GTask* task = g_task_new(self, cancellable, callback, user_data);
    gtk_file_dialog_open(build_real(self), parent, cancellable, real_done<gtk_file_dialog_open_finish>, task);
}
void corvane_interface_compat_file_dialog_save(CorvaneInterfaceCompatFileDialog* self, GtkWindow* parent,
                                               GCancellable* cancellable, GAsyncReadyCallback callback,
                                               gpointer user_data) {
    g_return_if_fail(self != NULL);
    GTask* task = g_task_new(self, cancellable, callback, user_data);
    gtk_file_dialog_save(build_real(self), parent, cancellable, real_done<gtk_file_dialog_save_finish>, task);
}
void corvane_interface_compat_file_dialog_select_folder(CorvaneInterfaceCompatFileDialog* self, GtkWindow* parent,
                                                        GCancellable* cancellable, GAsyncReadyCallback callback,
                                                        gpointer user_data) {
    g_return_if_fail(self != NULL);
    GTask* task = g_task_new(self, cancellable, callback, user_data);
    gtk_file_dialog_select_folder(build_real(self), parent, cancellable,
                                  real_done<gtk_file_dialog_select_folder_finish>, task);
}
#endif

GFile* corvane_interface_compat_file_dialog_open_finish(CorvaneInterfaceCompatFileDialog* self, GAsyncResult* result,
                                                        GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    return finish_file(self, result, error);
}
// The returned GFile only names the chosen place; nothing here creates or writes the file.
GFile* corvane_interface_compat_file_dialog_save_finish(CorvaneInterfaceCompatFileDialog* self, GAsyncResult* result,
                                                        GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    return finish_file(self, result, error);
}
GFile* corvane_interface_compat_file_dialog_select_folder_finish(CorvaneInterfaceCompatFileDialog* self,
                                                                 GAsyncResult* result, GError** error) {
    g_return_val_if_fail(self != NULL, nullptr);
    return finish_file(self, result, error);
}
