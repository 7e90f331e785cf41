// The table editor's Indexes, Uniques, Rules, Triggers and Options tabs in the running program: a
// new table designed with one of each, saved, opened again and changed; an existing table whose tabs
// are all visited without an edit gives an empty preview.
#include "tests/Interface/Objects/Table/table_editor_support.hpp"
#include "tests/Interface/chooser_support.hpp"

#include <adwaita.h>

#include "Brennic/Meta/meta_trigger.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_option.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_trigger.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace std::string_literals;

namespace {

// Numbers the designer's notebook pages from 0 (columns) to 9 (comment), and these values go
// straight to show_tab as page indexes. The order must therefore match the notebook: a tab
// inserted in the middle shifts every later one. Loops from kColumns to kComment visit every page,
// so those two have to stay first and last. The tests below switch to a tab, act on its rows
// through actions or cells, save, and read the result back from the server's catalogue.
enum Tab { kColumns = 0, kIndexes, kForeign, kUniques, kChecks, kExcludes, kRules, kTriggers, kOptions, kComment };

bool activate(EditorTab& tab, const char* action) { return tab.app->activate(action); }

// A macro and not a constant, so that it joins with the string literals written after it. It has
// no closing semicolon; the text that follows starts with one.
#define STAMP_FUNCTION "CREATE FUNCTION public.stamp() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$"

// The switch of `row` that stands for the event `word`.
GtkWidget* event_switch(GtkWidget* page, GObject* row, const char* word) {
    GtkWidget* found = nullptr;
    spin_until([&] {
        // The word alone would also match the same event's switch in another row, so the row
        // stored on the widget is compared too, and the switch must be mapped. The search is
        // repeated while the main loop runs, since the cell may not be on screen yet. If it never
        // appears the test records a failure and the result is null.
        found = find_widget(page, [&](GtkWidget* w) {
            return g_strcmp0(ui::table_page::switch_word(w), word) == 0 &&
                   g_object_get_data(G_OBJECT(w), "ListItem") == row && gtk_widget_get_mapped(w);
        });
        return found != nullptr;
    });
    EXPECT_TRUE(found) << word;
    return found;
}

void answer_name(EditorTab& tab, const char* name) {
    GtkWindow* prompt = nullptr;
    // The prompt opens in answer to the save action, so it is waited for. A failed assertion
    // leaves this helper only, and the caller runs on.
    ASSERT_TRUE(spin_until([&] {
        prompt = tab.app->find_dialog([](GtkWindow* w) { return CORVANE_INTERFACE_DIALOGS_IS_INPUT_DIALOG(w); });
        return prompt != nullptr;
    }));
    GtkWidget* entry = find_widget(GTK_WIDGET(prompt), [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
    gtk_editable_set_text(GTK_EDITABLE(entry), name);
    gtk_widget_activate(find_button(GTK_WIDGET(prompt), "_Ok"));
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
// The template children of the trigger and option tabs.
template <typename T>
T* trigger_child(gpointer page, const char* name) {
    // The child is looked up in the template of exactly this class, by the name it has there. The
    // cast is unchecked: T must be the child's real type.
    return reinterpret_cast<T*>(gtk_widget_get_template_child(GTK_WIDGET(page), CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_TRIGGER, name));
}
template <typename T>
T* option_child(gpointer page, const char* name) {
    return reinterpret_cast<T*>(gtk_widget_get_template_child(GTK_WIDGET(page), CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_OPTION, name));
}
G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace

TEST(TableDesignerTabs, ATableWithEveryKindOfObjectIsCreatedReopenedAndChanged) {
    EditorTab tab(STAMP_FUNCTION "; CREATE TABLE other (x int)");
    ASSERT_TRUE(activate(tab, "workspace.table"));
    Editor* view = tab.editor();
    ASSERT_TRUE(view);

    GtkWidget* columns = show_tab(view, kColumns);
    for (int i = 0; i < 2; i++) ASSERT_TRUE(activate(tab, "table.row_append"));
    // Row actions name no tab and work on the one being shown, so show_tab comes before each
    // "table.row_append". Only the second column has a type typed in; "id" keeps the one a new row
    // starts with.
    type_into(cell_of(columns, row_at(columns, 0).get(), "name"), "id");
    type_into(cell_of(columns, row_at(columns, 1).get(), "name"), "label");
    type_into(cell_of(columns, row_at(columns, 1).get(), "raw-type"), "text");

    GtkWidget* indexes = show_tab(view, kIndexes);
    ASSERT_TRUE(activate(tab, "table.row_append"));
    auto index = row_at(indexes, 0);
    type_into(cell_of(indexes, index.get(), "name"), "by label");
    // One expression and one descending column in a single cell; the index definition read back
    // after the save must hold both, in this order.
    type_into(cell_of(indexes, index.get(), "columns"), "lower(label), id DESC");
    type_into(cell_of(indexes, index.get(), "method"), "btree");

    GtkWidget* uniques = show_tab(view, kUniques);
    ASSERT_TRUE(activate(tab, "table.row_append"));
    auto unique = row_at(uniques, 0);
    type_into(cell_of(uniques, unique.get(), "name"), "one id");
    type_into(cell_of(uniques, unique.get(), "columns"), "id");

    GtkWidget* rules = show_tab(view, kRules);
    ASSERT_TRUE(activate(tab, "table.row_append"));
    auto rule = row_at(rules, 0);
    type_into(cell_of(rules, rule.get(), "name"), "quiet delete");
    type_into(cell_of(rules, rule.get(), "event"), "DELETE");
    type_into(cell_of(rules, rule.get(), "action"), "INSTEAD");
    // The rule's commands are edited in a row outside the list's cells, so it is found by its
    // title. It applies to the rule just appended.
    gtk_editable_set_text(GTK_EDITABLE(find_widget(rules, [](GtkWidget* w) { return ADW_IS_ENTRY_ROW(w) && g_strcmp0(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(w)), "Commands") == 0; })), "NOTHING");

    auto* triggers = CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_TRIGGER(show_tab(view, kTriggers));
    ASSERT_TRUE(activate(tab, "table.row_append"));
    auto trigger = row_at(GTK_WIDGET(triggers), 0);
    type_into(cell_of(GTK_WIDGET(triggers), trigger.get(), "name"), "stamp it");
    type_into(cell_of(GTK_WIDGET(triggers), trigger.get(), "for-each"), "ROW");
    type_into(cell_of(GTK_WIDGET(triggers), trigger.get(), "timing"), "BEFORE");
    // Two events on one trigger: the server must report them joined, as INSERT OR UPDATE.
    gtk_switch_set_active(GTK_SWITCH(event_switch(GTK_WIDGET(triggers), trigger.get(), "INSERT")), TRUE);
    gtk_switch_set_active(GTK_SWITCH(event_switch(GTK_WIDGET(triggers), trigger.get(), "UPDATE")), TRUE);
    // The function comes from the list of the chosen schema.
    gtk_editable_set_text(corvane_interface_widgets_name_chooser_get_entry(trigger_child<Chooser>(triggers, "combo_function_schema")), "public");
    // Listed off the main thread.
    ASSERT_TRUE(spin_until([&] { return entries(trigger_child<Chooser>(triggers, "combo_function_name")) > 1; }, 15000));
    // The names are filled in for the schema entered above, so picking has to wait until the list
    // has more than one entry.
    ASSERT_TRUE(pick(trigger_child<Chooser>(triggers, "combo_function_name"), "stamp"));
    // The model keeps the function with its schema. The server's definition further down prints
    // plain stamp(), because pg_get_triggerdef leaves out a schema that is on the search path.
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_function(CORVANE_BRENNIC_META_MODEL_META_TRIGGER(trigger.get())), "public.stamp");

    auto* options = CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_OPTION(show_tab(view, kOptions));
    gtk_editable_set_text(GTK_EDITABLE(option_child<GtkWidget>(options, "entry_row_with")), "fillfactor=70");

    ASSERT_TRUE(activate(tab, "table.save"));
    // A new table has no name yet, so the save asks for one before anything is created.
    answer_name(tab, "designed");
    // Answering the prompt does not wait for the save, so the catalogue is polled until the table
    // exists; the checks below depend on it.
    ASSERT_TRUE(spin_until([&] { return tab.db.exec("SELECT count(*) FROM pg_class WHERE relname = 'designed'") == "1"; }, 10000));
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(tab.db.exec("SELECT pg_get_indexdef('\"by label\"'::regclass)"),
              "CREATE INDEX \"by label\" ON public.designed USING btree (lower(label), id DESC)");
    // Contype "u" is a unique constraint.
    EXPECT_EQ(tab.db.exec("SELECT conname || ' ' || contype::text FROM pg_constraint WHERE conrelid = 'designed'::regclass"), "one id u");
    // Event type 4 is DELETE in pg_rewrite, and "true" is the INSTEAD chosen on the tab.
    EXPECT_EQ(tab.db.exec("SELECT rulename || ' ' || ev_type::text || ' ' || is_instead FROM pg_rewrite WHERE ev_class = 'designed'::regclass"),
              "quiet delete 4 true");
    // No filter for internal triggers is needed here: the table has no foreign key and no
    // deferrable constraint, which are what make PostgreSQL add its own.
    EXPECT_EQ(tab.db.exec("SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgrelid = 'designed'::regclass"),
              "CREATE TRIGGER \"stamp it\" BEFORE INSERT OR UPDATE ON public.designed FOR EACH ROW EXECUTE FUNCTION stamp()");
    EXPECT_EQ(tab.db.exec("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE oid = 'designed'::regclass"), "fillfactor=70");
    // After a save the designer measures against what was saved, so nothing may be left to send.
    EXPECT_EQ(preview_text(view), "");

    // Opened again: every tab shows what was saved, and visiting them all changes nothing.
    Editor* again = tab.edit("designed");
    ASSERT_TRUE(again);
    for (int t = kColumns; t <= kComment; t++) show_tab(again, t);
    EXPECT_EQ(preview_text(again), "");
    EXPECT_FALSE(tab.dirty(again));
    EXPECT_EQ(g_list_model_get_n_items(rows_of_page(show_tab(again, kIndexes))), 1u);
    EXPECT_EQ(g_list_model_get_n_items(rows_of_page(show_tab(again, kUniques))), 1u);
    EXPECT_EQ(g_list_model_get_n_items(rows_of_page(show_tab(again, kRules))), 1u);
    options = CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_OPTION(show_tab(again, kOptions));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(option_child<GtkWidget>(options, "entry_row_with"))), "fillfactor=70");

    // The trigger fires on INSERT only, on UPDATE OF label; the rule is switched off.
    GtkWidget* page = show_tab(again, kTriggers);
    // Must hold before row 0 is taken below.
    ASSERT_EQ(g_list_model_get_n_items(rows_of_page(page)), 1u);
    trigger = row_at(page, 0);
    EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(event_switch(page, trigger.get(), "UPDATE"))));
    // UPDATE stays on and gets a column list while INSERT goes off, so the definition changes from
    // BEFORE INSERT OR UPDATE to BEFORE UPDATE OF label.
    type_into(cell_of(page, trigger.get(), "columns"), "label");
    gtk_switch_set_active(GTK_SWITCH(event_switch(page, trigger.get(), "INSERT")), FALSE);
    rules = show_tab(again, kRules);
    gtk_switch_set_active(GTK_SWITCH(cell_of(rules, row_at(rules, 0).get(), "enable")), FALSE);
    EXPECT_TRUE(tab.dirty(again));
    ASSERT_TRUE(activate(tab, "table.save"));
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(tab.db.exec("SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgrelid = 'designed'::regclass"),
              "CREATE TRIGGER \"stamp it\" BEFORE UPDATE OF label ON public.designed FOR EACH ROW EXECUTE FUNCTION stamp()");
    // "D" in ev_enabled means the rule is disabled; a rule starts as "O".
    EXPECT_EQ(tab.db.exec("SELECT ev_enabled FROM pg_rewrite WHERE ev_class = 'designed'::regclass"), "D");
    EXPECT_EQ(preview_text(again), "");

    // A third opening shows the changed trigger.
    Editor* third = tab.edit("designed");
    ASSERT_TRUE(third);
    page = show_tab(third, kTriggers);
    trigger = row_at(page, 0);
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(cell_of(page, trigger.get(), "columns"))), "label");
    EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(event_switch(page, trigger.get(), "INSERT"))));
    EXPECT_EQ(preview_text(third), "");
}

TEST(TableDesignerTabs, VisitingEveryTabOfARichTableChangesNothing) {
    // The table gathers forms that are easily lost when read and written back: a deferrable unique
    // constraint, inheritance, an expression index with operator class, INCLUDE and WHERE, a rule
    // with two commands, disabled objects, a trigger with arguments and a constraint trigger. The
    // closing s applies to the whole joined literal and makes it a std::string.
    EditorTab tab(STAMP_FUNCTION
                  "; CREATE TABLE parent (id int);"
                  "CREATE TABLE rich (a int, b text, c int, CONSTRAINT b_one UNIQUE (b) DEFERRABLE INITIALLY DEFERRED) INHERITS (parent)"
                  " WITH (fillfactor=80);"
                  "CREATE INDEX rich_expr ON rich (lower(b) text_pattern_ops DESC NULLS LAST) INCLUDE (a) WHERE a > 0;"
                  "CREATE UNIQUE INDEX rich_a ON rich USING btree (a) WITH (fillfactor=60);"
                  "CREATE TABLE log (what text);"
                  "CREATE RULE r_multi AS ON INSERT TO rich DO ALSO (INSERT INTO log VALUES ('a'); INSERT INTO log VALUES ('b'));"
                  "CREATE RULE r_off AS ON UPDATE TO rich DO INSTEAD NOTHING; ALTER TABLE rich DISABLE RULE r_off;"
                  "CREATE TRIGGER t_row BEFORE INSERT OR UPDATE OF a, b ON rich FOR EACH ROW WHEN (new.a > 0) EXECUTE FUNCTION stamp();"
                  "CREATE TRIGGER t_stmt AFTER TRUNCATE ON rich FOR EACH STATEMENT EXECUTE FUNCTION stamp('x', 'y');"
                  "CREATE CONSTRAINT TRIGGER t_con AFTER DELETE ON rich DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION stamp();"
                  "ALTER TABLE rich DISABLE TRIGGER t_stmt;"s);
    Editor* view = tab.edit("rich");
    ASSERT_TRUE(view);
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{}) << "open";
    for (int t = kColumns; t <= kComment; t++) show_tab(view, t);
    // The way back enters each tab a second time, after the others have been built, so a page that
    // writes to its rows on being left or shown again is caught too.
    for (int t = kComment; t >= kColumns; t--) show_tab(view, t);
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{}) << "visit";
    EXPECT_EQ(preview_text(view), "");
    EXPECT_FALSE(tab.dirty(view));
    // rich_expr and rich_a. The index behind b_one is not counted here, as the constraint has its
    // row on the Uniques tab.
    EXPECT_EQ(g_list_model_get_n_items(rows_of_page(show_tab(view, kIndexes))), 2u);
    EXPECT_EQ(g_list_model_get_n_items(rows_of_page(show_tab(view, kUniques))), 1u);
    EXPECT_EQ(g_list_model_get_n_items(rows_of_page(show_tab(view, kRules))), 2u);
    // The deferrable constraint b_one has an internal trigger of its own on the server, which must
    // not be listed among the three written above.
    EXPECT_EQ(g_list_model_get_n_items(rows_of_page(show_tab(view, kTriggers))), 3u);

    // Removing a row of each list page gives statements that apply.
    for (int t : {kIndexes, kRules, kTriggers}) {
        GtkWidget* page = show_tab(view, t);
        // Row 0 is the first by name on each tab: rich_a, r_multi and t_con, as the preview below
        // shows.
        gtk_selection_model_select_item(GTK_SELECTION_MODEL(rows_of_page(page)), 0, TRUE);
        ASSERT_TRUE(activate(tab, "table.rows_cut"));
    }
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{}) << "cut";
    // The order of the statements is not the order of the cuts: the index was cut first and is
    // dropped last. Statements are parted by a semicolon and a line break, with no break after the
    // last.
    EXPECT_EQ(preview_text(view), "DROP TRIGGER \"t_con\" ON \"public\".\"rich\";\nDROP RULE \"r_multi\" ON \"public\".\"rich\";\n"
                                  "DROP INDEX \"public\".\"rich_a\";");
    ASSERT_TRUE(activate(tab, "table.save"));
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(tab.db.exec("SELECT count(*) FROM pg_index WHERE indrelid = 'rich'::regclass"), "2");  // rich_expr and b_one
    EXPECT_EQ(tab.db.exec("SELECT string_agg(rulename, ',') FROM pg_rewrite WHERE ev_class = 'rich'::regclass"), "r_off");
    // Without the tgisinternal filter the trigger PostgreSQL keeps for the deferrable b_one would
    // be in the list as well.
    EXPECT_EQ(tab.db.exec("SELECT string_agg(tgname, ',' ORDER BY tgname) FROM pg_trigger WHERE tgrelid = 'rich'::regclass AND NOT tgisinternal"), "t_row,t_stmt");
    EXPECT_EQ(preview_text(view), "");
}

// What PostgreSQL cannot do to an existing table is refused with its reason, and nothing runs.
TEST(TableDesignerTabs, OptionsPostgreSQLCannotApplyAreRefusedWithTheirReason) {
    EditorTab tab("CREATE TABLE plain (a int)");
    Editor* view = tab.edit("plain");
    ASSERT_TRUE(view);
    auto* options = CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_OPTION(show_tab(view, kOptions));
    // Takes the first switch row found on the tab; the refusal text "Has oids" awaited below
    // confirms that it is the right one.
    GtkWidget* oids = find_widget(GTK_WIDGET(options), [](GtkWidget* w) { return CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(w); });
    ASSERT_TRUE(oids);
    corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(oids), TRUE);
    // A valid change made together with the refused one, to show that the save is turned down as a
    // whole.
    gtk_editable_set_text(GTK_EDITABLE(option_child<GtkWidget>(options, "entry_row_with")), "fillfactor=50");
    EXPECT_TRUE(tab.dirty(view));
    ASSERT_TRUE(activate(tab, "table.save"));
    ASSERT_TRUE(spin_until([&] {
        for (const auto& note : tab.app->notes())
            if (note.find("Has oids") != std::string::npos) return true;
        return false;
    })) << testing::PrintToString(tab.app->notes());
    // reloptions is null for a table without storage parameters, hence the coalesce. Empty means
    // that the fillfactor was not applied on its own either.
    EXPECT_EQ(tab.db.exec("SELECT coalesce(array_to_string(reloptions, ','), '') FROM pg_class WHERE oid = 'plain'::regclass"), "");
    // Turned off again, the storage parameter is applied.
    for (const auto& note : tab.app->notes()) tab.app->answer(note.c_str(), "0");
    show_tab(view, kOptions);
    // The typed fillfactor is not entered again: it has to have survived the refusal for the next
    // save to send it.
    corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(oids), FALSE);
    ASSERT_TRUE(activate(tab, "table.save"));
    // The server is polled because the save may not have finished when the action returns.
    ASSERT_TRUE(spin_until([&] {
        return tab.db.exec("SELECT coalesce(array_to_string(reloptions, ','), '') FROM pg_class WHERE oid = 'plain'::regclass") ==
               "fillfactor=50";
    }));
    // With the parameter applied and the switch back where it was, no edit may remain.
    EXPECT_FALSE(tab.dirty(view));
}
