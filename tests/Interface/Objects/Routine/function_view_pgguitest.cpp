// The function and procedure editors on the test server: a routine is created from the pages, saved,
// run with its test values, edited in place (grants and dependants survive), picked out of an
// overloaded name by its identity arguments, and kept as it was when an edit fails.
#include "tests/Interface/Objects/editor_support.hpp"

#include "Interface/Actions/routine_actions.hpp"
#include "Interface/Objects/Routine/function_advanced_postgresql.hpp"
#include "Interface/Objects/Routine/function_general_postgresql.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Routine/imockable.hpp"
#include "Interface/DataGrid/data_grid_view.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using View = CorvaneInterfaceObjectsFunctionView;
using General = CorvaneInterfaceObjectsFunctionGeneralPostgreSQL;

// Whether `w` is a bound cell of the parameter column `part` (0 direction, 1 name, 2 type,
// 3 default value, 4 test value), told as the user tells them: by the widget and its placeholder.
bool is_parameter_cell(GtkWidget* w, int part) {
    if (!g_object_get_data(G_OBJECT(w), "LISTITEM")) return false;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (part == 0) return GTK_IS_COMBO_BOX_TEXT(w);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (part == 2) return GTK_IS_DROP_DOWN(w);
    if (!GTK_IS_ENTRY(w)) return false;
    const char* placeholders[] = {nullptr, "Paramete name", nullptr, "Default value", "Test value"};
    return g_strcmp0(gtk_entry_get_placeholder_text(GTK_ENTRY(w)), placeholders[part]) == 0;
}

struct RoutineEditor : EditorFixture {
    View* view = nullptr;

    explicit RoutineEditor(bool procedure = false)
        : view(procedure ? CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(corvane_interface_objects_procedure_view_new())
                         : corvane_interface_objects_function_view_new()) {}

    GtkWidget* general() const { return page_at(0); }
    GtkWidget* advanced() const { return page_at(1); }
    Chooser* return_schema() const {
        return child<Chooser>(general(), CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_GENERAL_POSTGRE_SQL, "combo_return_schema");
    }
    Chooser* return_type() const {
        return child<Chooser>(general(), CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_GENERAL_POSTGRE_SQL, "combo_return_type");
    }
    GtkComboBoxText* language() const {
        return child<GtkComboBoxText>(advanced(), CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_ADVANCED_POSTGRE_SQL, "combo_advanced_language");
    }
    GtkWidget* return_row() const {
        return child<GtkWidget>(general(), CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_GENERAL_POSTGRE_SQL, "expander_return_type");
    }
    CorvaneInterfaceObjectsIMockable* mockable() const { return CORVANE_INTERFACE_OBJECTS_IMOCKABLE(general()); }
    GListStore* store() const { return corvane_interface_objects_imockable_get_store(mockable()); }
    CorvaneInterfaceEditorCodeView* body_editor() const { return corvane_interface_objects_imockable_get_editor(mockable()); }

    // The pages are there and their lists read.
    bool lists_read() const {
        return pages() == 4 && CORVANE_INTERFACE_OBJECTS_IS_FUNCTION_GENERAL_POSTGRE_SQL(general()) && entries(language()) >= 2;
    }
    void open_on(const std::string& object, const std::string& extend = "", bool expect_load = true) {
        open(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view), corvane_interface_objects_function_view_get_book_main(view), db.name(), "public", object,
             [this, object, expect_load] {
                 if (!lists_read()) return false;
                 if (object.empty() || !expect_load) return true;
                 return !body().empty() || !notes().empty();
             },
             extend);
    }
    std::string body() const { return text_of(body_editor()); }
    void set_body(const std::string& text) { gtk_text_buffer_set_text(GTK_TEXT_BUFFER(body_editor()->buffer), text.c_str(), -1); }
    std::vector<std::string> parameters() const {
        std::vector<std::string> out;
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(store())); i++) {
            Ref<GtkStringObject> item = adopt(GTK_STRING_OBJECT(g_list_model_get_item(G_LIST_MODEL(store()), i)));
            out.push_back(gtk_string_object_get_string(item.get()));
        }
        return out;
    }
    void add_parameter(const std::string& text) {
        Ref<GtkStringObject> item = adopt(gtk_string_object_new(text.c_str()));
        g_list_store_append(store(), item.get());
    }
    std::string preview() { return EditorFixture::preview(corvane_interface_objects_function_view_get_preview(view)); }
    // Runs the saved routine with the test values; the first cell of the first result.
    std::string debug() {
        bool done = false;
        corvane_interface_objects_function_view_debug_with_parameters(view, [](GObject* source, GAsyncResult* result, gpointer d) {
            corvane_interface_objects_function_view_debug_with_parameters_finish(CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(source), result);
            *static_cast<bool*>(d) = true;
        }, &done);
        EXPECT_TRUE(spin_until([&] { return done; }, 30000));
        spin_for(50);
        GtkNotebook* book = corvane_interface_objects_function_view_get_book_output(view);
        if (gtk_notebook_get_n_pages(book) < 2) return "<no result>";
        GtkWidget* page = gtk_notebook_get_nth_page(book, 1);
        CorvaneProvidersContractsTableModel* model = nullptr;
        g_object_get(page, "model", &model, nullptr);
        if (!model) return "<no model>";
        auto* value = corvane_providers_contracts_table_model_get_value_at(model, 0, 0);
        CString text(value ? corvane_providers_contracts_value_object_to_string(value) : g_strdup("<null>"));
        if (value) g_object_unref(value);
        g_object_unref(model);
        return text.get();
    }
    std::string arguments_of(const std::string& name) {
        return db.exec("SELECT string_agg(pg_get_function_arguments(oid), ' | ' ORDER BY oid) FROM pg_proc WHERE proname = '" + name + "'");
    }
};

}  // namespace

TEST(FunctionEditor, CreatesANewFunctionSavesItAndRunsItWithItsTestValues) {
    RoutineEditor e;
    e.open_on("");
    GtkWidget* debug_button = corvane_interface_objects_function_view_get_button_debug(e.view);
    EXPECT_FALSE(gtk_widget_get_sensitive(debug_button));
    EXPECT_TRUE(gtk_widget_get_visible(e.return_row()));
    // A new routine's preview creates it and never drops anything.
    std::string script = e.preview();
    EXPECT_EQ(script.rfind("CREATE OR REPLACE FUNCTION \"public\".\"Untitled\"()\nRETURNS void", 0), 0u) << script;
    EXPECT_EQ(script.find("DROP"), std::string::npos) << script;

    e.add_parameter("a integer => 5");
    e.add_parameter("b text = 'x => y' => 'z'");
    ASSERT_TRUE(select_id(e.return_schema(), "pg_catalog"));
    ASSERT_TRUE(select_id(e.return_type(), "text"));
    e.set_body("SELECT b || a::text");
    ASSERT_TRUE(select_id(e.language(), "sql"));
    script = e.preview();
    EXPECT_NE(script.find("(a integer, b text = 'x => y')\nRETURNS \"pg_catalog\".\"text\"\nLANGUAGE \"sql\""), std::string::npos) << script;
    EXPECT_EQ(script.find("=> 5"), std::string::npos) << script;

    // The name prompt's answer names the routine; the save creates it.
    corvane_interface_objects_worksheet_set_object(e.sheet, "f;1");
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.arguments_of("f;1"), "a integer, b text DEFAULT 'x => y'::text");
    EXPECT_FALSE(e.modified());
    EXPECT_TRUE(gtk_widget_get_sensitive(debug_button));
    EXPECT_EQ(std::string(str_or(corvane_interface_objects_worksheet_get_extend(e.sheet))), "integer, text");
    // Reloaded from the catalogue; the test values stay with their parameters.
    EXPECT_EQ(e.parameters(), (std::vector<std::string>{"a integer => 5", "b text = 'x => y'::text => 'z'"}));
    e.add_parameter("");  // a blank row is no parameter
    EXPECT_EQ(e.debug(), "z5");
}

TEST(FunctionEditor, RunsTheSavedFunctionWithTheTestValuesOfItsCells) {
    RoutineEditor e;
    e.db.exec("CREATE FUNCTION public.price(n numeric(10,2), label character varying DEFAULT 'x => y') RETURNS text "
              "LANGUAGE sql AS $$SELECT label || ':' || n$$");
    e.open_on("price");
    EXPECT_EQ(e.parameters(), (std::vector<std::string>{"n numeric", "label character varying = 'x => y'::character varying"}));
    // The Test value cell of the first row: typed, then left.
    std::vector<GtkWidget*> cells;
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        if (is_parameter_cell(w, 4)) cells.push_back(w);
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
    };
    walk(e.general());
    ASSERT_EQ(cells.size(), 2u);
    gtk_editable_set_text(GTK_EDITABLE(cells[0]), "12.5");
    // Not yet written while typing; written on activate, without touching the other parts.
    EXPECT_EQ(e.parameters()[0], "n numeric");
    g_signal_emit_by_name(cells[0], "activate");
    spin_for(20);
    EXPECT_EQ(e.parameters()[0], "n numeric => 12.5");
    EXPECT_EQ(e.debug(), "x => y:12.5");
}

TEST(FunctionEditor, AnEditedBodyKeepsGrantsDependantsAndTheOtherOverload) {
    RoutineEditor e;
    std::string role = "fn_reader_" + std::to_string(g_random_int_range(0, 1000000));
    PGconn* admin = pg_connect();
    pg_exec(admin, "CREATE ROLE " + role);
    PQfinish(admin);
    e.db.exec("CREATE FUNCTION public.ov(a integer) RETURNS integer LANGUAGE sql AS $$SELECT a + 1$$");
    e.db.exec("CREATE FUNCTION public.ov(a text) RETURNS integer LANGUAGE plpgsql SECURITY DEFINER STABLE AS $$BEGIN RETURN length(a); END$$");
    e.db.exec("GRANT EXECUTE ON FUNCTION public.ov(text) TO " + role);
    e.db.exec("CREATE VIEW public.uses AS SELECT public.ov('abc'::text) AS n");
    e.open_on("ov", "text");
    EXPECT_EQ(e.body(), "BEGIN RETURN length(a); END");
    EXPECT_EQ(e.preview(), "\n");  // untouched: nothing to send
    // The new body is restated with what the routine has.
    e.set_body("BEGIN RETURN length(a) * 10; END");
    std::string script = e.preview();
    EXPECT_NE(script.find("LANGUAGE \"plpgsql\"\nSECURITY DEFINER\nSTABLE"), std::string::npos) << script;
    EXPECT_TRUE(e.modified());
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT n FROM public.uses"), "30");
    EXPECT_EQ(e.db.exec("SELECT has_function_privilege('" + role + "', 'public.ov(text)', 'EXECUTE')"), "t");
    EXPECT_EQ(e.db.exec("SELECT provolatile::text || prosecdef::text FROM pg_proc WHERE oid = 'public.ov(text)'::regprocedure"), "strue");
    EXPECT_EQ(e.db.exec("SELECT public.ov(4)"), "5");
    EXPECT_EQ(e.debug(), "");  // no test value: a is NULL, length(NULL) * 10 is NULL
    e.db.exec("DROP VIEW public.uses");
    e.db.exec("REVOKE ALL ON FUNCTION public.ov(text) FROM " + role);
    admin = pg_connect();
    PQclear(PQexec(admin, ("DROP ROLE IF EXISTS " + role).c_str()));
    PQfinish(admin);
}

TEST(FunctionEditor, AnOverloadedNameWithoutItsArgumentsIsNeitherReadNorSaved) {
    RoutineEditor e;
    e.db.exec("CREATE FUNCTION public.ov(a integer) RETURNS integer LANGUAGE sql AS $$SELECT a + 1$$");
    e.db.exec("CREATE FUNCTION public.ov(a text) RETURNS integer LANGUAGE sql AS $$SELECT 2$$");
    std::string before = e.db.exec("SELECT string_agg(pg_get_functiondef(oid), '|' ORDER BY oid) FROM pg_proc WHERE proname = 'ov'");
    e.open_on("ov");
    ASSERT_EQ(e.notes().size(), 1u);
    EXPECT_NE(e.notes()[0].find("overloaded"), std::string::npos) << e.notes()[0];
    e.close_notes();
    e.set_body("SELECT 3");
    EXPECT_NE(e.preview().find("could not be read, so it is not changed from here"), std::string::npos);
    e.save();
    EXPECT_EQ(e.notes().size(), 1u);
    EXPECT_EQ(e.db.exec("SELECT string_agg(pg_get_functiondef(oid), '|' ORDER BY oid) FROM pg_proc WHERE proname = 'ov'"), before);
}

TEST(FunctionEditor, AFailingEditKeepsTheStoredFunctionAndTheEdits) {
    RoutineEditor e;
    e.db.exec("CREATE FUNCTION public.safe(a integer) RETURNS integer LANGUAGE sql AS $$SELECT a$$");
    std::string before = e.db.exec("SELECT pg_get_functiondef('public.safe(integer)'::regprocedure)");
    e.open_on("safe", "integer");
    e.set_body("SELECT no_such_column");
    e.save();
    ASSERT_EQ(e.notes().size(), 1u);
    EXPECT_EQ(e.notes()[0].rfind("Failed to save the function", 0), 0u) << e.notes()[0];
    EXPECT_EQ(e.db.exec("SELECT pg_get_functiondef('public.safe(integer)'::regprocedure)"), before);
    EXPECT_EQ(e.body(), "SELECT no_such_column");
    EXPECT_TRUE(e.modified());
}

TEST(ProcedureEditor, CreatesAProcedureAndCallsItWithItsTestValues) {
    RoutineEditor e(true);
    e.open_on("");
    EXPECT_FALSE(gtk_widget_get_visible(e.return_row()));
    e.add_parameter("IN a integer => 2");
    e.add_parameter("INOUT b integer");
    e.set_body("BEGIN b := a * 3; END");
    ASSERT_TRUE(select_id(e.language(), "plpgsql"));
    std::string script = e.preview();
    EXPECT_EQ(script.rfind("CREATE OR REPLACE PROCEDURE \"public\".\"Untitled\"(IN a integer, INOUT b integer)\nLANGUAGE \"plpgsql\"", 0), 0u)
        << script;
    EXPECT_EQ(script.find("RETURNS"), std::string::npos) << script;
    corvane_interface_objects_worksheet_set_object(e.sheet, "triple");
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT prokind FROM pg_proc WHERE proname = 'triple'"), "p");
    // A procedure's INOUT parameter is passed (NULL without a test value) and comes back.
    EXPECT_EQ(e.parameters(), (std::vector<std::string>{"IN a integer => 2", "INOUT b integer"}));
    EXPECT_EQ(e.debug(), "6");
    // An edit of the saved procedure replaces it in place.
    std::string oid = e.db.exec("SELECT oid FROM pg_proc WHERE proname = 'triple'");
    e.set_body("BEGIN b := a * 4; END");
    e.save();
    EXPECT_TRUE(e.notes().empty());
    EXPECT_EQ(e.db.exec("SELECT oid FROM pg_proc WHERE proname = 'triple'"), oid);
}

TEST(FunctionEditor, CellsOfANewRowBuildItsTextPartByPart) {
    RoutineEditor e;
    e.open_on("");
    auto* general = e.general();
    GtkWidget* append = GTK_WIDGET(gtk_widget_get_template_child(general, CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_GENERAL_POSTGRE_SQL, "button_append"));
    auto* expander = ADW_EXPANDER_ROW(gtk_widget_get_template_child(general, CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_GENERAL_POSTGRE_SQL, "expander_parameters"));
    adw_expander_row_set_expanded(expander, TRUE);
    g_signal_emit_by_name(append, "clicked");
    auto cell = [&](int part) -> GtkWidget* {
        GtkWidget* found = nullptr;
        std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
            if (!found && is_parameter_cell(w, part)) found = w;
            for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
        };
        walk(general);
        return found;
    };
    // An edit replaces the row's item; the list gives the row's cells the new item on a later frame.
    // The parameter reads `text` once every cell of the row shows the item that holds it, as the
    // user's next edit finds them.
    auto settles_on = [&](const std::string& text) {
        return spin_until([&] {
            if (e.parameters() != std::vector<std::string>{text}) return false;
            for (int part = 0; part < 5; part++) {
                GtkWidget* c = cell(part);
                auto* item = c ? static_cast<GtkStringObject*>(g_object_get_data(G_OBJECT(c), "LISTITEM")) : nullptr;
                if (!item || text != gtk_string_object_get_string(item)) return false;
            }
            return true;
        }, 10000);
    };
    ASSERT_TRUE(spin_until([&] { return cell(1) != nullptr; }));
    gtk_editable_set_text(GTK_EDITABLE(cell(1)), "n");
    g_signal_emit_by_name(cell(1), "activate");
    EXPECT_TRUE(settles_on("n")) << (e.parameters().empty() ? "" : e.parameters()[0]);
    EXPECT_EQ(std::string(gtk_editable_get_text(GTK_EDITABLE(cell(1)))), "n");
    // A test value before the type: the name stays a name.
    gtk_editable_set_text(GTK_EDITABLE(cell(4)), "4");
    g_signal_emit_by_name(cell(4), "activate");
    EXPECT_TRUE(settles_on("n => 4")) << (e.parameters().empty() ? "" : e.parameters()[0]);
    EXPECT_EQ(std::string(gtk_editable_get_text(GTK_EDITABLE(cell(1)))), "n");
    // So does a direction.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    ASSERT_TRUE(gtk_combo_box_set_active_id(GTK_COMBO_BOX(cell(0)), "INOUT"));
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_TRUE(settles_on("INOUT n => 4")) << (e.parameters().empty() ? "" : e.parameters()[0]);
    EXPECT_EQ(std::string(gtk_editable_get_text(GTK_EDITABLE(cell(1)))), "n");
    // The type from the list: the name stays a name.
    auto* types = gtk_drop_down_get_model(GTK_DROP_DOWN(cell(2)));
    guint int4 = GTK_INVALID_LIST_POSITION;
    for (guint i = 0; i < g_list_model_get_n_items(types); i++) {
        Ref<GtkStringObject> item = adopt(GTK_STRING_OBJECT(g_list_model_get_item(types, i)));
        if (g_strcmp0(gtk_string_object_get_string(item.get()), "int4") == 0) int4 = i;
    }
    ASSERT_NE(int4, GTK_INVALID_LIST_POSITION);
    gtk_drop_down_set_selected(GTK_DROP_DOWN(cell(2)), int4);
    EXPECT_TRUE(settles_on("INOUT n int4 => 4")) << (e.parameters().empty() ? "" : e.parameters()[0]);
    gtk_editable_set_text(GTK_EDITABLE(cell(4)), "5");
    g_signal_emit_by_name(cell(4), "activate");
    EXPECT_TRUE(settles_on("INOUT n int4 => 5")) << (e.parameters().empty() ? "" : e.parameters()[0]);
    EXPECT_EQ(std::string(gtk_editable_get_text(GTK_EDITABLE(cell(1)))), "n");
    // A default typed and not yet left is written before the preview is made.
    gtk_editable_set_text(GTK_EDITABLE(cell(3)), "7");
    EXPECT_NE(e.preview().find("(INOUT n int4 = 7)"), std::string::npos);
    EXPECT_EQ(e.parameters(), (std::vector<std::string>{"INOUT n int4 = 7 => 5"}));
}

// The routine actions' save step, which the toolbar's save and the workspace's both take, tells what
// became of the save: TRUE when the server holds the edit and the mark is cleared; FALSE with the
// server's error when it refused, the stored function, the edit and the mark kept.
TEST(FunctionEditor, TheSaveStepTellsWhatBecameOfTheSave) {
    RoutineEditor e;
    e.db.exec("CREATE FUNCTION public.step(a integer) RETURNS integer LANGUAGE sql AS $$SELECT a$$");
    e.open_on("step", "integer");
    auto group = adopt(corvane_interface_actions_routine_actions_new());
    auto run = [&] {
        Step step;
        corvane_interface_actions_routine_actions_data_view_save(group.get(), GTK_WIDGET(e.view), [](GObject* source, GAsyncResult* result, gpointer d) {
            Error error;
            gboolean ok = corvane_interface_actions_routine_actions_data_view_save_finish(CORVANE_INTERFACE_ACTIONS_ROUTINE_ACTIONS(source),
                                                                                        result, error.out());
            static_cast<Step*>(d)->end(ok, error.get());
        }, &step);
        EXPECT_TRUE(step.wait());
        spin_for(50);
        return step;
    };
    e.set_body("SELECT a + 1");
    EXPECT_TRUE(e.modified());
    Step saved = run();
    EXPECT_TRUE(saved.ok) << saved.error;
    EXPECT_FALSE(e.modified());
    std::string stored = e.db.exec("SELECT prosrc FROM pg_proc WHERE proname = 'step'");
    EXPECT_EQ(stored, "SELECT a + 1");

    e.set_body("SELECT no_such_column");
    Step refused = run();
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("no_such_column"), std::string::npos) << refused.error;
    EXPECT_EQ(e.notes().size(), 1u);
    e.close_notes();
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.body(), "SELECT no_such_column");
    EXPECT_EQ(e.db.exec("SELECT prosrc FROM pg_proc WHERE proname = 'step'"), "SELECT a + 1");
}

// The routine is read off the main thread: while another session holds the catalogue locked, the
// main loop goes on turning and the editor, asked to read the routine again, waits with its pages
// as they were; once the lock goes, the editor shows the routine as the server has it now, unmarked.
// (The pages read their lists from the same catalogue, so the editor is open before the lock.)
TEST(FunctionEditor, TheMainLoopRunsWhileTheFunctionIsRead) {
    RoutineEditor e;
    e.db.exec("CREATE FUNCTION public.waits(n integer) RETURNS integer LANGUAGE sql AS $$SELECT n + 1$$");
    e.open_on("waits", "integer");
    ASSERT_EQ(e.body(), "SELECT n + 1");
    e.db.exec("CREATE OR REPLACE FUNCTION public.waits(n integer) RETURNS integer LANGUAGE sql AS $$SELECT n + 2$$");
    CatalogLock lock(e.db.name(), "pg_proc");
    ASSERT_TRUE(lock.turns(1));  // the watchdog watches a main loop that turned
    lock.read_again(e.sheet);
    EXPECT_TRUE(lock.turns(20));
    EXPECT_FALSE(lock.read_ended());
    EXPECT_EQ(e.body(), "SELECT n + 1");
    lock.release();
    ASSERT_TRUE(spin_until([&] { return lock.read_ended(); }, kEditorOutcome));
    EXPECT_FALSE(lock.stalled());
    EXPECT_EQ(e.notes(), std::vector<std::string>{});
    EXPECT_EQ(e.body(), "SELECT n + 2");
    EXPECT_EQ(e.parameters(), std::vector<std::string>{"n integer"});
    EXPECT_FALSE(e.modified());
}
