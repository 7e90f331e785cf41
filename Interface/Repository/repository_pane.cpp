#include "Interface/Repository/repository_pane.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Helpers/main_window.hpp"


#include <glib/gi18n-lib.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "Brennic/Meta/meta_classify.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Common/log.hpp"
#include "Common/main_loop.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Actions/repository_actions.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/iexploration.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Helpers/list_rows.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Compat/gtk_shims.hpp"
#include "Interface/Repository/database_proxy.hpp"
#include "Interface/Repository/repository_menu.hpp"
#include "Interface/Repository/repository_services.hpp"

namespace services = corvane::repository;
using corvane::Ref;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using MetaObject = CorvaneBrennicMetaModelMetaObject;
using Kind = CorvaneProvidersContractsDBObject;

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

const gchar* const CORVANE_INTERFACE_REPOSITORY_REPOSITORY_PANE_PROVIDERS_WITHOUT_SCHEMA[] = {"mariadb", "mysql"};

struct _CorvaneInterfaceRepositoryRepositoryPane {
    AdwBin parent_instance;
    GtkColumnView* repository;
    GtkPopoverMenu* contextmenu;
    GtkMultiSelection* selection;
    GtkSortListModel* sortmodel;
};

namespace {

// A child list handed to the tree, watched without being kept: the tree also asks for child lists
// only to learn whether a row can expand, and drops those at once.
struct WeakStore {
    GWeakRef ref;
    explicit WeakStore(GListStore* store) { g_weak_ref_init(&ref, store); }
    ~WeakStore() { g_weak_ref_clear(&ref); }
    WeakStore(const WeakStore&) = delete;
    WeakStore& operator=(const WeakStore&) = delete;
    Ref<GListStore> get() { return corvane::adopt(static_cast<GListStore*>(g_weak_ref_get(&ref))); }
};

// An object whose children are not read yet, the child lists waiting for them, and what runs once
// they are listed.
struct Pending {
    Ref<MetaObject> object;
    std::vector<std::unique_ptr<WeakStore>> stores;
    std::vector<std::function<void()>> then;
    guint build = 0;      // the tree build that asked
    guint idle = 0;       // the check whether a row really shows the list
    bool reading = false;
    bool again = false;   // refreshed while reading: read once more
};

// One row on the way down the tree, told by what it shows: an object's name, its kind, and
// whether it is a folder.
struct RowStep {
    std::string name;
    int kind = 0;
    bool folder = false;
};

}  // namespace

struct CorvaneInterfaceRepositoryRepositoryPanePrivate {
    Ref<CorvaneInterfaceRepositoryRepositoryMenu> menu;
    Ref<Connection> connection;
    // Owns the pane; watched (weakly), since a move to another database under way keeps the pane
    // past its workspace's close.
    CorvaneInterfaceContractsIdeIWorkspace* workspace = nullptr;
    bool had_workspace = false;
    Ref<GtkTreeListModel> tree;
    Ref<CorvaneInterfaceRepositoryDatabaseProxy> proxy;
    std::unordered_map<MetaObject*, Pending> pending;
    guint build = 0;
    bool switching = false;
    bool disposed = false;
    // A refresh collapses a row and selects again the row that was selected: the object list keeps
    // what it shows (the user may have turned it to another kind since).
    bool restoring = false;
    // A context menu asked for on a row of another database: the rows from the database down to
    // the one clicked, and where the pointer was. The tree built after the switch shows that row
    // selected, as it was, and its menu.
    std::vector<RowStep> context_path;
    double context_x = 0, context_y = 0;
    // A tree built for the object list's own move to a database: the first table it selects leaves
    // the list as the list asked for it.
    guint quiet_build = 0;
    // The last row selected on the database the connection is on: a move to another database that
    // the user calls off (to keep a transaction) selects it again.
    Ref<GtkTreeListRow> last_row;
    // Connections that read the catalogues of other databases of the server (their rows expanded
    // without moving the tree's connection there), by database; closed when the tree is built anew.
    struct Reader {
        Ref<Connection> connection;
        std::shared_ptr<std::string> failure;  // why it could not be opened, once that is known
    };
    std::unordered_map<std::string, Reader> readers;
};

enum { PROP_0, PROP_CONNECTION, PROP_DBCLIENT, N_PROPS };

static void irepository_init(CorvaneInterfaceContractsIdeIRepositoryInterface* iface);
static void iexploration_init(CorvaneInterfaceMixinIExplorationInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceRepositoryRepositoryPane, corvane_interface_repository_repository_pane, ADW_TYPE_BIN,
                              G_ADD_PRIVATE(CorvaneInterfaceRepositoryRepositoryPane)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IREPOSITORY, irepository_init)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_MIXIN_TYPE_IEXPLORATION, iexploration_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceRepositoryRepositoryPane, corvane_interface_repository_repository_pane)

namespace {

using Pane = CorvaneInterfaceRepositoryRepositoryPane;
using Self = CorvaneInterfaceContractsIdeIRepository;
Pane* P(gpointer s) { return CORVANE_INTERFACE_REPOSITORY_REPOSITORY_PANE(s); }

std::string take(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// ---- objects and rows ------------------------------------------------------------------------------

MetaObject* object_of(gpointer item) { return CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item) ? MO(item) : nullptr; }
MetaObject* row_object(GtkTreeListRow* row) {
    if (!row) return nullptr;
    GObject* item = G_OBJECT(gtk_tree_list_row_get_item(row));
    MetaObject* object = object_of(item);
    if (item) g_object_unref(item);  // the row keeps its item
    return object;
}
bool is_folder(MetaObject* object) { return object && CORVANE_BRENNIC_META_MODEL_IS_META_CLASSIFY(object); }
// A folder counts with the kind it groups.
Kind kind_of(MetaObject* object) {
    if (!object) return CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_UNKNOWN;
    if (is_folder(object)) return corvane_brennic_meta_model_meta_classify_get_kind(CORVANE_BRENNIC_META_MODEL_META_CLASSIFY(object));
    return corvane_brennic_meta_model_meta_object_character(object);
}
bool filled(gpointer object) { return g_object_get_data(G_OBJECT(object), "FILLED") != nullptr; }
const char* name_of(MetaObject* o) { return corvane_brennic_meta_model_meta_object_get_name(o); }
const char* schema_of(MetaObject* o) { return corvane_brennic_meta_model_meta_object_get_schema(o); }
const char* database_of(MetaObject* o) { return corvane_brennic_meta_model_meta_object_get_database(o); }

// The name the statement generator takes for an object: a routine is named with its argument types,
// so that overloads are told apart.
std::string statement_name(MetaObject* o) {
    std::string name = name_of(o);
    if (CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(o)) {
        GeeHashMap* attributes = corvane_brennic_meta_model_meta_object_get_attributes(o);
        if (corvane::brennic::meta::map_has(attributes, "ARGUMENTS"))
            name += "(" + corvane::brennic::meta::map_get(attributes, "ARGUMENTS") + ")";
    }
    return name;
}

CorvaneProvidersContractsServer* server_of(Pane* self) {
    auto& c = priv(self)->connection;
    return c ? corvane_brennic_contracts_database_iconnection_get_server(c.get()) : nullptr;
}
std::string provider_of(Pane* self) {
    auto* server = server_of(self);
    return corvane::str_or(server ? corvane_providers_contracts_server_get_provider(server) : nullptr);
}
bool without_schema(Pane* self) {
    std::string lower = take(g_ascii_strdown(provider_of(self).c_str(), -1));
    for (const char* p : CORVANE_INTERFACE_REPOSITORY_REPOSITORY_PANE_PROVIDERS_WITHOUT_SCHEMA)
        if (lower == p) return true;
    return false;
}

GtkWindow* window_of(Pane* self) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    return GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : corvane::ui::main_window();
}

// The position of a row in the selection model (the displayed order), or GTK_INVALID_LIST_POSITION.
guint position_of(Pane* self, GtkTreeListRow* row) {
    GListModel* list = G_LIST_MODEL(self->selection);
    guint n = g_list_model_get_n_items(list);
    for (guint i = 0; i < n; i++) {
        gpointer item = g_list_model_get_item(list, i);
        bool match = item == row;
        if (item) g_object_unref(item);
        if (match) return i;
    }
    return GTK_INVALID_LIST_POSITION;
}

Ref<GtkTreeListRow> selected_row(Pane* self) {
    auto bits = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(self->selection));
    if (gtk_bitset_is_empty(bits)) {
        gtk_bitset_unref(bits);
        return {};
    }
    guint first = gtk_bitset_get_minimum(bits);
    gtk_bitset_unref(bits);
    auto item = corvane::adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(self->selection), first)));
    if (!GTK_IS_TREE_LIST_ROW(item.get())) return {};
    return corvane::retain(GTK_TREE_LIST_ROW(item.get()));
}

// ---- child rows ------------------------------------------------------------------------------------

// Whether the children of `object` can be listed from what was read already.
bool ready(Pane* self, MetaObject* object) {
    if (!filled(object)) return false;
    if (kind_of(object) == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE && without_schema(self)) {
        GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(CORVANE_BRENNIC_META_MODEL_META_DATABASE(object));
        if (gee_collection_get_size(GEE_COLLECTION(schemas)) > 0) {
            auto first = corvane::adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(schemas), 0)));
            return filled(first.get());
        }
    }
    return true;
}

void append_list(GListStore* store, GeeArrayList* list) {
    gint n = gee_collection_get_size(GEE_COLLECTION(list));
    for (gint i = 0; i < n; i++) {
        auto item = corvane::adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
        g_list_store_append(store, item.get());
    }
}

// Lists the children of a read object into `store`.
void populate(Pane* self, MetaObject* object, GListStore* store) {
    auto* p = priv(self);
    switch (kind_of(object)) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA:
        corvane_interface_repository_database_proxy_build_classifier(p->proxy.get(), CORVANE_BRENNIC_META_MODEL_META_SCHEMA(object), store);
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE:
        append_list(store, corvane_brennic_meta_model_meta_table_get_columns(CORVANE_BRENNIC_META_MODEL_META_TABLE(object)));
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE: {
        GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(CORVANE_BRENNIC_META_MODEL_META_DATABASE(object));
        if (!without_schema(self)) {
            append_list(store, schemas);
        } else if (gee_collection_get_size(GEE_COLLECTION(schemas)) > 0) {
            auto first = corvane::adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(schemas), 0)));
            corvane_interface_repository_database_proxy_build_classifier(p->proxy.get(), CORVANE_BRENNIC_META_MODEL_META_SCHEMA(first.get()),
                                                                         store);
        }
        break;
    }
    default: break;
    }
}

void start_read(Pane* self, MetaObject* object);
bool switches_database(Pane* self, MetaObject* object);

// The connection that reads `object` from the catalogue. A PostgreSQL catalogue describes its own
// database only: the objects of another database of the server (a row expanded by its triangle,
// which moves nothing) are read through a connection of their own on that database.
Connection* reader_for(Pane* self, MetaObject* object) {
    auto* p = priv(self);
    if (!switches_database(self, object)) return p->connection.get();
    const std::string database = corvane::str_or(database_of(object));
    auto& reader = p->readers[database];
    // A reader that could not be opened is opened again when the user asks anew (the server may take
    // it now: a refusal for too many clients passes): the old refusal is never told for a new try.
    if (reader.connection && reader.failure && !reader.failure->empty()) {
        corvane_brennic_contracts_database_iconnection_close(reader.connection.get());
        reader = {};
    }
    if (!reader.connection) {
        reader.failure = std::make_shared<std::string>();
        struct Call {
            std::shared_ptr<std::string> failure;
        };
        reader.connection = corvane::adopt(corvane_interface_business_connection_manager_open_on_database(
            corvane_interface_business_connection_manager_get_singleton(), p->connection.get(), database.c_str(),
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Call> call(static_cast<Call*>(data));
                GError* error = nullptr;
                if (!corvane_brennic_contracts_database_iconnection_open_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result,
                                                                              &error)) {
                    *call->failure = error ? error->message : "";
                    if (error) g_error_free(error);
                }
            },
            new Call{reader.failure}));
    }
    return reader.connection.get();
}

// Why the reader of `object`'s database could not be opened ("" when it could, or is the tree's).
std::string reader_failure(Pane* self, MetaObject* object) {
    auto* p = priv(self);
    auto it = p->readers.find(corvane::str_or(database_of(object)));
    return it == p->readers.end() || !it->second.failure ? std::string() : *it->second.failure;
}

void close_readers(Pane* self) {
    auto readers = std::move(priv(self)->readers);
    priv(self)->readers.clear();
    for (auto& [database, reader] : readers)
        if (reader.connection) corvane_brennic_contracts_database_iconnection_close(reader.connection.get());
}

// Whether the tree's connection was closed on purpose (its workspace is closing): a read that fails
// for that reason is no news to the user.
bool closed_on_purpose(Pane* self) {
    auto& c = priv(self)->connection;
    return c && corvane_brennic_contracts_database_iconnection_get_status(c.get()) == CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_CLOSED;
}

// Collapses the rows whose child lists waited for a read that failed.
void collapse_waiting(Pane* self, Pending& done) {
    auto* p = priv(self);
    if (!p->tree) return;
    GListModel* rows = G_LIST_MODEL(p->tree.get());
    for (auto& weak : done.stores) {
        auto store = weak->get();
        if (!store) continue;
        for (guint i = 0, n = g_list_model_get_n_items(rows); i < n; i++) {
            auto row = corvane::adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(rows, i)));
            if (!row || !gtk_tree_list_row_get_expanded(row.get())) continue;
            if (gtk_tree_list_row_get_children(row.get()) != G_LIST_MODEL(store.get())) continue;
            gtk_tree_list_row_set_expanded(row.get(), FALSE);
            break;
        }
    }
}

// A read ended: the waiting lists get their rows, or the error is shown.
void read_done(Pane* self, MetaObject* object, GError* error) {
    auto* p = priv(self);
    auto it = p->pending.find(object);
    if (it == p->pending.end()) return;
    if (it->second.again && !p->disposed) {
        // Refreshed meanwhile: what was read may already be old.
        it->second.again = false;
        corvane_brennic_meta_model_meta_object_reset(object);
        start_read(self, object);
        return;
    }
    Pending done = std::move(it->second);
    p->pending.erase(it);
    // A tree that was replaced meanwhile (a database switch) takes nothing.
    if (p->disposed || done.build != p->build) return;
    if (error) {
        // The rows that waited for the list show no empty list as if it were read: they close, and
        // opening one again reads again.
        collapse_waiting(self, done);
        const std::string failure = reader_failure(self, object);
        if (!failure.empty()) {
            corvane::CString text(g_strdup_printf(_("Failed to open database %s: %s"), corvane::str_or(database_of(object)), failure.c_str()));
            services::show_error(text.get(), "");
        } else if (!closed_on_purpose(self)) {
            services::show_error(error->message, "");
        }
        return;
    }
    for (auto& weak : done.stores)
        if (auto store = weak->get()) populate(self, object, store.get());
    for (auto& fn : done.then) fn();
}

// Reads `object` (a database, schema or table) from the catalogue without blocking; for a
// provider without schemas a database's first schema is read after it.
void start_read(Pane* self, MetaObject* object) {
    auto adapter = corvane::adopt(corvane_brennic_contracts_database_iconnection_adapter(reader_for(self, object)));
    struct Call {
        Ref<Pane> self;
        Ref<MetaObject> object;
    };
    auto* call = new Call{corvane::retain(self), corvane::retain(object)};
    auto finished = [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> c(static_cast<Call*>(data));
        auto* adapter = CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source);
        GError* error = nullptr;
        MetaObject* object = c->object.get();
        Kind kind = kind_of(object);
        gboolean ok = kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA
                          ? corvane_brennic_contracts_database_iadaptable_fill_meta_schema_finish(adapter, result, &error)
                      : kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE
                          ? corvane_brennic_contracts_database_iadaptable_fill_meta_table_finish(adapter, result, &error)
                          : corvane_brennic_contracts_database_iadaptable_fill_meta_database_finish(adapter, result, &error);
        Pane* self = c->self.get();
        if (ok && !ready(self, object) && !priv(self)->disposed) {
            start_read(self, object);  // the first schema of a schema-less tree
            return;
        }
        read_done(self, object, ok ? nullptr : error);
        if (error) g_error_free(error);
    };
    switch (kind_of(object)) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA:
        corvane_brennic_contracts_database_iadaptable_fill_meta_schema_async(adapter.get(), CORVANE_BRENNIC_META_MODEL_META_SCHEMA(object),
                                                                            FALSE, finished, call);
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE:
        corvane_brennic_contracts_database_iadaptable_fill_meta_table_async(adapter.get(), CORVANE_BRENNIC_META_MODEL_META_TABLE(object),
                                                                           FALSE, finished, call);
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE:
        if (!filled(object)) {
            corvane_brennic_contracts_database_iadaptable_fill_meta_database_async(
                adapter.get(), CORVANE_BRENNIC_META_MODEL_META_DATABASE(object), FALSE, finished, call);
        } else {
            // Only the first schema is missing (a schema-less tree).
            GeeArrayList* schemas = corvane_brennic_meta_model_meta_database_get_schemas(CORVANE_BRENNIC_META_MODEL_META_DATABASE(object));
            auto first = corvane::adopt(static_cast<CorvaneBrennicMetaModelMetaSchema*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(schemas), 0)));
            corvane_brennic_contracts_database_iadaptable_fill_meta_schema_async(adapter.get(), first.get(), FALSE, finished, call);
        }
        break;
    default:
        delete call;
        read_done(self, object, nullptr);
        break;
    }
}

// The child list of a row, made when the row is expanded. Folders list their objects; databases,
// schemas and tables list what the catalogue says, read once and kept until a refresh.
// The tree asks its pane for children through a weak reference: the pane holds the tree, and a
// strong reference back would keep both (and the connection under them) after the workspace closed.
GWeakRef* weak_pane(Pane* self) {
    auto* weak = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak, self);
    return weak;
}

void free_weak_pane(gpointer data) {
    auto* weak = static_cast<GWeakRef*>(data);
    g_weak_ref_clear(weak);
    g_free(weak);
}

GListModel* create_children(gpointer item, gpointer data) {
    auto pane = corvane::adopt(static_cast<Pane*>(g_weak_ref_get(static_cast<GWeakRef*>(data))));
    if (!pane) return nullptr;
    auto* self = pane.get();
    auto* p = priv(self);
    MetaObject* object = object_of(item);
    if (!object) return nullptr;
    if (is_folder(object)) {
        GListStore* children = corvane_brennic_meta_model_meta_classify_get_children(CORVANE_BRENNIC_META_MODEL_META_CLASSIFY(object));
        return g_list_model_get_n_items(G_LIST_MODEL(children)) > 0 ? G_LIST_MODEL(g_object_ref(children)) : nullptr;
    }
    Kind kind = corvane_brennic_meta_model_meta_object_character(object);
    if (kind != CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE && kind != CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA &&
        kind != CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE)
        return nullptr;
    if (!p->connection || p->disposed) return nullptr;
    GListStore* store = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    if (ready(self, object) && !p->pending.count(object)) {
        populate(self, object, store);
        if (g_list_model_get_n_items(G_LIST_MODEL(store)) == 0) {
            g_object_unref(store);
            return nullptr;
        }
        return G_LIST_MODEL(store);
    }
    // Not read yet: the row can expand, and gets its children when the read ends. The read starts
    // only when a row really shows the list, not when the tree merely asks whether it could.
    auto [it, fresh] = p->pending.try_emplace(object);
    Pending& entry = it->second;
    entry.stores.push_back(std::make_unique<WeakStore>(store));
    if (fresh) {
        entry.object = corvane::retain(object);
        entry.build = p->build;
    }
    if (!entry.reading && !entry.idle) {
        auto keep = corvane::retain(self);
        entry.idle = corvane::idle_once([keep, object] {
            Pane* self = keep.get();
            auto* p = priv(self);
            auto it = p->pending.find(object);
            if (it == p->pending.end()) return;
            Pending& entry = it->second;
            entry.idle = 0;
            bool shown = false;
            for (auto& weak : entry.stores) shown = shown || weak->get();
            if (p->disposed || (!shown && entry.then.empty())) {
                p->pending.erase(it);
                return;
            }
            entry.reading = true;
            start_read(self, object);
        }, G_PRIORITY_HIGH_IDLE);
    }
    return G_LIST_MODEL(store);
}

// Expands `row` and runs `fn` once its children are listed.
void expand_then(Pane* self, GtkTreeListRow* row, std::function<void()> fn) {
    gtk_tree_list_row_set_expanded(row, TRUE);
    auto* p = priv(self);
    auto it = p->pending.find(row_object(row));
    if (it != p->pending.end()) it->second.then.push_back(std::move(fn));
    else fn();
}

// ---- rows by what they show -------------------------------------------------------------------------

RowStep step_of(GtkTreeListRow* row) {
    MetaObject* object = row_object(row);
    return {object ? corvane::str_or(name_of(object)) : "", int(kind_of(object)), is_folder(object)};
}

bool shows(GtkTreeListRow* row, const RowStep& step) {
    MetaObject* object = row_object(row);
    return object && step.name == corvane::str_or(name_of(object)) && step.kind == int(kind_of(object)) &&
           step.folder == is_folder(object);
}

// The rows from the top of the tree down to `row`.
std::vector<RowStep> path_of(GtkTreeListRow* row) {
    std::vector<RowStep> path;
    for (auto r = corvane::retain(row); r; r = corvane::adopt(gtk_tree_list_row_get_parent(r.get())))
        path.insert(path.begin(), step_of(r.get()));
    return path;
}

// The child row of `parent` (of the top of the tree when none) that shows `step`, or none.
Ref<GtkTreeListRow> child_showing(Pane* self, GtkTreeListRow* parent, const RowStep& step) {
    GtkTreeListModel* tree = priv(self)->tree.get();
    if (!parent && !tree) return {};
    for (guint i = 0;; i++) {
        auto child = corvane::adopt(parent ? gtk_tree_list_row_get_child_row(parent, i) : gtk_tree_list_model_get_child_row(tree, i));
        if (!child) return {};
        if (shows(child.get(), step)) return child;
    }
}

// Goes down `path` from below `parent` (from the top when none), expanding each row on the way once
// its children are listed (the last one stays as it is), and gives `done` the row at the end; none
// when a row is not there any more or the tree was built anew meanwhile.
void walk_down(Pane* self, Ref<GtkTreeListRow> parent, std::vector<RowStep> path, size_t at,
               std::function<void(Ref<GtkTreeListRow>)> done) {
    if (at >= path.size()) {
        done(parent);
        return;
    }
    auto row = child_showing(self, parent.get(), path[at]);
    if (!row || at + 1 == path.size()) {
        done(row);
        return;
    }
    guint build = priv(self)->build;
    auto keep = corvane::retain(self);
    expand_then(self, row.get(), [keep, row, path = std::move(path), at, build, done = std::move(done)]() mutable {
        if (priv(keep.get())->disposed || priv(keep.get())->build != build) return done({});
        walk_down(keep.get(), row, std::move(path), at + 1, std::move(done));
    });
}

// The expanded rows below a row, each with the expanded rows below it.
struct Expanded {
    RowStep step;
    std::vector<Expanded> below;
};

std::vector<Expanded> expanded_below(GtkTreeListRow* row) {
    std::vector<Expanded> out;
    for (guint i = 0;; i++) {
        auto child = corvane::adopt(gtk_tree_list_row_get_child_row(row, i));
        if (!child) break;
        if (gtk_tree_list_row_get_expanded(child.get())) out.push_back({step_of(child.get()), expanded_below(child.get())});
    }
    return out;
}

// Expands again, below the listed children of `row`, the rows that were expanded there.
void expand_again(Pane* self, GtkTreeListRow* row, const std::vector<Expanded>& below) {
    guint build = priv(self)->build;
    for (const auto& entry : below) {
        auto child = child_showing(self, row, entry.step);
        if (!child) continue;
        auto keep = corvane::retain(self);
        expand_then(self, child.get(), [keep, child, next = entry.below, build] {
            if (!priv(keep.get())->disposed && priv(keep.get())->build == build) expand_again(keep.get(), child.get(), next);
        });
    }
}

// ---- tree build ------------------------------------------------------------------------------------

void select_row(Pane* self, GtkTreeListRow* row) {
    guint position = position_of(self, row);
    if (position != GTK_INVALID_LIST_POSITION) gtk_selection_model_select_item(GTK_SELECTION_MODEL(self->selection), position, TRUE);
}

// Up to the first tables folder under `container`: expanded, and its first table selected.
void open_tables_folder(Pane* self, Ref<GtkTreeListRow> container) {
    for (guint i = 0;; i++) {
        auto child = corvane::adopt(gtk_tree_list_row_get_child_row(container.get(), i));
        if (!child) return;
        MetaObject* object = row_object(child.get());
        if (is_folder(object) && kind_of(object) == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE) {
            gtk_tree_list_row_set_expanded(child.get(), TRUE);
            if (auto first = corvane::adopt(gtk_tree_list_row_get_child_row(child.get(), 0))) {
                auto* p = priv(self);
                const bool quiet = p->quiet_build == p->build;
                if (quiet) p->restoring = true;
                select_row(self, first.get());
                if (quiet) p->restoring = false;
            }
            return;
        }
    }
}

void build_tree_view(Pane* self);
void popup_menu(Pane* self, GtkTreeListRow* row, double x, double y);
void run_statement(Pane* self, const std::string& sql, std::function<void(GError*)> done);

// The middle of the line of `row` as the tree draws it now, in the tree's coordinates; false while
// the row is not drawn.
bool row_middle(Pane* self, GtkTreeListRow* row, double* y) {
    GtkWidget* view = GTK_WIDGET(self->repository);
    std::vector<GtkWidget*> pending{view};
    while (!pending.empty()) {
        GtkWidget* w = pending.back();
        pending.pop_back();
        if (GTK_IS_TREE_EXPANDER(w) && gtk_tree_expander_get_list_row(GTK_TREE_EXPANDER(w)) == row) {
            graphene_rect_t bounds;
            if (!gtk_widget_get_mapped(w) || !gtk_widget_compute_bounds(w, view, &bounds) || bounds.size.height <= 0) return false;
            *y = bounds.origin.y + bounds.size.height / 2;
            return true;
        }
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) pending.push_back(c);
    }
    return false;
}

// The context menu of `row` in a tree just built: it points at the row where the new tree draws it
// (the rows above it may have changed), once the row is drawn.
void popup_menu_on_row(Pane* self, Ref<GtkTreeListRow> row, double x, guint build, int tries = 0) {
    constexpr int kTries = 100;  // of 20 ms: the rows of a new model are drawn with the next frames
    auto* p = priv(self);
    if (p->disposed || p->build != build) return;
    // Clicked while the connection went to another database: it goes to this one first, and the
    // tree built then shows the menu.
    if (switches_database(self, row_object(row.get()))) {
        guint position = position_of(self, row.get());
        if (position != GTK_INVALID_LIST_POSITION) gtk_selection_model_select_item(GTK_SELECTION_MODEL(self->selection), position, TRUE);
        else p->context_path.clear();
        return;
    }
    double y = 0;
    if (row_middle(self, row.get(), &y) || tries >= kTries) {
        p->context_path.clear();
        popup_menu(self, row.get(), x, tries >= kTries ? p->context_y : y);
        return;
    }
    auto keep = corvane::retain(self);
    corvane::timeout_once(20, [keep, row, x, build, tries] { popup_menu_on_row(keep.get(), row, x, build, tries + 1); });
}

void show_databases(Pane* self, const std::vector<std::string>& names, std::string initial) {
    auto* p = priv(self);
    if (initial.empty() && !names.empty()) initial = names.front();
    GListStore* store = g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    for (const auto& name : names) {
        auto db = corvane::adopt(corvane_brennic_meta_model_meta_database_new_with_name(name.c_str()));
        g_list_store_append(store, db.get());
    }
    p->tree = corvane::adopt(gtk_tree_list_model_new(G_LIST_MODEL(store), FALSE, FALSE, create_children, weak_pane(self), free_weak_pane));
    gtk_sort_list_model_set_model(self->sortmodel, G_LIST_MODEL(p->tree.get()));

    // Built after a context menu was asked for on a row of this database: that row is shown and
    // selected, and gets its menu.
    // The path is kept until the menu is up: a tree built again meanwhile shows it then.
    if (!p->context_path.empty()) {
        auto keep = corvane::retain(self);
        double x = p->context_x;
        guint build = p->build;
        walk_down(self, {}, p->context_path, 0, [keep, x, build](Ref<GtkTreeListRow> row) {
            if (row) {
                popup_menu_on_row(keep.get(), row, x, build);
            } else if (priv(keep.get())->build == build) {
                priv(keep.get())->context_path.clear();  // the row is gone
            }
        });
        return;
    }

    auto row = corvane::adopt(corvane_interface_contracts_ide_irepository_tree_list_locate(CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY(self),
                                                                                         nullptr, initial.c_str(), FALSE));
    if (!row) return;
    guint build = p->build;
    auto keep = corvane::retain(self);
    expand_then(self, row.get(), [keep, row, build] {
        Pane* self = keep.get();
        if (priv(self)->build != build) return;
        auto first = corvane::adopt(gtk_tree_list_row_get_child_row(row.get(), 0));
        if (first && CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(row_object(first.get()))) {
            expand_then(self, first.get(), [keep, first, build] {
                if (priv(keep.get())->build == build) open_tables_folder(keep.get(), first);
            });
        } else {
            open_tables_folder(self, row);
        }
    });
}

void build_tree_view(Pane* self) {
    auto* p = priv(self);
    if (!p->connection) return;
    p->build++;
    // The new tree reads its rows afresh; the tree's connection may be on one of those databases now.
    close_readers(self);
    p->last_row.reset();
    auto* server = server_of(self);
    std::string initial = corvane::str_or(server ? corvane_providers_contracts_server_get_initial(server) : nullptr);
    guint build = p->build;
    auto keep = corvane::retain(self);
    services::list_databases(p->connection.get(), [keep, initial, build](std::vector<std::string> names, GError* error) {
        Pane* self = keep.get();
        if (priv(self)->disposed || priv(self)->build != build) return;
        if (error && closed_on_purpose(self)) return;
        if (error) {
            corvane::CString text(g_strdup_printf(_("Load database failed: %s"), error->message));
            services::show_error(text.get(), "");
            names.clear();
        }
        show_databases(self, names, initial);
    });
}

// ---- selection -------------------------------------------------------------------------------------

// Keeps the workspace's object list on the selected object's kind, database and schema.
void sync_explorer(Pane* self, Ref<MetaObject> object) {
    // The object list's commands act on the workspace in front of the window: the tree of a workspace
    // that is gone, or closed and not yet gone, or behind another, leaves every list alone.
    auto* workspace = priv(self)->workspace;
    if (priv(self)->had_workspace) {
        GtkRoot* root = workspace ? gtk_widget_get_root(GTK_WIDGET(workspace)) : nullptr;
        if (!CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(root) ||
            corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(root)) != workspace)
            return;
    } else {
        workspace = services::current_workspace();
    }
    auto* explorer = workspace ? corvane_interface_contracts_ide_iworkspace_get_explorer(workspace) : nullptr;
    int kind = -1;
    std::string database, schema;
    if (!explorer || !services::explorer_listing(G_OBJECT(explorer), &kind, &database, &schema)) return;
    Kind object_kind = kind_of(object.get());
    if (kind == int(object_kind) && database == database_of(object.get()) && schema == schema_of(object.get())) return;
    g_object_set_data_full(G_OBJECT(explorer), "object-schema", g_strdup(schema_of(object.get())), g_free);
    g_object_set_data_full(G_OBJECT(explorer), "object-database", g_strdup(database_of(object.get())), g_free);
    std::string nick = take(g_ascii_strdown(take(corvane_providers_contracts_db_object_to_string(object_kind)).c_str(), -1));
    // The object list has a command for the kinds it can list; a column, say, has none.
    GActionGroup* group = corvane_interface_helpers_action_helper_lookup_group("explorer");
    const GVariantType* parameter = group && g_action_group_has_action(group, nick.c_str())
                                        ? g_action_group_get_action_parameter_type(group, nick.c_str())
                                        : nullptr;
    // Roles and users take the list to show as a parameter; the empty text asks for their default list.
    if (parameter && g_variant_type_equal(parameter, G_VARIANT_TYPE_STRING))
        corvane_interface_helpers_action_helper_activate_action("explorer", nick.c_str(), "s", "");
    else if (services::has_action("explorer", nick.c_str())) corvane_interface_helpers_action_helper_activate_action("explorer", nick.c_str(), nullptr);
    else corvane_brennic_foundation_logging_service_debug(nullptr, "%s:%d: the object list has no command \"%s\"", CORVANE_FILE_NAME, __LINE__, nick.c_str());
}

// Whether selecting `object` opens the connection on another database: on a PostgreSQL server, an
// object of a database other than the one the connection is on.
bool switches_database(Pane* self, MetaObject* object) {
    auto* server = server_of(self);
    std::string database = corvane::str_or(database_of(object));
    std::string initial = corvane::str_or(server ? corvane_providers_contracts_server_get_initial(server) : nullptr);
    return provider_of(self) == "PostgreSQL" && !database.empty() && database != initial;
}

void stay(Pane* self);

// Reopens the connection on `database`, then builds the tree for it (`quiet`: leaving the object
// list as it is); `then` hears whether the connection is on `database`. A failure is said and logged,
// and the connection goes back to the database it was on.
void move_connection(Pane* self, const std::string& database, bool quiet, std::function<void(bool)> then) {
    auto* p = priv(self);
    p->switching = true;
    struct Call {
        Ref<Pane> self;
        bool quiet;
        std::function<void(bool)> then;
    };
    corvane_interface_business_connection_manager_switch_database_async(
        corvane_interface_business_connection_manager_get_singleton(), p->connection.get(), database.c_str(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> c(static_cast<Call*>(data));
            Pane* self = c->self.get();
            auto* p = priv(self);
            p->switching = false;
            GError* error = nullptr;
            const bool ok = corvane_interface_business_connection_manager_switch_database_finish(
                CORVANE_INTERFACE_BUSINESS_CONNECTION_MANAGER(source), result, &error);
            if (ok) {
                if (!p->disposed) {
                    if (c->quiet) p->quiet_build = p->build + 1;
                    build_tree_view(self);
                }
            } else {
                p->context_path.clear();
                const char* log = corvane_brennic_foundation_logging_service_connection_log(server_of(self));
                corvane_brennic_foundation_logging_service_error(log, "%s:%d: Failed to reopen connection: %s", CORVANE_FILE_NAME, __LINE__,
                                               error->message);
                corvane::CString text(g_strdup_printf(_("Failed to reopen connection: %s"), error->message));
                if (!p->disposed) {
                    services::show_error(text.get(), "");
                    // The tree stands where the connection stays, so that a click on that database
                    // (a right-click too) tries it again.
                    stay(self);
                }
                g_error_free(error);
            }
            if (!p->disposed && c->then) c->then(ok);
        },
        new Call{corvane::retain(self), quiet, std::move(then)});
}

// The move to another database called off: the tree shows again the row it stood on, on the
// database the connection stays on (no row when there was none).
void stay(Pane* self) {
    auto* p = priv(self);
    p->context_path.clear();
    p->restoring = true;
    gtk_selection_model_unselect_all(GTK_SELECTION_MODEL(self->selection));
    if (p->last_row) select_row(self, p->last_row.get());
    p->restoring = false;
    corvane::repository::update_commands();
}

// Moves the connection to `database` as move_connection does; but a session inside a transaction
// (a BEGIN run in a worksheet on this connection) would lose it, rolled back without a word, and the
// statements typed next would reach the other database: the user is asked first whether to commit
// it, roll it back, or stay. Staying keeps the session, its transaction and its database, and the
// tree where it was; `then` hears false then when `quiet` (the object list's own move, which waits
// for the answer), and nothing for a click in the tree.
void switch_database(Pane* self, const std::string& database, bool quiet, std::function<void(bool)> then) {
    auto* p = priv(self);
    if (!corvane::brennic::pg::connection_in_transaction(p->connection.get())) {
        move_connection(self, database, quiet, std::move(then));
        return;
    }
    auto* server = server_of(self);
    const std::string current = corvane::str_or(server ? corvane_providers_contracts_server_get_initial(server) : nullptr);
    // No other move while the question is open.
    p->switching = true;
    // A transaction that failed can only be rolled back: a COMMIT would roll it back all the same.
    const bool failed = corvane::brennic::pg::connection_transaction_failed(p->connection.get());
    corvane::CString text(g_strdup_printf(failed ? _("A failed transaction is open on the database “%s”.")
                                                 : _("A transaction is open on the database “%s”."),
                                          current.c_str()));
    corvane::CString detail(
        failed ? g_strdup_printf(_("A statement in it failed, so nothing of it can be committed: going to the database “%s” rolls it back. "
                                   "Roll it back, or stay on “%s”?"),
                                 database.c_str(), current.c_str())
               : g_strdup_printf(_("Going to the database “%s” ends it. Commit it, roll it back, or stay on “%s”?"), database.c_str(),
                                 current.c_str()));
    std::vector<std::string> answers{_("Stay"), _("Roll Back")};
    if (!failed) answers.emplace_back(_("Commit"));
    auto keep = corvane::retain(self);
    services::ask_choice(text.get(), detail.get(), answers,
                         [keep, database, quiet, failed, then = std::move(then)](int answer) mutable {
        Pane* self = keep.get();
        auto* p = priv(self);
        p->switching = false;
        if (p->disposed) return;
        if (answer != 1 && (answer != 2 || failed)) {
            stay(self);
            if (quiet && then) then(false);
            return;
        }
        // The user's own answer ends the transaction where it began, then the connection moves.
        run_statement(self, answer == 2 ? "COMMIT" : "ROLLBACK",
                      [keep, database, quiet, then = std::move(then), answer](GError* error) mutable {
            Pane* self = keep.get();
            if (error) {
                corvane::CString text(g_strdup_printf(answer == 2 ? _("Failed to commit the transaction: %s")
                                                                  : _("Failed to roll back the transaction: %s"),
                                                      error->message));
                services::show_error(text.get(), "");
                stay(self);
                if (quiet && then) then(false);
                return;
            }
            move_connection(self, database, quiet, std::move(then));
        });
    });
}

void tree_selection_changed_handler(GtkSelectionModel*, guint, guint, gpointer data) {
    auto* self = P(data);
    auto* p = priv(self);
    corvane::repository::update_commands();
    auto row = selected_row(self);
    MetaObject* found = row_object(row.get());
    // Where the tree stands on the connection's database, to come back to.
    if (found && !switches_database(self, found)) p->last_row = row;
    if (p->restoring) return;
    if (!found || !p->connection) return;
    auto object = corvane::retain(found);
    std::string database = database_of(object.get());
    // One switch at a time: the tree is rebuilt after it, with its own selection.
    if (p->switching) return;
    if (switches_database(self, object.get())) {
        auto keep = corvane::retain(self);
        switch_database(self, database, false, [keep, object](bool) { sync_explorer(keep.get(), object); });
        return;
    }
    sync_explorer(self, object);
}

// ---- cells -----------------------------------------------------------------------------------------

void column_object_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* expander = gtk_tree_expander_new();
    gtk_tree_expander_set_indent_for_icon(GTK_TREE_EXPANDER(expander), FALSE);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    GtkWidget* image = gtk_image_new();
    gtk_widget_set_valign(image, GTK_ALIGN_CENTER);
    GtkWidget* label = gtk_inscription_new(nullptr);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_inscription_set_xalign(GTK_INSCRIPTION(label), 0);
    gtk_box_append(GTK_BOX(box), image);
    gtk_box_append(GTK_BOX(box), label);
    gtk_tree_expander_set_child(GTK_TREE_EXPANDER(expander), box);
    gtk_list_item_set_child(item, expander);
}

void name_changed(GObject* object, GParamSpec*, gpointer label) {
    gtk_inscription_set_text(GTK_INSCRIPTION(label), corvane_brennic_meta_model_meta_object_get_name(MO(object)));
}

void column_object_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    auto* expander = GTK_TREE_EXPANDER(gtk_list_item_get_child(item));
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(item));
    gtk_tree_expander_set_list_row(expander, row);
    GtkWidget* box = gtk_tree_expander_get_child(expander);
    GtkWidget* image = gtk_widget_get_first_child(box);
    GtkWidget* label = gtk_widget_get_next_sibling(image);
    MetaObject* object = row_object(row);
    gtk_image_set_from_icon_name(GTK_IMAGE(image), "image-missing-symbolic");
    if (!object) {
        gtk_inscription_set_text(GTK_INSCRIPTION(label), "");
        return;
    }
    Kind kind = kind_of(object);
    if (kind <= CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW) {
        bool primary = CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(object) &&
                       corvane_brennic_meta_model_meta_column_get_is_primary_key(CORVANE_BRENNIC_META_MODEL_META_COLUMN(object));
        gtk_image_set_from_icon_name(GTK_IMAGE(image), services::object_icon(primary ? CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PRIMARY : kind));
    }
    gtk_inscription_set_text(GTK_INSCRIPTION(label), name_of(object));
    // A rename shows at once (until unbind, which knows the handler by its label).
    g_signal_connect_object(object, "notify::name", G_CALLBACK(name_changed), label, GConnectFlags(0));
}

// The label of a bound item's object cell.
GtkWidget* object_label(GtkListItem* item) {
    GtkWidget* box = gtk_tree_expander_get_child(GTK_TREE_EXPANDER(gtk_list_item_get_child(item)));
    return gtk_widget_get_next_sibling(gtk_widget_get_first_child(box));
}

void column_object_unbind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    auto* row = GTK_TREE_LIST_ROW(gtk_list_item_get_item(item));
    if (MetaObject* object = row_object(row)) g_signal_handlers_disconnect_by_func(object, reinterpret_cast<gpointer>(name_changed), object_label(item));
}

// ---- mouse, keys and drag --------------------------------------------------------------------------

// The tree row drawn at (x, y) of the column view, or none.
Ref<GtkTreeListRow> row_at(Pane* self, double x, double y) {
    GtkTreeListRow* row = corvane::ui::tree_row_at(GTK_WIDGET(self->repository), x, y);
    return row ? corvane::retain(row) : Ref<GtkTreeListRow>();
}

void tree_object_clicked_handler(GtkGestureClick*, gint n_press, gdouble, gdouble, gpointer data) {
    auto* self = P(data);
    if (n_press < 2) return;
    auto row = selected_row(self);
    MetaObject* object = row_object(row.get());
    if (!row || is_folder(object)) return;
    corvane::repository::update_commands();
    corvane_interface_helpers_action_helper_activate_action("repository", "open", nullptr);
}

// The context menu of `row`: that row alone is selected first, so that what the menu does reaches
// the row the user clicked and no other.
void popup_menu(Pane* self, GtkTreeListRow* row, double x, double y) {
    MetaObject* object = row_object(row);
    if (!object) return;
    guint position = position_of(self, row);
    if (position == GTK_INVALID_LIST_POSITION) return;
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(self->selection), position, TRUE);
    corvane::repository::update_commands();
    corvane_interface_repository_repository_menu_update_menu_with_object(priv(self)->menu.get(), self->contextmenu, object);
    services::emit_popup_hook(GTK_WIDGET(self), self->contextmenu);
    GdkRectangle rect = {int(x), int(y), 0, 0};
    gtk_popover_set_pointing_to(GTK_POPOVER(self->contextmenu), &rect);
    // Once the new menu's entries are laid out (GTK adds the separators between sections in an
    // idle): a popover shown before keeps too small a size and cuts its last entries.
    auto menu = corvane::retain(GTK_WIDGET(self->contextmenu));
    corvane::idle_once([menu] {
        if (gtk_widget_get_parent(menu.get())) gtk_popover_popup(GTK_POPOVER(menu.get()));
    });
}

// The context menu of the row under the pointer. A row of another database of the server is
// selected as a click selects it, which opens the connection on that database and builds the tree
// anew; the menu then comes on that same row, which is neither expanded nor replaced by another.
void tree_object_context_handler(GtkGestureClick*, gint, gdouble x, gdouble y, gpointer data) {
    auto* self = P(data);
    auto* p = priv(self);
    auto row = row_at(self, x, y);
    MetaObject* object = row_object(row.get());
    if (!object) return;
    if (switches_database(self, object)) {
        guint position = position_of(self, row.get());
        if (position == GTK_INVALID_LIST_POSITION) return;
        p->context_path = path_of(row.get());
        p->context_x = x;
        p->context_y = y;
        // During another switch the tree built after it goes on to this row (see popup_menu_on_row).
        if (!p->switching) gtk_selection_model_select_item(GTK_SELECTION_MODEL(self->selection), position, TRUE);
        return;
    }
    popup_menu(self, row.get(), x, y);
}

gboolean tree_key_pressed_handler(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer data) {
    auto* self = P(data);
    auto row = selected_row(self);
    auto bits = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(self->selection));
    bool empty = gtk_bitset_is_empty(bits);
    gtk_bitset_unref(bits);
    if (empty) return FALSE;
    bool folder = is_folder(row_object(row.get()));
    auto* repo = CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY(self);
    switch (keyval) {
    case GDK_KEY_F2:
        if (folder || !row) return FALSE;
        corvane_interface_contracts_ide_irepository_tree_list_rename(repo, row.get());
        return TRUE;
    case GDK_KEY_F5:
        corvane_interface_contracts_ide_irepository_tree_list_refresh(repo, row.get());
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        if (folder) return FALSE;
        corvane::repository::update_commands();
        corvane_interface_helpers_action_helper_activate_action("repository", "open", nullptr);
        return TRUE;
    default: return FALSE;
    }
}

GdkContentProvider* tree_drag_prepare_handler(GtkDragSource*, gdouble, gdouble, gpointer data) {
    auto* self = P(data);
    auto* p = priv(self);
    std::string text;
    auto statement = p->connection ? corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(p->connection.get()))
                                   : Ref<CorvaneBrennicContractsDatabaseIStatement>();
    auto bits = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(self->selection));
    GtkBitsetIter iter;
    guint position = 0;
    for (bool more = gtk_bitset_iter_init_first(&iter, bits, &position); more && statement; more = gtk_bitset_iter_next(&iter, &position)) {
        auto item = corvane::adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(self->selection), position)));
        if (!GTK_IS_TREE_LIST_ROW(item.get())) continue;
        auto* row = GTK_TREE_LIST_ROW(item.get());
        MetaObject* object = row_object(row);
        if (!object || is_folder(object)) continue;
        std::string quoted;
        if (CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(object)) {
            auto parent = corvane::adopt(gtk_tree_list_row_get_parent(row));
            MetaObject* table = row_object(parent.get());
            quoted = take(corvane_brennic_contracts_database_istatement_quote_identifier(statement.get(), name_of(object),
                                                                                        table ? name_of(table) : ""));
        } else {
            quoted = take(corvane_brennic_contracts_database_istatement_quote_identifier(statement.get(), name_of(object), schema_of(object)));
        }
        text += quoted + ",";
    }
    gtk_bitset_unref(bits);
    if (!text.empty()) text.pop_back();
    return gdk_content_provider_new_typed(G_TYPE_STRING, text.c_str());
}

void tree_drag_begin_handler(GtkDragSource*, GdkDrag*, gpointer) {}
void tree_drag_end_handler(GtkDragSource*, GdkDrag*, gboolean, gpointer) {}

// ---- IRepository -----------------------------------------------------------------------------------

void real_initialize(Self* iface, CorvaneInterfaceContractsIdeIWorkspace* workspace, GObject* connection) {
    g_return_if_fail(workspace != NULL);
    g_return_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_ICONNECTION(connection));
    auto* self = P(iface);
    auto* p = priv(self);
    if (p->workspace) g_object_remove_weak_pointer(G_OBJECT(p->workspace), reinterpret_cast<gpointer*>(&p->workspace));
    p->workspace = workspace;
    p->had_workspace = true;
    g_object_add_weak_pointer(G_OBJECT(workspace), reinterpret_cast<gpointer*>(&p->workspace));
    p->connection = corvane::retain(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection));
    p->proxy = corvane::adopt(corvane_interface_repository_database_proxy_factory(p->connection.get()));
    std::string vendor = take(g_ascii_strdown(provider_of(self).c_str(), -1));
    corvane_interface_repository_repository_menu_initialize(p->menu.get(), vendor.c_str());
    g_object_notify(G_OBJECT(self), "connection");
    g_object_notify(G_OBJECT(self), "dbclient");
    build_tree_view(self);
}

GtkTreeListRow* real_tree_list_locate(Self* iface, GtkTreeListRow* parent, const gchar* name, gboolean select) {
    auto* self = P(iface);
    if (!name) return nullptr;
    auto matches = [name](GtkTreeListRow* row) {
        MetaObject* object = row_object(row);
        return object && g_strcmp0(name_of(object), name) == 0;
    };
    if (parent) {
        for (guint i = 0;; i++) {
            auto child = corvane::adopt(gtk_tree_list_row_get_child_row(parent, i));
            if (!child) return nullptr;
            if (!matches(child.get())) continue;
            if (select) {
                guint position = position_of(self, child.get());
                if (position != GTK_INVALID_LIST_POSITION)
                    gtk_selection_model_select_item(GTK_SELECTION_MODEL(self->selection), position, FALSE);
            }
            return child.release();
        }
    }
    GListModel* list = G_LIST_MODEL(self->selection);
    guint n = g_list_model_get_n_items(list);
    for (guint i = 0; i < n; i++) {
        auto item = corvane::adopt(G_OBJECT(g_list_model_get_item(list, i)));
        if (!GTK_IS_TREE_LIST_ROW(item.get()) || !matches(GTK_TREE_LIST_ROW(item.get()))) continue;
        if (select) gtk_selection_model_select_item(GTK_SELECTION_MODEL(self->selection), i, FALSE);
        return GTK_TREE_LIST_ROW(item.release());
    }
    return nullptr;
}

bool resettable(Kind kind) {
    return kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE || kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA ||
           kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE;
}

// The rows listed anew come back where the user had them: the selected row (else `fallback`) stays
// in view, as rows above it may have come or gone meanwhile.
void keep_in_view(Pane* self, GtkTreeListRow* fallback) {
    auto chosen = selected_row(self);
    guint position = position_of(self, chosen ? chosen.get() : fallback);
    if (position != GTK_INVALID_LIST_POSITION) corvane_interface_compat_column_view_scroll_to(self->repository, position, FALSE, FALSE);
}

void real_tree_list_refresh(Self* iface, GtkTreeListRow* row) {
    auto* self = P(iface);
    auto* p = priv(self);
    // The object list shows what the catalogue says now, as the tree does, and so does completion.
    services::reload_explorer(p->workspace ? p->workspace : services::current_workspace());
    if (p->connection) corvane::business::recollect_metadata(p->connection.get());
    Ref<GtkTreeListRow> start;
    if (row) {
        start = corvane::retain(row);
    } else {
        auto top = corvane::adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(self->selection), 0)));
        if (GTK_IS_TREE_LIST_ROW(top.get())) start = corvane::retain(GTK_TREE_LIST_ROW(top.get()));
    }
    if (!start) return;
    // The row itself, its parent or its grandparent: the nearest database, schema or table, else
    // the grandparent whatever it is.
    Ref<GtkTreeListRow> target;
    auto parent = corvane::adopt(gtk_tree_list_row_get_parent(start.get()));
    auto grandparent = parent ? corvane::adopt(gtk_tree_list_row_get_parent(parent.get())) : Ref<GtkTreeListRow>();
    for (auto* candidate : {start.get(), parent.get()}) {
        MetaObject* object = row_object(candidate);
        if (object && !is_folder(object) && resettable(kind_of(object))) {
            target = corvane::retain(candidate);
            break;
        }
    }
    if (!target) target = grandparent;
    MetaObject* object = row_object(target.get());
    if (!object) return;
    corvane_brennic_meta_model_meta_object_reset(object);
    if (auto it = p->pending.find(object); it != p->pending.end()) it->second.again = true;
    // Rows on screen follow: an expanded row lists its children anew, and the rows that were
    // expanded below it, and the selected one, are shown again as they were once they are read.
    if (gtk_tree_list_row_get_expanded(target.get())) {
        auto below = expanded_below(target.get());
        std::vector<RowStep> selected;
        if (auto chosen = selected_row(self)) {
            auto path = path_of(chosen.get()), top = path_of(target.get());
            bool inside = path.size() > top.size();
            for (size_t i = 0; inside && i < top.size(); i++)
                inside = path[i].name == top[i].name && path[i].kind == top[i].kind && path[i].folder == top[i].folder;
            if (inside) selected.assign(path.begin() + long(top.size()), path.end());
        }
        p->restoring = true;
        gtk_tree_list_row_set_expanded(target.get(), FALSE);
        p->restoring = false;
        guint build = p->build;
        auto keep = corvane::retain(self);
        expand_then(self, target.get(), [keep, target, below = std::move(below), selected = std::move(selected), build]() mutable {
            Pane* self = keep.get();
            if (priv(self)->disposed || priv(self)->build != build) return;
            expand_again(self, target.get(), below);
            if (selected.empty()) {
                keep_in_view(self, target.get());
                return;
            }
            walk_down(self, target, std::move(selected), 0, [keep, target](Ref<GtkTreeListRow> row) {
                Pane* self = keep.get();
                priv(self)->restoring = true;
                if (row) select_row(self, row.get());
                priv(self)->restoring = false;
                keep_in_view(self, row ? row.get() : target.get());
            });
        });
    }
}

// The shown row of the object of `kind` called `name` in `database` (a new reference), or NULL.
GtkTreeListRow* shown_row(Pane* self, Kind kind, const std::string& database, const std::string& name) {
    GListModel* list = G_LIST_MODEL(self->selection);
    for (guint i = 0, n = g_list_model_get_n_items(list); i < n; i++) {
        auto item = corvane::adopt(G_OBJECT(g_list_model_get_item(list, i)));
        if (!GTK_IS_TREE_LIST_ROW(item.get())) continue;
        MetaObject* object = row_object(GTK_TREE_LIST_ROW(item.get()));
        if (!object || is_folder(object) || kind_of(object) != kind) continue;
        if (name == corvane::str_or(name_of(object)) && database == corvane::str_or(database_of(object)))
            return GTK_TREE_LIST_ROW(item.release());
    }
    return nullptr;
}

void run_statement(Pane* self, const std::string& sql, std::function<void(GError*)> done) {
    auto* p = priv(self);
    struct Call {
        Ref<Pane> self;
        std::function<void(GError*)> done;
    };
    corvane_brennic_contracts_database_iconnection_execute_no_query_async(
        p->connection.get(), sql.c_str(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> c(static_cast<Call*>(data));
            GError* error = nullptr;
            corvane_brennic_contracts_database_iconnection_execute_no_query_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source),
                                                                                   result, &error);
            if (!priv(c->self.get())->disposed && c->done) c->done(error);
            if (error) g_error_free(error);
        },
        new Call{corvane::retain(self), std::move(done)});
}

void show_failure(const char* format, GError* error) {
    corvane::CString text(g_strdup_printf(format, error->message));
    services::show_error(text.get(), "");
}

bool is_routine(Kind kind) {
    return kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION || kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE ||
           kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_ROUTINE || kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_AGGREGATE;
}

// A routine whose name and arguments could not be told apart is named by no statement: said, never
// passed over in silence.
void show_unresolved(const char* format, const std::string& name) {
    GError* error = g_error_new(g_quark_from_static_string("UI"), -1, _("The routine “%s” cannot be named exactly."), name.c_str());
    show_failure(format, error);
    g_error_free(error);
}

void renamed(Pane* self, Ref<GtkTreeListRow> row, Ref<MetaObject> object, const std::string& old_name, const std::string& new_name) {
    auto* p = priv(self);
    if (p->workspace) {
        gint n = 0;
        auto** sheets = corvane_interface_contracts_ide_iworkspace_find_worksheets(p->workspace, old_name.c_str(),
                                                                                  CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW, &n);
        if (n > 0 && sheets && sheets[0]) {
            corvane_interface_contracts_ide_iworksheet_set_object(sheets[0], new_name.c_str());
            corvane_interface_objects_content_view_apply_sql_changed(CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(sheets[0]), nullptr, nullptr);
        }
        for (gint i = 0; sheets && i < n; i++) g_object_unref(sheets[i]);
        g_free(sheets);
    }
    corvane_brennic_meta_model_meta_object_set_name(object.get(), new_name.c_str());
    // What lies below (a schema's tables, say) carries the old name: it is read again.
    corvane_interface_contracts_ide_irepository_tree_list_refresh(CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY(self), row.get());
}

void real_tree_list_rename(Self* iface, GtkTreeListRow* row) {
    auto* self = P(iface);
    MetaObject* found = row_object(row);
    if (!found || is_folder(found) || !priv(self)->connection) return;
    auto object = corvane::retain(found);
    auto keep = corvane::retain(self);
    auto kept_row = corvane::retain(row);
    corvane::shell::ask_text(window_of(self), _("Corvane"), _("Object new name"), _("Input new object name here"), name_of(object.get()),
                       [keep, kept_row, object](const char* response) {
        Pane* self = keep.get();
        auto* p = priv(self);
        if (p->disposed || !p->connection) return;
        gchar* stripped = g_strdup(corvane::str_or(response));
        std::string new_name = g_strstrip(stripped);
        g_free(stripped);
        std::string old_name = name_of(object.get());
        if (new_name.empty() || new_name == old_name) return;
        auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(p->connection.get()));
        Kind kind = kind_of(object.get());
        std::string sql = take(corvane_brennic_contracts_database_istatement_rename_object(
            statement.get(), kind, database_of(object.get()), schema_of(object.get()), statement_name(object.get()).c_str(), new_name.c_str()));
        if (sql.empty()) {
            if (is_routine(kind)) show_unresolved(_("Rename database object failed: %s"), statement_name(object.get()));
            else corvane_brennic_foundation_logging_service_debug(nullptr, "%s:%d: objects of kind %d are not renamed here", CORVANE_FILE_NAME, __LINE__, int(kind));
            return;
        }
        std::string follow;
        if (provider_of(self) == "SQLite")
            follow = take(corvane_brennic_contracts_database_istatement_drop_object(statement.get(), kind, database_of(object.get()),
                                                                                  schema_of(object.get()), old_name.c_str(), ""));
        run_statement(self, sql, [keep, kept_row, object, old_name, new_name, follow](GError* error) {
            if (error) {
                show_failure(_("Rename database object failed: %s"), error);
                return;
            }
            if (follow.empty()) {
                renamed(keep.get(), kept_row, object, old_name, new_name);
                return;
            }
            run_statement(keep.get(), follow, [keep, kept_row, object, old_name, new_name](GError* error) {
                if (error) show_failure(_("Rename database object failed: %s"), error);
                else renamed(keep.get(), kept_row, object, old_name, new_name);
            });
        });
    }, true);
}

void real_tree_list_delete(Self* iface, GtkTreeListRow* row) {
    auto* self = P(iface);
    auto* p = priv(self);
    MetaObject* found = row_object(row);
    if (!found || is_folder(found) || !p->connection) return;
    auto object = corvane::retain(found);
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(p->connection.get()));
    std::string sql = take(corvane_brennic_contracts_database_istatement_drop_object(
        statement.get(), kind_of(object.get()), database_of(object.get()), schema_of(object.get()), statement_name(object.get()).c_str(), ""));
    if (sql.empty()) {
        if (is_routine(kind_of(object.get()))) show_unresolved(_("Delete object failed: %s"), statement_name(object.get()));
        else corvane_brennic_foundation_logging_service_debug(nullptr, "%s:%d: objects of kind %d are not dropped here", CORVANE_FILE_NAME, __LINE__, int(kind_of(object.get())));
        return;
    }
    auto keep = corvane::retain(self);
    auto parent = corvane::adopt(gtk_tree_list_row_get_parent(row));
    run_statement(self, sql, [keep, object, parent](GError* error) {
        if (error) {
            show_failure(_("Delete object failed: %s"), error);
            return;
        }
        auto* p = priv(keep.get());
        if (p->workspace) corvane_interface_contracts_ide_iworkspace_close_worksheet(p->workspace, name_of(object.get()));
        corvane_interface_contracts_ide_irepository_tree_list_refresh(CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY(keep.get()), parent.get());
    });
}

gboolean real_tree_list_selected(Self* iface, GtkTreeListRow** out) {
    auto* self = P(iface);
    auto bits = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(self->selection));
    bool empty = gtk_bitset_is_empty(bits);
    guint first = empty ? 0 : gtk_bitset_get_minimum(bits);
    gtk_bitset_unref(bits);
    if (empty) return FALSE;
    auto item = corvane::adopt(G_OBJECT(g_list_model_get_item(G_LIST_MODEL(self->selection), first)));
    if (!GTK_IS_TREE_LIST_ROW(item.get())) return FALSE;
    if (out) *out = GTK_TREE_LIST_ROW(item.release());
    return TRUE;
}

GObject* real_get_connection(Self* iface) { return G_OBJECT(priv(P(iface))->connection.get()); }

}  // namespace

void corvane::repository::schema_saved(Pane* self, const std::string& database, const std::string& old_name, const std::string& name) {
    g_return_if_fail(CORVANE_INTERFACE_REPOSITORY_IS_REPOSITORY_PANE(self));
    auto* repository = CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY(self);
    // The object list that lists the schema lists it under its new name.
    auto* workspace = priv(self)->workspace ? priv(self)->workspace : services::current_workspace();
    auto* explorer = workspace ? corvane_interface_contracts_ide_iworkspace_get_explorer(workspace) : nullptr;
    int kind = 0;
    std::string listed_database, listed_schema;
    if (!old_name.empty() && explorer && services::explorer_listing(G_OBJECT(explorer), &kind, &listed_database, &listed_schema) &&
        listed_database == database && listed_schema == old_name)
        g_object_set_data_full(G_OBJECT(explorer), "object-schema", g_strdup(name.c_str()), g_free);
    // A renamed schema on show keeps its row: the row shows the new name and what lies below it
    // (listed under the old name) is read again.
    if (!old_name.empty() && old_name != name) {
        if (auto row = corvane::adopt(shown_row(self, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA, database, old_name))) {
            MetaObject* schema = row_object(row.get());
            corvane_brennic_meta_model_meta_object_set_schema(schema, name.c_str());
            corvane_brennic_meta_model_meta_object_set_name(schema, name.c_str());
            corvane_interface_contracts_ide_irepository_tree_list_refresh(repository, row.get());
            return;
        }
    }
    if (!old_name.empty() && old_name == name) return;
    // Otherwise the database's schemas are listed anew (at once when they are on show, else when
    // the database is next opened).
    if (auto row = corvane::adopt(shown_row(self, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE, database, database)))
        corvane_interface_contracts_ide_irepository_tree_list_refresh(repository, row.get());
}

void corvane::repository::use_database(Pane* self, const std::string& database, std::function<void(bool)> done) {
    g_return_if_fail(CORVANE_INTERFACE_REPOSITORY_IS_REPOSITORY_PANE(self));
    auto* p = priv(self);
    if (p->disposed || !p->connection) {
        if (done) done(false);
        return;
    }
    auto* server = server_of(self);
    const std::string initial = corvane::str_or(server ? corvane_providers_contracts_server_get_initial(server) : nullptr);
    if (provider_of(self) != "PostgreSQL" || database.empty() || database == initial) {
        if (done) done(true);
        return;
    }
    // The tree is moving to another database already: this one waits for no second switch.
    if (p->switching) {
        if (done) done(false);
        return;
    }
    switch_database(self, database, true, std::move(done));
}

void corvane::repository::object_dropped(Pane* self, int kind, const std::string& database, const std::string& schema,
                                         const std::string& name) {
    g_return_if_fail(CORVANE_INTERFACE_REPOSITORY_IS_REPOSITORY_PANE(self));
    auto* p = priv(self);
    if (p->disposed) return;
    auto* repository = CORVANE_INTERFACE_CONTRACTS_IDE_IREPOSITORY(self);
    // A database is a row of the top level, which only a new tree lists anew.
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE) {
        p->quiet_build = p->build + 1;
        build_tree_view(self);
        return;
    }
    // The row of the object on show goes with its parent's listing; otherwise the schema (for a
    // schema, the database) that holds it is read again, at once when it is on show.
    GListModel* list = G_LIST_MODEL(self->selection);
    for (guint i = 0, n = g_list_model_get_n_items(list); i < n; i++) {
        auto item = corvane::adopt(G_OBJECT(g_list_model_get_item(list, i)));
        if (!GTK_IS_TREE_LIST_ROW(item.get())) continue;
        MetaObject* object = row_object(GTK_TREE_LIST_ROW(item.get()));
        if (!object || is_folder(object) || int(kind_of(object)) != kind || name != corvane::str_or(name_of(object)) ||
            database != corvane::str_or(database_of(object)))
            continue;
        if (kind != CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA && schema != corvane::str_or(schema_of(object))) continue;
        auto parent = corvane::adopt(gtk_tree_list_row_get_parent(GTK_TREE_LIST_ROW(item.get())));
        corvane_interface_contracts_ide_irepository_tree_list_refresh(repository, parent.get());
        return;
    }
    const bool in_database = kind == CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA || schema.empty();
    auto holder = corvane::adopt(in_database ? shown_row(self, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE, database, database)
                                             : shown_row(self, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA, database, schema));
    if (holder) corvane_interface_contracts_ide_irepository_tree_list_refresh(repository, holder.get());
}

// The tree's object operations (its dumps) run on its connection.
static void iexploration_init(CorvaneInterfaceMixinIExplorationInterface* iface) {
    iface->get_dbclient = [](CorvaneInterfaceMixinIExploration* self) {
        return priv(CORVANE_INTERFACE_REPOSITORY_REPOSITORY_PANE(self))->connection.get();
    };
}

static void irepository_init(CorvaneInterfaceContractsIdeIRepositoryInterface* iface) {
    iface->initialize = real_initialize;
    iface->tree_list_locate = real_tree_list_locate;
    iface->tree_list_refresh = real_tree_list_refresh;
    iface->tree_list_rename = real_tree_list_rename;
    iface->tree_list_delete = real_tree_list_delete;
    iface->tree_list_selected = real_tree_list_selected;
    iface->get_connection = real_get_connection;
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_CONNECTION:
    case PROP_DBCLIENT: g_value_set_object(value, priv(P(obj))->connection.get()); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void dispose(GObject* obj) {
    auto* self = P(obj);
    auto* p = priv(self);
    p->disposed = true;
    for (auto& [object, entry] : p->pending) corvane::remove_source(entry.idle);
    p->pending.clear();
    close_readers(self);
    p->last_row.reset();
    if (self->sortmodel) gtk_sort_list_model_set_model(self->sortmodel, nullptr);
    p->tree.reset();
    if (self->contextmenu && gtk_widget_get_parent(GTK_WIDGET(self->contextmenu))) gtk_widget_unparent(GTK_WIDGET(self->contextmenu));
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE);
    G_OBJECT_CLASS(corvane_interface_repository_repository_pane_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    auto* p = priv(P(obj));
    if (p->workspace) g_object_remove_weak_pointer(G_OBJECT(p->workspace), reinterpret_cast<gpointer*>(&p->workspace));
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_repository_repository_pane_parent_class)->finalize(obj);
}

static void corvane_interface_repository_repository_pane_class_init(CorvaneInterfaceRepositoryRepositoryPaneClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    g_object_class_override_property(oc, PROP_CONNECTION, "connection");
    g_object_class_override_property(oc, PROP_DBCLIENT, "dbclient");
    // The template's sorter looks the name up on the meta objects.
    g_type_ensure(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT);
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Repository/repository.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceRepositoryRepositoryPane, repository);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceRepositoryRepositoryPane, contextmenu);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceRepositoryRepositoryPane, selection);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceRepositoryRepositoryPane, sortmodel);
    gtk_widget_class_bind_template_callback(wc, column_object_setup_handler);
    gtk_widget_class_bind_template_callback(wc, column_object_bind_handler);
    gtk_widget_class_bind_template_callback(wc, column_object_unbind_handler);
    gtk_widget_class_bind_template_callback(wc, tree_key_pressed_handler);
    gtk_widget_class_bind_template_callback(wc, tree_object_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, tree_object_context_handler);
    gtk_widget_class_bind_template_callback(wc, tree_drag_prepare_handler);
    gtk_widget_class_bind_template_callback(wc, tree_drag_begin_handler);
    gtk_widget_class_bind_template_callback(wc, tree_drag_end_handler);
    gtk_widget_class_bind_template_callback(wc, tree_selection_changed_handler);
}

static void corvane_interface_repository_repository_pane_init(CorvaneInterfaceRepositoryRepositoryPane* self) {
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    gtk_widget_set_parent(GTK_WIDGET(self->contextmenu), GTK_WIDGET(self->repository));
    priv(self)->menu = corvane::adopt(corvane_interface_repository_repository_menu_new());
}

GtkWidget* corvane_interface_repository_repository_pane_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE, nullptr));
}

CorvaneBrennicContractsDatabaseIConnection* corvane_interface_repository_repository_pane_get_dbclient(CorvaneInterfaceRepositoryRepositoryPane* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->connection.get();
}
