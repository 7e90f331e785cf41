// Completion in a CodeView bound to a filled metadata host and a snippet list: typing goes through
// the view, the controller reacts with the completion popup and the call tip.
#include <algorithm>
#include <set>

#include "Brennic/Contracts/Setting/editor_setting.hpp"
#include "Interface/Editor/database_provider.hpp"
#include "Interface/Editor/intelli_sense_completion.hpp"
#include "Interface/Editor/snippet_provider.hpp"
#include "Interface/IntelliSense/code_unit_text_unit.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/IntelliSense/data_target.hpp"
#include "Interface/IntelliSense/member_type.hpp"
#include "tests/Interface/Editor/completion_support.hpp"
#include "tests/Interface/Editor/context_probe.hpp"
#include "tests/Interface/Editor/editor_fixture.hpp"
#include "tests/Interface/IntelliSense/intellisense_test_support.hpp"
#include "tests/Interface/real_keys.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr auto SHIFT = GDK_SHIFT_MASK;
constexpr auto CTRL = GDK_CONTROL_MASK;
constexpr gint8 kStructure = CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_STRUCTURE;

// Goes into each fixture's uuid. The data host manager is a singleton that outlives a test, so a
// number of its own keeps one test's host and snippets apart from those of another.
int next_connection = 0;

// The longest a step waits for what the completion answers. A plain build answers within a few
// main-loop turns; a sanitized build takes several times as long, the more the more rows it offers.
constexpr int kAnswer = 30000;

// Binds a real view to a host and a snippet list that the manager holds under one uuid. Typed keys
// go to the source view, its providers populate a completion context, and the probe, a further
// provider on the same completion, gives the tests that context. The helpers then read rows, cells
// and call tips from the context and the widget tree. Rows arrive through the main loop, so a test
// waits for them with offers() or spin_until() before it accepts one.
class Completion : public EditorTest {
protected:
    void SetUp() override {
        window = GTK_WINDOW(gtk_window_new());
        // The display is chosen before the window is presented, so the window is first mapped on
        // the private one where there is one.
        if (GdkDisplay* own = private_display()) gtk_window_set_display(window, own);
        gtk_window_set_default_size(window, 600, 400);
        view = corvane_interface_editor_code_view_new();
        gtk_window_set_child(window, GTK_WIDGET(view));
        gtk_window_present(window);
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(view)); }));
        uuid = "COMPLETE-" + std::to_string(++next_connection);
        host = adopt(corvane_interface_intelli_sense_data_host_new("shop"));
        fill_host();
        auto* m = manager();
        corvane_interface_intelli_sense_data_host_manager_register_datahost(m, uuid.c_str(), host.get());
        // The file has to exist before its directory is registered, since the list fetched two
        // lines down is expected to hold its entries.
        write_file(snippet_dir.file("snippets.json"), kSnippets);
        corvane_interface_intelli_sense_data_host_manager_register_snippets(m, uuid.c_str(), snippet_dir.path().c_str());
        snippets = adopt(corvane_interface_intelli_sense_data_host_manager_get_snippets(m, uuid.c_str()));

        setting = adopt(corvane_brennic_contracts_setting_editor_setting_new());
        // Switched on before the view is initialized with this setting. With the switch off the
        // view has neither of its two providers, as the settings test shows.
        corvane_brennic_contracts_setting_editor_setting_set_autocompletion(setting.get(), TRUE);
        corvane_interface_editor_code_view_initialize(view, setting.get());
        corvane_interface_editor_code_view_intellisense(view, uuid.c_str(), "PostgreSQL");
        // The probe is not one of the view's own providers. It sits on the same completion so that
        // its `context` field shows the tests what a population worked with.
        probe = adopt(TEST_CONTEXT_PROBE(g_object_new(TEST_TYPE_CONTEXT_PROBE, nullptr)));
        gtk_source_completion_add_provider(completion(), GTK_SOURCE_COMPLETION_PROVIDER(probe.get()));
        gtk_widget_grab_focus(editor());
        ASSERT_TRUE(spin_until([&] { return gtk_widget_has_focus(editor()); }));
    }
    void TearDown() override {
        // completion() reads through `view`, so the probe is taken off before the base class tears
        // its part down.
        gtk_source_completion_remove_provider(completion(), GTK_SOURCE_COMPLETION_PROVIDER(probe.get()));
        EditorTest::TearDown();
        // Both registrations sit in the singleton under this uuid and would otherwise outlast the
        // test.
        corvane_interface_intelli_sense_data_host_manager_shutdown_datahost(manager(), uuid.c_str());
        corvane_interface_intelli_sense_data_host_manager_shutdown_snippets(manager(), uuid.c_str());
    }

    static CorvaneInterfaceIntelliSenseDataHostManager* manager() {
        return corvane_interface_intelli_sense_data_host_manager_get_singleton();
    }
    // Puts one row into the host the view is already bound to, so a test may also call it after
    // SetUp and find the row in later lookups. The target and the database name "shop" are the
    // same for every row; `entity` is the owning table of a column and empty elsewhere.
    void add(guint category, const char* schema, const char* entity, const char* name, const char* type = "",
             const char* signature = "") const {
        auto m = member(kStructure, category, 0, "shop", schema, entity, name, type, signature, "");
        corvane_interface_intelli_sense_data_host_append(host.get(), m.get());
    }
    // The names overlap on purpose of the lookups: "ord" fits two tables, a view and a keyword,
    // while "cu" fits the table customers as well as two columns of orders, so a lookup behind
    // "orders." has to leave the table out.
    void fill_host() const {
        add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE, "public", "", "orders", "BASE TABLE");
        add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE, "public", "", "order_items", "BASE TABLE");
        add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_VIEW, "sales", "", "ordinals", "VIEW");
        add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE, "public", "", "customers", "BASE TABLE");
        add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_COLUMN, "public", "orders", "id", "integer");
        add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_COLUMN, "public", "orders", "customer_id", "integer");
        add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_COLUMN, "public", "orders", "cu_note", "text");
        add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_COLUMN, "public", "customers", "name", "text");
        add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_KEYWORD, "SQL", "", "ORDER");
        // The last argument is the signature the call tip is built from. Three arguments here let
        // a test move the mark along and past the end.
        add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_FUNCTION, "FUN", "", "f", "int4", "int4 f(a, b, c)");
        add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_FUNCTION, "public", "", "area", "float8", "float8 area(box)");
    }

    GtkWidget* editor() const { return GTK_WIDGET(view->editor); }
    GtkSourceCompletion* completion() const { return gtk_source_view_get_completion(view->editor); }
    void type(const std::string& text, GdkModifierType state = GdkModifierType(0)) const { type_text(editor(), text, state); }
    // Returns whether the key was handled, as opposed to passed on. The main loop runs for a
    // moment afterwards, so what the key set off has a chance to show before the caller checks it.
    bool key(guint keyval, GdkModifierType state = GdkModifierType(0), bool all = false) const {
        bool handled = deliver_key(editor(), keyval, state, all);
        spin_for(40);
        return handled;
    }

    GtkSourceCompletionContext* context() const { return probe->context; }
    // The providers the last population asked, found by type.
    GtkSourceCompletionProvider* provider_of(GType type) const {
        // Before the first population there is no context. The null is passed on by offered_by(),
        // so callers can poll from the start.
        if (!context()) return nullptr;
        auto providers = adopt(gtk_source_completion_context_list_providers(context()));
        for (guint i = 0; i < g_list_model_get_n_items(providers.get()); ++i) {
            auto p = adopt(G_OBJECT(g_list_model_get_item(providers.get(), i)));
            // `p` gives up its own reference on return. The pointer handed out is borrowed and
            // relies on the context to keep the provider alive, so look it up again rather than
            // store it.
            if (G_TYPE_CHECK_INSTANCE_TYPE(p.get(), type)) return GTK_SOURCE_COMPLETION_PROVIDER(p.get());
        }
        return nullptr;
    }
    GtkSourceCompletionProvider* database() const { return provider_of(CORVANE_INTERFACE_EDITOR_TYPE_DATABASE_PROVIDER); }
    GtkSourceCompletionProvider* snippet_provider() const { return provider_of(CORVANE_INTERFACE_EDITOR_TYPE_SNIPPET_PROVIDER); }
    // The list belongs to the context and may be null, also when the provider has no rows there. A
    // new population can bring a new context, so the result should not be kept across typing.
    GListModel* offered_by(GtkSourceCompletionProvider* provider) const {
        return provider && context() ? gtk_source_completion_context_get_proposals_for_provider(context(), provider) : nullptr;
    }
    std::vector<std::string> offered(GtkSourceCompletionProvider* provider) const {
        return proposal_names(offered_by(provider));
    }
    std::set<std::string> offered_set(GtkSourceCompletionProvider* provider) const {
        auto v = offered(provider);
        return {v.begin(), v.end()};
    }
    // Waits for the rows a provider offers (they arrive through the main loop) to be `expected`.
    template <typename Rows> ::testing::AssertionResult offers(GType type, const Rows& expected) const {
        // The type of `expected` sets how strict the comparison is: Names ignores order and
        // duplicates, Ordered compares the exact sequence. `got` lives outside the lambda so that
        // a failure can print the rows seen last.
        Rows got;
        if (spin_until(
                [&] {
                    // The provider is looked up on each turn, because the population being waited
                    // for may replace the context.
                    auto v = offered(provider_of(type));
                    got = Rows(v.begin(), v.end());
                    return got == expected;
                },
                kAnswer))
            return ::testing::AssertionSuccess();
        std::string seen;
        for (const auto& n : got) seen += n + " ";
        return ::testing::AssertionFailure() << "offered: " << seen;
    }
    ::testing::AssertionResult tip_shown() const {
        return spin_until([&] { return call_tip_shown(); }, kAnswer) ? ::testing::AssertionSuccess()
                                                                   : ::testing::AssertionFailure() << "no call tip";
    }
    // Accepts the offered row named `name`.
    void accept(GtkSourceCompletionProvider* provider, const std::string& name) const {
        GListModel* model = offered_by(provider);
        // A failed assertion leaves only this helper, not the test that called it; the test then
        // runs on into its own checks.
        ASSERT_TRUE(model);
        for (guint i = 0; i < g_list_model_get_n_items(model); ++i) {
            auto p = adopt(CORVANE_INTERFACE_EDITOR_PROPOSAL(g_list_model_get_item(model, i)));
            if (name == corvane_interface_editor_proposal_get_name(p.get())) {
                // Calls the provider directly with the current context, so accepting works without
                // the popup being open and without any key.
                gtk_source_completion_provider_activate(provider, context(), GTK_SOURCE_COMPLETION_PROPOSAL(p.get()));
                spin_for(20);
                return;
            }
        }
        FAIL() << "not offered: " << name;
    }
    // The text a popup cell of `column` shows for the offered row `name`.
    std::string cell_text(GtkSourceCompletionProvider* provider, const std::string& name, GtkSourceCompletionColumn column) const {
        GListModel* model = offered_by(provider);
        for (guint i = 0; model && i < g_list_model_get_n_items(model); ++i) {
            auto p = adopt(CORVANE_INTERFACE_EDITOR_PROPOSAL(g_list_model_get_item(model, i)));
            if (name != corvane_interface_editor_proposal_get_name(p.get())) continue;
            GtkWidget* cell = GTK_WIDGET(g_object_new(GTK_SOURCE_TYPE_COMPLETION_CELL, "column", column, nullptr));
            // The cell never gets a parent, so its floating reference is taken here and dropped
            // below. The label goes with it, which is why its text is copied into a string first.
            g_object_ref_sink(cell);
            gtk_source_completion_provider_display(provider, context(), GTK_SOURCE_COMPLETION_PROPOSAL(p.get()),
                                                   GTK_SOURCE_COMPLETION_CELL(cell));
            GtkWidget* label = gtk_source_completion_cell_get_widget(GTK_SOURCE_COMPLETION_CELL(cell));
            // gtk_label_get_text returns the text as displayed, with markup tags removed, so a
            // test sees "TABLE" whatever styling the provider wrapped around it.
            std::string text = GTK_IS_LABEL(label) ? gtk_label_get_text(GTK_LABEL(label)) : "";
            g_object_unref(cell);
            return text;
        }
        return "<none>";
    }

    // The call tip: the popover of the source view that shows the "calltip" label.
    GtkLabel* call_tip_label() const {
        // Popovers are direct children of the source view, and the completion list is one of them
        // too. The style class on the label tells the call tip from the others.
        for (GtkWidget* c = gtk_widget_get_first_child(editor()); c; c = gtk_widget_get_next_sibling(c)) {
            if (!GTK_IS_POPOVER(c)) continue;
            GtkWidget* label = gtk_popover_get_child(GTK_POPOVER(c));
            if (GTK_IS_LABEL(label) && gtk_widget_has_css_class(label, "calltip")) return GTK_LABEL(label);
        }
        return nullptr;
    }
    bool call_tip_shown() const {
        GtkLabel* label = call_tip_label();
        // Finding the label is not enough, as a popover that was closed can remain a child of the
        // view. The mapped state of the widget around the label decides.
        return label && gtk_widget_get_mapped(gtk_widget_get_parent(GTK_WIDGET(label)));
    }
    // Returns the label's source with its tags, unlike the text read in cell_text(), because the
    // position of the highlighting tag is what the tests check.
    std::string call_tip_markup() const { return call_tip_label() ? gtk_label_get_label(call_tip_label()) : ""; }

    // Whether the completion's list of proposals is shown (a popover of the source view).
    bool list_shown() const {
        // The list's class is private to GtkSourceView and has no public type macro, so it is
        // recognized by its type name.
        for (GtkWidget* c = gtk_widget_get_first_child(editor()); c; c = gtk_widget_get_next_sibling(c))
            if (GTK_IS_POPOVER(c) && g_strcmp0(G_OBJECT_TYPE_NAME(c), "GtkSourceCompletionList") == 0) return gtk_widget_get_visible(c);
        return false;
    }
    // Real typing: the X server delivers the keys to the window.
    void type_keys(const std::string& text) const { type_real(editor(), text); }
    void real_key(guint keyval) const { send_real_key(editor(), keyval); }

    // Placeholder offsets count characters of the decoded text, with the end exclusive. In
    // "selall", "SELECT * FROM " takes 14, so table1 is 14 to 20; the line break is at 20 and
    // "WHERE " fills 21 to 26, so cond1 is 27 to 32. The raw string leaves \n to the JSON parser.
    // The order of entries matters: tests expect rows in it and remove "upd" by its index.
    static constexpr const char* kSnippets = R"([
  {"trigger": "selall", "database": "General", "category": "DQL", "description": "All <rows>",
   "text": "SELECT * FROM table1\nWHERE cond1;", "placeholders": [{"start": 14, "end": 20}, {"start": 27, "end": 32}]},
  {"trigger": "sel_lines", "database": "PostgreSQL", "category": "DQL", "description": "",
   "text": "SELECT a,\n       b\nFROM t;", "placeholders": []},
  {"trigger": "upd", "database": "General", "category": "DML", "description": "", "text": "UPDATE t SET a = 1;",
   "placeholders": []}
])";

    std::string uuid;
    TempDir snippet_dir;
    Ref<CorvaneInterfaceIntelliSenseDataHost> host;
    // The list the manager keeps for this uuid, not a copy made for the test: removing an entry
    // here changes what the provider offers next.
    Ref<GListModel> snippets;
    Ref<CorvaneBrennicContractsSettingEditorSetting> setting;
    Ref<TestContextProbe> probe;
};

// The opening tag the call tip puts before the argument being typed. Expected strings add the
// closing tag themselves.
const std::string kMark = "<span foreground=\"red\" underline=\"single\">";
using Names = std::set<std::string>;
using Ordered = std::vector<std::string>;
const GType kDatabase = CORVANE_INTERFACE_EDITOR_TYPE_DATABASE_PROVIDER;
const GType kSnippetRows = CORVANE_INTERFACE_EDITOR_TYPE_SNIPPET_PROVIDER;

}  // namespace

TEST_F(Completion, ATablePrefixOffersTheMatchingTablesAndAcceptingOneCompletesIt) {
    type("SELECT * FROM ord");
    EXPECT_EQ(whole_text(), "SELECT * FROM ord") << "every character went in once";
    // Matching ignores case, since the keyword ORDER is found by "ord", and it is not limited to
    // one schema: ordinals comes from "sales".
    ASSERT_TRUE(offers(kDatabase, Names{"orders", "order_items", "ordinals", "ORDER"}));
    EXPECT_EQ(cell_text(database(), "orders", GTK_SOURCE_COMPLETION_COLUMN_BEFORE), "public");
    // The host holds the type as "BASE TABLE"; the cell shows the shorter "TABLE".
    EXPECT_EQ(cell_text(database(), "orders", GTK_SOURCE_COMPLETION_COLUMN_AFTER), "TABLE") << "markup, not its tags";
    EXPECT_EQ(cell_text(database(), "ordinals", GTK_SOURCE_COMPLETION_COLUMN_AFTER), "VIEW");
    accept(database(), "orders");
    EXPECT_EQ(whole_text(), "SELECT * FROM orders");
    // One undo brings back the typed "ord" and not an empty word, so replacing the word counts as
    // a single step.
    gtk_text_buffer_undo(buffer());
    EXPECT_EQ(whole_text(), "SELECT * FROM ord");
}

TEST_F(Completion, ATableNameAndAFullStopOfferItsColumns) {
    type("SELECT orders.");
    // Behind the full stop the word is still empty, so the table name alone selects the rows, and
    // every column of orders is offered.
    ASSERT_TRUE(offers(kDatabase, Names{"id", "customer_id", "cu_note"}));
    EXPECT_EQ(cell_text(database(), "cu_note", GTK_SOURCE_COMPLETION_COLUMN_BEFORE), "orders");
    EXPECT_EQ(cell_text(database(), "cu_note", GTK_SOURCE_COMPLETION_COLUMN_AFTER), "text");
    type("cu");
    // The table customers also begins with "cu" but stays out, because the word is still tied to
    // orders.
    ASSERT_TRUE(offers(kDatabase, Names{"customer_id", "cu_note"}));
    accept(database(), "customer_id");
    EXPECT_EQ(whole_text(), "SELECT orders.customer_id");
    // With a schema before the table, only the table's own columns are offered.
    type(", public.customers.");
    EXPECT_TRUE(offers(kDatabase, Names{"name"}));
}

TEST_F(Completion, ALongerWordIsLookedUpAgainWhenTheFirstLookupWasCut) {
    char name[16];
    // Fills the host with far more words beginning with "c" than a single answer returns, so the
    // lookup for "c" has to be cut.
    for (int i = 0; i < 300; ++i) {
        g_snprintf(name, sizeof name, "cx_%03d", i);
        add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_KEYWORD, "SQL", "", name);
    }
    add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_KEYWORD, "SQL", "", "cu_target");
    type("SELECT c");
    // Waits for the full cut answer. Going on earlier would leave open whether cu_target was cut
    // off or had just not arrived.
    ASSERT_TRUE(spin_until([&] { return offered(database()).size() == 168u; }, kAnswer));
    auto first = offered(database());
    // This is the condition the test rests on: cu_target is not among the first rows, so narrowing
    // those rows for "cu" could not produce it. Only a second lookup in the host can.
    EXPECT_EQ(std::count(first.begin(), first.end(), "cu_target"), 0);
    type("u");
    EXPECT_TRUE(offers(kDatabase, Names{"cu_note", "customer_id", "customers", "cu_target"}));
}

TEST_F(Completion, ASnippetExpandsWithItsPlaceholdersAsTabStops) {
    type("SELECT 1;\nsel");
    // Compared in order: both triggers begin with "sel" and come in the order of the file, while
    // "upd" does not match.
    ASSERT_TRUE(offers(kSnippetRows, Ordered{"selall", "sel_lines"}));
    EXPECT_EQ(cell_text(snippet_provider(), "selall", GTK_SOURCE_COMPLETION_COLUMN_COMMENT), "All <rows>");
    accept(snippet_provider(), "selall");
    EXPECT_EQ(whole_text(), "SELECT 1;\nSELECT * FROM table1\nWHERE cond1;");
    // The typed "sel" is gone and the first placeholder is selected, so the next typing replaces
    // it without any extra key.
    EXPECT_EQ(selected(), "table1");
    type("orders");
    EXPECT_EQ(whole_text(), "SELECT 1;\nSELECT * FROM orders\nWHERE cond1;");
    // An open list would take Tab to accept its selected proposal. Closing it lets the key reach
    // the snippet and move to the next tab stop.
    gtk_source_completion_hide(completion());
    EXPECT_TRUE(key(GDK_KEY_Tab, GdkModifierType(0), true));
    EXPECT_EQ(selected(), "cond1");
}

TEST_F(Completion, ASnippetWithoutPlaceholdersGoesInWholeAsOneUndoStep) {
    // The full stop separates words, so only "sel_" is the word looked up and replaced, and "x."
    // stays in front of the expansion. The underscore rules out "selall".
    type("x.sel_");
    ASSERT_TRUE(offers(kSnippetRows, Ordered{"sel_lines"}));
    accept(snippet_provider(), "sel_lines");
    EXPECT_EQ(whole_text(), "x.SELECT a,\n       b\nFROM t;");
    gtk_text_buffer_undo(buffer());
    EXPECT_EQ(whole_text(), "x.sel_");
}

TEST_F(Completion, ChangesToTheSnippetListCountFromTheNextPopulation) {
    type("up");
    ASSERT_TRUE(offers(kSnippetRows, Ordered{"upd"}));
    // Index 2 is "upd", the third entry of kSnippets.
    g_list_store_remove(G_LIST_STORE(snippets.get()), 2);
    // The space ends the old word, so this "up" is a new one with a population of its own, which
    // has to see the shortened list.
    type(" up");
    EXPECT_TRUE(offers(kSnippetRows, Ordered{}));
}

TEST_F(Completion, TheCallTipMarksTheArgumentBeingTyped) {
    type("SELECT f");
    // Shift has to be part of the key: the tip opens on "(" only with it held, as the next test
    // shows.
    type("(", SHIFT);
    ASSERT_TRUE(tip_shown());
    // The double spaces come from how the signature is put together again. "a, b, c" is split at
    // the commas into "a", " b" and " c", which keep their leading blanks, and is joined with ",
    // ", giving "a,  b,  c".
    EXPECT_EQ(call_tip_markup(), "int4 f(" + kMark + "a</span>,  b,  c)");
    EXPECT_TRUE(gtk_widget_has_focus(editor())) << "typing goes on in the editor";
    type("x,");
    // One comma typed means the second argument is current. The mark covers the whole piece, its
    // leading blank included.
    EXPECT_EQ(call_tip_markup(), "int4 f(a, " + kMark + " b</span>,  c)");
    type(" y, z,");
    // Three commas have been typed by now, so the position lies beyond the three arguments. The
    // tip stays up with nothing marked.
    EXPECT_EQ(call_tip_markup(), "int4 f(a,  b,  c)");
    type(")", SHIFT);
    EXPECT_FALSE(call_tip_shown());
    EXPECT_EQ(whole_text(), "SELECT f(x, y, z,)");

    // A name with its schema in front has to be found too; area is stored under "public".
    type(" public.area");
    type("(", SHIFT);
    ASSERT_TRUE(tip_shown());
    EXPECT_EQ(call_tip_markup(), "float8 area(" + kMark + "box</span>)");
    // The tip closes on Escape but reports the key as not handled, so the view can still act on
    // it.
    EXPECT_FALSE(key(GDK_KEY_Escape)) << "Escape goes on to the view";
    EXPECT_FALSE(call_tip_shown());

    type(" f");
    type("(", SHIFT);
    ASSERT_TRUE(tip_shown());
    // Losing focus needs another widget that can take it, so the view is moved into a box beside
    // an entry.
    GtkWidget* other = gtk_entry_new();
    gtk_window_set_child(window, nullptr);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g_object_ref(view);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(view));
    g_object_unref(view);
    gtk_box_append(GTK_BOX(box), other);
    gtk_window_set_child(window, box);
    spin_for(50);
    gtk_widget_grab_focus(editor());
    spin_for(20);
    // Opens a tip again after the move, so that the check below starts from one known to be shown.
    type(" f");
    type("(", SHIFT);
    ASSERT_TRUE(tip_shown());
    gtk_widget_grab_focus(other);
    spin_for(40);
    EXPECT_FALSE(call_tip_shown()) << "hidden when the editor loses the focus";
}

TEST_F(Completion, NoCallTipWithoutAMatchingMemberOrWithoutShift) {
    struct Case { const char* before; GdkModifierType state; };
    const Case cases[] = {
        {"SELECT\ncount", SHIFT},   // the callee word holds the line break and finds nothing
        {"SELECT nothing", SHIFT},
        {"SELECT f", GdkModifierType(0)},  // a layout where "(" needs no Shift: an ordinary delimiter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        gtk_text_buffer_set_text(buffer(), "", -1);
        type(c.before);
        type("(", c.state);
        // The bracket goes into the text in each case; only the tip is missing. The last case uses
        // a function that does have a signature, so the absent Shift is the sole difference.
        EXPECT_EQ(whole_text(), std::string(c.before) + "(");
        EXPECT_FALSE(call_tip_shown());
    }
}

TEST_F(Completion, TheViewPutsTypedTextInAndReplacesTheSelection) {
    type("SELECT abc FROM t");
    // A letter, a space and a delimiter each have to replace the selection exactly once. Offsets 7
    // to 10 select "abc", as "SELECT " is seven characters long. For the space the result holds
    // three blanks: the two around the word and the typed one.
    const struct { const char* text; const char* after; } cases[] = {
        {"x", "SELECT x FROM t"},
        {" ", "SELECT   FROM t"},
        {";", "SELECT ; FROM t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        gtk_text_buffer_set_text(buffer(), "SELECT abc FROM t", -1);
        GtkTextIter s, e;
        gtk_text_buffer_get_iter_at_offset(buffer(), &s, 7);
        gtk_text_buffer_get_iter_at_offset(buffer(), &e, 10);
        gtk_text_buffer_select_range(buffer(), &s, &e);
        type(c.text);
        EXPECT_EQ(whole_text(), c.after);
    }
    // Caps Lock or Shift: the letters still go in once.
    gtk_text_buffer_set_text(buffer(), "", -1);
    type("AB", GDK_LOCK_MASK);
    type("CD", SHIFT);
    EXPECT_EQ(whole_text(), "ABCD");
}

TEST_F(Completion, ControlShiftSpaceAsksForCompletionControlSpaceIsNotHandledHere) {
    type("SELECT ");
    // What the typing asked for has been answered, and is closed.
    ASSERT_TRUE(spin_until([&] { return context() && offered(snippet_provider()).size() == 3u; }, kAnswer));
    gtk_source_completion_hide(completion());
    ASSERT_TRUE(spin_until([&] { return !list_shown(); }, kAnswer));
    int shown = 0;
    // The handler writes to the local `shown`, so it has to be disconnected before the test ends.
    // It counts rather than sets a flag, because the shortcut must open the list once and not
    // twice.
    gulong handler = on(completion(), "show", [&shown](GtkSourceCompletion*) { ++shown; });
    EXPECT_TRUE(key(GDK_KEY_space, GdkModifierType(SHIFT | CTRL)));
    EXPECT_TRUE(spin_until([&] { return shown > 0; }, kAnswer));
    g_signal_handler_disconnect(completion(), handler);
    EXPECT_EQ(shown, 1);
    // The shortcut was handled and did not also type a space.
    EXPECT_EQ(whole_text(), "SELECT ");
    // Right after a space the word is empty: no members, the first snippets.
    EXPECT_TRUE(offers(kSnippetRows, Ordered{"selall", "sel_lines", "upd"}));
    EXPECT_TRUE(offered(database()).empty());
    EXPECT_FALSE(key(GDK_KEY_space, CTRL));
}

TEST_F(Completion, SettingsAppliedAgainKeepOneRegistrationAndSwitchingOffRemovesIt) {
    // The settings are applied twice more, once through the signal and once by a direct call. If
    // either added to what is there, the letters would go in more than once or the count of
    // providers below would exceed two.
    g_signal_emit_by_name(setting.get(), "changed");
    corvane_interface_editor_code_view_initialize(view, setting.get());
    type("SELECT ord");
    EXPECT_EQ(whole_text(), "SELECT ord");
    ASSERT_TRUE(spin_until([&] { return context() != nullptr; }, kAnswer));
    auto providers = adopt(gtk_source_completion_context_list_providers(context()));
    int ours = 0;
    for (guint i = 0; i < g_list_model_get_n_items(providers.get()); ++i) {
        auto p = adopt(G_OBJECT(g_list_model_get_item(providers.get(), i)));
        // Other providers, such as the probe, are left out of the count; one database and one
        // snippet provider make 2.
        ours += CORVANE_INTERFACE_EDITOR_IS_DATABASE_PROVIDER(p.get()) || CORVANE_INTERFACE_EDITOR_IS_SNIPPET_PROVIDER(p.get());
    }
    EXPECT_EQ(ours, 2);
    // The four matches for "ord" are orders, order_items, ordinals and ORDER.
    EXPECT_TRUE(spin_until([&] { return offered(database()).size() == 4u; }, kAnswer));

    corvane_brennic_contracts_setting_editor_setting_set_autocompletion(setting.get(), FALSE);
    // The new value is announced through the same signal as at the start of the test, and the view
    // has to take its providers off in response.
    g_signal_emit_by_name(setting.get(), "changed");
    gtk_text_buffer_set_text(buffer(), "", -1);
    type("SELECT f");
    type("(", SHIFT);
    EXPECT_FALSE(call_tip_shown());
    EXPECT_FALSE(key(GDK_KEY_space, GdkModifierType(SHIFT | CTRL)));
    type("x");
    // The context must exist for this to mean anything, since both lookups also give null without
    // one. The probe is still registered, so a population can still take place and show that it
    // ran without the view's providers.
    EXPECT_TRUE(spin_until([&] { return context() && !database() && !snippet_provider(); }, kAnswer));
    EXPECT_EQ(whole_text(), "SELECT f(x");
}


// The list of proposals pops up by itself while the user types, its first proposal selected. Enter
// then starts a new line, after a whole word as after ";": it takes a proposal only once the user
// went into the list; Tab takes the selected one. (Keys as the X server delivers them, through every
// controller on their way.)
TEST_F(Completion, EnterMakesANewLineUnlessTheUserWentIntoTheList) {
    ASSERT_TRUE(real_keys_available(editor()));
    add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_KEYWORD, "SQL", "", "BEGIN");
    // Gives "BEGIN" a longer continuation, so the list has something to propose even once that
    // word is typed in full.
    add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_KEYWORD, "SQL", "", "BEGIN_PARTITION");
    give_keyboard(editor());
    ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(window) && gtk_widget_has_focus(editor()); }));

    type_keys("BEGIN");
    ASSERT_TRUE(spin_until([&] { return list_shown(); }, kAnswer)) << whole_text();
    real_key(GDK_KEY_Return);
    EXPECT_TRUE(spin_until([&] { return whole_text() == "BEGIN\n"; })) << whole_text();
    EXPECT_FALSE(list_shown());

    type_keys("select 1;");
    ASSERT_TRUE(spin_until([&] { return list_shown(); }, kAnswer)) << whole_text();
    real_key(GDK_KEY_Return);
    EXPECT_TRUE(spin_until([&] { return whole_text() == "BEGIN\nselect 1;\n"; })) << whole_text();

    // Into the list with the arrow, then Enter: the proposal replaces the word.
    type_keys("BEGIN_P");
    ASSERT_TRUE(spin_until([&] { return list_shown(); }, kAnswer)) << whole_text();
    // "BEGIN_P" fits a single proposal that is already selected. The arrow therefore changes not
    // which row is chosen but whether the user has gone into the list.
    real_key(GDK_KEY_Down);
    real_key(GDK_KEY_Return);
    EXPECT_TRUE(spin_until([&] { return whole_text() == "BEGIN\nselect 1;\nBEGIN_PARTITION"; })) << whole_text();

    // Tab takes the proposal the list is on, without going into it.
    real_key(GDK_KEY_Return);
    type_keys("BEGIN_PA");
    ASSERT_TRUE(spin_until([&] { return list_shown(); }, kAnswer)) << whole_text();
    real_key(GDK_KEY_Tab);
    // The line break before the last word comes from the Return sent ahead of it: accepting the
    // previous proposal had closed the list, so Enter went to the text.
    EXPECT_TRUE(spin_until([&] { return whole_text() == "BEGIN\nselect 1;\nBEGIN_PARTITION\nBEGIN_PARTITION"; })) << whole_text();
}

namespace {
// Adds nothing to the fixture; it only runs the test below under a suite name of its own.
class OthersWorkKept : public Completion {};
}  // namespace

// A list the user asked for with Ctrl+Space (or Ctrl+Shift+Space) is a choice the user is making:
// Enter takes its selected proposal, also after typing narrowed the list. A list that then pops up
// by itself while typing leaves Enter to the new line again.
TEST_F(OthersWorkKept, EnterTakesTheProposalOfAListTheUserAskedFor) {
    ASSERT_TRUE(real_keys_available(editor()));
    // The only column of a_items in the host, so the expected answer for "b" and for "bo" is
    // exactly this one row.
    add(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_COLUMN, "public", "a_items", "body", "text");
    give_keyboard(editor());
    ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(window) && gtk_widget_has_focus(editor()); }));
    struct Case {
        const char* name;
        GdkModifierType keys;
        const char* narrowing;  // typed into the asked-for list before Enter
    };
    for (const Case& c : {Case{"Ctrl+Space", CTRL, ""}, Case{"Ctrl+Shift+Space", GdkModifierType(CTRL | SHIFT), ""},
                          Case{"Ctrl+Space, then typing", CTRL, "o"}}) {
        SCOPED_TRACE(c.name);
        gtk_text_buffer_set_text(buffer(), "SELECT b FROM a_items", -1);
        GtkTextIter after;
        // Offset 8 is right behind the "b", after the seven characters of "SELECT ", so the word
        // being completed stands in the middle of the statement.
        gtk_text_buffer_get_iter_at_offset(buffer(), &after, 8);
        gtk_text_buffer_place_cursor(buffer(), &after);
        spin_for(40);
        // Setting the text and moving the cursor must not open a list. Otherwise the one seen next
        // could not be put down to the shortcut.
        ASSERT_FALSE(list_shown());
        send_real_key(editor(), GDK_KEY_space, c.keys);
        ASSERT_TRUE(spin_until([&] { return list_shown(); }, kAnswer)) << whole_text();
        type_keys(c.narrowing);
        // Both conditions have to hold before Enter is sent: a list still waiting for its rows has
        // no proposal to take.
        ASSERT_TRUE(spin_until([&] { return list_shown() && offered(database()) == Ordered{"body"}; }, kAnswer)) << whole_text();
        real_key(GDK_KEY_Return);
        EXPECT_TRUE(spin_until([&] { return whole_text() == "SELECT body FROM a_items"; })) << whole_text();
        EXPECT_FALSE(list_shown());
    }

    // The next list pops up by itself: Enter breaks the line there.
    gtk_text_buffer_set_text(buffer(), "", -1);
    // Follows three lists that were asked for, so it also shows that their hold on Enter ended
    // with them. "bod" still fits body, which is why a list appears at all.
    type_keys("SELECT bod");
    ASSERT_TRUE(spin_until([&] { return list_shown(); }, kAnswer)) << whole_text();
    real_key(GDK_KEY_Return);
    EXPECT_TRUE(spin_until([&] { return whole_text() == "SELECT bod\n"; })) << whole_text();
}
