/*
 * Drives the start page's tree of organizations, groups and connection profiles: creating,
 * opening, editing, cloning, deleting and renaming entries. Handlers read the page's selection,
 * and those that change the tree fetch it through tree() and, apart from clone, end in commit(),
 * which first refreshes the pages and then writes. Names and confirmations are asked
 * asynchronously, so the callbacks hold references to what they need rather than rows. Opening a
 * profile runs in two halves, open_profile and on_opened, joined by an OpenData that the second
 * half frees.
 */
#include "Interface/Actions/starter_actions.hpp"

#include <gee.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/connection_dialog.hpp"
#include "Interface/Helpers/folder_helper.hpp"
#include "Interface/Starter/starter_view.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Providers/Contracts/organization.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/server_group.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "Providers/Contracts/server_vendors.hpp"
#include "Providers/Contracts/profile_file.hpp"

using corvane::Ref;
using Server = CorvaneProvidersContractsServer;
using Connection = CorvaneBrennicContractsDatabaseIConnection;

struct _CorvaneInterfaceActionsStarterActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsStarterActions, corvane_interface_actions_starter_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {

// "new" is the one action with a parameter, a string saying what to create; the others take the
// selected row as their target.
const GActionEntry entries[] = {
    {"new", corvane_interface_actions_starter_actions_action_connection_new, "s", nullptr, nullptr, {0, 0, 0}},
    {"open", corvane_interface_actions_starter_actions_action_connection_open, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"edit", corvane_interface_actions_starter_actions_action_connection_edit, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"clone", corvane_interface_actions_starter_actions_action_connection_clone, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"delete", corvane_interface_actions_starter_actions_action_connection_delete, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"rename", corvane_interface_actions_starter_actions_action_connection_rename, nullptr, nullptr, nullptr, {0, 0, 0}},
};

CorvaneInterfaceWorkbench* workbench_of(gpointer self) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self));
    return app ? corvane_interface_kapplication_get_workbench(app) : nullptr;
}

// The start page of the selected workspace tab, or the main window's own.
CorvaneInterfaceStarterStarterView* current_starter(gpointer self) {
    auto* workbench = workbench_of(self);
    if (!workbench) return nullptr;
    auto* bench = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(workbench);
    auto* workspace = corvane_interface_contracts_ide_iworkbench_get_workspace(bench);
    // With a workspace selected its page is the answer even when it is null; the main window's
    // page is not tried as a second choice. A null or a page of another type makes the handlers
    // return without effect.
    GtkWidget* page = workspace ? corvane_interface_contracts_ide_iworkspace_get_starter(workspace)
                                : corvane_interface_contracts_ide_iworkbench_get_starter(bench);
    return CORVANE_INTERFACE_STARTER_IS_STARTER_VIEW(page) ? CORVANE_INTERFACE_STARTER_STARTER_VIEW(page) : nullptr;
}

// A widget that is not in a window has no root, and a null widget is accepted; both fall back to
// the main window.
GtkWindow* window_of(GtkWidget* widget) {
    GtkRoot* root = widget ? gtk_widget_get_root(widget) : nullptr;
    return GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : corvane::shell::main_window();
}

// Both fields must read "UNKNOWN": an entry with that provider but another initial counts as a
// real profile. The placeholder is itself a Server, so callers that treat the two differently must
// test for it first.
bool is_placeholder(GObject* item) {
    if (!CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(item)) return false;
    auto* s = CORVANE_PROVIDERS_CONTRACTS_SERVER(item);
    return g_strcmp0(corvane_providers_contracts_server_get_provider(s), "UNKNOWN") == 0 &&
           g_strcmp0(corvane_providers_contracts_server_get_initial(s), "UNKNOWN") == 0;
}

// A saved profile of the selected row (not the placeholder), or NULL.
Server* selected_profile(CorvaneInterfaceStarterStarterView* view) {
    GObject* item = view ? corvane_interface_starter_starter_view_get_selected_item(view) : nullptr;
    return CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(item) && !is_placeholder(item) ? CORVANE_PROVIDERS_CONTRACTS_SERVER(item) : nullptr;
}

Ref<CorvaneProvidersContractsServerSetting> tree() { return corvane::adopt(corvane_brennic_helpers_service_helper_servers()); }

// Every start page reloads on "changed"; then the tree is written. A failed write stays in memory.
void commit(CorvaneProvidersContractsServerSetting* setting) {
    g_signal_emit_by_name(setting, "changed");
    corvane::Error error;
    // A failure is logged and not returned, so callers cannot tell a written tree from one that
    // lives only in memory.
    if (!corvane_providers_contracts_server_setting_save(setting, error.out()))
        corvane::shell::log_error("file %s: line %d: uncaught error: %s (%s, %d)", CORVANE_FILE_NAME, __LINE__,
                                  error->message, g_quark_to_string(error->domain), error->code);
}

// `is_new` is true for a profile that is not in the tree yet, and false for edit and for a clone,
// which has been appended before the dialog opens.
void present_connection_dialog(CorvaneInterfaceStarterStarterView* view, Server* server, bool is_new) {
    auto* dialog = corvane_interface_dialogs_connection_dialog_new(GTK_WIDGET(view), server, is_new);
    if (dialog) gtk_window_present(GTK_WINDOW(dialog));
}

// The profile is not added to the tree here; it is handed to the dialog, and this function's
// reference ends on return.
void new_profile(CorvaneInterfaceStarterStarterView* view, const char* provider) {
    auto server = corvane::adopt(corvane_providers_contracts_server_new_with_provider(provider));
    // A new PostgreSQL profile starts on the server's own defaults: this machine, port 5432.
    if (g_strcmp0(corvane_providers_contracts_server_get_provider(server.get()), "PostgreSQL") == 0) {
        corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
        corvane_providers_contracts_server_set_port(server.get(), 5432);
    }
    present_connection_dialog(view, server.get(), true);
}

std::string window_title(const char* what) { return std::string(what) + " - " + _("Corvane"); }

// The profile's folder (<documents>/<provider>/<title>, the one its workspace uses) with "AutoSave",
// "Models" and "Queries"; the first failure stops and is reported, and the open goes on.
void build_connection_folders(gpointer self, Server* server) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self));
    const char* documents = app ? corvane_interface_kapplication_get_document(app) : nullptr;
    // Without an application or a documents folder there is nowhere to build, and the open
    // proceeds with no message.
    if (!documents) return;
    corvane::CString base(corvane_interface_helpers_folder_helper_profile_folder(documents, server));
    std::string failure;
    // Missing parents are created too, which the first profile of a provider needs. If this fails
    // the subfolders are not tried, and errno is read at once, before another call can change it.
    if (!g_file_test(base.get(), G_FILE_TEST_IS_DIR) && g_mkdir_with_parents(base.get(), 0755) != 0) {
        failure = g_strerror(errno);
    } else {
        // "AutoSave" comes first, so a failure there also leaves "Models" and "Queries" uncreated
        // for this open.
        for (const char* sub : {"AutoSave", "Models", "Queries"}) {
            corvane::CString path(g_build_filename(base.get(), sub, nullptr));
            // Backups of unsaved worksheets can hold secrets: their folder is the user's alone.
            if (g_str_equal(sub, "AutoSave")) {
                corvane::Error error;
                // Called even when the folder exists, unlike g_mkdir below, so an existing folder
                // also passes through make_private_folder.
                if (!corvane::dravon::make_private_folder(path.get(), error.out())) {
                    failure = error->message;
                    break;
                }
                continue;
            }
            if (!g_file_test(path.get(), G_FILE_TEST_IS_DIR) && g_mkdir(path.get(), 0755) != 0) {
                failure = std::string(path.get()) + ": " + g_strerror(errno);
                break;
            }
        }
    }
    if (failure.empty()) return;
    corvane::CString text(g_strdup_printf(_("Failed to create folder: %s"), failure.c_str()));
    auto* workbench = app ? corvane_interface_kapplication_get_workbench(app) : nullptr;
    corvane::shell::message_warning(workbench ? GTK_WIDGET(workbench) : nullptr, text.get(), "");
    corvane::shell::log_warning("%s", text.get());
}

void set_cursor(gpointer self, GtkWidget* widget, const char* cursor) {
    auto* app = corvane_interface_actions_actions_base_get_app(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self));
    if (app && widget) corvane_interface_kapplication_update_cursor(app, widget, cursor);
}

struct OpenData {
    // References that must outlast the wait: the group to reach the application again, the start
    // page to restore its cursor.
    Ref<GObject> group;
    Ref<GtkWidget> starter;
    Ref<GObject> workspace;  // the workspace whose start page began the open, or none
};

// There are four outcomes: an error or no connection, a connection whose status is failed, no main
// window left to show it in, and a workspace built on it. The middle two close the connection,
// since no workspace takes it over.
void on_opened(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<OpenData> d(static_cast<OpenData*>(data));
    corvane::Error error;
    auto connection = corvane::adopt(corvane_interface_business_connection_manager_open_finish(
        CORVANE_INTERFACE_BUSINESS_CONNECTION_MANAGER(source), result, error.out()));
    auto* workbench = workbench_of(d->group.get());
    GtkWidget* anchor = workbench ? GTK_WIDGET(workbench) : nullptr;
    // A short heading; the server's or the library's own words, which may run over several lines,
    // in the body.
    if (error || !connection) {
        // A null connection without an error is reported as well, with an empty body.
        corvane::shell::message_error(anchor, _("Failed to open connection"), error ? error->message : "");
    } else if (corvane_brennic_contracts_database_iconnection_get_status(connection.get()) ==
               CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_FAILED) {
        corvane::shell::message_error(anchor, _("Failed to open connection"), _("Connection failed"));
        corvane_brennic_contracts_database_iconnection_close(connection.get());
    } else if (!workbench) {
        corvane_brennic_contracts_database_iconnection_close(connection.get());
    } else {
        // The open's own tab while it still shows its start page; otherwise a tab of its own, so that
        // no other connection's workspace is taken over.
        Ref<GObject> target;
        // Both tests matter after the wait. If two opens begin from one start page and the first
        // has made the tab a work view, the second gets a new tab. A tab closed meanwhile is kept
        // alive by the reference but has no root, so it is not reused.
        if (d->workspace && !corvane_interface_contracts_ide_iworkspace_get_is_work_view(
                                CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(d->workspace.get())) &&
            gtk_widget_get_root(GTK_WIDGET(d->workspace.get())))
            target = d->workspace;
        else
            target = corvane::adopt(G_OBJECT(corvane_interface_workbench_create_workspace(workbench)));
        auto* workspace = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSPACE(target.get());
        Server* copy = corvane_brennic_contracts_database_iconnection_get_server(connection.get());
        corvane_interface_contracts_ide_iworkspace_set_title(workspace, corvane_providers_contracts_server_get_title(copy));
        // Icon names are lower case: "PostgreSQL" gives "corvane-server-postgresql". The ASCII
        // conversion does not depend on the locale, and str_or covers a null provider, which
        // g_ascii_strdown does not accept.
        corvane::CString provider(g_ascii_strdown(corvane::str_or(corvane_providers_contracts_server_get_provider(copy)), -1));
        std::string icon = std::string("corvane-server-") + provider.get();
        corvane_interface_contracts_ide_iworkspace_set_icon(workspace, icon.c_str());
        corvane_interface_contracts_ide_iworkspace_build_repository(workspace, G_OBJECT(connection.get()));
        corvane_interface_contracts_ide_iworkspace_load_layout(workspace, nullptr, nullptr);
    }
    // Reached on every outcome, to undo the "wait" cursor of open_profile; a return added above
    // would leave the page waiting.
    set_cursor(d->group.get(), d->starter.get(), "default");
}

void open_profile(gpointer self, CorvaneInterfaceStarterStarterView* view, Server* server) {
    // Runs before the connection is tried, so the folders appear even when the open then fails.
    build_connection_folders(self, server);
    set_cursor(self, GTK_WIDGET(view), "wait");
    auto* data = new OpenData{corvane::retain(G_OBJECT(self)), corvane::retain(GTK_WIDGET(view)), {}};
    auto* workbench = workbench_of(self);
    if (workbench) {
        // The workspace is recorded just when this page is its own start page. An open from the
        // main window's page leaves it empty, and on_opened then creates a tab.
        if (auto* current = corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(workbench)))
            if (corvane_interface_contracts_ide_iworkspace_get_starter(current) == GTK_WIDGET(view))
                data->workspace = corvane::retain(G_OBJECT(current));
    }
    // From here on_opened owns `data` and frees it, so it must not be touched after this call.
    corvane_interface_business_connection_manager_open_async(corvane_interface_business_connection_manager_get_singleton(),
                                                             server, TRUE, on_opened, data);
}

void append_to(GeeArrayList* list, gpointer item) { gee_collection_add(GEE_COLLECTION(list), item); }
// An item that is not in the list leaves it unchanged; the boolean result that would tell is
// dropped.
void remove_from(GeeArrayList* list, gpointer item) { gee_collection_remove(GEE_COLLECTION(list), item); }

}  // namespace

static void corvane_interface_actions_starter_actions_class_init(CorvaneInterfaceActionsStarterActionsClass*) {}

static void corvane_interface_actions_starter_actions_init(CorvaneInterfaceActionsStarterActions* self) {
    corvane_interface_actions_actions_base_setup(CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self), "starter", _("Start view"),
                                                 _("Start view actions"), entries, G_N_ELEMENTS(entries));
}

CorvaneInterfaceActionsStarterActions* corvane_interface_actions_starter_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_STARTER_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_STARTER_ACTIONS));
}

void corvane_interface_actions_starter_actions_action_connection_new(GSimpleAction*, GVariant* parameter, gpointer self) {
    auto* view = current_starter(self);
    if (!view) return;
    // The first supported vendor is the default, used when there is no string parameter or when it
    // is "UNKNOWN". Other strings are "group", "organization" or a provider name.
    std::string kind = CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_SUPPORT[0];
    const char* target = parameter && g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING) ? g_variant_get_string(parameter, nullptr) : nullptr;
    if (target && g_strcmp0(target, "UNKNOWN") != 0) kind = target;

    if (kind == "group" || kind == "organization") {
        bool group = kind == "group";
        // The name arrives later, after this handler has returned, so the callback keeps the page
        // alive to ask for its selection.
        auto keep_view = corvane::retain(view);
        corvane::shell::ask_text(window_of(GTK_WIDGET(view)), window_title(_("New")).c_str(),
                                 group ? _("Group name") : _("Organization name"),
                                 group ? _("Input new group name here") : _("Input new organization name here"), "",
                                 [group, keep_view](const char* name) {
            auto setting = tree();
            if (!setting) return;
            if (!group) {
                auto org = corvane::adopt(corvane_providers_contracts_organization_new_with_name(name));
                append_to(corvane_providers_contracts_server_setting_get_organizations(setting.get()), org.get());
            } else {
                auto created = corvane::adopt(corvane_providers_contracts_server_group_new_with_name(name));
                // The selection is read when the name is given, not when the command began. A
                // group goes into the selected organization; with another row selected, even a
                // group inside an organization, it lands at the top level.
                GObject* selected = corvane_interface_starter_starter_view_get_selected_item(keep_view.get());
                if (CORVANE_PROVIDERS_CONTRACTS_IS_ORGANIZATION(selected))
                    append_to(corvane_providers_contracts_organization_get_groups(CORVANE_PROVIDERS_CONTRACTS_ORGANIZATION(selected)),
                              created.get());
                else
                    append_to(corvane_providers_contracts_server_setting_get_groups(setting.get()), created.get());
            }
            // Comes after the append, so that the reloading pages find the new entry.
            commit(setting.get());
        });
        return;
    }
    // Only the providers this build can connect to get profiles: anything else could never open.
    bool supported = false;
    for (const char* vendor : CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_SUPPORT) supported = supported || kind == vendor;
    if (!supported) {
        corvane::shell::message_error(GTK_WIDGET(view), _("This database is not supported"), "");
        return;
    }
    new_profile(view, kind.c_str());
}

void corvane_interface_actions_starter_actions_action_connection_open(GSimpleAction*, GVariant*, gpointer self) {
    auto* view = current_starter(self);
    GtkTreeListRow* row = view ? corvane_interface_starter_starter_view_get_selected_row(view) : nullptr;
    if (!row) return;
    GObject* item = corvane_interface_starter_starter_view_get_selected_item(view);
    // Activating a branch folds or unfolds it; a row that cannot expand stays as it is.
    if (CORVANE_PROVIDERS_CONTRACTS_IS_ORGANIZATION(item) || CORVANE_PROVIDERS_CONTRACTS_IS_SERVER_GROUP(item)) {
        if (gtk_tree_list_row_is_expandable(row)) gtk_tree_list_row_set_expanded(row, !gtk_tree_list_row_get_expanded(row));
    } else if (is_placeholder(item)) {
        // This case has to precede the Server case, since the placeholder is a Server too and
        // would otherwise be opened as a connection.
        new_profile(view, CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_SUPPORT[0]);
    } else if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(item)) {
        open_profile(self, view, CORVANE_PROVIDERS_CONTRACTS_SERVER(item));
    }
}

void corvane_interface_actions_starter_actions_action_connection_edit(GSimpleAction*, GVariant*, gpointer self) {
    auto* view = current_starter(self);
    // An organization, a group, the placeholder and a missing page all come back as null, so edit
    // ignores them.
    if (Server* server = selected_profile(view)) present_connection_dialog(view, server, false);
}

void corvane_interface_actions_starter_actions_action_connection_clone(GSimpleAction*, GVariant*, gpointer self) {
    auto* view = current_starter(self);
    Server* server = selected_profile(view);
    auto setting = tree();
    if (!server || !setting) return;
    auto copy = corvane::adopt(corvane_providers_contracts_server_clone(server, TRUE));
    // "db" becomes "db clone", and cloning that gives "db clone clone"; existing titles are not
    // checked.
    std::string title = std::string(corvane::str_or(corvane_providers_contracts_server_get_title(server))) + " clone";
    corvane_providers_contracts_server_set_title(copy.get(), title.c_str());
    // Appending reloads the start pages, so the view's rows are not used after this.
    auto keep_view = corvane::retain(view);
    corvane_providers_contracts_server_setting_append(setting.get(), copy.get(), "", "");
    // The clone is in the tree before the dialog opens, and nothing here takes it out again when
    // the dialog is dismissed.
    present_connection_dialog(keep_view.get(), copy.get(), false);
}

void corvane_interface_actions_starter_actions_action_connection_delete(GSimpleAction*, GVariant*, gpointer self) {
    auto* view = current_starter(self);
    GtkTreeListRow* row = view ? corvane_interface_starter_starter_view_get_selected_row(view) : nullptr;
    GObject* item = view ? corvane_interface_starter_starter_view_get_selected_item(view) : nullptr;
    if (!row || !item || is_placeholder(item)) return;
    const char* question = CORVANE_PROVIDERS_CONTRACTS_IS_ORGANIZATION(item) ? _("Are you sure to delete this organization?")
                         : CORVANE_PROVIDERS_CONTRACTS_IS_SERVER_GROUP(item) ? _("Are you sure to delete this group?")
                                                                             : _("Are you sure to delete this connection?");
    // The entry and its parent are taken now: the rows may be rebuilt before the answer comes.
    Ref<GObject> entry = corvane::retain(item);
    Ref<GObject> parent;
    // GTK hands out both the parent row and its item as new references: the item's is adopted, the
    // row's is released by hand. A top-level entry has no parent row and leaves `parent` empty.
    if (auto* parent_row = gtk_tree_list_row_get_parent(row)) {
        parent = corvane::adopt(G_OBJECT(gtk_tree_list_row_get_item(parent_row)));
        g_object_unref(parent_row);
    }
    // The question names what goes: the row the user chose, which the selection may no longer show
    // by the time the question is read.
    const char* name = CORVANE_PROVIDERS_CONTRACTS_IS_ORGANIZATION(item)
                           ? corvane_providers_contracts_organization_get_name(CORVANE_PROVIDERS_CONTRACTS_ORGANIZATION(item))
                       : CORVANE_PROVIDERS_CONTRACTS_IS_SERVER_GROUP(item)
                           ? corvane_providers_contracts_server_group_get_name(CORVANE_PROVIDERS_CONTRACTS_SERVER_GROUP(item))
                           : corvane_providers_contracts_server_get_title(CORVANE_PROVIDERS_CONTRACTS_SERVER(item));
    corvane::CString named(g_strdup_printf("“%s”", corvane::str_or(name)));
    auto* workbench = workbench_of(self);
    corvane::shell::ask_confirm(workbench ? GTK_WIDGET(workbench) : GTK_WIDGET(view), question, named.get(), {_("Cancel"), _("OK")},
                                [entry, parent](int answer) {
        // The labels count from 0, so Cancel is 0 and OK is 1; any other answer leaves the tree
        // alone.
        if (answer != 1) return;
        auto setting = tree();
        if (!setting) return;
        GObject* e = entry.get();
        // The entry is removed from the list that holds it, which its type and its parent decide.
        // Children are not moved elsewhere first.
        if (CORVANE_PROVIDERS_CONTRACTS_IS_ORGANIZATION(e)) {
            remove_from(corvane_providers_contracts_server_setting_get_organizations(setting.get()), e);
        } else if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER_GROUP(e)) {
            if (CORVANE_PROVIDERS_CONTRACTS_IS_ORGANIZATION(parent.get()))
                remove_from(corvane_providers_contracts_organization_get_groups(CORVANE_PROVIDERS_CONTRACTS_ORGANIZATION(parent.get())), e);
            else
                remove_from(corvane_providers_contracts_server_setting_get_groups(setting.get()), e);
        } else if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(e)) {
            // A connection inside a group goes from that group's list; otherwise the setting
            // removes it itself.
            if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER_GROUP(parent.get()))
                remove_from(corvane_providers_contracts_server_group_get_servers(CORVANE_PROVIDERS_CONTRACTS_SERVER_GROUP(parent.get())), e);
            else
                corvane_providers_contracts_server_setting_remove(setting.get(), CORVANE_PROVIDERS_CONTRACTS_SERVER(e), "", "");
        }
        commit(setting.get());
    });
}

void corvane_interface_actions_starter_actions_action_connection_rename(GSimpleAction*, GVariant*, gpointer self) {
    auto* view = current_starter(self);
    GObject* item = view ? corvane_interface_starter_starter_view_get_selected_item(view) : nullptr;
    // Organizations and groups can be renamed as well, so the item is tested here instead of
    // through selected_profile, which would turn them away.
    if (!item || is_placeholder(item)) return;
    // Set in each of the three branches; the last takes what is neither an organization nor a
    // group to be a Server.
    const char* label;
    const char* placeholder;
    const char* initial;
    if (CORVANE_PROVIDERS_CONTRACTS_IS_ORGANIZATION(item)) {
        label = _("Organization name");
        placeholder = _("Input new organization name here");
        initial = corvane_providers_contracts_organization_get_name(CORVANE_PROVIDERS_CONTRACTS_ORGANIZATION(item));
    } else if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER_GROUP(item)) {
        label = _("Group name");
        placeholder = _("Input new group name here");
        initial = corvane_providers_contracts_server_group_get_name(CORVANE_PROVIDERS_CONTRACTS_SERVER_GROUP(item));
    } else {
        label = _("Connection name");
        placeholder = _("Input new connection name here");
        initial = corvane_providers_contracts_server_get_title(CORVANE_PROVIDERS_CONTRACTS_SERVER(item));
    }
    Ref<GObject> entry = corvane::retain(item);
    corvane::shell::ask_text(window_of(GTK_WIDGET(view)), window_title(_("Rename")).c_str(), label, placeholder, initial,
                             [entry](const char* name) {
        // The callback holds a plain GObject, so the type is tested again to find the matching
        // setter.
        GObject* e = entry.get();
        if (CORVANE_PROVIDERS_CONTRACTS_IS_ORGANIZATION(e))
            corvane_providers_contracts_organization_set_name(CORVANE_PROVIDERS_CONTRACTS_ORGANIZATION(e), name);
        else if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER_GROUP(e))
            corvane_providers_contracts_server_group_set_name(CORVANE_PROVIDERS_CONTRACTS_SERVER_GROUP(e), name);
        else
            corvane_providers_contracts_server_set_title(CORVANE_PROVIDERS_CONTRACTS_SERVER(e), name);
        // The name is changed on the object itself, so the tree needs no further edit before it is
        // announced and written. Without a tree the new name stays on the object.
        if (auto setting = tree()) commit(setting.get());
    });
}
