// The data transfer assistant against two scratch databases of the test server, driven page by page
// as a user would: a schema of two linked tables, a view as a table, a field map, a row filter and a
// target name arrive; a filter that is not one condition is refused; the object tree's marks and
// keys; the default options and the options dialog; profiles; closing the window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Transform/transfer_keys.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/connection_page.hpp"
#include "Interface/Assistants/Transform/field_mapping.hpp"
#include "Interface/Assistants/Transform/objects_page.hpp"
#include "Interface/Assistants/Transform/options_dialog.hpp"
#include "Interface/Assistants/Transform/output_page.hpp"
#include "Interface/Assistants/Transform/summary_page.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "tests/Brennic/Transform/item_tables.hpp"
#include "tests/Interface/Assistants/connection_choice.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/running_job.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/several_schemas.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
using corvane::brennic::transfer::object_key;
namespace pl = corvane::ui::assistant;

namespace {

using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;

const char* kSchema =
    "CREATE SCHEMA s;"
    "CREATE TABLE s.parent (id serial PRIMARY KEY, name text NOT NULL UNIQUE, n numeric(12,3));"
    "CREATE TABLE s.child (id int PRIMARY KEY, parent_id int NOT NULL REFERENCES s.parent (id), note text, at date);"
    "INSERT INTO s.parent (name, n) SELECT 'p' || g || ' ''q''', g * 1.5 FROM generate_series(1, 40) g;"
    "INSERT INTO s.child SELECT g, 1 + g % 40, 'n' || g, '2024-01-01'::date + g FROM generate_series(1, 300) g;"
    "CREATE VIEW s.summary AS SELECT p.name, count(c.id) AS children FROM s.parent p LEFT JOIN s.child c ON c.parent_id = p.id "
    "  GROUP BY p.name;"
    "CREATE TABLE s.x (a int); INSERT INTO s.x VALUES (1);"
    "CREATE SCHEMA other; CREATE TABLE other.parent (id int);";

std::string unique_title() {
    static std::atomic<int> n{0};
    return "Transfer " + std::to_string(getpid()) + "-" + std::to_string(n++);
}

struct TransferFixture {
    ScratchDb source{"trs"}, target{"trt"};
    Ref<CorvaneProvidersContractsServer> profile;
    Ref<CorvaneProvidersContractsServerSetting> tree = adopt(corvane_brennic_helpers_service_helper_servers());
    std::string title = unique_title();
    Assistant* assistant = nullptr;

    explicit TransferFixture(const char* source_sql = kSchema,
                             const char* target_sql = "CREATE SCHEMA t; CREATE TABLE t.x (a int); INSERT INTO t.x VALUES (2)") {
        // Pages change at once: the tests read pages, not the carousel's animation, which a loaded
        // machine can hold up.
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        source.exec(source_sql);
        if (*target_sql) target.exec(target_sql);
        // The profile's own database is neither of the two: the chosen ones are used.
        profile = local_server("postgres");
        corvane_providers_contracts_server_set_title(profile.get(), title.c_str());
        corvane_providers_contracts_server_setting_append(tree.get(), profile.get(), "", "");
    }
    ~TransferFixture() {
        if (assistant) gtk_window_close(GTK_WINDOW(assistant));
        spin_for(50);
        corvane_providers_contracts_server_setting_remove(tree.get(), profile.get(), "", "");
    }
    CorvaneInterfaceAssistantsAssistant* base() const { return CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant); }
    GeeHashMap* options() const { return corvane_interface_assistants_assistant_get_options(base()); }
    Page* page(guint i) const { return corvane_interface_assistants_assistant_get_page(base(), i); }
    guint index() const { return corvane_interface_assistants_assistant_get_index(base()); }
    auto* connections() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(page(0)); }
    auto* objects() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OBJECTS_PAGE(page(1)); }
    auto* summary() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(page(2)); }
    auto* output() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(page(3)); }
    std::string opt(const std::string& key) const {
        CString v(static_cast<gchar*>(gee_abstract_map_get(GEE_ABSTRACT_MAP(options()), key.c_str())));
        return v ? v.get() : "<none>";
    }

    void open() {
        assistant = corvane_interface_assistants_transform_transform_assistant_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER);
        g_object_ref_sink(assistant);
        g_object_unref(assistant);  // the toplevel list keeps it until it is destroyed
        gtk_window_set_default_size(GTK_WINDOW(assistant), 1000, 700);
        gtk_window_present(GTK_WINDOW(assistant));
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page(0))); }));
    }

    // Selects the item whose text is `text` in the connection page's row `row`; false when none.
    bool choose(guint row, const std::string& text, int timeout = 10000) {
        return choose_connection_item(connections(), row, text, timeout);
    }

    // The connection page as the user fills it: the source and target databases, source schema
    // "s" and target schema "t" unless others are given.
    void connect(const std::string& source_schema = "s", const std::string& target_schema = "t") {
        ASSERT_TRUE(choose(0, title));
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_source(assistant) != nullptr; }, 10000));
        ASSERT_TRUE(choose(1, source.name()));
        ASSERT_TRUE(choose(2, source_schema));
        ASSERT_TRUE(choose(3, title));
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_target(assistant) != nullptr; }, 10000));
        ASSERT_TRUE(choose(4, target.name()));
        ASSERT_TRUE(choose(5, target_schema));
    }

    void next(guint to) {
        spin_for(100);  // as a user would, the page is looked at before Next
        // The summary is read before Next leaves it (it refuses to go on while it reads).
        if (index() == 2 && CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SUMMARY_PAGE(page(2))) {
            auto* summary = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(page(2));
            ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_transform_summary_page_get_reading(summary); }, 20000));
        }
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(base()), "clicked");
        ASSERT_TRUE(spin_until([&] { return index() == to; }, 20000)) << "page " << to << ": " << corvane_interface_assistants_assistant_get_last_toast(base());
        spin_for(20);
    }

    // The tree position of the row showing `name` below the row at `parent` (-1 for the top level);
    // the parent is expanded first.
    guint find(const std::string& name, gint parent = -1) {
        GtkTreeListModel* tree = corvane_interface_assistants_transform_objects_page_get_tree(objects());
        if (parent >= 0) {
            auto row = adopt(gtk_tree_list_model_get_row(tree, guint(parent)));
            gtk_tree_list_row_set_expanded(row.get(), TRUE);
        }
        const guint n = g_list_model_get_n_items(G_LIST_MODEL(tree));
        for (guint i = parent >= 0 ? guint(parent) + 1 : 0; i < n; i++) {
            auto row = adopt(gtk_tree_list_model_get_row(tree, i));
            if (parent >= 0 && gtk_tree_list_row_get_depth(row.get()) <= gtk_tree_list_row_get_depth(adopt(gtk_tree_list_model_get_row(tree, guint(parent))).get())) break;
            auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row.get())));
            if (CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get()) &&
                name == str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get()))))
                return i;
        }
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    GtkWidget* widget(const char* name) { return corvane_interface_assistants_transform_objects_page_get_widget(objects(), name); }
    // The object at `position` selected and switched to the advanced mode, once its editors are
    // filled (a table's columns are read first, as a job of the window).
    void advanced(guint position) {
        corvane_interface_assistants_transform_objects_page_select(objects(), position);
        spin_for(20);
        corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(widget("mode")), TRUE);
        spin_for(20);
        ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_assistant_get_job_running(base()); }, 20000)) << "the table is still read";
    }

    void run() {
        corvane_interface_assistants_transform_output_page_set_delay(output(), 10);
        next(3);
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(output()); }, 60000));
    }
    std::string messages() {
        CString text(corvane_interface_assistants_transform_output_page_get_messages(output()));
        return text ? text.get() : "";
    }
    // What the output page's progress bar shows: its fraction and its text.
    std::string bar() {
        GtkWidget* w = find_widget(GTK_WIDGET(output()), [](GtkWidget* c) { return GTK_IS_PROGRESS_BAR(c); });
        if (!w) return "<no bar>";
        auto* bar = GTK_PROGRESS_BAR(w);
        const char* text = gtk_progress_bar_get_show_text(bar) ? gtk_progress_bar_get_text(bar) : nullptr;
        return std::to_string(gtk_progress_bar_get_fraction(bar)) + " " + (text ? text : "<no text>");
    }
};

std::string sum(ScratchDb& db, const std::string& select) {
    return db.exec("SELECT md5(coalesce(string_agg(r::text, '|' ORDER BY r::text), '')) || ':' || count(*) FROM (" + select + ") r");
}

}  // namespace

TEST(TransformAssistant, TransfersLinkedTablesAViewAsTableAFieldMapAFilterAndATargetName) {
    TransferFixture f;
    ASSERT_NO_FATAL_FAILURE(f.open());
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(f.assistant)), "Connections - Data transfer");
    EXPECT_EQ(corvane_interface_assistants_assistant_get_n_pages(f.base()), 4u);
    ASSERT_NO_FATAL_FAILURE(f.connect());
    EXPECT_EQ(corvane_interface_assistants_transform_connection_page_get_info(f.connections(), 1), f.title);
    ASSERT_NO_FATAL_FAILURE(f.next(1));
    EXPECT_EQ(f.opt("OPTION|SOURCE|DATABASE"), f.source.name());
    EXPECT_EQ(f.opt("OPTION|TARGET|SCHEMA"), "t");
    EXPECT_EQ(f.opt("OPTION|RESULT|DROP_OBJECT"), "true");

    // Marking the schema before it was ever expanded chooses every object in it and its database.
    guint db = f.find(f.source.name());
    guint schema = f.find("s", gint(db));
    corvane_interface_assistants_transform_objects_page_toggle(f.objects(), schema, TRUE);
    EXPECT_EQ(f.opt(object_key("table", "s", "parent", "MODE")), "false");
    EXPECT_EQ(f.opt(object_key("view", "s", "summary", "MODE")), "false");
    EXPECT_EQ(f.opt(object_key("database", "", f.source.name(), "MODE")), "false");
    EXPECT_EQ(f.opt(object_key("table", "other", "parent", "MODE")), "<none>");
    // x stays out.
    guint tables = f.find("Tables", gint(f.find("s", gint(db))));
    corvane_interface_assistants_transform_objects_page_toggle(f.objects(), f.find("x", gint(tables)), FALSE);
    EXPECT_EQ(f.opt(object_key("table", "s", "x", "MODE")), "<none>");
    // The schema and its database are no longer chosen whole; what is still ticked in them stays.
    EXPECT_EQ(f.opt(object_key("database", "", f.source.name(), "MODE")), "<none>");
    EXPECT_EQ(f.opt(object_key("schema", "", "s", "MODE")), "<none>");
    EXPECT_EQ(f.opt(object_key("table", "s", "parent", "MODE")), "false");

    // The child table: another name, three of its fields (one renamed), a row filter.
    guint child = f.find("child", gint(tables));
    f.advanced(child);
    EXPECT_EQ(f.opt(object_key("table", "s", "child", "MODE")), "true");
    EXPECT_TRUE(gtk_widget_get_visible(f.widget("area-table")));
    // "SQL preview" stands among the table's settings; it has nothing to do, so it is insensitive.
    ASSERT_TRUE(GTK_IS_BUTTON(f.widget("sql-preview")));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(f.widget("sql-preview"))), "SQL preview");
    EXPECT_TRUE(gtk_widget_is_drawable(f.widget("sql-preview")));
    EXPECT_FALSE(gtk_widget_get_sensitive(f.widget("sql-preview")));
    gtk_editable_set_text(GTK_EDITABLE(f.widget("table-name")), "kids");
    auto* mapping = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(f.widget("fields"));
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(corvane_interface_assistants_transform_field_mapping_get_source_fields(mapping))), 4u);
    corvane_interface_assistants_transform_field_mapping_load(mapping, "id=id;parent_id=parent_id;note=note");
    corvane_interface_assistants_transform_field_mapping_set_row(mapping, 1, "parent_id=pid");
    corvane_interface_assistants_transform_field_mapping_set_row(mapping, 2, "note=remark");
    auto* records = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RECORDSET(f.widget("records"));
    corvane_interface_assistants_transform_recordset_append(records);
    corvane_interface_assistants_transform_recordset_set_row(records, 0, "id <= 120");
    EXPECT_EQ(f.opt(object_key("table", "s", "child", "NAME")), "kids");
    EXPECT_EQ(f.opt(object_key("table", "s", "child", "FIELDS")), "id=id;parent_id=pid;note=remark");
    EXPECT_EQ(f.opt(object_key("table", "s", "child", "RECORDS")), "id <= 120");

    // Unmarking keeps the settings; marking again is automatic, switching back is advanced again.
    corvane_interface_assistants_transform_objects_page_toggle(f.objects(), child, FALSE);
    EXPECT_EQ(f.opt(object_key("table", "s", "child", "MODE")), "<none>");
    EXPECT_EQ(f.opt(object_key("table", "s", "child", "NAME")), "kids");
    corvane_interface_assistants_transform_objects_page_toggle(f.objects(), child, TRUE);
    EXPECT_EQ(f.opt(object_key("table", "s", "child", "MODE")), "false");
    corvane_interface_assistants_transform_objects_page_select(f.objects(), 0);
    spin_for(20);
    f.advanced(child);
    EXPECT_EQ(f.opt(object_key("table", "s", "child", "FIELDS")), "id=id;parent_id=pid;note=remark");

    // The view as a table.
    guint views = f.find("Views", gint(f.find("s", gint(db))));
    f.advanced(f.find("summary", gint(views)));
    EXPECT_TRUE(gtk_widget_get_visible(f.widget("area-view")));
    corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(f.widget("view-as-table")), TRUE);
    EXPECT_EQ(f.opt(object_key("view", "s", "summary", "VIEW2TABLE")), "true");

    ASSERT_NO_FATAL_FAILURE(f.next(2));
    std::map<std::string, std::string> rows;
    auto* model = corvane_interface_assistants_transform_summary_page_get_model(f.summary());
    for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); i++) {
        auto row = adopt(pl::row_at(model, i));
        rows[pl::text_at(row.get(), 0) + " " + pl::text_at(row.get(), 1)] = pl::text_at(row.get(), 2) + " | " + pl::text_at(row.get(), 3);
    }
    // Each target names the schema t it arrives in, another than its own.
    EXPECT_EQ(rows["table s.child"], "t.kids | Advanced(id=id;parent_id=pid;note=remark, id <= 120)");
    EXPECT_EQ(rows["table s.parent"], "t.parent | Automatic");
    EXPECT_EQ(rows["view s.summary"], "t.summary | Advanced(All fields, All rows)");
    EXPECT_EQ(rows.count("table s.x"), 0u);

    ASSERT_NO_FATAL_FAILURE(f.run());
    const std::string counters = corvane_interface_assistants_transform_output_page_get_summary(f.output());
    EXPECT_NE(counters.find("Processed: 3 "), std::string::npos) << counters << "\n" << f.messages();
    EXPECT_NE(counters.find("Error: 0 "), std::string::npos) << counters << "\n" << f.messages();
    // The bar no longer pulses: it stands full and says the run ended.
    EXPECT_EQ(f.bar(), "1.000000 Finished");
    EXPECT_EQ(sum(f.target, "SELECT id, name, n FROM t.parent"), sum(f.source, "SELECT id, name, n FROM s.parent"));
    EXPECT_EQ(sum(f.target, "SELECT id, pid, remark FROM t.kids"), sum(f.source, "SELECT id, parent_id, note FROM s.child WHERE id <= 120"));
    EXPECT_EQ(sum(f.target, "SELECT * FROM t.summary"), sum(f.source, "SELECT * FROM s.summary"));
    EXPECT_EQ(f.target.exec("SELECT count(*) FROM pg_constraint WHERE conrelid = 't.kids'::regclass AND contype = 'f'"), "1");
    EXPECT_EQ(f.target.exec("SELECT count(*) FROM t.x"), "1");
}

TEST(TransformAssistant, AFilterThatIsNotOneConditionIsRefusedAndNothingElseRuns) {
    TransferFixture f;
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    ASSERT_NO_FATAL_FAILURE(f.next(1));
    guint db = f.find(f.source.name());
    guint tables = f.find("Tables", gint(f.find("s", gint(db))));
    guint parent = f.find("parent", gint(tables));
    corvane_interface_assistants_transform_objects_page_toggle(f.objects(), parent, TRUE);
    f.advanced(parent);
    auto* records = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RECORDSET(f.widget("records"));
    corvane_interface_assistants_transform_recordset_append(records);
    corvane_interface_assistants_transform_recordset_set_row(records, 0, "1=1; DROP TABLE x");
    ASSERT_NO_FATAL_FAILURE(f.next(2));
    ASSERT_NO_FATAL_FAILURE(f.run());
    const std::string counters = corvane_interface_assistants_transform_output_page_get_summary(f.output());
    EXPECT_NE(counters.find("Error: 1 "), std::string::npos) << counters << "\n" << f.messages();
    // The bar says how the run ended, and shows it as a failure.
    EXPECT_NE(f.bar().find(" Finished with 1 error"), std::string::npos) << f.bar();
    EXPECT_TRUE(gtk_widget_has_css_class(find_widget(GTK_WIDGET(f.output()), [](GtkWidget* w) { return GTK_IS_PROGRESS_BAR(w); }), "failed"));
    EXPECT_NE(f.messages().find("not one condition"), std::string::npos) << f.messages();
    EXPECT_EQ(f.source.exec("SELECT count(*) FROM s.x"), "1");
    EXPECT_EQ(f.target.exec("SELECT count(*) FROM t.x"), "1");
    EXPECT_EQ(f.target.exec("SELECT to_regclass('t.parent') IS NULL"), "t");
}

TEST(TransformAssistant, SameNamedTablesInTwoSchemasKeepTheirOwnSettings) {
    TransferFixture f;
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    ASSERT_NO_FATAL_FAILURE(f.next(1));
    guint db = f.find(f.source.name());
    for (const char* schema : {"s", "other"}) {
        guint tables = f.find("Tables", gint(f.find(schema, gint(db))));
        guint parent = f.find("parent", gint(tables));
        corvane_interface_assistants_transform_objects_page_toggle(f.objects(), parent, TRUE);
        f.advanced(parent);
        gtk_editable_set_text(GTK_EDITABLE(f.widget("table-name")), (std::string("from_") + schema).c_str());
    }
    EXPECT_EQ(f.opt(object_key("table", "s", "parent", "NAME")), "from_s");
    EXPECT_EQ(f.opt(object_key("table", "other", "parent", "NAME")), "from_other");
    // Selecting the first again shows its own name.
    guint tables = f.find("Tables", gint(f.find("s", gint(db))));
    corvane_interface_assistants_transform_objects_page_select(f.objects(), f.find("parent", gint(tables)));
    spin_for(20);
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(f.widget("table-name"))), "from_s");
}

TEST(TransformAssistant, DefaultOptionsTheDialogAndProfiles) {
    TransferFixture f;
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    auto result_keys = [&] {
        std::map<std::string, std::string> out;
        GeeMapIterator* it = gee_abstract_map_map_iterator(GEE_ABSTRACT_MAP(f.options()));
        while (gee_map_iterator_next(it)) {
            CString k(static_cast<gchar*>(gee_map_iterator_get_key(it)));
            CString v(static_cast<gchar*>(gee_map_iterator_get_value(it)));
            if (g_str_has_prefix(k.get(), "OPTION|RESULT|")) out[k.get() + 14] = v.get();
        }
        g_object_unref(it);
        return out;
    };
    // The three group keys and the 18 options both PostgreSQL sides support.
    corvane_interface_assistants_transform_options_dialog_make_options_as_default(f.assistant);
    auto defaults = result_keys();
    EXPECT_EQ(defaults.size(), 21u);
    EXPECT_EQ(defaults["TABLE"], "true");
    EXPECT_EQ(defaults["OTHERS"], "false");
    EXPECT_EQ(defaults["DROP_OBJECT"], "true");
    EXPECT_EQ(defaults["CONTINUE"], "false");
    EXPECT_EQ(defaults.count("CHARSET"), 0u);  // PostgreSQL has no per-table charset
    EXPECT_EQ(defaults.count("ENGINE"), 0u);
    // Set once, the defaults are not filled again.
    pl::set_option(f.options(), "OPTION|RESULT|TABLE", "false");
    corvane_interface_assistants_transform_options_dialog_make_options_as_default(f.assistant);
    EXPECT_EQ(result_keys()["TABLE"], "false");

    // The dialog shows the stored values; "Ok" stores exactly the switches shown.
    pl::set_option(f.options(), "OPTION|RESULT|TABLE", "true");
    pl::set_option(f.options(), "OPTION|RESULT|CONTINUE", "true");
    auto* dialog = corvane_interface_assistants_transform_options_dialog_new(f.assistant);
    gtk_window_present(GTK_WINDOW(dialog));
    GPtrArray* switches = corvane_interface_assistants_transform_options_dialog_get_switches(dialog);
    EXPECT_EQ(switches->len, 20u);  // TABLE and RECORD carry switches, OTHERS is a heading
    gee_abstract_map_clear(GEE_ABSTRACT_MAP(f.options()));
    g_signal_emit_by_name(corvane_interface_assistants_transform_options_dialog_get_button_save(dialog), "clicked");
    auto stored = result_keys();
    EXPECT_EQ(stored.size(), 20u);
    EXPECT_EQ(stored["CONTINUE"], "true");
    EXPECT_EQ(stored.count("OTHERS"), 0u);

    // A profile saved and read back into an empty map gives the same map.
    pl::set_option(f.options(), object_key("table", "s", "child", "FIELDS").c_str(), "a=b;c=d");
    auto before = result_keys();
    before["fields"] = pl::option(f.options(), object_key("table", "s", "child", "FIELDS").c_str());
    const std::string file = dir.file("p.dts");
    Error error;
    ASSERT_TRUE(corvane_interface_assistants_transform_transform_assistant_save_profile(f.assistant, file.c_str(), error.out()));
    EXPECT_NE(read_file(file).find("\n    \"OPTION|RESULT|"), std::string::npos);
    gee_abstract_map_clear(GEE_ABSTRACT_MAP(f.options()));
    int changed = 0;
    g_signal_connect_swapped(f.assistant, "changed", G_CALLBACK(+[](int* n) { ++*n; }), &changed);
    ASSERT_TRUE(corvane_interface_assistants_transform_transform_assistant_load_profile(f.assistant, file.c_str(), error.out()));
    EXPECT_EQ(changed, 1);
    auto after = result_keys();
    after["fields"] = pl::option(f.options(), object_key("table", "s", "child", "FIELDS").c_str());
    EXPECT_EQ(after, before);
    EXPECT_EQ(corvane_interface_assistants_transform_transform_assistant_get_profile_path(f.assistant), file);

    // A file that is not a profile changes nothing, and the next Save asks for a file again.
    auto* fresh = corvane_interface_assistants_transform_transform_assistant_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER);
    g_object_ref_sink(fresh);
    for (const char* text : {"not json at all", "[1, 2]", "{\"a\": 1}"}) {
        const std::string bad = dir.file("bad.dts");
        write_file(bad, text);
        Error e;
        EXPECT_FALSE(corvane_interface_assistants_transform_transform_assistant_load_profile(fresh, bad.c_str(), e.out())) << text;
        EXPECT_STREQ(corvane_interface_assistants_transform_transform_assistant_get_profile_path(fresh), "") << text;
    }
    EXPECT_FALSE(corvane_interface_assistants_transform_transform_assistant_load_profile(fresh, dir.file("missing.dts").c_str(), error.out()));
    gtk_window_destroy(GTK_WINDOW(fresh));
    g_object_unref(fresh);
}

TEST(TransformAssistant, ClosingTheWindowLeavesOtherConnectionsOpen) {
    TransferFixture f;
    // The connection a workspace would hold, opened through the same manager.
    Error error;
    auto* manager = corvane_interface_business_connection_manager_get_singleton();
    auto workspace = adopt(corvane_interface_business_connection_manager_open(manager, f.profile.get(), FALSE, error.out()));
    ASSERT_TRUE(workspace) << (error ? error->message : "");
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    auto own = retain(corvane_interface_assistants_transform_transform_assistant_get_server_source(f.assistant));
    ASSERT_NE(own.get(), workspace.get());
    gtk_window_close(GTK_WINDOW(f.assistant));
    f.assistant = nullptr;
    spin_for(50);
    EXPECT_EQ(corvane_brennic_contracts_database_iconnection_get_status(workspace.get()), 2);
    EXPECT_NE(corvane_brennic_contracts_database_iconnection_get_status(own.get()), 2);
    auto answer = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(workspace.get(), "SELECT 1", nullptr, error.out()));
    EXPECT_TRUE(answer);
    corvane_brennic_contracts_database_iconnection_close(workspace.get());
}

TEST(TransformAssistant, ALoadedProfileReselectsTheRowsAndRebuildsTheMarks) {
    TransferFixture f;
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    ASSERT_NO_FATAL_FAILURE(f.next(1));
    const std::string file = dir.file("chosen.dts");
    // Keys hold double quotes, written escaped as JSON has them.
    auto json = [](std::string text) {
        for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 2)) text.insert(at, "\\");
        return "\"" + text + "\"";
    };
    write_file(file, "{\n    \"OPTION|SOURCE|SCHEMA\": \"other\",\n    " + json(object_key("table", "s", "parent", "MODE")) +
                         ": \"true\",\n    " + json(object_key("table", "s", "parent", "NAME")) + ": \"renamed\",\n    " +
                         json(object_key("table", "s", "parent", "FIELDS")) + ": \"id=id;name=title\"\n}\n");
    Error error;
    ASSERT_TRUE(corvane_interface_assistants_transform_transform_assistant_load_profile(f.assistant, file.c_str(), error.out()))
        << (error ? error->message : "");
    // The connection page shows the loaded schema; the other rows keep their choices.
    AdwComboRow* schema = corvane_interface_assistants_transform_connection_page_get_row(f.connections(), 2);
    auto* chosen = GTK_STRING_OBJECT(adw_combo_row_get_selected_item(schema));
    ASSERT_TRUE(chosen);
    EXPECT_STREQ(gtk_string_object_get_string(chosen), "other");
    EXPECT_EQ(f.opt("OPTION|TARGET|SCHEMA"), "t");
    // The objects page built its tree again: the loaded object is marked and shows its settings.
    guint db = f.find(f.source.name());
    guint tables = f.find("Tables", gint(f.find("s", gint(db))));
    guint parent = f.find("parent", gint(tables));
    auto row = adopt(gtk_tree_list_model_get_row(corvane_interface_assistants_transform_objects_page_get_tree(f.objects()), parent));
    auto item = adopt(static_cast<GObject*>(gtk_tree_list_row_get_item(row.get())));
    EXPECT_EQ(GPOINTER_TO_INT(g_object_get_data(item.get(), "SELECTION")), 1);
    corvane_interface_assistants_transform_objects_page_select(f.objects(), parent);
    spin_for(20);
    EXPECT_TRUE(corvane_interface_compat_switch_row_get_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(f.widget("mode"))));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(f.widget("table-name"))), "renamed");
    EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.objects())));
    // Its columns are read off the main loop; then its field mapping shows the fields chosen, not
    // the pairs by name, and offers its columns.
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_assistant_get_job_running(f.base()); }, 20000));
    auto* mapping = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(f.widget("fields"));
    EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(mapping)));
    CString fields(corvane_interface_assistants_transform_field_mapping_save(mapping));
    EXPECT_STREQ(fields.get(), "id=id;name=title");
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(corvane_interface_assistants_transform_field_mapping_get_source_fields(mapping))), 3u);
    EXPECT_EQ(f.opt(object_key("table", "s", "parent", "FIELDS")), "id=id;name=title");
}

// A whole source database ticked, its objects spread over four schemas, into an empty database with
// the default options: each object arrives in the schema of its own name and the two databases
// are the same.
TEST(TransferSchemas, TickingAWholeDatabaseBringsEverySchemaAcross) {
    TransferFixture f(kSeveralSchemas, "");
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect("public", "public"));
    ASSERT_NO_FATAL_FAILURE(f.next(1));
    EXPECT_EQ(f.opt("OPTION|RESULT|CONTINUE"), "false");
    EXPECT_EQ(f.opt("OPTION|RESULT|CREATE_SCHEMA"), "false");
    corvane_interface_assistants_transform_objects_page_toggle(f.objects(), f.find(f.source.name()), TRUE);
    for (const auto& o : kSeveralSchemasObjects) EXPECT_EQ(f.opt(object_key(o.kind, o.schema, o.name, "MODE")), "false") << o.name;
    ASSERT_NO_FATAL_FAILURE(f.next(2));
    ASSERT_NO_FATAL_FAILURE(f.run());
    const std::string counters = corvane_interface_assistants_transform_output_page_get_summary(f.output());
    EXPECT_NE(counters.find("Total: 10 "), std::string::npos) << counters << "\n" << f.messages();
    EXPECT_NE(counters.find("Processed: 10 "), std::string::npos) << counters << "\n" << f.messages();
    EXPECT_NE(counters.find("Error: 0 "), std::string::npos) << counters << "\n" << f.messages();
    EXPECT_EQ(f.bar(), "1.000000 Finished");
    EXPECT_EQ(schema_dump(f.target.name()), schema_dump(f.source.name()));
    EXPECT_EQ(row_checksums(f.target.name()), row_checksums(f.source.name()));
}

namespace {

// A transfer of schema "s" up to its run, which waits for the source table another session holds.
struct HeldTransfer {
    TransferFixture f;
    std::unique_ptr<HeldTable> held;

    void start() {
        ASSERT_NO_FATAL_FAILURE(f.open());
        ASSERT_NO_FATAL_FAILURE(f.connect());
        ASSERT_NO_FATAL_FAILURE(f.next(1));
        guint db = f.find(f.source.name());
        corvane_interface_assistants_transform_objects_page_toggle(f.objects(), f.find("s", gint(db)), TRUE);
        ASSERT_NO_FATAL_FAILURE(f.next(2));
        corvane_interface_assistants_transform_output_page_set_delay(f.output(), 10);
        held = std::make_unique<HeldTable>(f.source.name(), "s.parent");
        ASSERT_NO_FATAL_FAILURE(f.next(3));
        ASSERT_TRUE(spin_until([&] { return waits_for_lock(f.source); }, 30000)) << "the transfer never came to the table";
    }
    // Closes the window as its close button does: the question it asks (NULL when it closed without asking).
    AdwMessageDialog* ask() { return close_and_wait_question(GTK_WINDOW(f.assistant), "The transfer is still running."); }
    // Whether no session of the transfer is left on the target.
    bool target_left() {
        return spin_until([&] {
            return f.target.exec("SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE datname = pg_catalog.current_database() "
                                 "AND pid <> pg_catalog.pg_backend_pid()") == "0";
        }, 10000);
    }
};

const char* kTargetTables = "SELECT coalesce(string_agg(tablename, ',' ORDER BY tablename), '') FROM pg_catalog.pg_tables WHERE schemaname = 't'";

}  // namespace

// Closing the assistant while its transfer waits for a source table another session holds: the close
// asks first; "Stop and close" stops the transfer, and once the table is free nothing more arrives on
// the target and no critical comes (the run never reaches the freed window).
TEST(JobsOutliveTheirWindow, ATransferClosedWhileItWaitsAsksThenStops) {
    HeldTransfer t;
    ASSERT_NO_FATAL_FAILURE(t.start());
    TransferFixture& f = t.f;
    Watched output(f.output());

    gtk_window_close(GTK_WINDOW(f.assistant));
    AdwMessageDialog* question = wait_question("The transfer is still running.");
    ASSERT_TRUE(question) << "the window closed without asking";
    Watched window(f.assistant);
    answer(question, 1);
    f.assistant = nullptr;
    EXPECT_TRUE(spin_until([&] { return window.gone(); }, 10000)) << "the window stayed";
    EXPECT_TRUE(spin_until([&] { return !waits_for_lock(f.source); }, 10000)) << "the transfer still waits for the table";
    const std::string stopped = f.target.exec(kTargetTables);
    t.held->release();
    ASSERT_TRUE(spin_until([&] { return output.gone(); }, 30000)) << "the transfer never ended";
    EXPECT_EQ(f.target.exec(kTargetTables), stopped) << "the transfer went on after it was stopped";
    EXPECT_TRUE(t.target_left()) << "the transfer's sessions stayed on the target";
}

// The close question answered "Stop and close" by a click on its button while the transfer waits for
// its source table: the question goes before the window, the program goes on, and the transfer
// stops: nothing more arrives on the target once the table is free.
TEST(StopAndClose, AClickOnTheQuestionStopsTheTransfer) {
    HeldTransfer t;
    ASSERT_NO_FATAL_FAILURE(t.start());
    Watched output(t.f.output());
    GtkWindow* window = GTK_WINDOW(t.f.assistant);
    AdwMessageDialog* question = t.ask();
    ASSERT_TRUE(question) << "the window closed without asking";
    t.f.assistant = nullptr;
    EXPECT_TRUE(stopped_and_closed(question, window));
    EXPECT_TRUE(spin_until([&] { return !waits_for_lock(t.f.source); }, 10000)) << "the transfer still waits for the table";
    const std::string stopped = t.f.target.exec(kTargetTables);
    t.held->release();
    ASSERT_TRUE(spin_until([&] { return output.gone(); }, 30000)) << "the transfer never ended";
    spin_for(200);
    EXPECT_EQ(t.f.target.exec(kTargetTables), stopped) << "the transfer went on after it was stopped";
    EXPECT_TRUE(t.target_left()) << "the transfer's sessions stayed on the target";
}

// The transfer ends on its own while the close question is up: the question then says that it has
// finished, and "Close" clicked closes the window, the question going first; the program goes on,
// with what the finished transfer wrote: the source's rows on the target.
TEST(StopAndClose, AClickOnTheQuestionAfterTheTransferEndedClosesTheWindow) {
    HeldTransfer t;
    ASSERT_NO_FATAL_FAILURE(t.start());
    Watched output(t.f.output());
    GtkWindow* window = GTK_WINDOW(t.f.assistant);
    AdwMessageDialog* question = t.ask();
    ASSERT_TRUE(question) << "the window closed without asking";
    t.held->release();
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(t.f.output()); }, 60000))
        << "the transfer never ended";
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_assistant_get_job_running(t.f.base()); }, 10000));
    t.f.assistant = nullptr;
    EXPECT_TRUE(closed_after_the_end(question, window, "The transfer has finished."));
    EXPECT_TRUE(spin_until([&] { return output.gone(); }, 10000)) << "the transfer's page stayed";
    EXPECT_EQ(sum(t.f.target, "SELECT id, name, n FROM t.parent"), sum(t.f.source, "SELECT id, name, n FROM s.parent"));
    EXPECT_EQ(sum(t.f.target, "SELECT * FROM t.child"), sum(t.f.source, "SELECT * FROM s.child"));
    EXPECT_TRUE(t.target_left()) << "the transfer's sessions stayed on the target";
}

// Into a target whose table t has a view that another role made on it: the summary names the table
// as dropped before it is made again and the owner each table gets there (its source's, a role the
// target has), read from the databases; a new table ("fresh", made first) is made with its owner; the run then refuses to drop the table, naming the view,
// which stays, and the table keeps its rows. Without the view the table is dropped and made again with
// its owner, and the output names both.
TEST(SaysWhatItDoes, ATransferNamesTheTablesItDropsAndTheOwnersAndLeavesAnothersView) {
    for (const bool with_view : {true, false}) {
        SCOPED_TRACE(with_view ? "a view on the target's table" : "no view on it");
        ItemRoles roles;
        const std::string source_sql = "CREATE SCHEMA work; CREATE TABLE work.t (id int PRIMARY KEY, v text); "
                                       "INSERT INTO work.t VALUES (1, 'a'), (2, 'b'); ALTER TABLE work.t OWNER TO " + ItemRoles::q(roles.a) +
                                       "; CREATE TABLE work.fresh (id int); ALTER TABLE work.fresh OWNER TO " + ItemRoles::q(roles.b);
        std::string target_sql = "CREATE TABLE public.t (id int, old text); INSERT INTO public.t VALUES (9, 'kept');";
        if (with_view) target_sql += "CREATE VIEW public.v AS SELECT old FROM public.t; ALTER VIEW public.v OWNER TO " + ItemRoles::q(roles.c);
        TransferFixture f(source_sql.c_str(), target_sql.c_str());
        ASSERT_NO_FATAL_FAILURE(f.open());
        ASSERT_NO_FATAL_FAILURE(f.connect("work", "public"));
        ASSERT_NO_FATAL_FAILURE(f.next(1));
        guint tables = f.find("Tables", gint(f.find("work", gint(f.find(f.source.name())))));
        corvane_interface_assistants_transform_objects_page_toggle(f.objects(), f.find("t", gint(tables)), TRUE);
        corvane_interface_assistants_transform_objects_page_toggle(f.objects(), f.find("fresh", gint(tables)), TRUE);
        ASSERT_NO_FATAL_FAILURE(f.next(2));
        ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_transform_summary_page_get_reading(f.summary()); }, 20000));
        std::map<std::string, std::string> rows;
        auto* model = corvane_interface_assistants_transform_summary_page_get_model(f.summary());
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); i++) {
            auto row = adopt(pl::row_at(model, i));
            rows[pl::text_at(row.get(), 0) + " " + pl::text_at(row.get(), 1)] =
                pl::text_at(row.get(), 2) + " | " + pl::text_at(row.get(), 4) + " | " + pl::text_at(row.get(), 5);
        }
        EXPECT_EQ(rows["table work.t"], "public.t | Dropped and made again | " + roles.a);
        EXPECT_EQ(rows["table work.fresh"], "public.fresh | New | " + roles.b);
        const std::string note = corvane_interface_assistants_transform_summary_page_get_note(f.summary());
        EXPECT_NE(note.find("Dropped in “" + f.target.name() + "” before they are made again: table \"public\".\"t\"."), std::string::npos)
            << note;
        EXPECT_NE(note.find("else “postgres”, the role the transfer connects as"), std::string::npos) << note;

        ASSERT_NO_FATAL_FAILURE(f.run());
        const std::string said = f.messages();
        EXPECT_EQ(f.target.exec("SELECT pg_get_userbyid(relowner) FROM pg_class WHERE oid = 'public.fresh'::regclass"), roles.b);
        if (with_view) {
            EXPECT_NE(said.find("table \"public\".\"t\" on the target was not dropped (nothing is dropped with it)"), std::string::npos) << said;
            EXPECT_NE(said.find("view v depends on table t"), std::string::npos) << said;
            EXPECT_EQ(f.target.exec("SELECT pg_get_userbyid(relowner) FROM pg_class WHERE oid = 'public.v'::regclass"), roles.c);
            EXPECT_EQ(f.target.exec("SELECT string_agg(id || ':' || old, ',') FROM public.t"), "9:kept");
        } else {
            EXPECT_NE(said.find("table \"work\".\"t\": dropped on the target first: table \"public\".\"t\""), std::string::npos) << said;
            EXPECT_NE(said.find("-> \"public\".\"t\": 2 rows, owner \"" + roles.a + "\""), std::string::npos) << said;
            EXPECT_EQ(f.target.exec("SELECT pg_get_userbyid(relowner) FROM pg_class WHERE oid = 'public.t'::regclass"), roles.a);
            EXPECT_EQ(f.target.exec("SELECT string_agg(id || ':' || v, ',' ORDER BY id) FROM public.t"), "1:a,2:b");
        }
    }
}
