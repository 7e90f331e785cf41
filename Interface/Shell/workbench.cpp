/*
 * Runs the main window, which shows either a start page or a tab view of workspaces, with one
 * stack for the header and one for the content switched together. Initializing restores the saved
 * size, state and styles, then leaves the start page's work to an idle turn. New workspaces enter
 * a private list and a tab; their "closed" signal takes them off the list. A close request goes
 * through open transactions, then unsaved work, then a chain of asynchronous layout saves that
 * ends by destroying the window. The closing flag holds off further requests while one of these
 * stages runs.
 */
#include "Interface/Shell/workbench.hpp"
#include "Interface/Shell/open_transactions.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Dialogs/message_box.hpp"

#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Common/main_loop.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Compat/panel_frame.hpp"
#include "Interface/Business/subscribe_updater.hpp"
#include "Interface/Extensions/extension_manager.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "Interface/Starter/advertise_view.hpp"
#include "Interface/Starter/home_view.hpp"
#include "Interface/Starter/starter_view.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/workspace.hpp"
#include "Providers/Contracts/profile_file.hpp"

using corvane::Ref;

// The pointers after the parent are template children that class_init binds by field name. They
// are valid from gtk_widget_init_template until dispose releases the template, and are borrowed,
// not owned.
struct _CorvaneInterfaceWorkbench {
    AdwApplicationWindow parent_instance;
    AdwToastOverlay* view_toast;
    GtkWindowHandle* header;
    GtkStack* head_stack;
    AdwWindowTitle* window_title;
    GtkStack* view_stack;
    CorvaneInterfaceStarterStarterView* view_starter;
    AdwTabView* view_client;
};

// Holds C++ members, which the zeroed memory of a GObject does not construct. The instance init
// therefore calls priv_construct, and finalize calls priv_destroy to run the destructors.
struct CorvaneInterfaceWorkbenchPrivate {
    Ref<GtkCssProvider> style;             // the title-bar style
    Ref<GtkCssProvider> stylesheet;        // the user stylesheet
    // A counted reference, so the page stays a valid object even if it is closed while its menu is
    // open.
    Ref<AdwTabPage> menu_page;             // the page whose tab menu is open
    // Each entry owns a reference. create_workspace adds it, the "closed" handler drops it, and
    // dispose clears what is left.
    std::vector<Ref<GObject>> workspaces;  // IWorkspace, in creation order
    // Goes back to false when the user stays or the transactions are settled. Once
    // shutdown_sequence has started, it stays true.
    bool closing = false;                  // a close question or the shutdown sequence is running
    // Source id of the delayed update check, 0 while none is pending.
    guint update_timer = 0;
};

namespace {
enum { PROP_0, PROP_WINDOW, PROP_STARTER, PROP_TABS, PROP_IS_WORK_VIEW, PROP_WORKSPACE, N_PROPS };
// Lower bounds for the size both when it is stored and when it is restored.
constexpr int kMinWidth = 960;
constexpr int kMinHeight = 600;
// Application priority outranks the theme and the desktop settings, but still yields to the user's
// own GTK stylesheet.
constexpr guint kStylePriority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION;
}  // namespace

static void iworkbench_init(CorvaneInterfaceContractsIdeIWorkbenchInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceWorkbench, corvane_interface_workbench, ADW_TYPE_APPLICATION_WINDOW,
                              G_ADD_PRIVATE(CorvaneInterfaceWorkbench)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKBENCH, iworkbench_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceWorkbench, corvane_interface_workbench)

namespace {

// Settings of the general group, read and written by property name; a missing group or key gives
// the fallback and stores nothing.
template <typename T> T general_get(const char* key, T fallback) {
    GObject* group = corvane::shell::general_settings();
    // Looking the property up first lets an unknown key end quietly; asking GObject for it
    // directly would log a warning.
    GParamSpec* spec = group ? g_object_class_find_property(G_OBJECT_GET_CLASS(group), key) : nullptr;
    if (!spec) return fallback;
    GValue v = G_VALUE_INIT;
    // The value takes the property's own type, so the read needs no conversion. Converting to T is
    // a separate step below.
    g_value_init(&v, spec->value_type);
    g_object_get_property(group, key, &v);
    T out = fallback;
    // A string is taken only from a string property. Any other type leaves the fallback in place.
    if constexpr (std::is_same_v<T, std::string>) {
        if (G_VALUE_HOLDS_STRING(&v)) out = corvane::str_or(g_value_get_string(&v));
    } else {
        GValue t = G_VALUE_INIT;
        // Numbers and enums pass through a 64-bit integer before the cast to T, so one path serves
        // int, int64 and enum properties. When GLib knows no transform between the types, the
        // fallback stays.
        g_value_init(&t, std::is_same_v<T, bool> ? G_TYPE_BOOLEAN : G_TYPE_INT64);
        if (g_value_transform(&v, &t)) {
            if constexpr (std::is_same_v<T, bool>) out = g_value_get_boolean(&t);
            else out = T(g_value_get_int64(&t));
        }
        g_value_unset(&t);
    }
    g_value_unset(&v);
    return out;
}
void general_set_int(const char* key, gint64 value) {
    GObject* group = corvane::shell::general_settings();
    GParamSpec* spec = group ? g_object_class_find_property(G_OBJECT_GET_CLASS(group), key) : nullptr;
    if (!spec) return;
    GValue from = G_VALUE_INIT, to = G_VALUE_INIT;
    g_value_init(&from, G_TYPE_INT64);
    g_value_set_int64(&from, value);
    g_value_init(&to, spec->value_type);
    // The value is converted to the property's type before it is set, for instance from int64 to
    // int. If there is no such transform, the setting keeps its old value.
    if (g_value_transform(&from, &to)) g_object_set_property(group, key, &to);
    g_value_unset(&from);
    g_value_unset(&to);
}
// Returns a new reference that the caller must release, or NULL when the group, the property or
// the stored date is absent.
GDateTime* general_get_datetime(const char* key) {
    GObject* group = corvane::shell::general_settings();
    GParamSpec* spec = group ? g_object_class_find_property(G_OBJECT_GET_CLASS(group), key) : nullptr;
    if (!spec || spec->value_type != G_TYPE_DATE_TIME) return nullptr;
    GDateTime* out = nullptr;
    g_object_get(group, key, &out, nullptr);
    return out;
}
void general_set_datetime(const char* key, GDateTime* value) {
    GObject* group = corvane::shell::general_settings();
    GParamSpec* spec = group ? g_object_class_find_property(G_OBJECT_GET_CLASS(group), key) : nullptr;
    // The type is checked first because g_object_set reads its argument by the property's type. A
    // pointer handed to an integer property would be misread.
    if (spec && spec->value_type == G_TYPE_DATE_TIME) g_object_set(group, key, value, nullptr);
}

// Gives NULL when the window has no application or one of another type, so callers must test the
// result before they ask for the profile or the extensions.
CorvaneInterfaceKApplication* app_of(CorvaneInterfaceWorkbench* self) {
    GtkApplication* app = gtk_window_get_application(GTK_WINDOW(self));
    return CORVANE_INTERFACE_IS_KAPPLICATION(app) ? CORVANE_INTERFACE_KAPPLICATION(app) : nullptr;
}

CorvaneInterfaceContractsIdeIWorkspace* ws(const Ref<GObject>& o) { return CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(o.get()); }

// Runs `step` on each item in turn, each step calling `next` when it is done, then `done`.
void run_in_order(std::vector<Ref<GObject>> items,
                  std::function<void(GObject*, std::function<void()>)> step, std::function<void()> done) {
    // The state lives on the heap and each pending continuation shares it, so it outlasts this
    // function while the steps run asynchronously. A step that drops `next` without calling it
    // ends the chain, and `done` does not run.
    struct Chain {
        std::vector<Ref<GObject>> items;
        size_t index = 0;
        std::function<void(GObject*, std::function<void()>)> step;
        std::function<void()> done;
        static void next(std::shared_ptr<Chain> c) {
            // With two items, the calls see index 0, 1 and then 2, and the third runs `done`. With
            // no items, `done` runs at once, before run_in_order returns.
            if (c->index >= c->items.size()) { c->done(); return; }
            // The index moves on before the step runs, because a step may call `next` before it
            // returns. The bare pointer is good for the whole step, since the chain's vector keeps
            // the reference.
            GObject* item = c->items[c->index++].get();
            c->step(item, [c] { next(c); });
        }
    };
    auto chain = std::make_shared<Chain>();
    chain->items = std::move(items);
    chain->step = std::move(step);
    chain->done = std::move(done);
    Chain::next(chain);
}

// Calls an IWorkspace operation of the form op(self, callback, data) and continues with `then`.
using WorkspaceAsync = void (*)(CorvaneInterfaceContractsIdeIWorkspace*, GAsyncReadyCallback, gpointer);
using WorkspaceFinish = void (*)(CorvaneInterfaceContractsIdeIWorkspace*, GAsyncResult*);
void call_workspace(GObject* item, WorkspaceAsync op, WorkspaceFinish fin, std::function<void()> then) {
    // A capturing closure cannot be a C callback, so the continuation travels through the user
    // data pointer in this struct.
    struct Data { WorkspaceFinish fin; std::function<void()> then; };
    op(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(item),
       [](GObject* source, GAsyncResult* result, gpointer d) {
           // Takes ownership back from the C side, so the struct is freed when the callback ends,
           // after `then` has run.
           std::unique_ptr<Data> data(static_cast<Data*>(d));
           // The finish call comes first, so that the operation is concluded before the
           // continuation looks at the workspace or starts another one.
           data->fin(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(source), result);
           data->then();
       },
       new Data{fin, std::move(then)});
}

// Saves the workspaces that hold unsaved work, in order, and stops at the first that still holds some
// (a page's save failed or was cancelled: that ends the round). `then` gets whether all are saved.
void save_dirty_workspaces(CorvaneInterfaceWorkbench* self, std::function<void(bool)> then) {
    // A separate list with its own references, because a workspace that closes during a save is
    // erased from the window's list.
    std::vector<Ref<GObject>> dirty;
    for (auto& w : priv(self)->workspaces)
        if (corvane_interface_contracts_ide_iworkspace_get_dirty(ws(w))) dirty.push_back(w);
    // Like the chain in run_in_order, but able to stop halfway. If the second of three saves is
    // cancelled, the third is not tried, `then` gets false, and what the first one saved stays
    // saved.
    struct Turn {
        std::vector<Ref<GObject>> items;
        size_t next = 0;
        std::function<void(bool)> then;
        static void step(std::shared_ptr<Turn> turn) {
            // Also reached at once when nothing was dirty, which counts as success.
            if (turn->next >= turn->items.size()) {
                turn->then(true);
                return;
            }
            // `turn` is captured beside the bare pointer and owns the reference that keeps the
            // item alive until the save ends.
            GObject* item = turn->items[turn->next++].get();
            call_workspace(item, corvane_interface_contracts_ide_iworkspace_save, corvane_interface_contracts_ide_iworkspace_save_finish,
                           [turn, item] {
                // The finish function returns nothing, so the dirty flag read afterwards is what
                // tells whether the save went through.
                if (corvane_interface_contracts_ide_iworkspace_get_dirty(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(item))) turn->then(false);
                else step(turn);
            });
        }
    };
    auto turn = std::make_shared<Turn>();
    turn->items = std::move(dirty);
    turn->then = std::move(then);
    Turn::step(turn);
}

bool any_dirty(CorvaneInterfaceWorkbench* self) {
    for (auto& w : priv(self)->workspaces)
        if (corvane_interface_contracts_ide_iworkspace_get_dirty(ws(w))) return true;
    return false;
}

void store_geometry(CorvaneInterfaceWorkbench* self) {
    // The default size follows the user's resizing and is the size the window is restored to;
    // the allocation would leave out the client-side decoration and shrink the window at every
    // start, and a maximized window would come back unmaximized at screen size.
    int width = 0, height = 0;
    gtk_window_get_default_size(GTK_WINDOW(self), &width, &height);
    // A default size of zero or less means that none was set, and the current allocation stands in
    // for it.
    if (width <= 0) width = gtk_widget_get_width(GTK_WIDGET(self));
    if (height <= 0) height = gtk_widget_get_height(GTK_WIDGET(self));
    // A toplevel has no position of its own under GTK 4: it is stored as 0.
    general_set_int("window-left", 0);
    general_set_int("window-top", 0);
    // A window narrower than the minimum is stored at the minimum: 700 wide is written as 960.
    general_set_int("window-width", std::max(width, kMinWidth));
    general_set_int("window-height", std::max(height, kMinHeight));
}

// Tells every page of a workspace that it is leaving.
void pages_closing(GObject* workspace) {
    if (!CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(workspace)) return;
    gint n = 0;
    // The array and a reference to each page belong to the caller, so the loop releases every
    // page, worksheet or not, and the array is freed afterwards.
    auto** pages = corvane_interface_contracts_ide_iworkspace_get_worksheets(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(workspace), &n);
    for (gint i = 0; i < n; i++) {
        if (CORVANE_INTERFACE_OBJECTS_IS_WORKSHEET(pages[i]))
            corvane_interface_objects_worksheet_closing(CORVANE_INTERFACE_OBJECTS_WORKSHEET(pages[i]));
        g_object_unref(pages[i]);
    }
    g_free(pages);
}

// Writes the layouts of the workspaces in work view, closes the connections, writes the snippet
// sets, stores the geometry and destroys the window.
void shutdown_sequence(CorvaneInterfaceWorkbench* self) {
    // The layout saves end on later turns of the main loop. This reference keeps the window alive
    // until the last step has run, whatever else lets go of it.
    auto keep = corvane::retain(self);
    // The chosen workspaces are copied with references, so the chain does not depend on the
    // window's list staying unchanged.
    std::vector<Ref<GObject>> working;
    for (auto& w : priv(self)->workspaces)
        if (corvane_interface_contracts_ide_iworkspace_get_is_work_view(ws(w))) working.push_back(w);
    // Layouts are written one at a time, and the closing steps wait for the last of them. With no
    // workspace in work view, those steps run immediately.
    run_in_order(std::move(working), [](GObject* item, std::function<void()> next) {
        call_workspace(item, corvane_interface_contracts_ide_iworkspace_save_layout,
                       corvane_interface_contracts_ide_iworkspace_save_layout_finish, std::move(next));
    }, [keep] {
        // Every page leaves with the window, as it does when its tab or its workspace closes: what a
        // page keeps open beside the user's files (a model's work folder) goes now.
        for (auto& w : priv(keep.get())->workspaces) pages_closing(w.get());
        // Connections close only after the layouts are written and the pages have been told, so
        // neither step finds them already gone.
        corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
        corvane_interface_intelli_sense_data_host_manager_shutdown(corvane_interface_intelli_sense_data_host_manager_get_singleton());
        // Has to come before the window is destroyed, since the size is read from the live window.
        store_geometry(keep.get());
        // The timer's closure holds a bare pointer to the window, so it must not fire after this.
        corvane::remove_source(priv(keep.get())->update_timer);
        // Destroying a window does not emit "close-request", so this does not lead back into
        // close_request_handler.
        gtk_window_destroy(GTK_WINDOW(keep.get()));
    });
}

// The question about unsaved work; "Save" saves first. `proceed` ends the window either way.
void ask_and_leave(CorvaneInterfaceWorkbench* self, std::function<void()> proceed) {
    // The dialog answers later. The reference goes into the answer closure and keeps the window
    // valid until then, also for a `proceed` that holds only a bare pointer.
    auto keep = corvane::retain(self);
    // Set before the dialog opens, because the call returns while the question is still up and a
    // second click on the close button would otherwise ask again.
    priv(self)->closing = true;
    // The answer is the position in the button list: 0 for Cancel, 1 for Don't save, 2 for Save.
    // Any other value is handled like Cancel.
    corvane::ui::ask_confirm(GTK_WIDGET(self), _("Do you want to save workspace changes?"),
                                _("Warning: app will cache SQL only, not others."),
                                {_("Cancel"), _("Don't save"), _("Save")}, [keep, proceed](int answer) {
        if (answer == 1) {
            // Nothing is saved; the layouts written on the way out keep the unsaved worksheets in
            // their backups, and the next start brings them back.
            proceed();
        } else if (answer == 2) {
            // A save that did not happen (its file dialog or name prompt cancelled, or a failed
            // save) ends the round: the window and the work in it stay.
            save_dirty_workspaces(keep.get(), [keep, proceed](bool saved) {
                if (saved) proceed();
                else priv(keep.get())->closing = false;
            });
        } else {
            priv(keep.get())->closing = false;  // Cancel, or the question failed: the window stays
        }
    });
}

// Returns TRUE on each path, which stops GTK from destroying the window itself. The window goes at
// the end of shutdown_sequence, once the asynchronous work is done.
gboolean close_request_handler(GtkWindow* window, gpointer) {
    auto* self = CORVANE_INTERFACE_WORKBENCH(window);
    // A question or the shutdown is already under way, so the new request is swallowed.
    if (priv(self)->closing) return TRUE;
    // Open transactions first, each asked about as a click in the object tree asks: staying keeps
    // the window and everything in it.
    std::vector<corvane::workspace::OpenTransaction> open;
    // The transactions of all workspaces are gathered into one list, so they are settled in one
    // round before any question about unsaved work.
    for (auto& w : priv(self)->workspaces)
        for (auto& t : corvane::workspace::open_transactions(w.get())) open.push_back(std::move(t));
    if (!open.empty()) {
        priv(self)->closing = true;
        corvane::workspace::settle_transactions(GTK_WIDGET(self), std::move(open), [keep = corvane::retain(self)](bool go_on) {
            // Cleared before the handler is entered again, or the check at its top would end the
            // second pass. That pass collects the transactions afresh and goes on to unsaved work
            // when none is left.
            priv(keep.get())->closing = false;
            if (go_on) close_request_handler(GTK_WINDOW(keep.get()), nullptr);
        });
        return TRUE;
    }
    if (any_dirty(self)) {
        // The bare pointer is enough here, as ask_and_leave holds a reference for as long as the
        // closure can be called.
        ask_and_leave(self, [self] { shutdown_sequence(self); });
    } else {
        // No question is asked on this path, so the flag is set here to cover the time the layout
        // saves take.
        priv(self)->closing = true;
        shutdown_sequence(self);
    }
    return TRUE;
}

// Stores 8 for fullscreen, 2 for maximized and 0 otherwise. Fullscreen is tested first, so a
// window that is both is stored as 8. corvane_interface_workbench_initialize reads the same values
// back.
void window_state_notify_handler(GObject* window, GParamSpec*, gpointer) {
    int state = 0;
    if (gtk_window_is_fullscreen(GTK_WINDOW(window))) state = 8;
    else if (gtk_window_is_maximized(GTK_WINDOW(window))) state = 2;
    general_set_int("window-state", state);
}

void button_new_handler(GtkButton*, gpointer self) {
    auto* workspace = corvane_interface_workbench_create_workspace(CORVANE_INTERFACE_WORKBENCH(self));
    // create_workspace hands out a reference of its own. The list and the tab view keep theirs, so
    // the button drops this one.
    if (workspace) g_object_unref(workspace);
}

void setup_menu_handler(AdwTabView* view, AdwTabPage* page, gpointer data) {
    auto* self = CORVANE_INTERFACE_WORKBENCH(data);
    static const char* const tab_actions[] = {"tab_pin", "tab_unpin", "tab_close_active", "tab_close_left",
                                              "tab_close_right", "tab_close_others", "tab_close_all"};
    // AdwTabView emits "setup-menu" with a page when the menu opens and with NULL after it closes.
    // On closing, the actions are enabled again so that one tab's state does not linger.
    if (!page) {
        priv(self)->menu_page.reset();
        for (const char* a : tab_actions) corvane_interface_helpers_action_helper_update_action("workbench", a, true);
        return;
    }
    priv(self)->menu_page = corvane::retain(page);
    int p = adw_tab_view_get_page_position(view, page);
    int n = adw_tab_view_get_n_pages(view);
    bool pinned = adw_tab_page_get_pinned(page);
    // AdwTabView keeps pinned pages in front of the others, so the left neighbour alone decides:
    // if it is pinned, so is everything before it.
    AdwTabPage* left = p > 0 ? adw_tab_view_get_nth_page(view, p - 1) : nullptr;
    // Take a pinned P followed by A and B. With the menu on A, p is 1 and n is 3: the left
    // neighbour is pinned, so close_left is false, and 1 < 2 makes close_right true. With the menu
    // on B, the left neighbour is A, so close_left is true, while 2 < 2 makes close_right false.
    bool close_left = left && !pinned && !adw_tab_page_get_pinned(left);
    bool close_right = p < n - 1;
    corvane_interface_helpers_action_helper_update_action("workbench", "tab_pin", !pinned);
    corvane_interface_helpers_action_helper_update_action("workbench", "tab_unpin", pinned);
    // A pinned tab has to be unpinned before the menu offers to close it.
    corvane_interface_helpers_action_helper_update_action("workbench", "tab_close_active", !pinned);
    corvane_interface_helpers_action_helper_update_action("workbench", "tab_close_left", close_left);
    corvane_interface_helpers_action_helper_update_action("workbench", "tab_close_right", close_right);
    corvane_interface_helpers_action_helper_update_action("workbench", "tab_close_others", close_left || close_right);
    // "Close All" also closes the menu page itself, so it is offered for a lone unpinned tab too.
    corvane_interface_helpers_action_helper_update_action("workbench", "tab_close_all", close_left || close_right || !pinned);
}

void page_attached_handler(AdwTabView* view, AdwTabPage*, int, gpointer data) {
    auto* self = CORVANE_INTERFACE_WORKBENCH(data);
    if (adw_tab_view_get_n_pages(view) > 0) {
        // The child names are those given in the template. real_get_is_work_view compares against
        // the same "work", so a rename has to reach each of these places.
        gtk_stack_set_visible_child_name(self->view_stack, "work");
        gtk_stack_set_visible_child_name(self->head_stack, "tabbar");
    }
}

void page_detached_handler(AdwTabView* view, AdwTabPage*, int, gpointer data) {
    auto* self = CORVANE_INTERFACE_WORKBENCH(data);
    // Only the departure of the last page brings the start page back; while other tabs remain, the
    // view stays as it is.
    if (adw_tab_view_get_n_pages(view) == 0) {
        gtk_stack_set_visible_child_name(self->view_stack, "starter");
        gtk_stack_set_visible_child_name(self->head_stack, "titled");
    }
}

gboolean page_close_handler(AdwTabView* view, AdwTabPage* page, gpointer) {
    GtkWidget* child = adw_tab_page_get_child(page);
    // A workspace decides for itself through try_close, which gets the page so that the closing
    // can be finished or refused later.
    if (CORVANE_INTERFACE_IS_WORKSPACE(child))
        corvane_interface_contracts_ide_iworkspace_try_close(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(child), page);
    else
        adw_tab_view_close_page_finish(view, page, TRUE);  // nothing of ours to ask about
    // Stopping the signal keeps AdwTabView's default handler from settling the request at once.
    // The page then stays in its closing state until adw_tab_view_close_page_finish is called for
    // it.
    return GDK_EVENT_STOP;
}

// The profile's stylesheet, read bounded: a special file, a link to a device or a huge file is
// refused unread (and left as it is), and the bundled stylesheet applies instead.
void load_user_stylesheet(GtkCssProvider* provider, const char* file, const char* resource) {
    // 4 MiB, or 4,194,304 bytes.
    constexpr gsize kMaxStylesheet = 4 * 1024 * 1024;
    std::string css;
    corvane::Error error;
    // GTK's stylesheet parser recurses into nested blocks: a file nested deeper than any stylesheet
    // is refused before it sees it.
    constexpr int kMaxNesting = 64;
    // The whole text is read into memory and checked before GTK sees a byte of it, so a refused
    // file leaves the provider untouched for the bundled stylesheet.
    if (corvane::dravon::read_bounded(file, kMaxStylesheet, css, error.out())) {
        if (!corvane::dravon::css_nests_too_deep(css, kMaxNesting)) {
            gtk_css_provider_load_from_data(provider, css.data(), gssize(css.size()));
            return;
        }
        // Fills the same error that a failed read fills, so the single warning below can give the
        // reason in either case.
        g_set_error(error.out(), G_FILE_ERROR, G_FILE_ERROR_FAILED, "%s nests too deeply", file);
    }
    corvane_brennic_foundation_logging_service_warning(nullptr, "The stylesheet is not used: %s", error->message);
    gtk_css_provider_load_from_resource(provider, resource);
}

// Chooses where the stylesheet comes from. Without a profile, or when its theme folder cannot be
// made, the bundled one is loaded directly. An existing file in the profile is used; a missing one
// is first created from the bundled copy and then read like any other.
void load_stylesheet(CorvaneInterfaceWorkbench* self) {
    auto* p = priv(self);
    constexpr const char* kResource = "/org/gnome/Corvane/styles/stylesheet.css";
    p->stylesheet = corvane::adopt(gtk_css_provider_new());
    auto* app = app_of(self);
    const char* profile = app ? corvane_interface_kapplication_get_profile(app) : nullptr;
    corvane::CString theme(g_build_filename(corvane::str_or(profile), "theme", nullptr));
    corvane::CString file(g_build_filename(theme.get(), "stylesheet.css", nullptr));
    if (!profile) {
        // The folder is made with mode 0700, so only its owner can enter it.
        gtk_css_provider_load_from_resource(p->stylesheet.get(), kResource);
    } else if (!g_file_test(theme.get(), G_FILE_TEST_IS_DIR) && g_mkdir(theme.get(), 0700) != 0) {
        gtk_css_provider_load_from_resource(p->stylesheet.get(), kResource);
        corvane_brennic_foundation_logging_service_error(nullptr, "%s: %s", theme.get(), g_strerror(errno));
    } else if (g_file_test(file.get(), G_FILE_TEST_EXISTS) || g_file_test(file.get(), G_FILE_TEST_IS_SYMLINK)) {
        load_user_stylesheet(p->stylesheet.get(), file.get(), kResource);
    } else {
        corvane::Error error;
        if (corvane::shell::save_resource_to_file(kResource, file.get(), error.out())) {
            // The fresh copy takes the same bounded path as a file the user has edited, with the
            // same fallback if it cannot be read.
            load_user_stylesheet(p->stylesheet.get(), file.get(), kResource);
        } else {
            gtk_css_provider_load_from_resource(p->stylesheet.get(), kResource);
            corvane_brennic_foundation_logging_service_error(nullptr, "%s", error ? error->message : file.get());
        }
    }
    // Registered for the whole display, so it applies to every window the program has there. That
    // also means it outlives this window unless dispose removes it.
    gtk_style_context_add_provider_for_display(gtk_widget_get_display(GTK_WIDGET(self)),
                                               GTK_STYLE_PROVIDER(p->stylesheet.get()), kStylePriority);
}

// Used by the startup timer, which has no use for the outcome; the finish call just concludes the
// operation.
void on_version_checked(GObject* source, GAsyncResult* result, gpointer) {
    corvane_interface_workbench_version_update_check_finish(CORVANE_INTERFACE_WORKBENCH(source), result);
}

// The start page's delayed work: home page, profiles, announcements, and the update check.
void start_page_work(CorvaneInterfaceWorkbench* self) {
    GtkWidget* home = corvane_interface_starter_home_view_new();
    gtk_widget_set_hexpand(home, TRUE);
    adw_carousel_append(corvane_interface_starter_starter_view_get_carousel(self->view_starter), home);
    // The adverts come after the home page, so the remembered page numbers 0-2 keep their meaning.
    GtkWidget* adverts = corvane_interface_starter_advertise_view_new();
    adw_carousel_append(corvane_interface_starter_starter_view_get_carousel(self->view_starter), adverts);
    corvane_interface_starter_starter_view_initialize(self->view_starter);
    corvane_interface_starter_starter_view_scroll_to_page(self->view_starter, guint(general_get<gint64>("starter-page", 0)));
    // Each notice below appears only when the application has a text to give. The texts are owned
    // here and freed at the end of their scope.
    if (auto* app = app_of(self)) {
        // Settings that could not be read are said once, on the first start page.
        corvane::CString problem(corvane_interface_kapplication_take_settings_problem(app));
        if (problem) corvane_interface_starter_starter_view_add_notice(self->view_starter, _("The settings could not be read"), problem.get());
        // And so are values of the settings and shortcuts that could not be used as written.
        corvane::CString unusable(corvane_interface_kapplication_take_settings_unusable(app));
        if (unusable)
            corvane_interface_starter_starter_view_add_notice(self->view_starter, _("Some settings could not be used"), unusable.get());
        auto* actions = corvane_interface_kapplication_get_action(app);
        corvane::CString keys(actions ? corvane_interface_actions_action_manager_take_problems(actions) : nullptr);
        if (keys) corvane_interface_starter_starter_view_add_notice(self->view_starter, _("Some shortcuts could not be used"), keys.get());
    }

    auto* updater = corvane_interface_business_subscribe_updater_get_singleton();
    auto* app = app_of(self);
    const char* profile = app ? corvane_interface_kapplication_get_profile(app) : nullptr;
    // The updater is set up with the profile before update_timeline is called on it. Without a
    // profile, this setup is skipped.
    if (profile) corvane_interface_business_subscribe_updater_initialize(updater, profile);
    GDateTime* last = general_get_datetime("broadcasting");
    // The start of 1970 stands for a missing date, so the updater gets a real date that is older
    // than any announcement.
    if (!last) last = g_date_time_new_from_unix_utc(0);  // never refreshed
    // The answer may arrive after the window was closed, so the request holds its own references
    // to the window and to the two pages it fills.
    struct Data { Ref<CorvaneInterfaceWorkbench> self; Ref<GtkWidget> home; Ref<GtkWidget> adverts; };
    corvane_interface_business_subscribe_updater_update_timeline(updater, last,
        [](GObject* source, GAsyncResult* result, gpointer d) {
            std::unique_ptr<Data> data(static_cast<Data*>(d));
            auto* updater = CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(source);
            // The stored date moves only after a successful refresh. After a failure, the next
            // start asks again from the old date.
            if (corvane_interface_business_subscribe_updater_update_timeline_finish(updater, result)) {
                GDateTime* now = g_date_time_new_now_utc();
                general_set_datetime("broadcasting", now);
                g_date_time_unref(now);
            }
            // The pages are filled whether or not the refresh succeeded, so a start without a
            // network still shows them.
            corvane_interface_starter_home_view_initialize(CORVANE_INTERFACE_STARTER_HOME_VIEW(data->home.get()));
            corvane_interface_starter_advertise_view_initialize(CORVANE_INTERFACE_STARTER_ADVERTISE_VIEW(data->adverts.get()),
                                                                nullptr, nullptr);
            auto* self = data->self.get();
            // The flag stays true after a shutdown, so an answer that comes late does not arm a
            // timer on a window that is gone.
            if (general_get<bool>("check-updates-on-startup", true) && !priv(self)->closing) {
                // Waits 10,000 milliseconds, that is ten seconds. The closure holds the window by
                // a bare pointer, which is why shutdown_sequence and dispose remove the timer.
                priv(self)->update_timer = corvane::timeout_once(10000, [self] {
                    // A one-shot source is gone once it has run. Clearing the id keeps later
                    // clean-up from removing a source that no longer exists or whose id has been
                    // reused.
                    priv(self)->update_timer = 0;
                    corvane_interface_workbench_version_update_check(self, on_version_checked, nullptr);
                });
            }
        },
        new Data{corvane::retain(self), corvane::retain(home), corvane::retain(adverts)});
    if (last) g_date_time_unref(last);
}

// IWorkbench
using Self = CorvaneInterfaceContractsIdeIWorkbench;
CorvaneInterfaceWorkbench* B(Self* s) { return CORVANE_INTERFACE_WORKBENCH(s); }

// Returns a new array with a reference on each workspace; the caller releases the items and frees
// the array. The extra zeroed slot ends it with NULL, so it can be walked without the length,
// which may be left out.
CorvaneInterfaceContractsIdeIWorkspace** real_get_workspaces(Self* self, gint* length) {
    auto& list = priv(B(self))->workspaces;
    auto** out = g_new0(CorvaneInterfaceContractsIdeIWorkspace*, list.size() + 1);
    for (size_t i = 0; i < list.size(); i++) out[i] = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(list[i].dup());
    if (length) *length = gint(list.size());
    return out;
}
gboolean real_try_close(Self*) { return TRUE; }
GtkWindow* real_get_window(Self* self) { return GTK_WINDOW(self); }
GtkWidget* real_get_starter(Self* self) { return GTK_WIDGET(B(self)->view_starter); }
GtkWidget* real_get_tabs(Self* self) { return GTK_WIDGET(B(self)->view_client); }
// Read from the visible stack child on each call, so there is no second flag to keep in step with
// the stack.
gboolean real_get_is_work_view(Self* self) {
    return g_strcmp0(gtk_stack_get_visible_child_name(B(self)->view_stack), "work") == 0;
}
// The result is borrowed. It is NULL when there is no workspace, when no page is selected, or when
// the selected page holds something else.
CorvaneInterfaceContractsIdeIWorkspace* real_get_workspace(Self* self) {
    auto* wb = B(self);
    if (priv(wb)->workspaces.empty()) return nullptr;
    AdwTabPage* page = adw_tab_view_get_selected_page(wb->view_client);
    GtkWidget* child = page ? adw_tab_page_get_child(page) : nullptr;
    return CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKSPACE(child) ? CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(child) : nullptr;
}

// Answers through the same functions that serve the interface, so a property and its method agree.
// They return borrowed objects, and g_value_set_object adds the reference that the value needs.
void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(obj);
    switch (id) {
    case PROP_WINDOW: g_value_set_object(value, real_get_window(self)); break;
    case PROP_STARTER: g_value_set_object(value, real_get_starter(self)); break;
    case PROP_TABS: g_value_set_object(value, real_get_tabs(self)); break;
    case PROP_IS_WORK_VIEW: g_value_set_boolean(value, real_get_is_work_view(self)); break;
    case PROP_WORKSPACE: g_value_set_object(value, real_get_workspace(self)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// GObject may run dispose more than once, so the steps have to bear repetition: the stylesheet is
// guarded by its pointer, and the rest is reset or cleared.
void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_WORKBENCH(obj);
    auto* p = priv(self);
    corvane::remove_source(p->update_timer);
    if (p->stylesheet) {
        // The display holds its own reference to the provider. Dropping only ours would leave the
        // rules in force after the window is gone.
        gtk_style_context_remove_provider_for_display(gtk_widget_get_display(GTK_WIDGET(self)),
                                                      GTK_STYLE_PROVIDER(p->stylesheet.get()));
        p->stylesheet.reset();
    }
    p->menu_page.reset();
    p->workspaces.clear();
    // Releases the template's children and clears the bound fields, so the code after this line
    // must not use them.
    gtk_widget_dispose_template(GTK_WIDGET(self), CORVANE_INTERFACE_TYPE_WORKBENCH);
    G_OBJECT_CLASS(corvane_interface_workbench_parent_class)->dispose(obj);
}
void finalize(GObject* obj) {
    // Runs the C++ destructors while the instance memory still exists; the parent's finalize comes
    // last, as GObject expects.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_WORKBENCH(obj)));
    G_OBJECT_CLASS(corvane_interface_workbench_parent_class)->finalize(obj);
}

}  // namespace

static void iworkbench_init(CorvaneInterfaceContractsIdeIWorkbenchInterface* iface) {
    iface->get_workspaces = real_get_workspaces;
    iface->try_close = real_try_close;
    iface->get_window = real_get_window;
    iface->get_starter = real_get_starter;
    iface->get_tabs = real_get_tabs;
    iface->get_is_work_view = real_get_is_work_view;
    iface->get_workspace = real_get_workspace;
}

static void corvane_interface_workbench_class_init(CorvaneInterfaceWorkbenchClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    // The interface declares these properties; the class only ties its own ids to them. The names
    // must match the interface's, or GObject cannot find what to override.
    g_object_class_override_property(oc, PROP_WINDOW, "window");
    g_object_class_override_property(oc, PROP_STARTER, "starter");
    g_object_class_override_property(oc, PROP_TABS, "tabs");
    g_object_class_override_property(oc, PROP_IS_WORK_VIEW, "is-work-view");
    g_object_class_override_property(oc, PROP_WORKSPACE, "workspace");

    auto* wc = GTK_WIDGET_CLASS(klass);
    // The template names this type as text, and GtkBuilder finds it only if it is already
    // registered.
    g_type_ensure(CORVANE_INTERFACE_STARTER_TYPE_STARTER_VIEW);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/workbench.ui");
    // The field name doubles as the object id in the template file, so renaming one means renaming
    // the other.
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceWorkbench, view_toast);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceWorkbench, header);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceWorkbench, head_stack);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceWorkbench, window_title);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceWorkbench, view_stack);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceWorkbench, view_starter);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceWorkbench, view_client);
    // Callbacks are looked up by function name as well. Renaming a handler without changing the
    // template makes building the window fail.
    gtk_widget_class_bind_template_callback(wc, button_new_handler);
    gtk_widget_class_bind_template_callback(wc, close_request_handler);
    gtk_widget_class_bind_template_callback(wc, window_state_notify_handler);
    gtk_widget_class_bind_template_callback(wc, setup_menu_handler);
    gtk_widget_class_bind_template_callback(wc, page_attached_handler);
    gtk_widget_class_bind_template_callback(wc, page_detached_handler);
    gtk_widget_class_bind_template_callback(wc, page_close_handler);
}

static void corvane_interface_workbench_init(CorvaneInterfaceWorkbench* self) {
    // The private members must exist before the template is built, because the handlers connected
    // there read them.
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_compat_tab_view_leave_text_keys(self->view_client);
    gtk_window_set_title(GTK_WINDOW(self), _("Corvane"));
    gtk_window_set_icon_name(GTK_WINDOW(self), "org.gnome.Corvane");
    adw_window_title_set_title(self->window_title, _("Corvane"));
    adw_window_title_set_subtitle(self->window_title, _("SQL client and admin tool for popular databases"));
    // Starts out empty. corvane_interface_workbench_update_titlebar_style fills it and attaches it
    // to the header.
    p->style = corvane::adopt(gtk_css_provider_new());
}

CorvaneInterfaceWorkbench* corvane_interface_workbench_new(CorvaneInterfaceKApplication* application) {
    g_return_val_if_fail(application != NULL, nullptr);
    // The application is set during construction, so app_of already finds it when initialize asks
    // for the profile.
    return CORVANE_INTERFACE_WORKBENCH(g_object_new(CORVANE_INTERFACE_TYPE_WORKBENCH, "application", application, nullptr));
}

// Call once, after construction and with the settings loaded, since everything restored here comes
// from the general group.
void corvane_interface_workbench_initialize(CorvaneInterfaceWorkbench* self) {
    g_return_if_fail(self != NULL);
    // The saved size comes first, whatever the state: it is the size the window has when a window
    // manager does not honour the maximize or fullscreen request, and the size it returns to when
    // the user leaves that state.
    gint64 state = general_get<gint64>("window-state", 0);
    gint64 width = general_get<gint64>("window-width", kMinWidth);
    gint64 height = general_get<gint64>("window-height", kMinHeight);
    // Each side is raised to its minimum on its own: a saved 1200 by 500 opens as 1200 by 600.
    gtk_window_set_default_size(GTK_WINDOW(self), width > kMinWidth ? int(width) : kMinWidth,
                                height > kMinHeight ? int(height) : kMinHeight);
    // The same values that window_state_notify_handler stores, tested in the same order. With 0,
    // the window opens at the size set above.
    if (state & 8) gtk_window_fullscreen(GTK_WINDOW(self));
    else if (state & 2) gtk_window_maximize(GTK_WINDOW(self));
    // The default style manager serves the whole program, so the scheme reaches dialogs and other
    // windows too. The stored number is used as the enum value directly.
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(),
                                       AdwColorScheme(general_get<gint64>("color-scheme", ADW_COLOR_SCHEME_DEFAULT)));
    load_stylesheet(self);
    corvane_interface_workbench_update_titlebar_style(self, general_get<std::string>("titlebar-background", "").c_str());
    gtk_stack_set_visible_child_name(self->head_stack, "titled");
    // The idle callback runs after this function has returned, so the window needs a reference of
    // its own until then.
    auto keep = corvane::retain(self);
    corvane::idle_once([keep] { start_page_work(keep.get()); });
}

// The caller gets a new reference and must release it, apart from those held by the list and the
// tab view.
CorvaneInterfaceContractsIdeIWorkspace* corvane_interface_workbench_create_workspace(CorvaneInterfaceWorkbench* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    gtk_stack_set_visible_child_name(self->head_stack, "tabbar");
    gtk_stack_set_visible_child_name(self->view_stack, "work");
    // A new widget starts with a floating reference. Sinking it makes it an ordinary one, which
    // adopt takes over without adding another.
    auto workspace = corvane::adopt(G_OBJECT(g_object_ref_sink(corvane_interface_workspace_new())));
    corvane::on(workspace.get(), "closed", [self](CorvaneInterfaceContractsIdeIWorkspace* closed, CorvaneInterfaceContractsIdeIWorkspace*) {
        auto& list = priv(self)->workspaces;
        // Matched by identity and erased, which drops only the list's reference.
        std::erase_if(list, [closed](const Ref<GObject>& w) { return w.get() == G_OBJECT(closed); });
    });
    // Added before the tab is, because appending emits signals, and real_get_workspace answers
    // NULL while the list is empty.
    priv(self)->workspaces.push_back(workspace);
    AdwTabPage* page = adw_tab_view_append(self->view_client, GTK_WIDGET(workspace.get()));
    GIcon* icon = g_themed_icon_new("corvane");
    adw_tab_page_set_icon(page, icon);
    g_object_unref(icon);
    adw_tab_page_set_title(page, _("Untitled"));
    // Can only follow the append, which is what creates the page that the workspace is told about.
    corvane_interface_workspace_set_tab_view(CORVANE_INTERFACE_WORKSPACE(workspace.get()), self->view_client, page);
    adw_tab_view_set_selected_page(self->view_client, page);
    auto* app = app_of(self);
    auto* extensions = app ? corvane_interface_kapplication_get_extensions(app) : nullptr;
    // Extensions hear of the workspace last, when it is already listed, has its page and is
    // selected. Without an application or an extension manager, the workspace simply opens without
    // this signal.
    if (extensions)
        g_signal_emit_by_name(corvane_interface_extensions_extension_manager_get_ext_iface(extensions), "hook-workspace",
                              workspace.get());
    return CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(workspace.dup());
}

void corvane_interface_workbench_update_titlebar_style(CorvaneInterfaceWorkbench* self, const gchar* style) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(style != NULL);
    auto* p = priv(self);
    GtkStyleContext* context = gtk_widget_get_style_context(GTK_WIDGET(self->header));
    // An empty text or "none", in any letter case, takes the custom style away.
    if (*style && g_ascii_strcasecmp(style, "none") != 0) {
        // The setting holds bare declarations, so they are wrapped in a rule: "color: red;"
        // becomes ".app_style { color: red; }". The class name has to match the one given to the
        // header below.
        corvane::CString css(g_strdup_printf(".app_style { %s }", style));
        gtk_css_provider_load_from_data(p->style.get(), css.get(), -1);
        // Attached to the header's own style context, so it styles that widget alone, unlike the
        // stylesheet added for the display.
        gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(p->style.get()), kStylePriority);
        gtk_widget_add_css_class(GTK_WIDGET(self->header), "app_style");
    } else {
        gtk_widget_remove_css_class(GTK_WIDGET(self->header), "app_style");
        gtk_style_context_remove_provider(context, GTK_STYLE_PROVIDER(p->style.get()));
    }
    gtk_widget_queue_draw(GTK_WIDGET(self));
}

// The tab actions work on the page whose menu is open, which need not be the selected one. Without
// a menu page they do nothing.
void corvane_interface_workbench_action_tab_pin(CorvaneInterfaceWorkbench* self) {
    g_return_if_fail(self != NULL);
    if (auto* page = priv(self)->menu_page.get()) adw_tab_view_set_page_pinned(self->view_client, page, TRUE);
}
void corvane_interface_workbench_action_tab_unpin(CorvaneInterfaceWorkbench* self) {
    g_return_if_fail(self != NULL);
    if (auto* page = priv(self)->menu_page.get()) adw_tab_view_set_page_pinned(self->view_client, page, FALSE);
}
void corvane_interface_workbench_action_tab_close_active(CorvaneInterfaceWorkbench* self) {
    g_return_if_fail(self != NULL);
    // This only requests the closing. page_close_handler then lets the workspace decide, so the
    // tab may stay.
    if (auto* page = priv(self)->menu_page.get()) adw_tab_view_close_page(self->view_client, page);
}
void corvane_interface_workbench_action_tab_close_others(CorvaneInterfaceWorkbench* self) {
    g_return_if_fail(self != NULL);
    if (auto* page = priv(self)->menu_page.get()) adw_tab_view_close_other_pages(self->view_client, page);
}
void corvane_interface_workbench_action_tab_close_left(CorvaneInterfaceWorkbench* self) {
    g_return_if_fail(self != NULL);
    if (auto* page = priv(self)->menu_page.get()) adw_tab_view_close_pages_before(self->view_client, page);
}
void corvane_interface_workbench_action_tab_close_right(CorvaneInterfaceWorkbench* self) {
    g_return_if_fail(self != NULL);
    if (auto* page = priv(self)->menu_page.get()) adw_tab_view_close_pages_after(self->view_client, page);
}
void corvane_interface_workbench_action_tab_close_all(CorvaneInterfaceWorkbench* self) {
    g_return_if_fail(self != NULL);
    // The local copy holds a reference, so the page remains usable in all three calls even if
    // setup_menu_handler resets the field in between.
    auto page = priv(self)->menu_page;  // closing may end the menu
    if (!page) return;
    // The neighbours go first, because the calls for "before" and "after" need the page still in
    // the view as their anchor.
    adw_tab_view_close_pages_before(self->view_client, page.get());
    adw_tab_view_close_pages_after(self->view_client, page.get());
    adw_tab_view_close_page(self->view_client, page.get());
}

// Asks the updater for the newest version and acts on its policy: 0 does nothing, 1 offers the
// update in a toast, and anything higher starts the update without asking. `callback` runs when
// that is done.
void corvane_interface_workbench_version_update_check(CorvaneInterfaceWorkbench* self, GAsyncReadyCallback callback,
                                                      gpointer user_data) {
    g_return_if_fail(self != NULL);
    // The task holds a reference to the window as its source object, so the bare pointer taken
    // from it in the callback stays valid until the task is released.
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    auto* updater = corvane_interface_business_subscribe_updater_get_singleton();
    corvane_interface_business_subscribe_updater_update_version(updater, [](GObject* source, GAsyncResult* result, gpointer data) {
        GTask* task = G_TASK(data);
        auto* updater = CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(source);
        auto* self = CORVANE_INTERFACE_WORKBENCH(g_task_get_source_object(task));
        corvane_interface_business_subscribe_updater_update_version_finish(updater, result);
        auto* version = corvane_interface_business_subscribe_updater_get_version(updater);
        // With no version information the policy counts as 0, so a check that brought nothing ends
        // quietly.
        guint8 policy = version ? corvane_interface_business_app_version_get_policy(version) : 0;
        if (policy == 1) {
            AdwToast* toast = adw_toast_new(_("New version is available, would you like to update to the latest version?"));
            adw_toast_set_button_label(toast, _("_Update"));
            // The button activates this action by name, so the action must exist under the
            // "workbench" group.
            adw_toast_set_action_name(toast, "workbench.version_update");
            // The timeout is in seconds, so the toast stays for five minutes unless it is
            // dismissed.
            adw_toast_set_timeout(toast, 300);
            adw_toast_overlay_add_toast(self->view_toast, toast);
        } else if (policy > 1) {
            // The task passes to the inner callback, which completes and releases it. The return
            // below keeps it from being completed a second time here.
            corvane_interface_business_subscribe_updater_update_instance(updater, [](GObject* s, GAsyncResult* r, gpointer d) {
                corvane_interface_business_subscribe_updater_update_instance_finish(CORVANE_INTERFACE_BUSINESS_SUBSCRIBE_UPDATER(s), r);
                g_task_return_boolean(G_TASK(d), TRUE);
                g_object_unref(d);
            }, task);
            return;
        }
        // Reached for policies 0 and 1. With the toast, the check counts as finished once the
        // offer is shown, not when the user answers it.
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
    }, task);
}

void corvane_interface_workbench_version_update_check_finish(CorvaneInterfaceWorkbench* self, GAsyncResult* result) {
    g_return_if_fail(self != NULL);
    // The task carries only TRUE, so the value is dropped; the call is there to consume the
    // result.
    g_task_propagate_boolean(G_TASK(result), nullptr);
}

void corvane_interface_workbench_request_exit(CorvaneInterfaceWorkbench* self) {
    g_return_if_fail(self != NULL);
    // Leaving by the menu or its shortcut takes the road of the window's own close: the question
    // about unsaved work, then the layouts, the connections and the geometry, so that the same tabs
    // come back whichever way the program was left.
    close_request_handler(GTK_WINDOW(self), nullptr);
}

// Borrowed from the template; callers must not release it or keep it beyond the window's life.
AdwToastOverlay* corvane_interface_workbench_get_toast(CorvaneInterfaceWorkbench* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return self->view_toast;
}
