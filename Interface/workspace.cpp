/*
 * Shows a start page inside an AdwBin and answers the workspace interface for the window around
 * it. The creator makes the widget and then hands over its tab view and page through set_tab_view;
 * from then on title and icon changes go straight to that page. Interface calls and GObject
 * properties for icon, title and starter end in the same real_ functions, so both routes give the
 * same values and notifications. The asynchronous calls have nothing to wait for: they complete a
 * GTask with 0, which the matching finish function reads back.
 */
#include "Interface/workspace.hpp"

#include <string>
#include "Common/private.hpp"
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Starter/starter_view.hpp"

// A workspace as far as the window needs it: its start page, its tab's title and icon, and the
// close answer. The work view (pages, panes, layout) arrives with the ability to open connections;
// until then a workspace never holds a connection or unsaved work.
struct _CorvaneInterfaceWorkspace {
    AdwBin parent_instance;
};

// Holds a std::string, so the zeroed memory that GObject supplies is not enough: init constructs
// this struct before its first use and finalize destroys it.
struct CorvaneInterfaceWorkspacePrivate {
    // Borrowed: the bin owns the start page as its child.
    GtkWidget* starter = nullptr;
    AdwTabView* tab_view = nullptr;  // not owned
    AdwTabPage* tab_page = nullptr;  // not owned
    // Kept as text because the tab page takes a GIcon, while the getter has to return the name as
    // a string.
    std::string icon;
};

namespace {
enum { PROP_0, PROP_ICON, PROP_TITLE, PROP_IS_WORK_VIEW, PROP_STARTER, PROP_EXPLORER, PROP_WORKSHEET, PROP_REPOSITORY,
       PROP_CONNECTION, N_PROPS };
}  // namespace

static void iworkspace_init(CorvaneInterfaceContractsIdeIWorkspaceInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceWorkspace, corvane_interface_workspace, ADW_TYPE_BIN,
                              G_ADD_PRIVATE(CorvaneInterfaceWorkspace)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSPACE, iworkspace_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceWorkspace, corvane_interface_workspace)

namespace {
using Self = CorvaneInterfaceContractsIdeIWorkspace;
CorvaneInterfaceWorkspace* W(Self* s) { return CORVANE_INTERFACE_WORKSPACE(s); }

// Ends an asynchronous call at once with `value`. The task holds a reference to the workspace and,
// having been returned in the same main loop turn it was created in, runs the callback in a later
// one, so a caller is not re-entered from inside its own call. The unref gives up only the
// creator's reference.
void complete(Self* self, GAsyncReadyCallback callback, gpointer user_data, gssize value) {
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_return_int(task, value);
    g_object_unref(task);
}
// Reads the number that complete() stored: a result made with 0 gives 0. A result that is not a
// GTask also gives 0 instead of being cast.
gssize finish(GAsyncResult* result) { return G_IS_TASK(result) ? g_task_propagate_int(G_TASK(result), nullptr) : 0; }

void real_save(Self* self, GAsyncReadyCallback callback, gpointer user_data) { complete(self, callback, user_data, 0); }
void real_save_finish(Self*, GAsyncResult* result) { finish(result); }
// Grants the close without a question. "closed" goes out before the page is removed; passing TRUE
// then confirms the close that the tab view is holding open for an answer.
void real_try_close(Self* self, AdwTabPage* page) {
    // Still on its start page: nothing to save or ask.
    g_signal_emit_by_name(self, "closed", self);
    // With no tab view attached, or no page given, the signal is the whole answer.
    auto* view = priv(W(self))->tab_view;
    if (view && page) adw_tab_view_close_page_finish(view, page, TRUE);
}
gboolean real_get_dirty(Self*) { return FALSE; }
void real_load_layout(Self* self, GAsyncReadyCallback callback, gpointer user_data) { complete(self, callback, user_data, 0); }
gint real_load_layout_finish(Self*, GAsyncResult* result) { return gint(finish(result)); }
void real_save_layout(Self* self, GAsyncReadyCallback callback, gpointer user_data) { complete(self, callback, user_data, 0); }
void real_save_layout_finish(Self*, GAsyncResult* result) { finish(result); }
// The pointer leads into the stored string and is valid only until the next icon change or the end
// of the workspace.
const gchar* real_get_icon(Self* self) { return priv(W(self))->icon.c_str(); }
// Stores the name first and then shows it on the tab page, if one is attached. Null is replaced
// before the assignment because a std::string cannot be assigned from a null pointer.
void real_set_icon(Self* self, const gchar* value) {
    auto* p = priv(W(self));
    p->icon = value ? value : "";
    if (p->tab_page) {
        GIcon* icon = g_themed_icon_new(p->icon.c_str());
        adw_tab_page_set_icon(p->tab_page, icon);
        // The tab page took its own reference, so the one from g_themed_icon_new is given back.
        g_object_unref(icon);
    }
    // Notified by name: the property is an override of the interface's, and no param spec of it is
    // kept here.
    g_object_notify(G_OBJECT(self), "icon");
}
// The tab page is the only store of the title, so a title changed directly on the page is seen
// here too.
const gchar* real_get_title(Self* self) {
    auto* page = priv(W(self))->tab_page;
    return page ? adw_tab_page_get_title(page) : "";
}
// Without a page the text is not kept, but "titled" and the notification still go out. Both follow
// the change of the page, so a handler that reads the title back gets the new one.
void real_set_title(Self* self, const gchar* value) {
    auto* page = priv(W(self))->tab_page;
    if (page) adw_tab_page_set_title(page, value ? value : "");
    g_signal_emit_by_name(self, "titled", value ? value : "");
    g_object_notify(G_OBJECT(self), "title");
}
gboolean real_get_is_work_view(Self*) { return FALSE; }
GtkWidget* real_get_starter(Self* self) { return priv(W(self))->starter; }
}  // namespace

static void iworkspace_init(CorvaneInterfaceContractsIdeIWorkspaceInterface* iface) {
    iface->save = real_save;
    iface->save_finish = real_save_finish;
    iface->try_close = real_try_close;
    iface->get_dirty = real_get_dirty;
    iface->load_layout = real_load_layout;
    iface->load_layout_finish = real_load_layout_finish;
    iface->save_layout = real_save_layout;
    iface->save_layout_finish = real_save_layout_finish;
    iface->get_icon = real_get_icon;
    iface->set_icon = real_set_icon;
    iface->get_title = real_get_title;
    iface->set_title = real_set_title;
    iface->get_is_work_view = real_get_is_work_view;
    iface->get_starter = real_get_starter;
}

// Serves the properties from the same getters as the interface, with the workspace cast to the
// interface type they expect.
static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(obj);
    switch (id) {
    case PROP_ICON: g_value_set_string(value, real_get_icon(self)); break;
    case PROP_TITLE: g_value_set_string(value, real_get_title(self)); break;
    case PROP_IS_WORK_VIEW: g_value_set_boolean(value, FALSE); break;
    case PROP_STARTER: g_value_set_object(value, real_get_starter(self)); break;
    // These four are declared by the interface and must be answered, so reading them yields null
    // instead of an invalid property warning.
    case PROP_EXPLORER: case PROP_WORKSHEET: case PROP_REPOSITORY: case PROP_CONNECTION:
        g_value_set_object(value, nullptr);
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}
// Only icon and title can be written; any other id ends in the warning.
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(obj);
    if (id == PROP_ICON) real_set_icon(self, g_value_get_string(value));
    else if (id == PROP_TITLE) real_set_title(self, g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}
// The private struct lies in the instance's memory, so it is destroyed before chaining up, after
// which that memory is released.
static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_WORKSPACE(obj)));
    G_OBJECT_CLASS(corvane_interface_workspace_parent_class)->finalize(obj);
}

static void corvane_interface_workspace_class_init(CorvaneInterfaceWorkspaceClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // Each override ties a property of the interface to an id used by the two accessors above. The
    // name must match the interface's spelling exactly, as it is looked up by that text.
    g_object_class_override_property(oc, PROP_ICON, "icon");
    g_object_class_override_property(oc, PROP_TITLE, "title");
    g_object_class_override_property(oc, PROP_IS_WORK_VIEW, "is-work-view");
    g_object_class_override_property(oc, PROP_STARTER, "starter");
    g_object_class_override_property(oc, PROP_EXPLORER, "explorer");
    g_object_class_override_property(oc, PROP_WORKSHEET, "worksheet");
    g_object_class_override_property(oc, PROP_REPOSITORY, "repository");
    g_object_class_override_property(oc, PROP_CONNECTION, "connection");
}

// The private struct is constructed before anything is written to it. The start page becomes the
// bin's child before it is initialized, so it already has its parent when its own setup runs.
static void corvane_interface_workspace_init(CorvaneInterfaceWorkspace* self) {
    auto* p = corvane::priv_construct(priv(self));
    p->starter = corvane_interface_starter_starter_view_new();
    adw_bin_set_child(ADW_BIN(self), p->starter);
    corvane_interface_starter_starter_view_initialize(CORVANE_INTERFACE_STARTER_STARTER_VIEW(p->starter));
}

GtkWidget* corvane_interface_workspace_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_TYPE_WORKSPACE, nullptr));
}

// Call it before setting a title or icon: those setters write to the page known at that moment,
// and nothing is transferred to the page here. All three arguments are required, and a null one
// leaves the earlier pair in place.
void corvane_interface_workspace_set_tab_view(CorvaneInterfaceWorkspace* self, AdwTabView* view, AdwTabPage* page) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(view != NULL);
    g_return_if_fail(page != NULL);
    priv(self)->tab_view = view;
    priv(self)->tab_page = page;
}
