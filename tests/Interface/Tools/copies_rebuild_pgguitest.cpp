// What the SQL dump tool and the object tree's dumps write rebuilds what they copy: on the test
// server, a database of the kind real ones are is dumped and the script run by the program's own
// executor into an empty database gives the same pg_dump -s and the same rows, each once; a
// data-only script loads into a copy of the structure with equal rows, nothing fired by the load;
// the tree's structure-only dump restores the tables with their sequences and foreign keys.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Contracts/iexploration.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Tools/dumper.hpp"
#include "Interface/Tools/executor.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/copy_source.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

// An object tree stand-in: the object operations need only its connection.
struct CopyExplorer {
    GObject parent_instance;
    CorvaneBrennicContractsDatabaseIConnection* connection;
};
struct CopyExplorerClass {
    GObjectClass parent_class;
};
static void copy_explorer_iface_init(CorvaneInterfaceMixinIExplorationInterface* iface) {
    iface->get_dbclient = [](CorvaneInterfaceMixinIExploration* self) { return reinterpret_cast<CopyExplorer*>(self)->connection; };
}
G_DEFINE_TYPE_WITH_CODE(CopyExplorer, copy_explorer, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_MIXIN_TYPE_IEXPLORATION, copy_explorer_iface_init))
static void copy_explorer_get_property(GObject* obj, guint, GValue* value, GParamSpec*) {
    g_value_set_object(value, reinterpret_cast<CopyExplorer*>(obj)->connection);
}
static void copy_explorer_finalize(GObject* obj) {
    g_clear_object(&reinterpret_cast<CopyExplorer*>(obj)->connection);
    G_OBJECT_CLASS(copy_explorer_parent_class)->finalize(obj);
}
static void copy_explorer_class_init(CopyExplorerClass* klass) {
    G_OBJECT_CLASS(klass)->get_property = copy_explorer_get_property;
    G_OBJECT_CLASS(klass)->finalize = copy_explorer_finalize;
    g_object_class_override_property(G_OBJECT_CLASS(klass), 1, "dbclient");
}
static void copy_explorer_init(CopyExplorer*) {}

namespace {

using Conn = CorvaneBrennicContractsDatabaseIConnection;

Ref<Conn> open_on(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_title(server.get(), "Local test");
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), guint16(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    auto conn = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new()));
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

template <typename Window>
bool drained(CorvaneBrennicContractsThreadProgress* p, GtkWidget* button) {
    corvane_brennic_contracts_thread_progress_lock(p);
    bool done = p->finished && gee_collection_get_is_empty(GEE_COLLECTION(p->messages));
    corvane_brennic_contracts_thread_progress_unlock(p);
    return done && gtk_widget_get_sensitive(button);
}

std::string shown_messages(GtkWidget* window) {
    auto* view = CORVANE_INTERFACE_EDITOR_CODE_VIEW(find_widget(window, [](GtkWidget* w) { return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w); }));
    CString text(corvane_interface_editor_code_view_get_text(view));
    return text.get();
}

// Dumps the schema `schema` of `database` with the dump tool, its DDL kinds on or (`data_only`) all
// off, into `file`; the messages it showed.
std::string dump_schema(const std::string& database, const std::string& schema, const std::string& file, bool data_only) {
    auto conn = open_on(database);
    auto* window = corvane_interface_dumper_new();
    corvane_interface_dumper_initialize(window, conn.get(), database.c_str(), "public", "");
    gtk_window_present(GTK_WINDOW(window));
    GtkTreeListModel* tree = corvane_interface_dumper_get_tree(window);
    auto name_at = [&](guint i) {
        auto row = adopt(gtk_tree_list_model_get_row(tree, i));
        auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row.get())));
        return std::string(str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get()))));
    };
    auto find = [&](const std::string& name, guint from) {
        for (guint i = from, n = g_list_model_get_n_items(G_LIST_MODEL(tree)); i < n; i++)
            if (name_at(i) == name) return i;
        ADD_FAILURE() << "no row " << name;
        return 0u;
    };
    const guint db = find(database, 0);
    gtk_tree_list_row_set_expanded(adopt(gtk_tree_list_model_get_row(tree, db)).get(), TRUE);
    auto row = adopt(gtk_tree_list_model_get_row(tree, find(schema, db)));
    corvane_interface_dumper_travel_down_and_update_state(window, row.get(), TRUE);
    if (data_only) {
        // Every DDL switch off: the script holds the rows alone.
        for (GtkWidget* w = find_widget(GTK_WIDGET(window), [](GtkWidget* w) {
                 return CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(w) && corvane_interface_compat_switch_row_get_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(w));
             });
             w; w = find_widget(GTK_WIDGET(window), [](GtkWidget* w) {
                 return CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(w) && corvane_interface_compat_switch_row_get_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(w));
             }))
            corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(w), FALSE);
        CString flags(corvane_interface_dumper_update_expander_title(window));
        EXPECT_STREQ(flags.get(), "");
    }
    auto* entry = find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); });
    gtk_editable_set_text(GTK_EDITABLE(entry), file.c_str());
    GtkWidget* button = find_button(GTK_WIDGET(window), "Dump");
    g_signal_emit_by_name(button, "clicked");
    EXPECT_TRUE(spin_until([&] { return drained<CorvaneInterfaceDumper>(corvane_interface_dumper_get_progress(window), button); }, 120000));
    auto* p = corvane_interface_dumper_get_progress(window);
    corvane_brennic_contracts_thread_progress_lock(p);
    const guint64 errors = p->error_count;
    corvane_brennic_contracts_thread_progress_unlock(p);
    const std::string shown = shown_messages(GTK_WIDGET(window));
    EXPECT_EQ(errors, 0u) << shown;
    gtk_window_destroy(GTK_WINDOW(window));
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    spin_for(10);
    return shown;
}

// Runs `file` with the program's executor in `database`; the messages it showed, and its error count.
std::pair<std::string, guint64> execute(const std::string& database, const std::string& file) {
    auto conn = open_on(database);
    auto* window = corvane_interface_executor_new();
    corvane_interface_executor_initialize(window, conn.get(), database.c_str(), "public");
    gtk_window_present(GTK_WINDOW(window));
    GtkWidget* button = find_button(GTK_WIDGET(window), "Execute");
    auto* entry = find_widget(GTK_WIDGET(window), [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w); });
    gtk_editable_set_text(GTK_EDITABLE(entry), file.c_str());
    g_signal_emit_by_name(button, "clicked");
    auto* p = corvane_interface_executor_get_progress(window);
    EXPECT_TRUE(spin_until([&] { return drained<CorvaneInterfaceExecutor>(p, button); }, 120000));
    corvane_brennic_contracts_thread_progress_lock(p);
    const guint64 errors = p->error_count;
    corvane_brennic_contracts_thread_progress_unlock(p);
    const std::string shown = shown_messages(GTK_WIDGET(window));
    gtk_window_destroy(GTK_WINDOW(window));
    corvane_brennic_contracts_database_iconnection_close(conn.get());
    spin_for(10);
    return {shown, errors};
}

}  // namespace

TEST(CopiesRebuild, TheDumpToolsScriptRunByTheExecutorRebuildsTheSchemaWithEachRowOnce) {
    CopySource roles;
    ScratchDb source("cpd"), restored("cpr");
    roles.make(source);
    TempDir dir;
    const std::string file = dir.file("app.sql");
    dump_schema(source.name(), "app", file, false);
    const std::string script = read_file(file);
    // Nothing of an extension is written as an object of its own, nor a range type's constructors.
    EXPECT_EQ(script.find("citext_"), std::string::npos);
    const auto [shown, errors] = execute(restored.name(), file);
    EXPECT_EQ(errors, 0u) << shown;
    EXPECT_EQ(schema_dump(restored.name()), schema_dump(source.name())) << script;
    EXPECT_EQ(row_checksums(restored.name()), row_checksums(source.name()));
    // The identity and the sequences go on as the source's do.
    EXPECT_EQ(restored.exec("INSERT INTO app.customer (name) VALUES ('next') RETURNING id || code"),
              source.exec("INSERT INTO app.customer (name) VALUES ('next') RETURNING id || code"));
    EXPECT_EQ(restored.exec("INSERT INTO app.measure (at) VALUES ('2025-02-02') RETURNING id"),
              source.exec("INSERT INTO app.measure (at) VALUES ('2025-02-02') RETURNING id"));
}

TEST(CopiesRebuild, ADataOnlyScriptLoadsIntoACopyOfTheStructureWithNothingFired) {
    CopySource roles;
    ScratchDb source("cpd"), copy("cpc");
    roles.make(source);
    TempDir dir;
    // The copy of the structure, as pg_dump writes it.
    write_file(dir.file("structure.sql"), schema_dump(source.name()));
    ASSERT_EQ(psql_file(copy.name(), dir.file("structure.sql")), 0);
    // A trigger of the copy that would change the rows it loads.
    copy.exec("CREATE FUNCTION app.shout() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN NEW.name := upper(NEW.name); RETURN NEW; END $$;"
              "CREATE TRIGGER shout BEFORE INSERT ON app.customer FOR EACH ROW EXECUTE FUNCTION app.shout()");
    const std::string file = dir.file("data.sql");
    dump_schema(source.name(), "app", file, true);
    const std::string script = read_file(file);
    EXPECT_EQ(script.find("CREATE TABLE"), std::string::npos) << script;
    const auto [shown, errors] = execute(copy.name(), file);
    EXPECT_EQ(errors, 0u) << shown << script.substr(0, 4000);
    // Every row as it was (the rule's extra audit row and the trigger's upper case not made), the
    // circular keys' rows in, the standalone sequence where the source's is.
    EXPECT_EQ(row_checksums(copy.name()), row_checksums(source.name()));
    EXPECT_EQ(copy.exec("SELECT last_value FROM app.ticket_seq"), source.exec("SELECT last_value FROM app.ticket_seq"));
    // The copy's triggers and rules fire again after the load.
    EXPECT_EQ(copy.exec("INSERT INTO app.customer (name) VALUES ('quiet') RETURNING name"), "QUIET");
    copy.exec("INSERT INTO app.animal VALUES (9, 'owl')");
    EXPECT_EQ(copy.exec("SELECT count(*) FROM app.audit WHERE msg = 'animal owl'"), "1");
}

TEST(CopiesRebuild, TheTreesStructureOnlyDumpRestoresItsTablesWithTheirSequencesAndForeignKeys) {
    CopySource roles;
    ScratchDb source("cpd"), restored("cpr");
    roles.make(source);
    auto* object = static_cast<CopyExplorer*>(g_object_new(copy_explorer_get_type(), nullptr));
    object->connection = open_on(source.name()).release();
    auto explorer = adopt(CORVANE_INTERFACE_MIXIN_IEXPLORATION(object));
    TempDir dir;
    const std::string file = dir.file("app.sql");
    Error error;
    ASSERT_TRUE(corvane_interface_mixin_iexploration_object_dump_to_file(explorer.get(), file.c_str(), CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA,
                                                                         source.name().c_str(), "", "app", FALSE, error.out()))
        << error->message;
    const std::string script = read_file(file);
    EXPECT_EQ(script.find("\nINSERT INTO"), std::string::npos) << "no rows in a structure-only dump";
    std::string errors;
    EXPECT_EQ(psql_file(restored.name(), file, &errors), 0) << errors << script;
    EXPECT_EQ(schema_dump(restored.name()), schema_dump(source.name())) << script;
    // Its sequences made, the keys between its tables there: rows go in as in the source.
    restored.exec("BEGIN; INSERT INTO app.dept VALUES (2, 2); INSERT INTO app.emp VALUES (2, 2); COMMIT");
    EXPECT_EQ(restored.exec("SELECT count(*) FROM pg_constraint WHERE contype = 'f' AND connamespace = 'app'::regnamespace"), "2");
    corvane_brennic_contracts_database_iconnection_close(object->connection);
}
