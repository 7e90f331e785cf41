// Completion of names that need double quotes, in a CodeView whose metadata host the PostgreSQL
// collector filled from a database of the test server: a quoted schema or table before the full stop
// is looked up like a plain one, and an accepted name goes in as SQL reads it back.
#include <set>

#include "Brennic/Contracts/Setting/editor_setting.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Interface/Editor/database_provider.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/IntelliSense/postgres_collector.hpp"
#include "tests/Interface/Editor/completion_support.hpp"
#include "tests/Interface/Editor/context_probe.hpp"
#include "tests/Interface/Editor/editor_fixture.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/support/pg_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Names = std::set<std::string>;

struct QuotedNames {
    ScratchDb db{"qn"};
    std::string uuid = "QUOTED-NAMES-" + db.name();
    Ref<CorvaneInterfaceIntelliSenseDataHost> host;
    Ref<CorvaneBrennicContractsSettingEditorSetting> setting = adopt(corvane_brennic_contracts_setting_editor_setting_new());
    Ref<TestContextProbe> probe = adopt(TEST_CONTEXT_PROBE(g_object_new(TEST_TYPE_CONTEXT_PROBE, nullptr)));
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    CorvaneInterfaceEditorCodeView* view = corvane_interface_editor_code_view_new();

    QuotedNames() {
        db.exec("CREATE SCHEMA \"Sales Data\";"
                "CREATE TABLE \"Sales Data\".\"Order Lines\" (\"Line No\" int, qty int);"
                "CREATE TABLE \"Sales Data\".regions (id int);"
                "CREATE TABLE public.\"Order Lines\" (\"Item Id\" int)");
        auto conn = open_connection(db.name());
        host = adopt(corvane_interface_intelli_sense_data_host_new(db.name().c_str()));
        auto collector = adopt(corvane_interface_intelli_sense_postgres_collector_new(nullptr));
        corvane_interface_intelli_sense_icollector_collect(CORVANE_INTERFACE_INTELLI_SENSE_ICOLLECTOR(collector.get()), host.get(),
                                                           conn.get(), db.name().c_str());
        corvane_brennic_contracts_database_iconnection_close(conn.get());
        corvane_interface_intelli_sense_data_host_manager_register_datahost(manager(), uuid.c_str(), host.get());

        if (GdkDisplay* own = private_display()) gtk_window_set_display(window, own);
        gtk_window_set_default_size(window, 600, 400);
        gtk_window_set_child(window, GTK_WIDGET(view));
        gtk_window_present(window);
        EXPECT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(view)); }));
        corvane_brennic_contracts_setting_editor_setting_set_autocompletion(setting.get(), TRUE);
        corvane_interface_editor_code_view_initialize(view, setting.get());
        corvane_interface_editor_code_view_intellisense(view, uuid.c_str(), "PostgreSQL");
        gtk_source_completion_add_provider(completion(), GTK_SOURCE_COMPLETION_PROVIDER(probe.get()));
        gtk_widget_grab_focus(editor());
        EXPECT_TRUE(spin_until([&] { return gtk_widget_has_focus(editor()); }));
    }
    ~QuotedNames() {
        gtk_source_completion_remove_provider(completion(), GTK_SOURCE_COMPLETION_PROVIDER(probe.get()));
        gtk_window_destroy(window);
        corvane_interface_intelli_sense_data_host_manager_shutdown_datahost(manager(), uuid.c_str());
        spin_for(10);
    }
    static CorvaneInterfaceIntelliSenseDataHostManager* manager() { return corvane_interface_intelli_sense_data_host_manager_get_singleton(); }
    GtkWidget* editor() const { return GTK_WIDGET(view->editor); }
    GtkSourceCompletion* completion() const { return gtk_source_view_get_completion(view->editor); }
    std::string text() const {
        GtkTextIter s, e;
        gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(view->buffer), &s, &e);
        CString t(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(view->buffer), &s, &e, TRUE));
        return t.get();
    }
    // The database provider of the last population.
    GtkSourceCompletionProvider* database() const {
        if (!probe->context) return nullptr;
        auto providers = adopt(gtk_source_completion_context_list_providers(probe->context));
        for (guint i = 0; i < g_list_model_get_n_items(providers.get()); ++i) {
            auto p = adopt(G_OBJECT(g_list_model_get_item(providers.get(), i)));
            if (CORVANE_INTERFACE_EDITOR_IS_DATABASE_PROVIDER(p.get())) return GTK_SOURCE_COMPLETION_PROVIDER(p.get());
        }
        return nullptr;
    }
    GListModel* offered_model() const {
        GtkSourceCompletionProvider* provider = database();
        return provider ? gtk_source_completion_context_get_proposals_for_provider(probe->context, provider) : nullptr;
    }
    Names offered() const {
        auto names = proposal_names(offered_model());
        return {names.begin(), names.end()};
    }
    // Waits until the database rows are `expected` (with `only`) or include them.
    ::testing::AssertionResult offers(const Names& expected, bool only = true) const {
        Names got;
        auto fits = [&] {
            got = offered();
            if (only) return got == expected;
            for (const auto& name : expected)
                if (!got.count(name)) return false;
            return true;
        };
        if (spin_until(fits, 10000)) return ::testing::AssertionSuccess();
        std::string seen;
        for (const auto& n : got) seen += "[" + n + "] ";
        return ::testing::AssertionFailure() << "offered: " << seen;
    }
    void accept(const std::string& name) const {
        GListModel* model = offered_model();
        ASSERT_TRUE(model);
        for (guint i = 0; i < g_list_model_get_n_items(model); ++i) {
            auto p = adopt(CORVANE_INTERFACE_EDITOR_PROPOSAL(g_list_model_get_item(model, i)));
            if (name == corvane_interface_editor_proposal_get_name(p.get())) {
                gtk_source_completion_provider_activate(database(), probe->context, GTK_SOURCE_COMPLETION_PROPOSAL(p.get()));
                spin_for(20);
                return;
            }
        }
        FAIL() << "not offered: " << name;
    }
};

}  // namespace

// After a quoted schema and a full stop the schema's tables and columns are offered, as after a plain
// one; a table whose name needs quotes goes in quoted, after a schema and after a partial name.
TEST(LoadsBackEqual, CompletionAfterAQuotedSchemaListsItsTablesAndWritesQuotedNames) {
    QuotedNames f;
    type_text(f.editor(), "SELECT * FROM \"Sales Data\".");
    ASSERT_TRUE(f.offers(Names{"Order Lines", "regions", "Line No", "qty", "id"}));
    f.accept("Order Lines");
    EXPECT_EQ(f.text(), "SELECT * FROM \"Sales Data\".\"Order Lines\"");

    // A quoted table and a full stop: its columns; a column that needs quotes goes in quoted.
    type_text(f.editor(), " x, \"Order Lines\".");
    ASSERT_TRUE(f.offers(Names{"Line No", "qty", "Item Id"}));
    f.accept("Line No");
    EXPECT_EQ(f.text(), "SELECT * FROM \"Sales Data\".\"Order Lines\" x, \"Order Lines\".\"Line No\"");

    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(f.view->buffer), "", -1);
    type_text(f.editor(), "SELECT * FROM Order");
    // (the server's functions whose names begin so are offered too)
    ASSERT_TRUE(f.offers(Names{"Order Lines"}, false));
    f.accept("Order Lines");
    EXPECT_EQ(f.text(), "SELECT * FROM \"Order Lines\"");
    // A plain name stays bare.
    type_text(f.editor(), ", reg");
    ASSERT_TRUE(f.offers(Names{"regions"}, false));
    f.accept("regions");
    EXPECT_EQ(f.text(), "SELECT * FROM \"Order Lines\", regions");
}
