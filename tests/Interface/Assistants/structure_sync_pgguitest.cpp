// The structure synchronisation mode of the transform assistant against two scratch databases of the
// test server: the deployment script page shows what the synchroniser would run and follows a loaded
// profile.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>

#include "Brennic/Meta/meta_store.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/script_page.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;
namespace meta = corvane::brennic::meta;

struct StructureFixture {
    ScratchDb source{"sys"}, target{"syt"};
    Assistant* assistant = nullptr;

    StructureFixture() {
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        source.exec("CREATE TABLE t1 (id int PRIMARY KEY, a text NOT NULL, b int DEFAULT 3)");
        source.exec("CREATE VIEW v1 AS SELECT id, a FROM t1 WHERE b > 1");
        source.exec("CREATE FUNCTION f1(x int) RETURNS int LANGUAGE sql AS 'SELECT x + 1'");
        source.exec("CREATE TABLE only_src (id int PRIMARY KEY, note text)");
        target.exec("CREATE TABLE t1 (id int PRIMARY KEY, a varchar(10))");
        target.exec("CREATE VIEW v1 AS SELECT id FROM t1");
        target.exec("CREATE FUNCTION f1(x int) RETURNS int LANGUAGE sql AS 'SELECT x + 2'");
        target.exec("CREATE VIEW only_dst AS SELECT 1 AS one");
    }
    ~StructureFixture() {
        if (assistant) gtk_window_close(GTK_WINDOW(assistant));
        spin_for(50);
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
    }
    CorvaneInterfaceAssistantsAssistant* base() const { return CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant); }
    GeeHashMap* options() const { return corvane_interface_assistants_assistant_get_options(base()); }
    void set(const std::string& key, const std::string& value) { meta::map_set(options(), key.c_str(), value.c_str()); }
    std::string opt(const std::string& key) const {
        CString v(static_cast<gchar*>(gee_abstract_map_get(GEE_ABSTRACT_MAP(options()), key.c_str())));
        return v ? v.get() : "<none>";
    }
    Page* page(guint i) const { return corvane_interface_assistants_assistant_get_page(base(), i); }
    guint index() const { return corvane_interface_assistants_assistant_get_index(base()); }
    void next(guint to) {
        spin_for(100);  // as a user would, the page is looked at before Next
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(base()), "clicked");
        ASSERT_TRUE(spin_until([&] { return index() == to; }, 20000)) << "page " << to << ": " << corvane_interface_assistants_assistant_get_last_toast(base());
        spin_for(20);
    }
    template <typename T> T* page_of(GType type) const {
        for (guint i = 0; i < corvane_interface_assistants_assistant_get_n_pages(base()); i++) {
            Page* page = corvane_interface_assistants_assistant_get_page(base(), i);
            if (G_TYPE_CHECK_INSTANCE_TYPE(page, type)) return reinterpret_cast<T*>(page);
        }
        ADD_FAILURE() << "no page of type " << g_type_name(type);
        return nullptr;
    }
    CorvaneInterfaceAssistantsTransformScriptPage* script() const {
        return page_of<CorvaneInterfaceAssistantsTransformScriptPage>(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE);
    }

    void open() {
        assistant = corvane_interface_assistants_transform_transform_assistant_new(
            CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE);
        g_object_ref_sink(assistant);
        g_object_unref(assistant);  // the toplevel list keeps it until it is destroyed
        gtk_window_present(GTK_WINDOW(assistant));
    }
    // The choices of the connection page, made directly: both databases, schema "public".
    void connect() {
        auto source_conn = open_connection(source.name());
        auto target_conn = open_connection(target.name());
        corvane_interface_assistants_transform_transform_assistant_set_server_source(assistant, source_conn.get());
        corvane_interface_assistants_transform_transform_assistant_set_server_target(assistant, target_conn.get());
        set("OPTION|SOURCE|DATABASE", source.name());
        set("OPTION|SOURCE|SCHEMA", "public");
        set("OPTION|TARGET|DATABASE", target.name());
        set("OPTION|TARGET|SCHEMA", "public");
    }
    std::string script_text() {
        CString text(corvane_interface_editor_code_view_get_text(corvane_interface_assistants_transform_script_page_get_editor(script())));
        return text ? text.get() : "";
    }
};

std::string alert_heading() {
    auto alerts = visible_windows(ADW_TYPE_MESSAGE_DIALOG);
    return alerts.empty() ? "" : str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(alerts.front())));
}

}  // namespace

TEST(StructureSyncAssistant, TheScriptPageShowsTheTickedObjectsScriptAndFollowsALoadedProfile) {
    StructureFixture f;
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    f.set("OPTION|table|t1", "t1:Update:t1");
    auto* page = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.script());
    EXPECT_STREQ(corvane_interface_assistants_base_page_get_title(page), "Deployment script");
    corvane_interface_assistants_base_page_initialize(page);
    EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(page));
    std::string text = f.script_text();
    EXPECT_NE(text.find("ALTER TABLE \"public\".\"t1\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"v1\""), std::string::npos) << text;
    // One statement per line, each complete.
    gchar** lines = g_strsplit(text.c_str(), "\n", -1);
    for (gchar** l = lines; *l; l++) EXPECT_TRUE(g_str_has_suffix(*l, ";")) << *l;
    g_strfreev(lines);

    // A profile that ticks the view and the function as well makes the script again.
    TempDir dir;
    const std::string profile = dir.file("sync.dts");
    write_file(profile, "{ \"OPTION|view|v1\": \"v1:Update:v1\", \"OPTION|function|f1\": \"f1:Update:f1\" }");
    Error error;
    ASSERT_TRUE(corvane_interface_assistants_transform_transform_assistant_load_profile(f.assistant, profile.c_str(), error.out()))
        << (error ? error->message : "");
    text = f.script_text();
    EXPECT_NE(text.find("\"v1\""), std::string::npos) << text;
    EXPECT_NE(text.find("x + 1"), std::string::npos) << text;
    EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty()) << alert_heading();
}

TEST(StructureSyncAssistant, AScriptThatCannotBeMadeShowsWhyAndLeavesThePageIncomplete) {
    StructureFixture f;
    ASSERT_NO_FATAL_FAILURE(f.open());
    ASSERT_NO_FATAL_FAILURE(f.connect());
    f.set("OPTION|TARGET|DATABASE", f.target.name() + "_gone");
    f.set("OPTION|table|t1", "t1:Update:t1");
    auto* page = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.script());
    corvane_interface_assistants_base_page_initialize(page);
    EXPECT_FALSE(corvane_interface_assistants_base_page_get_is_initialized(page));
    ASSERT_TRUE(spin_until([] { return !visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); }));
    EXPECT_NE(alert_heading().find("_gone"), std::string::npos) << alert_heading();
    EXPECT_EQ(f.script_text(), "");
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);

    // The next show tries again and succeeds once the choice is sound.
    f.set("OPTION|TARGET|DATABASE", f.target.name());
    corvane_interface_assistants_base_page_initialize(page);
    EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(page));
    EXPECT_NE(f.script_text().find("\"t1\""), std::string::npos);
}
