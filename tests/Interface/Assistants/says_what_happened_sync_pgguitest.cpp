// The synchronisation assistants after a finished run: a source changed and compared again is what
// the deployment page shows and what the next run sends, under a heading of its own; a Next with
// nothing new to run says so. Against two scratch databases of the test server.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <atomic>
#include <string>

#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/connection_page.hpp"
#include "Interface/Assistants/Transform/output_page.hpp"
#include "Interface/Assistants/Transform/result_page.hpp"
#include "Interface/Assistants/Transform/schema_page.hpp"
#include "Interface/Assistants/Transform/script_page.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Providers/Contracts/server_setting.hpp"
#include "tests/Interface/Assistants/connection_choice.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace pl = corvane::ui::assistant;

namespace {

using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;
using Mode = CorvaneInterfaceAssistantsTransformTransformMode;

// An assistant of `mode` from a scratch source to a scratch target, both reached through a profile
// of the test server chosen on the connection page as a user chooses it.
struct Sync {
    ScratchDb source{"sws"}, target{"swt"};
    Ref<CorvaneProvidersContractsServer> profile = local_server("postgres");
    Ref<CorvaneProvidersContractsServerSetting> tree = adopt(corvane_brennic_helpers_service_helper_servers());
    std::string title;
    // Null until open() has made the window. The pointer holds no reference of its own, so nothing
    // may use it once the window is destroyed.
    Assistant* assistant = nullptr;

    Sync(const std::string& source_sql, const std::string& target_sql) {
        // open() finds the profile in the lists of the connection page by this title, so it has to
        // be unique: the process id keeps test processes apart, the counter the instances within
        // one process, as in "Says 4242-0" and "Says 4242-1".
        static std::atomic<int> n{0};
        title = "Says " + std::to_string(getpid()) + "-" + std::to_string(n++);
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        source.exec(source_sql);
        target.exec(target_sql);
        corvane_providers_contracts_server_set_title(profile.get(), title.c_str());
        corvane_providers_contracts_server_setting_append(tree.get(), profile.get(), "", "");
    }
    // Runs also when an ASSERT ends a test early. The main loop gets 50 ms to handle the close,
    // dialogs still up are destroyed so that the next test does not find them, and the profile is
    // taken out of the list it was added to.
    ~Sync() {
        if (assistant) gtk_window_close(GTK_WINDOW(assistant));
        spin_for(50);
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
        corvane_providers_contracts_server_setting_remove(tree.get(), profile.get(), "", "");
    }
    CorvaneInterfaceAssistantsAssistant* base() const { return CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant); }
    Page* page(guint i) const { return corvane_interface_assistants_assistant_get_page(base(), i); }
    guint index() const { return corvane_interface_assistants_assistant_get_index(base()); }
    // Pages are found by type because their positions depend on the mode: the data mode has a page
    // between the connections and the comparison, which its tests step through as page 1. A
    // missing type records a failure without stopping the test and gives 0, so the caller goes on
    // with the connection page.
    guint where(GType type) const {
        for (guint i = 0; i < corvane_interface_assistants_assistant_get_n_pages(base()); i++)
            if (G_TYPE_CHECK_INSTANCE_TYPE(page(i), type)) return i;
        ADD_FAILURE() << "no page " << g_type_name(type);
        return 0;
    }
    auto* output() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(page(where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE))); }
    auto* script() const { return CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCRIPT_PAGE(page(where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE))); }

    void open(Mode mode, const std::string& schema_source, const std::string& schema_target) {
        assistant = corvane_interface_assistants_transform_transform_assistant_new(mode);
        g_object_ref_sink(assistant);
        g_object_unref(assistant);  // the toplevel list keeps it until it is destroyed
        gtk_window_set_default_size(GTK_WINDOW(assistant), 1100, 750);
        gtk_window_present(GTK_WINDOW(assistant));
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(page(0))); }));
        auto* connections = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_CONNECTION_PAGE(page(0));
        // Rows 0 to 2 are the source's profile, database and schema, rows 3 to 5 the same for the
        // target. The order matters: a database is chosen only once the profile above it has
        // connected, hence the wait for the server after rows 0 and 3.
        auto choose = [&](guint row, const std::string& text) { return choose_connection_item(connections, row, text); };
        ASSERT_TRUE(choose(0, title));
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_source(assistant) != nullptr; }, 10000));
        ASSERT_TRUE(choose(1, source.name()));
        ASSERT_TRUE(choose(2, schema_source));
        ASSERT_TRUE(choose(3, title));
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_transform_assistant_get_server_target(assistant) != nullptr; }, 10000));
        ASSERT_TRUE(choose(4, target.name()));
        ASSERT_TRUE(choose(5, schema_target));
    }
    // Waits for the window's jobs: the pages compare and make their scripts on workers.
    void settle(guint to) {
        // A job that the last step sets off may not have started yet; asked at once, the flag
        // could still be false and the wait would end too early.
        spin_for(50);
        ASSERT_TRUE(spin_until([&] { return !corvane_interface_assistants_assistant_get_job_running(base()); }, 60000)) << "page " << to << " still reads";
    }
    void next(guint to) {
        spin_for(100);  // as a user would, the page is looked at before Next
        // A Next that is refused leaves the index where it was, so the wait runs out and the
        // failure shows the last toast and the page the assistant stayed on.
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(base()), "clicked");
        ASSERT_TRUE(spin_until([&] { return index() == to; }, 20000))
            << "page " << to << ": " << corvane_interface_assistants_assistant_get_last_toast(base()) << " at " << index();
        ASSERT_NO_FATAL_FAILURE(settle(to));
    }
    void back(guint to) {
        g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_back(base()), "clicked");
        ASSERT_TRUE(spin_until([&] { return index() == to; }, 20000));
        ASSERT_NO_FATAL_FAILURE(settle(to));
    }
    std::string script_text() const {
        CString text(corvane_interface_editor_code_view_get_text(corvane_interface_assistants_transform_script_page_get_editor(script())));
        return text ? text.get() : "";
    }
    std::string messages() const {
        CString text(corvane_interface_assistants_transform_output_page_get_messages(output()));
        return text ? text.get() : "";
    }
    void run_to_end(guint output_at) {
        // Set before Next, since the countdown to the run begins with the show of the page. Two
        // things have to hold afterwards: the page reports its run as over and the window has no
        // job left, so that a Back right after does not meet a busy worker.
        corvane_interface_assistants_transform_output_page_set_delay(output(), 10);
        ASSERT_NO_FATAL_FAILURE(next(output_at));
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(output()) &&
                                            !corvane_interface_assistants_assistant_get_job_running(base()); }, 60000))
            << messages();
        spin_for(100);
    }
};

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Counts matches that do not overlap, going on behind each one: "aa" is found twice in "aaaa".
    // `what` must not be empty, as the search moves on by its length.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) n++;
    return n;
}

// The comparing page (`compare_at`), the script page and the output page after a first run that
// made the databases equal: the source changes while the script page is shown, Back to the
// comparison compares again, and the script page shows the script of that comparison (`again`),
// which Next runs under a heading of its own. Back and on once more with nothing changed runs
// nothing and says so.
void run_again_after_a_new_comparison(Sync& s, guint compare_at, const std::string& change, const std::string& again,
                                      const std::string& target_now, const std::string& target_query) {
    const guint script_at = s.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE);
    const guint output_at = s.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE);
    ASSERT_NO_FATAL_FAILURE(s.run_to_end(output_at));
    ASSERT_NE(s.messages().find("Run 1: Finished."), std::string::npos) << s.messages();

    ASSERT_NO_FATAL_FAILURE(s.back(script_at));
    // The source changes after the comparison was left and before it is shown again, so it is the
    // show caused by the next Back that has to pick the change up; the script page must then
    // replace the script it had.
    s.source.exec(change);
    ASSERT_NO_FATAL_FAILURE(s.back(compare_at));
    ASSERT_NO_FATAL_FAILURE(s.next(script_at));
    const std::string shown = s.script_text();
    EXPECT_NE(shown.find(again), std::string::npos) << shown;
    ASSERT_NO_FATAL_FAILURE(s.next(output_at));
    // Waits for the second run by its number: the log still holds the first run's lines, so a
    // plain "Finished." would match at once.
    ASSERT_TRUE(spin_until([&] { return s.messages().find("Run 2: Finished.") != std::string::npos; }, 60000)) << s.messages();
    const std::string messages = s.messages();
    EXPECT_NE(messages.find("——— Run 2: "), std::string::npos) << messages;
    // The log grows and is not started afresh. A missing heading would give npos, larger than any
    // position, and pass here, which is why the line above checks for it first.
    EXPECT_LT(messages.find("Run 1: Finished."), messages.find("——— Run 2: ")) << messages;
    EXPECT_EQ(s.target.exec(target_query), target_now);

    // Nothing changed since: Next says that there is nothing to run, and runs nothing.
    ASSERT_NO_FATAL_FAILURE(s.back(script_at));
    ASSERT_NO_FATAL_FAILURE(s.back(compare_at));
    ASSERT_NO_FATAL_FAILURE(s.next(script_at));
    ASSERT_NO_FATAL_FAILURE(s.next(output_at));
    ASSERT_TRUE(spin_until([&] { return s.messages().find("Nothing to run") != std::string::npos; }, 20000)) << s.messages();
    // That something does not happen can be seen only after giving it time: a third run set off by
    // mistake has 300 ms to show its heading.
    spin_for(300);
    EXPECT_EQ(s.messages().find("Run 3"), std::string::npos) << s.messages();
    EXPECT_EQ(count_of(s.messages(), "Nothing to run"), 1u) << s.messages();
}

}  // namespace

TEST(SaysWhatHappened, ADataSyncRunsTheScriptOfANewComparisonUnderANewHeading) {
    // Row 1 is equal on both sides and row 2 differs, so the first script carries 'two'. The later
    // change touches row 1 alone; the target reads "1:one changed again 2:two" at the end only if
    // both runs took effect.
    Sync s("CREATE SCHEMA s; CREATE TABLE s.items (id int PRIMARY KEY, v text); INSERT INTO s.items VALUES (1, 'one'), (2, 'two');",
           "CREATE SCHEMA t; CREATE TABLE t.items (id int PRIMARY KEY, v text); INSERT INTO t.items VALUES (1, 'one'), (2, 'old');");
    ASSERT_NO_FATAL_FAILURE(s.open(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA, "s", "t"));
    ASSERT_NO_FATAL_FAILURE(s.next(1));
    const guint result_at = s.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_RESULT_PAGE);
    ASSERT_NO_FATAL_FAILURE(s.next(result_at));
    ASSERT_NO_FATAL_FAILURE(s.next(s.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE)));
    ASSERT_NE(s.script_text().find("'two'"), std::string::npos) << s.script_text();
    run_again_after_a_new_comparison(s, result_at, "UPDATE s.items SET v = 'one changed again' WHERE id = 1", "'one changed again'",
                                     "1:one changed again 2:two", "SELECT string_agg(id || ':' || v, ' ' ORDER BY id) FROM t.items");
}

TEST(SaysWhatHappened, AStructureSyncRunsTheScriptOfANewComparisonUnderANewHeading) {
    Sync s("CREATE TABLE t04 (id int); COMMENT ON TABLE t04 IS 'table 4';", "CREATE TABLE t04 (id int);");
    ASSERT_NO_FATAL_FAILURE(s.open(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE, "public", "public"));
    const guint schema_at = s.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCHEMA_PAGE);
    ASSERT_NO_FATAL_FAILURE(s.next(schema_at));
    auto* schema = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCHEMA_PAGE(s.page(schema_at));
    auto* model = corvane_interface_assistants_transform_schema_page_get_model(schema);
    // Row 0 is a valid position, so the largest guint stands for not found. Column 0 is the kind
    // label and column 1 the name in the source.
    guint t04 = G_MAXUINT;
    for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); i++) {
        auto row = adopt(pl::row_at(model, i));
        if (pl::text_at(row.get(), 0) == "Table" && pl::text_at(row.get(), 1) == "t04") t04 = i;
    }
    ASSERT_NE(t04, G_MAXUINT) << "no row of t04";
    // Ticked once, here: run_again_after_a_new_comparison goes back to this page and on without
    // ticking again, so the second script holds the new comment only if the tick outlives the new
    // comparison.
    corvane_interface_assistants_transform_schema_page_set_ticked(schema, t04, TRUE);
    ASSERT_NO_FATAL_FAILURE(s.next(s.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE)));
    ASSERT_NE(s.script_text().find("'table 4'"), std::string::npos) << s.script_text();
    run_again_after_a_new_comparison(s, schema_at, "COMMENT ON TABLE t04 IS 'table 4 changed again'",
                                     "IS 'table 4 changed again'", "table 4 changed again",
                                     "SELECT obj_description('t04'::regclass, 'pg_class')");
}

// A trigger of the target that skips the row an UPDATE was written for (it returns nothing): the run
// says that the trigger skipped it, naming the trigger, not that the target changed since the
// comparison; the table's changes are rolled back.
TEST(SaysWhatHappened, ADataSyncWhoseTargetTriggerSkipsARowSaysSo) {
    // Row 1 differs and row 2 is missing in the target, so there is a row to update and one to
    // insert. A BEFORE row trigger that returns NULL makes PostgreSQL skip the operation for that
    // row without an error, so the UPDATE reports no rows.
    Sync s("CREATE SCHEMA s; CREATE TABLE s.items (id int PRIMARY KEY, v text); INSERT INTO s.items VALUES (1, 'new'), (2, 'two');",
           "CREATE SCHEMA t; CREATE TABLE t.items (id int PRIMARY KEY, v text); INSERT INTO t.items VALUES (1, 'old');"
           "CREATE FUNCTION t.keep_old() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$;"
           "CREATE TRIGGER keep_old BEFORE UPDATE ON t.items FOR EACH ROW EXECUTE FUNCTION t.keep_old();");
    ASSERT_NO_FATAL_FAILURE(s.open(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA, "s", "t"));
    ASSERT_NO_FATAL_FAILURE(s.next(1));
    ASSERT_NO_FATAL_FAILURE(s.next(s.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_RESULT_PAGE)));
    ASSERT_NO_FATAL_FAILURE(s.next(s.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCRIPT_PAGE)));
    ASSERT_NO_FATAL_FAILURE(s.run_to_end(s.where(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE)));
    const std::string messages = s.messages();
    EXPECT_NE(messages.find("trigger keep_old skipped the row"), std::string::npos) << messages;
    // An UPDATE that hits no row looks the same when the row was changed in the meantime, so the
    // two causes have to be told apart.
    EXPECT_EQ(messages.find("changed since the comparison"), std::string::npos) << messages;
    // Row 2 must be missing as well: had only the UPDATE been skipped and the INSERT kept, this
    // would read "1:old 2:two".
    EXPECT_EQ(s.target.exec("SELECT string_agg(id || ':' || v, ' ' ORDER BY id) FROM t.items"), "1:old");
}
