// The pages of the table designer and of the index editor are open for derivation: a subtype of
// each, made through the type's _construct, is a working page on the test server. Its class
// overrides load (and chains up): initialized, loaded with a table or an index of the catalogue, it
// shows what it loaded and writes it back.
#include "tests/Interface/Objects/Table/table_page_support.hpp"

#include <functional>

#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Interface/Objects/Index/index_advanced_postgresql.hpp"
#include "Interface/Objects/Index/index_general_postgresql.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_index.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_option.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_rule.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_trigger.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_unique.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Page = CorvaneInterfaceObjectsWorkPage;
using MetaObject = CorvaneBrennicMetaModelMetaObject;
#define PAGE(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE(o)
#define MO(o) CORVANE_BRENNIC_META_MODEL_META_OBJECT(o)

// One object of each kind gives the row counts below their expected 1. The two fillfactors differ,
// 70 on the table and 60 on the index, so a page that showed the other object's options would
// fail. The order matters: log must exist before the rule that inserts into it, and tf before the
// trigger that runs it.
const char* kTable =
    "CREATE TABLE t (a int, b text, CONSTRAINT b_unique UNIQUE (b)) WITH (fillfactor = 70);"
    "CREATE INDEX t_ab ON t (a, lower(b)) WITH (fillfactor = 60);"
    "CREATE TABLE log (what text);"
    "CREATE RULE r_insert AS ON INSERT TO t DO ALSO INSERT INTO log VALUES ('insert');"
    "CREATE FUNCTION tf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
    "CREATE TRIGGER t1 BEFORE INSERT ON t FOR EACH ROW EXECUTE FUNCTION tf();";

// The subtype's load: counted on the page, then the page type's own.
void counted_load(Page* page, MetaObject* object) {
    // A key never set reads as null, which converts to 0, so the first load stores 1 without any
    // setup.
    g_object_set_data(G_OBJECT(page), "LOADS", GINT_TO_POINTER(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(page), "LOADS")) + 1));
    // The parent is taken from the instance's own class, so this holds only for direct instances
    // of a type made by subtype_of. In a type derived further, the parent would be the test
    // subtype itself and its load would call this function again without end.
    auto* parent = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(page)));
    parent->load(page, object);
}

// A subtype of `parent` that adds nothing but its own load.
GType subtype_of(GType parent) {
    std::string name = std::string("TestSub") + g_type_name(parent);
    // A static type stays registered for the life of the process and its name can be registered
    // once, so a second call for the same parent returns the type already made.
    if (GType known = g_type_from_name(name.c_str())) return known;
    GTypeQuery query;
    // The subtype adds no fields, so it takes over the parent's class and instance sizes; GObject
    // refuses a type whose sizes are smaller than its parent's.
    g_type_query(parent, &query);
    // GObject copies the parent's class structure before it runs the class initializer, so only
    // the load slot changes and the other methods stay inherited. The name is interned because the
    // local string ends with this function.
    return g_type_register_static_simple(parent, g_intern_string(name.c_str()), query.class_size,
                                         [](gpointer klass, gpointer) { CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass)->load = counted_load; },
                                         query.instance_size, nullptr, GTypeFlags(0));
}

guint rows_of(Page* page) {
    GListModel* model = nullptr;
    // g_object_get hands over a reference of its own, released below once the count is taken. A
    // page without a model counts as 0 rows.
    g_object_get(page, "model", &model, nullptr);
    guint n = model ? g_list_model_get_n_items(model) : 0;
    if (model) g_object_unref(model);
    return n;
}

std::string template_text(Page* page, GType type, const char* id) {
    // A template child is registered under the type that declares the template, so callers pass
    // the page's own type here and not the test subtype.
    return gtk_editable_get_text(GTK_EDITABLE(gtk_widget_get_template_child(GTK_WIDGET(page), type, id)));
}

struct Case {
    const char* name;
    GType (*type)();
    std::function<Page*(GType)> construct;
    // The type's own initialize finish, where it has one.
    std::function<void(Page*, GAsyncResult*)> finish;
    bool index;  // loaded with the index t_ab, else with the table t
    // What the loaded page shows, and what it writes back into a fresh object of the kind.
    std::function<void(Page*, MetaObject* loaded)> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"TableIndexes", corvane_interface_objects_postgre_sql_page_index_get_type,
     [](GType t) { return PAGE(corvane_interface_objects_postgre_sql_page_index_construct(t)); },
     [](Page* p, GAsyncResult* r) { corvane_interface_objects_postgre_sql_page_index_initialize_finish(CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_INDEX(p), r); },
     false,
     [](Page* page, MetaObject* table) {
         // PostgreSQL also backs b_unique with an index, yet only t_ab is expected here; the
         // constraint belongs to the uniques page.
         EXPECT_EQ(rows_of(page), 1u);
         // Saved into the very table it was loaded from: a save that appended its row to a list
         // already holding t_ab would give 2.
         corvane_interface_objects_work_page_save(page, table);
         EXPECT_EQ(gee_abstract_collection_get_size(
                       GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_indexes(CORVANE_BRENNIC_META_MODEL_META_TABLE(table)))),
                   1);
     }},
    {"TableUniques", corvane_interface_objects_postgre_sql_page_unique_get_type,
     [](GType t) { return PAGE(corvane_interface_objects_postgre_sql_page_unique_construct(t)); },
     [](Page* p, GAsyncResult* r) { corvane_interface_objects_postgre_sql_page_unique_initialize_finish(CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_UNIQUE(p), r); },
     false, [](Page* page, MetaObject*) { EXPECT_EQ(rows_of(page), 1u); }},
    {"TableOptions", corvane_interface_objects_postgre_sql_page_option_get_type,
     [](GType t) { return PAGE(corvane_interface_objects_postgre_sql_page_option_construct(t)); },
     [](Page* p, GAsyncResult* r) { corvane_interface_objects_postgre_sql_page_option_initialize_finish(CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_OPTION(p), r); },
     false,
     [](Page* page, MetaObject*) {
         // PostgreSQL keeps a storage option as name=value, so the spaces of the CREATE TABLE
         // statement are gone here, while the index page below is expected to write them.
         EXPECT_EQ(template_text(page, CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_OPTION, "entry_row_with"), "fillfactor=70");
     }},
    {"TableRules", corvane_interface_objects_postgre_sql_page_rule_get_type,
     [](GType t) { return PAGE(corvane_interface_objects_postgre_sql_page_rule_construct(t)); }, nullptr, false,
     [](Page* page, MetaObject*) { EXPECT_EQ(rows_of(page), 1u); }},
    {"TableTriggers", corvane_interface_objects_postgre_sql_page_trigger_get_type,
     [](GType t) { return PAGE(corvane_interface_objects_postgre_sql_page_trigger_construct(t)); }, nullptr, false,
     [](Page* page, MetaObject*) { EXPECT_EQ(rows_of(page), 1u); }},
    {"IndexGeneral", corvane_interface_objects_index_general_postgre_sql_get_type,
     [](GType t) { return PAGE(corvane_interface_objects_index_general_postgre_sql_construct(t)); }, nullptr, true,
     [](Page* page, MetaObject*) {
         // The new index starts without columns or table, so what is compared below can only have
         // come from the page.
         auto fresh = adopt(corvane_brennic_meta_model_meta_index_new());
         corvane_interface_objects_work_page_save(page, MO(fresh.get()));
         // The order is that of the index keys, and the second key is an expression, which must
         // come back as its text and not as the column b.
         EXPECT_EQ(brennic::meta::strings_of(corvane_brennic_meta_model_meta_index_get_columns(fresh.get())),
                   (std::vector<std::string>{"a", "lower(b)"}));
         EXPECT_STREQ(corvane_brennic_meta_model_meta_index_get_entity(fresh.get()), "t");
     }},
    {"IndexAdvanced", corvane_interface_objects_index_advanced_postgre_sql_get_type,
     [](GType t) { return PAGE(corvane_interface_objects_index_advanced_postgre_sql_construct(t)); }, nullptr, true,
     [](Page* page, MetaObject*) {
         auto fresh = adopt(corvane_brennic_meta_model_meta_index_new());
         corvane_interface_objects_work_page_save(page, MO(fresh.get()));
         EXPECT_STREQ(corvane_brennic_meta_model_meta_index_get_with(fresh.get()), "fillfactor = 60");
     }},
};

class PageSubtypes : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(PageSubtypes, ASubtypeMadeThroughConstructIsAWorkingPage) {
    const Case& c = GetParam();
    PageFixture f;
    f.db.exec(kTable);
    GType sub = subtype_of(c.type());
    Page* page = c.construct(sub);
    ASSERT_TRUE(page);
    EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(page, sub));
    EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(page, c.type()));
    // Initialized, through the type's own finish where it has one.
    f.page = page;
    gtk_window_set_default_size(f.window, 1100, 500);
    gtk_window_set_child(f.window, GTK_WIDGET(page));
    gtk_window_present(f.window);
    // A GLib callback is a plain function pointer, so the lambda below cannot capture; the case
    // and the flag reach it through this struct.
    struct Wait {
        const Case* c;
        bool done = false;
    } wait{&c};
    corvane_interface_objects_work_page_initialize(page, f.conn.get(), f.db.name().c_str(), "public",
        [](GObject* source, GAsyncResult* result, gpointer d) {
            auto* w = static_cast<Wait*>(d);
            if (w->c->finish) w->c->finish(PAGE(source), result);
            else corvane_interface_objects_work_page_initialize_finish(PAGE(source), result);
            w->done = true;
        }, &wait);
    // Initialization is asynchronous, and the page is loaded only after its finish has run.
    ASSERT_TRUE(spin_until([&] { return wait.done; }, 30000));
    EXPECT_FALSE(f.dirty());

    Ref<MetaObject> loaded;
    if (c.index) {
        auto index = adopt(corvane_brennic_meta_model_meta_index_new_with_names(f.db.name().c_str(), "public", "t_ab", "t"));
        auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(f.conn.get()));
        Error error;
        // The index starts with names only and the adapter fills in the rest from the catalogue.
        // The message is evaluated only when the assertion fails, so error is not dereferenced
        // after a success.
        ASSERT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_index(adapter.get(), index.get(), error.out())) << error->message;
        // The release gives up the reference that adopt takes over, so the object keeps one owner
        // under its base type.
        loaded = adopt(MO(index.release()));
    } else {
        loaded = adopt(MO(catalog_table(f.conn.get(), f.db.name(), "t").release()));
    }
    corvane_interface_objects_work_page_load(page, loaded.get());
    spin_for(100);
    // Exactly 1 shows that the call reached the override through the class, and that neither
    // initialization nor the main loop's turns loaded the page again.
    EXPECT_EQ(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(page), "LOADS")), 1);
    EXPECT_FALSE(f.dirty());
    c.check(page, loaded.get());
}

// The suite prefix is empty, so the case name alone tells the tests apart and must be unique, made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(, PageSubtypes, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });
