// Schema folders by provider: which folders, in which order, over which of the schema's objects.
#include <gtest/gtest.h>
#include "Brennic/Meta/meta_classify.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Common/ref.hpp"
#include "Interface/Repository/database_proxy.hpp"
#include "Interface/Repository/maria_db_proxy.hpp"
#include "Interface/Repository/my_sql_proxy.hpp"
#include "Interface/Repository/postgre_sql_proxy.hpp"
#include "Interface/Repository/sq_lite_proxy.hpp"
#include "Interface/Repository/sql_server_proxy.hpp"

using namespace corvane;

// A connection that only knows its profile, for the factory.
struct ProfileOnly {
    // The parent must stay the first member: GObject, and the reinterpret_casts below, treat a
    // pointer to either struct as a pointer to the other.
    GObject parent_instance;
    // An owned reference, stored by connection_for and dropped in finalize. It is null between
    // g_object_new and that store, as GObject zero-fills an instance.
    CorvaneProvidersContractsServer* server;
};
struct ProfileOnlyClass {
    GObjectClass parent_class;
};
// Sets get_server alone, the one call this connection answers here. The pointer it returns is
// borrowed: no reference is added, so it lasts as long as the connection.
static void profile_only_iface_init(CorvaneBrennicContractsDatabaseIConnectionInterface* iface) {
    iface->get_server = [](CorvaneBrennicContractsDatabaseIConnection* self) {
        return reinterpret_cast<ProfileOnly*>(self)->server;
    };
}
G_DEFINE_TYPE_WITH_CODE(ProfileOnly, profile_only, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION, profile_only_iface_init))
static void profile_only_finalize(GObject* obj) {
    // g_clear_object accepts null, so an instance whose server was not set finalizes too. This
    // goes before the chain up, after which the instance's fields may no longer be touched.
    g_clear_object(&reinterpret_cast<ProfileOnly*>(obj)->server);
    G_OBJECT_CLASS(profile_only_parent_class)->finalize(obj);
}
static void profile_only_class_init(ProfileOnlyClass* klass) { G_OBJECT_CLASS(klass)->finalize = profile_only_finalize; }
static void profile_only_init(ProfileOnly*) {}

namespace {

// A checked cast to the base metadata type, on which the name, schema and database getters used
// below are declared.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Proxy = CorvaneInterfaceRepositoryDatabaseProxy;

Ref<CorvaneBrennicContractsDatabaseIConnection> connection_for(const char* provider) {
    auto* c = static_cast<ProfileOnly*>(g_object_new(profile_only_get_type(), nullptr));
    // Without a provider the default constructor is used and the provider is then set to null
    // explicitly, so the case does not rest on what that constructor leaves there.
    c->server = provider ? corvane_providers_contracts_server_new_with_provider(provider) : corvane_providers_contracts_server_new();
    if (!provider) corvane_providers_contracts_server_set_provider(c->server, nullptr);
    return adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(c));
}

// Takes over the caller's reference: the list keeps its own, and the one from the constructor is
// dropped here. The caller's pointer must not be unreferenced again.
void add(GeeArrayList* list, gpointer object) {
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), object);
    g_object_unref(object);
}

// A schema with one object of each kind the proxies group, plus a materialized view and a procedure.
Ref<CorvaneBrennicMetaModelMetaSchema> sample_schema() {
    auto schema = adopt(corvane_brennic_meta_model_meta_schema_new_with_names("db", "s"));
    add(corvane_brennic_meta_model_meta_schema_get_tables(schema.get()), corvane_brennic_meta_model_meta_table_new_with_names("db", "s", "t"));
    add(corvane_brennic_meta_model_meta_schema_get_views(schema.get()), corvane_brennic_meta_model_meta_view_new_with_names("db", "s", "v"));
    // The materialized view goes into the same list as "v" and differs by its flag only. A proxy
    // therefore has to filter the views: "m" must not turn up in the Views folder.
    auto* m = corvane_brennic_meta_model_meta_view_new_with_names("db", "s", "m");
    corvane_brennic_meta_model_meta_view_set_materialized(m, TRUE);
    add(corvane_brennic_meta_model_meta_schema_get_views(schema.get()), m);
    add(corvane_brennic_meta_model_meta_schema_get_functions(schema.get()), corvane_brennic_meta_model_meta_function_new_with_names("db", "s", "f"));
    // Functions and procedures share one list as well. "f" keeps the constructor's setting, while
    // "p" is made a procedure by clearing is_function.
    auto* p = corvane_brennic_meta_model_meta_function_new_with_names("db", "s", "p");
    corvane_brennic_meta_model_meta_function_set_is_function(p, FALSE);
    add(corvane_brennic_meta_model_meta_schema_get_functions(schema.get()), p);
    // The event is a plain base object with a name and no schema or database. That is enough,
    // since folders() reads only the name of a child.
    auto* e = corvane_brennic_meta_model_meta_object_new();
    corvane_brennic_meta_model_meta_object_set_name(e, "e");
    add(corvane_brennic_meta_model_meta_schema_get_events(schema.get()), e);
    return schema;
}

// "Title(kind):names" for each folder, in order.
std::vector<std::string> folders(Proxy* proxy, CorvaneBrennicMetaModelMetaSchema* schema) {
    // A new store for each call, so the result holds the folders of this call and none from an
    // earlier one.
    auto store = adopt(g_list_store_new(CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT));
    corvane_interface_repository_database_proxy_build_classifier(proxy, schema, store.get());
    std::vector<std::string> out;
    for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(store.get())); i++) {
        auto folder = adopt(CORVANE_BRENNIC_META_MODEL_META_CLASSIFY(g_list_model_get_item(G_LIST_MODEL(store.get()), i)));
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot be used in a
        // function that returns a vector.
        EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_schema(MO(folder.get())), "s");
        EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_database(MO(folder.get())), "db");
        std::string text = std::string(corvane_brennic_meta_model_meta_object_get_name(MO(folder.get()))) + "(" +
                           std::to_string(corvane_brennic_meta_model_meta_classify_get_kind(folder.get())) + "):";
        GListModel* children = G_LIST_MODEL(corvane_brennic_meta_model_meta_classify_get_children(folder.get()));
        // Names are joined with no separator, so children "a" and "b" would read "ab". A folder
        // without children ends at the colon, as in "Tables(39):".
        for (guint k = 0; k < g_list_model_get_n_items(children); k++) {
            auto child = adopt(MO(g_list_model_get_item(children, k)));
            text += corvane_brennic_meta_model_meta_object_get_name(child.get());
        }
        out.push_back(text);
    }
    return out;
}

}  // namespace

// All the proxies get the same full schema, so an object absent from an expected list is one that
// proxy leaves out: "m" shows for PostgreSQL only and "e" for MariaDB only.
TEST(DatabaseProxy, FoldersPerClassInOrder) {
    auto schema = sample_schema();
    struct Case {
        Ref<Proxy> proxy;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {adopt(corvane_interface_repository_database_proxy_new()), {"Tables(39):t", "Views(45):v"}},
        {adopt(CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY(corvane_interface_repository_postgre_sql_proxy_new())),
         {"Tables(39):t", "Views(45):v", "Materialized views(22):m", "Functions(18):f", "Procedures(28):p"}},
        {adopt(CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY(corvane_interface_repository_my_sql_proxy_new())),
         {"Tables(39):t", "Views(45):v", "Functions(18):f", "Procedures(28):p"}},
        {adopt(CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY(corvane_interface_repository_sql_server_proxy_new())),
         {"Tables(39):t", "Views(45):v", "Functions(18):f", "Procedures(28):p"}},
        {adopt(CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY(corvane_interface_repository_maria_db_proxy_new())),
         {"Tables(39):t", "Views(45):v", "Events(15):e", "Functions(18):f", "Procedures(28):p"}},
        {adopt(CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY(corvane_interface_repository_sq_lite_proxy_new())), {"Tables(39):t", "Views(45):v"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(G_OBJECT_TYPE_NAME(c.proxy.get()));
        // Comparing whole vectors checks the titles, kinds, children, order and number of folders
        // at once.
        EXPECT_EQ(folders(c.proxy.get(), schema.get()), c.expected);
    }
}

TEST(DatabaseProxy, EmptySchemaStillGetsEveryFolderAndFoldersFollowTheSchema) {
    // The PostgreSQL proxy has the longest folder list of the test above, five, so it shows best
    // that empty folders are kept.
    auto proxy = adopt(CORVANE_INTERFACE_REPOSITORY_DATABASE_PROXY(corvane_interface_repository_postgre_sql_proxy_new()));
    auto schema = adopt(corvane_brennic_meta_model_meta_schema_new_with_names("db", "s"));
    EXPECT_EQ(folders(proxy.get(), schema.get()),
              (std::vector<std::string>{"Tables(39):", "Views(45):", "Materialized views(22):", "Functions(18):", "Procedures(28):"}));
    // Built at every call from the schema's lists as they are then.
    add(corvane_brennic_meta_model_meta_schema_get_tables(schema.get()), corvane_brennic_meta_model_meta_table_new_with_names("db", "s", "new"));
    EXPECT_EQ(folders(proxy.get(), schema.get()).front(), "Tables(39):new");
    // The reset empties the table list, so "new" is gone again. folders() still expects "s" and
    // "db" on each folder, so those names have to survive it.
    corvane_brennic_meta_model_meta_object_reset(MO(schema.get()));
    EXPECT_EQ(folders(proxy.get(), schema.get()).front(), "Tables(39):");
}

TEST(DatabaseProxy, FactoryGivesThePostgreSQLProxyOnlyForExactlyPostgreSQL) {
    struct Case {
        const char* provider;
        GType expected;
    };
    const Case cases[] = {
        {"PostgreSQL", CORVANE_INTERFACE_REPOSITORY_TYPE_POSTGRE_SQL_PROXY},
        {"postgresql", CORVANE_INTERFACE_REPOSITORY_TYPE_DATABASE_PROXY},
        {"MySQL", CORVANE_INTERFACE_REPOSITORY_TYPE_DATABASE_PROXY},
        {"MariaDB", CORVANE_INTERFACE_REPOSITORY_TYPE_DATABASE_PROXY},
        {"SQLServer", CORVANE_INTERFACE_REPOSITORY_TYPE_DATABASE_PROXY},
        {"SQLite", CORVANE_INTERFACE_REPOSITORY_TYPE_DATABASE_PROXY},
        {nullptr, CORVANE_INTERFACE_REPOSITORY_TYPE_DATABASE_PROXY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.provider ? c.provider : "(none)");
        // The temporary connection lives to the end of this statement, so it is released once the
        // factory has returned; only the proxy is looked at afterwards.
        auto proxy = adopt(corvane_interface_repository_database_proxy_factory(connection_for(c.provider).get()));
        ASSERT_TRUE(proxy);
        // Compares the exact type. An IS_DATABASE_PROXY check would also accept the PostgreSQL
        // proxy, which derives from it, and could not tell the cases apart.
        EXPECT_EQ(G_OBJECT_TYPE(proxy.get()), c.expected);
    }
}
