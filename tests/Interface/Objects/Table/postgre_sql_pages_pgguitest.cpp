// The Indexes, Uniques, Rules, Triggers and Options tabs over a table of the test server that has
// each of them: what loading shows, how edits reach the rows, and what saving writes back; and the
// foreign-key tab's picker of referenced columns.
#include "tests/Interface/Objects/Table/table_page_support.hpp"
#include "tests/Interface/chooser_support.hpp"

#include <adwaita.h>

#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Meta/meta_rule.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Dialogs/common_columns_dialog_private.hpp"
#include "Interface/Dialogs/selectable_columns_dialog.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Contracts/row_selection.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_foreign.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_index.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_option.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_rule.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_trigger.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_unique.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Runs the tabs of a PostgreSQL table designer against tables created on a live test server. Each
// test creates its tables, reads one back from the catalog as a MetaTable, shows a page and loads
// it from that object. It then works the real widgets (cells, switches, choosers, column dialogs)
// and compares the row objects behind them with the expected text. Where a test saves, it reads
// the result from the same MetaTable. Order counts: the SQL must run before the catalog is read,
// and cells and lists that appear late are waited for by running the main loop.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

// Statement order matters: log must exist before r_insert names it, and both functions before the
// triggers. Indexes and rules are created in the opposite of the order the tests expect as rows
// (t_expr before t_a, r_insert before r_delete), so a page showing creation order would fail. The
// index behind b_unique is not expected among the rows of the index tab, which counts two.
const char* kFixture =
    "CREATE TABLE t (a int, b text, c int, CONSTRAINT b_unique UNIQUE (b) DEFERRABLE, CONSTRAINT a_positive CHECK (a > 0));"
    "CREATE INDEX t_expr ON t (lower(b) DESC, (coalesce(a, c)));"
    "CREATE UNIQUE INDEX t_a ON t (a) WHERE a > 1;"
    "CREATE TABLE log (what text);"
    "CREATE RULE r_insert AS ON INSERT TO t DO ALSO INSERT INTO log VALUES ('insert');"
    "CREATE RULE r_delete AS ON DELETE TO t WHERE old.a > 5 DO INSTEAD NOTHING;"
    "CREATE FUNCTION public.tf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
    "CREATE FUNCTION public.other() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
    "CREATE TRIGGER t1 BEFORE INSERT OR UPDATE ON t FOR EACH ROW EXECUTE FUNCTION tf();"
    "CREATE TRIGGER t2 AFTER DELETE ON t FOR EACH STATEMENT EXECUTE FUNCTION other('x');";

// Adds to PageFixture the table under design and a borrowed pointer to the page's selection model.
// That pointer holds no reference, so it is valid only as long as something else, such as the
// page, keeps the model alive.
struct Fixture : PageFixture {
    Ref<MetaTable> table;
    GtkMultiSelection* selection = nullptr;

    // Takes a freshly made page, shows it and loads it from the catalog's view of table t,
    // returning the same pointer so the caller keeps the concrete type. The model is fetched
    // before the load, so rows() sees the loaded rows only because loading fills that same model
    // instead of putting another in its place.
    template <typename P> P* open(P* widget) {
        db.exec(kFixture);
        table = catalog_table(conn.get(), db.name(), "t");
        show(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(widget));
        // g_object_get hands over a new reference, which is dropped at once to leave a borrowed
        // pointer. If the page yields no model, selection stays null and rows() and row() must not
        // be used.
        g_object_get(widget, "model", &selection, nullptr);
        if (selection) g_object_unref(selection);
        corvane_interface_objects_work_page_load(page, MO(table.get()));
        return widget;
    }
    GListModel* rows() const { return G_LIST_MODEL(selection); }
    // The list model returns an owned reference and adopt takes it over, so the row object
    // outlives a later move or removal in the list.
    Ref<GObject> row(guint i) const { return adopt(static_cast<GObject*>(g_list_model_get_item(rows(), i))); }
    // The event switch of `row` for `word`.
    GtkWidget* word_switch(GObject* row, const char* word) const {
        // The row's widgets may not exist until the list has been laid out, so the search is
        // repeated while the main loop runs. A match needs the event word, the row stored on the
        // widget under "ListItem", and a mapped widget, since other rows carry switches for the
        // same words.
        GtkWidget* found = nullptr;
        spin_until([&] {
            found = find_widget(GTK_WIDGET(page), [&](GtkWidget* w) {
                return g_strcmp0(ui::table_page::switch_word(w), word) == 0 &&
                       g_object_get_data(G_OBJECT(w), "ListItem") == row && gtk_widget_get_mapped(w);
            });
            return found != nullptr;
        });
        // EXPECT is used because the fatal ASSERT macros cannot be used in a function that returns
        // a value. After a failed search the caller receives null.
        EXPECT_TRUE(found) << word;
        return found;
    }
};

const char* text_of(GtkWidget* w) { return gtk_editable_get_text(GTK_EDITABLE(w)); }
// A template child of a page, by its id.
GObject* part(gpointer page, const char* name) { return gtk_widget_get_template_child(GTK_WIDGET(page), G_OBJECT_TYPE(page), name); }

// The combo box, list store and tree model calls below are deprecated in GTK 4, so the warnings
// are silenced around them.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
GtkEditable* combo_entry(GtkComboBox* combo) { return GTK_EDITABLE(gtk_combo_box_get_child(combo)); }
// Reads column 0 of every row in store order. A null cell comes out as an empty string, so the two
// cannot be told apart in the result.
std::vector<std::string> list_of(GtkListStore* store) {
    std::vector<std::string> out;
    GtkTreeIter it;
    // An empty store makes the first call return false, so the body never touches an unset
    // iterator.
    for (bool ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &it); ok; ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &it)) {
        gchar* text = nullptr;
        // The tree model returns a copy of the string, which has to be freed on each pass.
        gtk_tree_model_get(GTK_TREE_MODEL(store), &it, 0, &text, -1);
        out.push_back(text ? text : "");
        g_free(text);
    }
    return out;
}
G_GNUC_END_IGNORE_DEPRECATIONS

std::vector<std::string> names(GeeArrayList* list) {
    // Collects the object names in list order, so a comparison with the result checks order as
    // well as content.
    std::vector<std::string> out;
    for (gint i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); i++) {
        // The Gee getter returns an owned reference; adopting it releases it at the end of each
        // pass.
        auto item = adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
        out.push_back(corvane_brennic_meta_model_meta_object_get_name(item.get()));
    }
    return out;
}

}  // namespace

TEST(PageIndex, ShowsTheIndexesAndSplitsElementsOnlyAtTheirOwnCommas) {
    Fixture f;
    auto* index = f.open(corvane_interface_objects_postgre_sql_page_index_new());
    ASSERT_EQ(g_list_model_get_n_items(f.rows()), 2u);
    // Filling the cells during a load must not count as an edit by the user.
    EXPECT_FALSE(f.dirty());
    // t_a comes first although the fixture creates it second. Without any selection made here, the
    // detail pane below already shows the first row.
    auto a = f.row(0), expr = f.row(1);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(MO(a.get())), "t_a");
    // The unique index shows its switch on and its predicate in the detail pane.
    EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(f.cell(a.get(), "kind"))));
    EXPECT_STREQ(text_of(GTK_WIDGET(part(index, "entry_row_where"))), "a > 1");
    EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(f.cell(expr.get(), "kind"))));
    // The text is the server's own form, not the fixture's: "(coalesce(a, c))" was written and
    // "COALESCE(a, c)" comes back. It holds two elements joined by a comma, the second with a
    // comma of its own.
    EXPECT_STREQ(text_of(f.cell(expr.get(), "columns")), "lower(b) DESC, COALESCE(a, c)");
    // The method list, as the popup key opens it: an empty entry first.
    GtkWidget* method = f.cell(a.get(), "method");
    g_signal_emit_by_name(method, "popup");
    // Closes the list again so that no open popup stays over the page during the later steps.
    gtk_combo_box_popdown(GTK_COMBO_BOX(method));
    ASSERT_TRUE(GTK_IS_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(method))));
    auto methods = list_of(GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(method))));
    ASSERT_FALSE(methods.empty());
    EXPECT_EQ(methods.front(), "");
    // Tablespaces belong to the whole server: a patch test running beside this one may hold its own
    // ("ts …") for a while.
    auto spaces = list_of(GTK_LIST_STORE(part(index, "model_tablespace")));
    // rfind with start position 0 can match only at the beginning, so this is a prefix test: "ts
    // x" is dropped, "pg_default" stays.
    std::erase_if(spaces, [](const std::string& s) { return s.rfind("ts ", 0) == 0; });
    EXPECT_EQ(spaces, (std::vector<std::string>{"", "pg_default", "pg_global"}));

    // A comma inside parentheses belongs to its element.
    gtk_editable_set_text(GTK_EDITABLE(f.cell(expr.get(), "columns")), "(coalesce(a, c)), b");
    GeeArrayList* elements = corvane_brennic_meta_model_meta_index_get_columns(CORVANE_BRENNIC_META_MODEL_META_INDEX(expr.get()));
    ASSERT_EQ(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(elements)), 2);
    // The getter returns a string the caller owns, and CString frees it.
    CString first(static_cast<gchar*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(elements), 0)));
    EXPECT_STREQ(first.get(), "(coalesce(a, c))");
    EXPECT_TRUE(f.dirty());
    // The Unique switch writes the kind.
    gtk_switch_set_active(GTK_SWITCH(f.cell(a.get(), "kind")), FALSE);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_index_get_kind(CORVANE_BRENNIC_META_MODEL_META_INDEX(a.get())), "");
    gtk_switch_set_active(GTK_SWITCH(f.cell(a.get(), "kind")), TRUE);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_index_get_kind(CORVANE_BRENNIC_META_MODEL_META_INDEX(a.get())), "UNIQUE");

    // Saving gives the table the page's rows in the page's order.
    corvane::ui::select_exactly(GTK_SELECTION_MODEL(f.selection), {1});
    corvane_interface_contracts_ilist_actions_rows_move_up(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(index));
    corvane_interface_objects_work_page_save(f.page, MO(f.table.get()));
    EXPECT_EQ(names(corvane_brennic_meta_model_meta_table_get_indexes(f.table.get())), (std::vector<std::string>{"t_expr", "t_a"}));
    EXPECT_FALSE(f.dirty());
}

TEST(PageUnique, ShowsTheUniquesAndKeepsTheOtherConstraints) {
    Fixture f;
    auto* unique = f.open(corvane_interface_objects_postgre_sql_page_unique_new());
    ASSERT_EQ(g_list_model_get_n_items(f.rows()), 1u);
    auto b = f.row(0);
    EXPECT_STREQ(text_of(f.cell(b.get(), "columns")), "b");
    // The fixture says only DEFERRABLE. INITIALLY IMMEDIATE is the server's default for it, and
    // the page spells it out.
    EXPECT_STREQ(text_of(GTK_WIDGET(combo_entry(GTK_COMBO_BOX(part(unique, "combo_deferrable"))))), "DEFERRABLE INITIALLY IMMEDIATE");
    EXPECT_FALSE(f.dirty());
    // Unlike an index, whose columns are a list of elements, a unique constraint keeps its columns
    // as the single text typed.
    gtk_editable_set_text(GTK_EDITABLE(f.cell(b.get(), "columns")), "b, c");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_unique_get_columns(CORVANE_BRENNIC_META_MODEL_META_UNIQUE(b.get())), "b, c");
    corvane_interface_objects_work_page_save(f.page, MO(f.table.get()));
    // The second save shows that saving replaces the unique constraints: if it appended them,
    // there would now be two.
    corvane_interface_objects_work_page_save(f.page, MO(f.table.get()));
    // This list mixes constraint kinds, while the page edits only the unique ones. A save that
    // emptied the whole list first would lose a_positive.
    GeeArrayList* constraints = corvane_brennic_meta_model_meta_table_get_constraints(f.table.get());
    int uniques = 0, checks = 0;
    for (gint i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(constraints)); i++) {
        auto item = adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(constraints), i)));
        // The type checks yield 0 or 1, so adding them up counts the items of each kind.
        uniques += CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(item.get());
        checks += CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(item.get());
    }
    EXPECT_EQ(uniques, 1);
    EXPECT_EQ(checks, 1);
}

TEST(PageRule, ShowsTheRulesAndTheirDetailFollowsTheSelection) {
    Fixture f;
    auto* rule = f.open(corvane_interface_objects_postgre_sql_page_rule_new());
    ASSERT_EQ(g_list_model_get_n_items(f.rows()), 2u);
    // r_delete comes before r_insert, the reverse of their creation.
    auto del = f.row(0), ins = f.row(1);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(MO(del.get())), "r_delete");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    EXPECT_STREQ(text_of(GTK_WIDGET(combo_entry(GTK_COMBO_BOX(f.cell(del.get(), "action"))))), "INSTEAD");
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_STREQ(text_of(GTK_WIDGET(part(rule, "entry_row_where"))), "old.a > 5");
    EXPECT_STREQ(text_of(GTK_WIDGET(part(rule, "entry_row_commands"))), "NOTHING");
    EXPECT_FALSE(f.dirty());
    // Another selection shows the other rule; typing there changes that rule only.
    corvane::ui::select_exactly(GTK_SELECTION_MODEL(f.selection), {1});
    EXPECT_STREQ(text_of(GTK_WIDGET(part(rule, "entry_row_where"))), "");
    // Setting an entry's text emits its change signal even when code does it, so the page has to
    // tell a refill of the detail pane from typing.
    EXPECT_FALSE(f.dirty());
    gtk_editable_set_text(GTK_EDITABLE(part(rule, "entry_row_where")), "new.a > 0");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_rule_get_where(CORVANE_BRENNIC_META_MODEL_META_RULE(ins.get())), "new.a > 0");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_rule_get_where(CORVANE_BRENNIC_META_MODEL_META_RULE(del.get())), "old.a > 5");
    // The selected row is now r_insert, yet the switch belongs to r_delete's cell: a cell writes
    // to its own row, whichever row is selected.
    gtk_switch_set_active(GTK_SWITCH(f.cell(del.get(), "enable")), FALSE);
    EXPECT_FALSE(corvane_brennic_meta_model_meta_rule_get_enable(CORVANE_BRENNIC_META_MODEL_META_RULE(del.get())));
    EXPECT_TRUE(f.dirty());
    corvane_interface_objects_work_page_save(f.page, MO(f.table.get()));
    EXPECT_EQ(names(corvane_brennic_meta_model_meta_table_get_rules(f.table.get())), (std::vector<std::string>{"r_delete", "r_insert"}));
}

// Puts an event text straight into the trigger object, checks that the switch for one word
// follows, flips it and reads back the rewritten text.
TEST(PageTrigger, EventSwitchesReadAndWriteTheEventSet) {
    Fixture f;
    f.open(corvane_interface_objects_postgre_sql_page_trigger_new());
    ASSERT_EQ(g_list_model_get_n_items(f.rows()), 2u);
    auto t1 = f.row(0);
    auto* trigger = CORVANE_BRENNIC_META_MODEL_META_TRIGGER(t1.get());
    // One round trip: the text stored, the switch to look at, its state before, the state it is
    // set to, and the text expected afterwards. turn_on is the opposite of shown_before in each
    // case, because setting a switch to the state it already has changes nothing and would write
    // nothing.
    struct Case {
        const char* stored;
        const char* word;
        bool shown_before;
        bool turn_on;
        const char* written;
    };
    // The rewritten text is upper case, joined by commas without blanks, and free of repeats.
    // "insert" with UPDATE turned on becomes "INSERT,UPDATE"; "UPDATE,UPDATE" with TRUNCATE
    // becomes "UPDATE,TRUNCATE". OR is read as a separator too, and removing the last word leaves
    // an empty text, not a stray comma.
    const Case cases[] = {
        {"INSERT,UPDATE", "DELETE", false, true, "INSERT,UPDATE,DELETE"},
        {"INSERT,UPDATE", "INSERT", true, false, "UPDATE"},
        {"INSERT", "INSERT", true, false, ""},
        {"insert", "UPDATE", false, true, "INSERT,UPDATE"},
        // The blank after the comma does not hide the word from its switch.
        {"INSERT, UPDATE", "UPDATE", true, false, "INSERT"},
        {"INSERT OR DELETE", "DELETE", true, false, "INSERT"},
        {"", "TRUNCATE", false, true, "TRUNCATE"},
        {"UPDATE,UPDATE", "TRUNCATE", false, true, "UPDATE,TRUNCATE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        corvane_brennic_meta_model_meta_trigger_set_event(trigger, c.stored);
        GtkWidget* sw = f.word_switch(t1.get(), c.word);
        ASSERT_TRUE(sw);
        EXPECT_EQ(bool(gtk_switch_get_active(GTK_SWITCH(sw))), c.shown_before);
        gtk_switch_set_active(GTK_SWITCH(sw), c.turn_on);
        EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_event(trigger), c.written);
    }
    // The loaded events show as the server has them.
    corvane_brennic_meta_model_meta_trigger_set_event(trigger, "INSERT,UPDATE");
    for (auto [word, on] : {std::pair{"INSERT", true}, std::pair{"UPDATE", true}, std::pair{"DELETE", false}, std::pair{"TRUNCATE", false}})
        EXPECT_EQ(bool(gtk_switch_get_active(GTK_SWITCH(f.word_switch(t1.get(), word)))), on) << word;
}

// Both names need quoting in SQL, the schema for its blank and capitals, the function for its
// capital. It is called halfway through a test, so the schema does not exist yet when the page
// loads.
void db_exec_schema_with_capitals(Fixture& f) {
    f.db.exec("CREATE SCHEMA \"Odd Schema\"; CREATE FUNCTION \"Odd Schema\".\"Fn\"() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$");
}

TEST(PageTrigger, SchemaChoosersListWhatTheSchemaHoldsWhateverItsName) {
    Fixture f;
    auto* trigger = f.open(corvane_interface_objects_postgre_sql_page_trigger_new());
    auto chooser = [&](const char* name) { return CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(part(trigger, name)); };
    auto typed = [&](const char* name) { return corvane_interface_widgets_name_chooser_get_entry(chooser(name)); };
    // The fixture names the function as plain tf; the page shows it with its schema.
    EXPECT_STREQ(text_of(GTK_WIDGET(typed("combo_function_name"))), "public.tf");
    auto schemas = names_of(G_LIST_MODEL(part(trigger, "model_function_schema")));
    EXPECT_NE(std::find(schemas.begin(), schemas.end(), "public"), schemas.end());
    // The lists are read off the main thread.
    auto lists = [&](const char* store, const std::vector<std::string>& names) {
        // Waits for the exact list, not just for a change, because the store may still hold the
        // answer for the schema typed before.
        return spin_until([&] { return names_of(G_LIST_MODEL(part(trigger, store))) == names; }, 15000);
    };
    gtk_editable_set_text(typed("combo_function_schema"), "public");
    EXPECT_TRUE(lists("model_function_name", {"", "other", "tf"}));
    // The chooser of a schema changes no trigger.
    EXPECT_FALSE(f.dirty());
    EXPECT_STREQ(text_of(GTK_WIDGET(typed("combo_function_name"))), "public.tf");
    // A quote in a typed schema name is part of the name, never of the query.
    gtk_editable_set_text(typed("combo_function_schema"), "pub'lic' OR ''='");
    EXPECT_TRUE(lists("model_function_name", {""}));
    // The matching list might be only a passing state. Running the loop a little longer and
    // comparing again catches a late answer that would refill it, and the next check catches an
    // error dialog from a failed query.
    spin_for(100);
    EXPECT_EQ(names_of(G_LIST_MODEL(part(trigger, "model_function_name"))), (std::vector<std::string>{""}));
    EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty());
    gtk_editable_set_text(typed("combo_refer_schema"), "public");
    EXPECT_TRUE(lists("model_refer_table", {"", "log", "t"}));

    // The second trigger's detail follows the selection; a picked function is written into it only.
    corvane::ui::select_exactly(GTK_SELECTION_MODEL(f.selection), {1});
    EXPECT_STREQ(text_of(GTK_WIDGET(typed("combo_function_name"))), "public.other");
    EXPECT_STREQ(text_of(GTK_WIDGET(part(trigger, "entry_row_arguments"))), "'x'");
    gtk_editable_set_text(typed("combo_function_schema"), "public");
    // The names must have arrived before one can be picked, hence ASSERT: going on without the
    // entry would only produce misleading failures.
    ASSERT_TRUE(lists("model_function_name", {"", "other", "tf"}));
    ASSERT_TRUE(pick(chooser("combo_function_name"), "tf"));
    // The pick keeps its schema.
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_function(CORVANE_BRENNIC_META_MODEL_META_TRIGGER(f.row(1).get())), "public.tf");
    db_exec_schema_with_capitals(f);
    gtk_editable_set_text(typed("combo_function_schema"), "Odd Schema");
    ASSERT_TRUE(lists("model_function_name", {"", "Fn"}));
    ASSERT_TRUE(pick(chooser("combo_function_name"), "Fn"));
    // The list offers the bare name Fn, while the trigger receives schema and function each in
    // double quotes, since unquoted names would be folded to lower case and the blank would split
    // the schema name.
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_function(CORVANE_BRENNIC_META_MODEL_META_TRIGGER(f.row(1).get())),
                 "\"Odd Schema\".\"Fn\"");
    // The first trigger still has the function it was loaded with after two picks made for the
    // second.
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_function(CORVANE_BRENNIC_META_MODEL_META_TRIGGER(f.row(0).get())), "public.tf");
}

TEST(PageOption, KeepsWhatItDoesNotEditAndWhatItsListsLack) {
    Fixture f;
    auto* option = f.open(corvane_interface_objects_postgre_sql_page_option_new());
    EXPECT_FALSE(f.dirty());
    // The map pointer is borrowed from the table and used again after each save, so the checks
    // below also rely on saving into this same map.
    auto* options = GEE_ABSTRACT_MAP(corvane_brennic_meta_model_meta_table_get_options(f.table.get()));
    auto get = [&](const char* key) {
        CString v(static_cast<gchar*>(gee_abstract_map_get(options, key)));
        return std::string(v ? v.get() : "<none>");
    };
    std::string owner = get("OWNER");
    EXPECT_NE(owner, "<none>");
    // A key of the core library that no row edits, and an owner the list does not offer.
    gee_abstract_map_set(options, "PARTITION_OF", "");
    gee_abstract_map_set(options, "SOMETHING_ELSE", "kept");
    gee_abstract_map_set(options, "OWNER", "nobody_listed");
    // The page took its values when it was opened, so it must load again to see the keys just put
    // into the map.
    corvane_interface_objects_work_page_load(f.page, MO(f.table.get()));
    // The row is found by its widget name, and the chooser is the widget the row activates.
    GtkWidget* owner_chooser = adw_action_row_get_activatable_widget(ADW_ACTION_ROW(
        find_widget(GTK_WIDGET(option), [](GtkWidget* w) { return g_strcmp0(gtk_widget_get_name(w), "OWNER") == 0; })));
    EXPECT_STREQ(text_of(GTK_WIDGET(corvane_interface_widgets_name_chooser_get_entry(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(owner_chooser)))),
                 "nobody_listed");
    gtk_editable_set_text(GTK_EDITABLE(part(option, "entry_row_with")), "fillfactor=70");
    EXPECT_TRUE(f.dirty());
    corvane_interface_objects_work_page_save(f.page, MO(f.table.get()));
    EXPECT_EQ(get("OWNER"), "nobody_listed");
    EXPECT_EQ(get("SOMETHING_ELSE"), "kept");
    EXPECT_EQ(get("WITH_ARGUMENTS"), "fillfactor=70");
    EXPECT_EQ(get("WITH_OIDS"), "false");
    EXPECT_FALSE(f.dirty());
    // An emptied row removes its key.
    gtk_editable_set_text(GTK_EDITABLE(part(option, "entry_row_with")), "");
    corvane_interface_objects_work_page_save(f.page, MO(f.table.get()));
    EXPECT_EQ(get("WITH_ARGUMENTS"), "<none>");
    EXPECT_EQ(list_of(GTK_LIST_STORE(part(option, "model_table_flag"))), (std::vector<std::string>{"", "TEMPORARY", "UNLOGGED"}));
    // The remaining owners depend on the roles of the server, so only the leading empty entry can
    // be checked.
    EXPECT_EQ(names_of(G_LIST_MODEL(part(option, "model_table_owner"))).front(), "");
}

// The "Update of columns" icon lists the table's columns with the cell's own ticked; OK writes the
// ticked ones into the cell and the trigger.
TEST(PageTrigger, UpdateOfColumnsComeFromTheTablesColumns) {
    Fixture f;
    f.open(corvane_interface_objects_postgre_sql_page_trigger_new());
    auto t1 = f.row(0);
    GtkWidget* entry = f.cell(t1.get(), "columns");
    ASSERT_TRUE(entry);
    // The dialog takes its ticks from the text in the cell: b is typed here, and b is the one
    // column ticked below.
    gtk_editable_set_text(GTK_EDITABLE(entry), "b");
    g_signal_emit_by_name(entry, "icon-press", GTK_ENTRY_ICON_SECONDARY);
    auto dialogs = visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_SELECTABLE_COLUMNS_DIALOG);
    ASSERT_EQ(dialogs.size(), 1u);
    auto* dialog = CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialogs[0]);
    namespace cd = corvane::ui::columns_dialog;
    GListModel* rows = G_LIST_MODEL(cd::rows(dialog));
    std::vector<std::string> listed;
    for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(rows, i)));
        // Joins the tick in column 0 and the name in column 1, so one comparison covers both, as
        // in "true|b".
        listed.push_back(cd::text_at(row.get(), 0) + "|" + cd::text_at(row.get(), 1));
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"false|a", "true|b", "false|c"}));
    // Ticked: a and c instead of b.
    for (auto [position, on] : {std::pair{0u, true}, std::pair{1u, false}, std::pair{2u, true}}) {
        // Each check button is matched by the row object it carries, so the row is fetched by
        // position first and kept alive during the search.
        auto row = adopt(g_list_model_get_item(rows, position));
        GtkWidget* check = nullptr;
        // The dialog has only just opened and its cells may not be mapped yet, so the loop runs
        // until the button in column 0 of this row is there.
        spin_until([&] {
            check = find_widget(GTK_WIDGET(dialog), [&](GtkWidget* w) {
                return g_object_get_data(G_OBJECT(w), "COLUMN.ROW") == row.get() &&
                       GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "COLUMN.INDEX")) == 0 && gtk_widget_get_mapped(w);
            });
            return check != nullptr;
        });
        ASSERT_TRUE(check);
        gtk_check_button_set_active(GTK_CHECK_BUTTON(check), on);
    }
    g_signal_emit_by_name(find_button(GTK_WIDGET(dialog), "OK"), "clicked");
    // Lets the main loop deal with whatever the click left pending before the cell and the trigger
    // are read.
    spin_for(10);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_columns(CORVANE_BRENNIC_META_MODEL_META_TRIGGER(t1.get())), "a,c");
    EXPECT_STREQ(text_of(entry), "a,c");
    EXPECT_TRUE(f.dirty());
}

// A foreign key's referenced columns are listed from the referenced table's own schema, not from
// the schema of the table being designed, which has a table of the same name.
TEST(PageForeign, ReferencedColumnsComeFromTheReferencedTablesSchema) {
    // Uses the plain PageFixture because this test needs tables of its own; the shared SQL has no
    // foreign key.
    PageFixture f;
    // The two tables named t share no column name: other.t has x, y and z, the one beside child
    // has a and b. A lookup in the wrong schema would therefore list a and b.
    f.db.exec("CREATE SCHEMA other;"
              "CREATE TABLE other.t (x int PRIMARY KEY, y text, z date);"
              "CREATE TABLE t (a int, b text);"
              "CREATE TABLE child (id int, ref int, CONSTRAINT child_ref FOREIGN KEY (ref) REFERENCES other.t (x));");
    auto table = catalog_table(f.conn.get(), f.db.name(), "child");
    f.show(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_postgre_sql_page_foreign_new()));
    corvane_interface_objects_work_page_load(f.page, MO(table.get()));
    GtkMultiSelection* selection = nullptr;
    g_object_get(f.page, "model", &selection, nullptr);
    ASSERT_TRUE(selection);
    g_object_unref(selection);
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(selection)), 1u);
    auto key = adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(selection), 0)));
    EXPECT_STREQ(corvane_brennic_meta_model_meta_foreign_key_get_refer_schema(CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(key.get())),
                 "other");
    GtkWidget* entry = f.cell(key.get(), "refer-columns");
    ASSERT_TRUE(entry);
    EXPECT_STREQ(text_of(entry), "x");
    g_signal_emit_by_name(entry, "icon-press", GTK_ENTRY_ICON_SECONDARY);
    auto dialogs = visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_SELECTABLE_COLUMNS_DIALOG);
    ASSERT_EQ(dialogs.size(), 1u);
    GListModel* rows = G_LIST_MODEL(corvane::ui::columns_dialog::rows(CORVANE_INTERFACE_DIALOGS_COMMON_COLUMNS_DIALOG(dialogs[0])));
    // The columns of the referenced table may arrive after the dialog opens, so the test waits for
    // the first rows before it reads them.
    ASSERT_TRUE(spin_until([&] { return g_list_model_get_n_items(rows) > 0; }, 10000));
    std::vector<std::string> listed;
    for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
        auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(rows, i)));
        listed.push_back(corvane::ui::columns_dialog::text_at(row.get(), 1));
    }
    // All columns of other.t are offered, not only x, which the key refers to at present.
    EXPECT_EQ(listed, (std::vector<std::string>{"x", "y", "z"}));
}
