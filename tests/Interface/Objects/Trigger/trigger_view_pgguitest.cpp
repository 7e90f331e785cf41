// The trigger editor on the test server: a trigger is loaded into the General page, changed and
// saved; a CREATE the server refuses keeps the stored trigger; a new trigger's script has no DROP;
// the UPDATE OF switches follow whole column names.
#include "tests/Interface/Objects/editor_support.hpp"

#include "Interface/Actions/trigger_actions.hpp"
#include "Interface/Objects/Trigger/trigger_general_postgresql.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

struct TriggerEditor : EditorFixture {
    CorvaneInterfaceObjectsTriggerView* view = corvane_interface_objects_trigger_view_new();

    TriggerEditor() {
        db.exec("CREATE TABLE \"Item\" (id int, user_id int, \"Name\" text)");
        db.exec("CREATE VIEW item_view AS SELECT id, \"Name\" FROM \"Item\"");
        db.exec("CREATE FUNCTION public.\"Touch\"() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$");
    }
    GtkWidget* general() const { return page_at(0); }
    template <typename T> T* widget(const char* id) const {
        return child<T>(general(), CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL, id);
    }
    GtkComboBoxText* combo(const char* id) const { return widget<GtkComboBoxText>(id); }
    Chooser* chooser(const char* id) const { return widget<Chooser>(id); }
    GtkCheckButton* check(const char* id) const { return widget<GtkCheckButton>(id); }
    bool lists_read() const {
        if (pages() != 3 || !CORVANE_INTERFACE_OBJECTS_IS_TRIGGER_GENERAL_POSTGRE_SQL(general())) return false;
        if (entries(chooser("combo_function_schema")) < 2) return false;
        // The last of the editor's first choices: its lists are read and its first values set.
        return !active_id(chooser("combo_constraint_schema")).empty();
    }
    // Opens the editor on `object`; `meanwhile` runs once the pages are there, before the main loop
    // has read any list.
    void open_on(const std::string& object, const std::function<void()>& meanwhile = nullptr) {
        bool first = true;
        open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), view->book_main, db.name(), "public", object,
             [this, object, &first, &meanwhile] {
                 if (std::exchange(first, false) && meanwhile) meanwhile();
                 if (!lists_read()) return false;
                 return object.empty() || !active_id(chooser("combo_general_object")).empty() || !notes().empty();
             });
    }
    std::string preview() { return EditorFixture::preview(view->editor_preview); }
    std::string def(const std::string& name) {
        return db.exec("SELECT coalesce((SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgname = '" + name + "'), 'none')");
    }
    // The column switches that are on.
    std::vector<std::string> switched_on() const {
        std::vector<std::string> out;
        std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
            // The expander's own (hidden) enable switch is no column.
            if (GTK_IS_SWITCH(w) && gtk_switch_get_active(GTK_SWITCH(w)) && std::string(gtk_widget_get_name(w)) != "GtkSwitch")
                out.push_back(gtk_widget_get_name(w));
            for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
        };
        walk(GTK_WIDGET(widget<GtkWidget>("expander_update_fields")));
        return out;
    }
};

}  // namespace

TEST(TriggerEditor, LoadsChangesAndSavesATrigger) {
    TriggerEditor e;
    e.db.exec("CREATE TRIGGER \"On item\" BEFORE INSERT OR UPDATE OF user_id ON \"Item\" FOR EACH ROW WHEN (NEW.id > 0) "
              "EXECUTE FUNCTION \"Touch\"('a;b')");
    e.open_on("On item");
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(active_id(e.combo("combo_general_type")), "TABLE");
    EXPECT_EQ(active_id(e.chooser("combo_general_object")), "Item");
    EXPECT_EQ(active_id(e.combo("combo_general_fire_time")), "BEFORE");
    EXPECT_EQ(active_id(e.chooser("combo_function_name")), "Touch");
    EXPECT_TRUE(gtk_check_button_get_active(e.check("check_button_insert")));
    EXPECT_TRUE(gtk_check_button_get_active(e.check("check_button_update")));
    // Whole names: user_id is on, id is not (the columns are read off the main thread).
    EXPECT_TRUE(spin_until([&] { return e.switched_on() == std::vector<std::string>{"user_id"}; }, kEditorOutcome))
        << testing::PrintToString(e.switched_on());
    EXPECT_EQ(e.preview(), "\n");  // untouched: nothing to send

    ASSERT_TRUE(select_id(e.combo("combo_general_fire_time"), "AFTER"));
    std::string script = e.preview();
    EXPECT_EQ(script.rfind("DROP TRIGGER \"On item\" ON \"public\".\"Item\";\nCREATE TRIGGER \"On item\" AFTER INSERT OR UPDATE OF "
                           "\"user_id\" ON \"public\".\"Item\" FOR EACH ROW WHEN (",
                           0),
              0u)
        << script;
    EXPECT_NE(script.find(") EXECUTE FUNCTION \"public\".\"Touch\"('a;b');\n"), std::string::npos) << script;
    gtk_editable_set_text(GTK_EDITABLE(e.widget<GtkWidget>("text_function_arguments")), "'c''d', 7");
    e.save();
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(e.def("On item"), "CREATE TRIGGER \"On item\" AFTER INSERT OR UPDATE OF user_id ON public.\"Item\" FOR EACH ROW "
                                "WHEN ((new.id > 0)) EXECUTE FUNCTION \"Touch\"('c''d', '7')");

    // A WHEN the server refuses: the stored trigger stays.
    gtk_editable_set_text(GTK_EDITABLE(e.widget<GtkWidget>("text_general_when")), "NEW.nothing > 0");
    e.save();
    ASSERT_EQ(e.notes().size(), 1u);
    e.close_notes();
    EXPECT_EQ(e.def("On item"), "CREATE TRIGGER \"On item\" AFTER INSERT OR UPDATE OF user_id ON public.\"Item\" FOR EACH ROW "
                                "WHEN ((new.id > 0)) EXECUTE FUNCTION \"Touch\"('c''d', '7')");
}

TEST(TriggerEditor, ANewTriggerHasNoDropAndIsCreatedOnAView) {
    TriggerEditor e;
    e.db.exec("CREATE TRIGGER keep AFTER INSERT ON \"Item\" FOR EACH ROW EXECUTE FUNCTION \"Touch\"()");
    e.open_on("");
    ASSERT_TRUE(select_id(e.combo("combo_general_type"), "VIEW"));
    ASSERT_TRUE(spin_until([&] { return select_id(e.chooser("combo_general_object"), "item_view"); }, kEditorOutcome));
    ASSERT_TRUE(select_id(e.combo("combo_general_foreach"), "ROW"));
    ASSERT_TRUE(select_id(e.combo("combo_general_fire_time"), "INSTEAD OF"));
    gtk_check_button_set_active(e.check("check_button_insert"), TRUE);
    ASSERT_TRUE(select_id(e.chooser("combo_function_schema"), "public"));
    // The schema's trigger functions are listed off the main thread.
    ASSERT_TRUE(spin_until([&] { return select_id(e.chooser("combo_function_name"), "Touch"); }, kEditorOutcome));
    std::string script = e.preview();
    EXPECT_EQ(script, "CREATE TRIGGER \"Untitled\" INSTEAD OF INSERT ON \"public\".\"item_view\" FOR EACH ROW EXECUTE FUNCTION "
                      "\"public\".\"Touch\"();\n\n");
    // Named as an existing trigger of another table: nothing of that one is dropped.
    corvane_interface_objects_worksheet_set_object(e.sheet, "keep");
    EXPECT_EQ(e.preview().find("DROP"), std::string::npos);
    e.save();
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(e.db.exec("SELECT count(*) FROM pg_trigger WHERE tgname = 'keep'"), "2");
    EXPECT_EQ(e.db.exec("SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgname = 'keep' AND tgrelid = 'item_view'::regclass"),
              "CREATE TRIGGER keep INSTEAD OF INSERT ON public.item_view FOR EACH ROW EXECUTE FUNCTION \"Touch\"()");
}

// A new trigger's editor is on show while its lists are still read: what the user changes then
// marks the editor and stays, and the editor's own first choices mark nothing.
TEST(TriggerEditor, AnEditMadeWhileTheListsAreReadMarksTheEditor) {
    {
        TriggerEditor e;
        e.open_on("");
        EXPECT_FALSE(e.modified());
    }
    TriggerEditor e;
    bool lists_pending = false;
    e.open_on("", [&] {
        lists_pending = !e.lists_read();
        gtk_check_button_set_active(e.check("check_button_truncate"), TRUE);
    });
    EXPECT_TRUE(lists_pending);
    EXPECT_TRUE(gtk_check_button_get_active(e.check("check_button_truncate")));
    EXPECT_TRUE(e.modified());
    EXPECT_TRUE(corvane_interface_objects_work_page_get_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(e.general())));
}

// The trigger actions' save step, which the toolbar's save and the workspace's both take, tells what
// became of the save: TRUE when the server holds the edit and the mark is cleared; FALSE with the
// server's error when it refused, the stored trigger, the edit and the mark kept.
TEST(TriggerEditor, TheSaveStepTellsWhatBecameOfTheSave) {
    TriggerEditor e;
    e.db.exec("CREATE TRIGGER touch BEFORE INSERT ON \"Item\" FOR EACH ROW EXECUTE FUNCTION public.\"Touch\"()");
    e.open_on("touch");
    auto group = adopt(corvane_interface_actions_trigger_actions_new());
    auto run = [&] {
        Step step;
        corvane_interface_actions_trigger_actions_data_view_save(group.get(), e.view, [](GObject* source, GAsyncResult* result, gpointer d) {
            Error error;
            gboolean ok = corvane_interface_actions_trigger_actions_data_view_save_finish(CORVANE_INTERFACE_ACTIONS_TRIGGER_ACTIONS(source),
                                                                                        result, error.out());
            static_cast<Step*>(d)->end(ok, error.get());
        }, &step);
        EXPECT_TRUE(step.wait());
        spin_for(50);
        return step;
    };
    e.comment("touches");
    EXPECT_TRUE(e.modified());
    Step saved = run();
    EXPECT_TRUE(saved.ok) << saved.error;
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(e.db.exec("SELECT obj_description(oid, 'pg_trigger') FROM pg_trigger WHERE tgname = 'touch'"), "touches");

    // A condition the server refuses: the CREATE fails, and the DROP before it is undone.
    std::string before = e.def("touch");
    gtk_editable_set_text(GTK_EDITABLE(e.widget<GtkWidget>("text_general_when")), "NEW.nothing > 0");
    e.comment("not kept");
    Step refused = run();
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(e.notes().size(), 1u);
    e.close_notes();
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.def("touch"), before);
}

// The trigger is read off the main thread: while another session holds the catalogue locked, the
// main loop goes on turning and the editor, asked to read the trigger again, waits with its pages as
// they were; once the lock goes, the editor shows the trigger as the server has it now, unmarked.
// (The editor is open before the lock: its first lists take a while to fill on their own.)
TEST(TriggerEditor, TheMainLoopRunsWhileTheTriggerIsRead) {
    TriggerEditor e;
    e.db.exec("CREATE TRIGGER waits BEFORE INSERT ON \"Item\" FOR EACH ROW EXECUTE FUNCTION \"Touch\"()");
    e.open_on("waits");
    ASSERT_EQ(active_id(e.combo("combo_general_fire_time")), "BEFORE");
    e.db.exec("DROP TRIGGER waits ON \"Item\"; CREATE TRIGGER waits AFTER INSERT ON \"Item\" FOR EACH ROW EXECUTE FUNCTION \"Touch\"()");
    CatalogLock lock(e.db.name(), "pg_trigger");
    ASSERT_TRUE(lock.turns(1));  // the watchdog watches a main loop that turned
    lock.read_again(e.sheet);
    EXPECT_TRUE(lock.turns(20));
    EXPECT_FALSE(lock.read_ended());
    EXPECT_EQ(active_id(e.combo("combo_general_fire_time")), "BEFORE");
    lock.release();
    ASSERT_TRUE(spin_until([&] { return lock.read_ended(); }, kEditorOutcome));
    EXPECT_FALSE(lock.stalled());
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(active_id(e.combo("combo_general_fire_time")), "AFTER");
    EXPECT_EQ(active_id(e.chooser("combo_general_object")), "Item");
    EXPECT_FALSE(e.modified());
}
