/*
 * Fills list stores, tree stores, list models, string lists and combo boxes through the loader
 * contract's default functions and reads back what they hold. The page under test gives nothing
 * but a connection, a fake one that answers from tables set up in Page, so each expected list can
 * be traced to an entry there. Texts come from a numbered support list or from a column of a
 * query. A fill replaces what the target held and can put an empty entry first. The asynchronous
 * variants need the main loop to run before their result is there.
 */
#include <gtest/gtest.h>
#include <adwaita.h>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "tests/Interface/fake_connection.hpp"
#include "tests/Interface/log_probe.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using test::Cell;
using test::Rows;

// A page that loads its choices through the contract's defaults.
#define TEST_TYPE_LOADER_PAGE (test_loader_page_get_type())
G_DECLARE_FINAL_TYPE(TestLoaderPage, test_loader_page, TEST, LOADER_PAGE, GObject)
struct _TestLoaderPage {
    GObject parent_instance;
    // An owned reference that Page sets right after construction, released in finalize.
    CorvaneBrennicContractsDatabaseIConnection* connection;
};
// The default functions get their connection from this callback, which lends the page's reference
// without adding one.
static void test_loader_page_iface_init(CorvaneInterfaceContractsIMetaLoaderInterface* iface) {
    iface->get_connection = [](CorvaneInterfaceContractsIMetaLoader* self) { return TEST_LOADER_PAGE(self)->connection; };
}
G_DEFINE_FINAL_TYPE_WITH_CODE(TestLoaderPage, test_loader_page, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_IMETA_LOADER, test_loader_page_iface_init))
static void test_loader_page_get_property(GObject* obj, guint, GValue* value, GParamSpec*) {
    g_value_set_object(value, TEST_LOADER_PAGE(obj)->connection);
}
// Lets go of the connection while the instance still exists; chaining up comes last because it
// ends the instance.
static void test_loader_page_finalize(GObject* obj) {
    g_clear_object(&TEST_LOADER_PAGE(obj)->connection);
    G_OBJECT_CLASS(test_loader_page_parent_class)->finalize(obj);
}
// The interface's connection property has to be provided by the class. The getter is assigned
// before the override because GObject does not install a readable property without one.
static void test_loader_page_class_init(TestLoaderPageClass* klass) {
    G_OBJECT_CLASS(klass)->get_property = test_loader_page_get_property;
    G_OBJECT_CLASS(klass)->finalize = test_loader_page_finalize;
    g_object_class_override_property(G_OBJECT_CLASS(klass), 1, "connection");
}
static void test_loader_page_init(TestLoaderPage*) {}

// The combo box, list store and tree store are deprecated in GTK 4, and the contract still fills
// them. The warnings stay off up to the matching end at the bottom.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace {

// The connection keeps a pointer to answers, so answers is declared first: members are destroyed
// in reverse, and the page with its connection goes before the data it reads.
struct Page {
    test::FakeAnswers answers;
    Ref<TestLoaderPage> page = adopt(TEST_LOADER_PAGE(g_object_new(TEST_TYPE_LOADER_PAGE, nullptr)));
    Page() {
        page->connection = test::fake_connection_new(&answers);
        // A leading ## marks a heading: Numeric heads integer and bigint, Text heads text. Flat
        // targets leave headings out, and two-level trees turn them into parent rows without the
        // mark.
        answers.support[7] = {"##Numeric", "integer", "bigint", "##Text", "text"};
        answers.support[36] = {"ASC", "DESC"};
        // The first entry stands before any heading, so a two-level tree has no parent to put it
        // under.
        answers.support[99] = {"loose", "##Group", "inner"};
        // Of these four rows only a and b may reach a target, as null and empty texts are skipped.
        answers.queries["SELECT names"] = Rows{{Cell("a")}, {std::nullopt}, {Cell("")}, {Cell("b")}};
        answers.queries["SELECT nothing"] = Rows{};
        // The group g1 returns after g2 on purpose, to show whether grouping goes by neighbouring
        // rows or by name.
        answers.queries["SELECT groups"] = Rows{{Cell("g1"), Cell("a")}, {Cell("g1"), Cell("b")},
                                               {Cell("g2"), Cell("c")}, {Cell("g1"), Cell("d")}};
        // An empty group in the first column is the query's way to ask for a row without a parent.
        answers.queries["SELECT loose groups"] = Rows{{Cell(""), Cell("top")}, {Cell("g"), Cell("x")}};
        answers.failures["SELECT broken"] = -2;
    }
    CorvaneInterfaceContractsIMetaLoader* self() { return CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(page.get()); }
};

// Collects the texts of column 0 from the rows directly under parent, or from the top level when
// parent is null. An empty level gives an empty vector, since the first call already returns
// false. CString takes over the copy that gtk_tree_model_get allocates.
std::vector<std::string> rows_of(GtkTreeModel* model, GtkTreeIter* parent = nullptr) {
    std::vector<std::string> out;
    GtkTreeIter it;
    for (bool ok = gtk_tree_model_iter_children(model, &it, parent); ok; ok = gtk_tree_model_iter_next(model, &it)) {
        CString text;
        gtk_tree_model_get(model, &it, 0, text.out(), -1);
        out.push_back(text.get());
    }
    return out;
}

// "heading{child,child}" per top-level row.
std::string tree_of(GtkTreeModel* model) {
    std::string out;
    GtkTreeIter it;
    for (bool ok = gtk_tree_model_iter_children(model, &it, nullptr); ok; ok = gtk_tree_model_iter_next(model, &it)) {
        CString text;
        gtk_tree_model_get(model, &it, 0, text.out(), -1);
        out += std::string(text.get());
        // Reads one level below the top and no deeper, which is as far as the fills go. A row
        // without children gets no braces.
        auto children = rows_of(model, &it);
        if (!children.empty()) {
            out += "{";
            for (size_t i = 0; i < children.size(); i++) out += (i ? "," : "") + children[i];
            out += "}";
        }
        // Ends every top-level row, the last one too, so two plain rows read "ASC DESC ". An empty
        // entry at the start shows as a leading space.
        out += " ";
    }
    return out;
}

std::vector<std::string> strings_of(GListModel* model) {
    std::vector<std::string> out;
    for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
        // g_list_model_get_item returns a new reference, which adopt releases at the end of each
        // turn.
        auto item = adopt(GTK_STRING_OBJECT(g_list_model_get_item(model, i)));
        out.push_back(gtk_string_object_get_string(item.get()));
    }
    return out;
}

// A GtkComboBoxText keeps its visible text in column 0 of its model, the column rows_of reads.
std::vector<std::string> combo_of(GtkComboBoxText* combo) {
    return rows_of(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)));
}

using V = std::vector<std::string>;

}  // namespace

TEST(IMetaLoader, InspectorListsSkipHeadingsInFlatTargets) {
    Page p;
    auto list = adopt(gtk_list_store_new(1, G_TYPE_STRING));
    // A row from before the fill: it must be gone afterwards, which shows that a fill replaces and
    // does not append.
    gtk_list_store_insert_with_values(list.get(), nullptr, -1, 0, "stale", -1);
    corvane_interface_contracts_imeta_loader_fill_list_store_with_type(p.self(), list.get(), 7, FALSE);
    EXPECT_EQ(rows_of(GTK_TREE_MODEL(list.get())), (V{"integer", "bigint", "text"}));
    // Filling the same list again gives four rows and not seven, the three entries behind the
    // optional empty one.
    corvane_interface_contracts_imeta_loader_fill_list_store_with_type(p.self(), list.get(), 7, TRUE);
    EXPECT_EQ(rows_of(GTK_TREE_MODEL(list.get())), (V{"", "integer", "bigint", "text"}));

    auto tree = adopt(gtk_tree_store_new(1, G_TYPE_STRING));
    corvane_interface_contracts_imeta_loader_fill_tree_store_with_type(p.self(), tree.get(), 36, FALSE);
    EXPECT_EQ(tree_of(GTK_TREE_MODEL(tree.get())), "ASC DESC ");

    auto store = adopt(g_list_store_new(GTK_TYPE_STRING_OBJECT));
    corvane_interface_contracts_imeta_loader_fill_list_model_with_type(p.self(), store.get(), 7, TRUE);
    EXPECT_EQ(strings_of(G_LIST_MODEL(store.get())), (V{"", "integer", "bigint", "text"}));

    auto strings = adopt(gtk_string_list_new(nullptr));
    gtk_string_list_append(strings.get(), "stale");
    corvane_interface_contracts_imeta_loader_fill_text_model_with_type(p.self(), strings.get(), 36, FALSE);
    EXPECT_EQ(strings_of(G_LIST_MODEL(strings.get())), (V{"ASC", "DESC"}));

    // A new widget has a floating reference and no parent takes it here, so the test claims it and
    // releases it at the end.
    GtkWidget* combo = g_object_ref_sink(gtk_combo_box_text_new());
    corvane_interface_contracts_imeta_loader_fill_combo_with_type(p.self(), GTK_COMBO_BOX_TEXT(combo), 36, TRUE);
    EXPECT_EQ(combo_of(GTK_COMBO_BOX_TEXT(combo)), (V{"", "ASC", "DESC"}));
    // Choosing by id works only if the fill gave each entry its text as id. The index is 2 because
    // the empty entry takes 0 and ASC takes 1.
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), "DESC");
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), 2);

    // An unknown code leaves only the optional empty entry.
    corvane_interface_contracts_imeta_loader_fill_combo_with_type(p.self(), GTK_COMBO_BOX_TEXT(combo), 1234, TRUE);
    EXPECT_EQ(combo_of(GTK_COMBO_BOX_TEXT(combo)), (V{""}));
    g_object_unref(combo);
}

TEST(IMetaLoader, TwoLevelTreesFromHeadingsAndFromTwoColumns) {
    Page p;
    auto tree = adopt(gtk_tree_store_new(1, G_TYPE_STRING));
    auto* model = GTK_TREE_MODEL(tree.get());
    corvane_interface_contracts_imeta_loader_fill_tree_store_with_level_type(p.self(), tree.get(), 7, FALSE);
    EXPECT_EQ(tree_of(model), "Numeric{integer,bigint} Text{text} ");
    corvane_interface_contracts_imeta_loader_fill_tree_store_with_level_type(p.self(), tree.get(), 7, TRUE);
    // The empty entry is a top-level row of its own, not a child of the first heading.
    EXPECT_EQ(tree_of(model), " Numeric{integer,bigint} Text{text} ");
    corvane_interface_contracts_imeta_loader_fill_tree_store_with_level_type(p.self(), tree.get(), 99, FALSE);
    // The row without a heading stays at the top level, and only inner goes under Group.
    EXPECT_EQ(tree_of(model), "loose Group{inner} ");

    Error error;
    // The two numbers are the columns: 0 holds the parent's text and 1 the child's.
    corvane_interface_contracts_imeta_loader_fill_tree_store_with_level_sql(p.self(), tree.get(), "SELECT groups", 0, 1,
                                                                            FALSE, error.out());
    EXPECT_FALSE(error);
    // A new parent starts whenever the group differs from the row before, so g1 appears twice. A
    // query that wants one parent per group has to return its rows in group order.
    EXPECT_EQ(tree_of(model), "g1{a,b} g2{c} g1{d} ");
    corvane_interface_contracts_imeta_loader_fill_tree_store_with_level_sql(p.self(), tree.get(), "SELECT loose groups",
                                                                            0, 1, FALSE, error.out());
    // The row with the empty group puts its second column at the top level, and no nameless parent
    // is made for it.
    EXPECT_EQ(tree_of(model), "top g{x} ");
}

TEST(IMetaLoader, QueryColumnsSkipNullAndEmptyTexts) {
    Page p;
    Error error;
    auto list = adopt(gtk_list_store_new(1, G_TYPE_STRING));
    corvane_interface_contracts_imeta_loader_fill_list_store_with_sql(p.self(), list.get(), "SELECT names", 0, FALSE,
                                                                      error.out());
    EXPECT_FALSE(error);
    EXPECT_EQ(rows_of(GTK_TREE_MODEL(list.get())), (V{"a", "b"}));
    auto tree = adopt(gtk_tree_store_new(1, G_TYPE_STRING));
    corvane_interface_contracts_imeta_loader_fill_tree_store_with_sql(p.self(), tree.get(), "SELECT names", 0, TRUE,
                                                                      error.out());
    EXPECT_EQ(tree_of(GTK_TREE_MODEL(tree.get())), " a b ");
    auto store = adopt(g_list_store_new(GTK_TYPE_STRING_OBJECT));
    corvane_interface_contracts_imeta_loader_fill_list_model_with_sql(p.self(), store.get(), "SELECT names", 0, FALSE,
                                                                      error.out());
    EXPECT_EQ(strings_of(G_LIST_MODEL(store.get())), (V{"a", "b"}));
    auto strings = adopt(gtk_string_list_new(nullptr));
    corvane_interface_contracts_imeta_loader_fill_text_model_with_sql(p.self(), strings.get(), "SELECT names", 0, FALSE,
                                                                      error.out());
    EXPECT_EQ(strings_of(G_LIST_MODEL(strings.get())), (V{"a", "b"}));
    // A column the result does not have gives nothing, not a fault.
    corvane_interface_contracts_imeta_loader_fill_text_model_with_sql(p.self(), strings.get(), "SELECT names", 5, TRUE,
                                                                      error.out());
    // The strings of the fill before are gone as well, so the target is cleared even when the
    // column does not exist.
    EXPECT_EQ(strings_of(G_LIST_MODEL(strings.get())), (V{""}));
    // None of the fills so far went through the asynchronous path of the connection.
    EXPECT_EQ(p.answers.async_calls, 0);

    // No rows: only the optional empty entry.
    corvane_interface_contracts_imeta_loader_fill_list_store_with_sql(p.self(), list.get(), "SELECT nothing", 0, TRUE,
                                                                      error.out());
    EXPECT_FALSE(error);
    EXPECT_EQ(rows_of(GTK_TREE_MODEL(list.get())), (V{""}));

    // A failing query: the error reaches the caller, the target keeps the common start.
    corvane_interface_contracts_imeta_loader_fill_list_store_with_sql(p.self(), list.get(), "SELECT broken", 0, TRUE,
                                                                      error.out());
    ASSERT_TRUE(error);
    // The code is the one Page set for this query, passed on unchanged.
    EXPECT_EQ(error->code, -2);
    EXPECT_EQ(rows_of(GTK_TREE_MODEL(list.get())), (V{""}));
}

TEST(IMetaLoader, AsynchronousFillsEmptyAtOnceAndFillOnTheAnswer) {
    Page p;
    auto list = adopt(gtk_list_store_new(1, G_TYPE_STRING));
    gtk_list_store_insert_with_values(list.get(), nullptr, -1, 0, "stale", -1);
    // The callback writes here through a plain pointer, so each call has to finish before the
    // struct is reset or goes out of scope.
    struct Done { bool done = false; Error error; } done;
    // Captures nothing, so that it converts to a plain C callback; its state comes through data
    // instead. The flag is set last, after the finish call has stored the error that the waiting
    // test reads.
    auto finish = [](GObject* src, GAsyncResult* res, gpointer data) {
        auto* d = static_cast<Done*>(data);
        corvane_interface_contracts_imeta_loader_fill_list_store_with_sql_finish(
            CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(src), res, d->error.out());
        d->done = true;
    };
    corvane_interface_contracts_imeta_loader_fill_list_store_with_sql_async(p.self(), list.get(), "SELECT names", 0, TRUE,
                                                                            finish, &done);
    EXPECT_EQ(rows_of(GTK_TREE_MODEL(list.get())), (V{""}));  // emptied at the call
    ASSERT_TRUE(test::spin_until([&] { return done.done; }));
    EXPECT_FALSE(done.error);
    // The answer's texts go behind the empty entry that was put in at the call, so that entry is
    // not added twice.
    EXPECT_EQ(rows_of(GTK_TREE_MODEL(list.get())), (V{"", "a", "b"}));
    EXPECT_EQ(p.answers.async_calls, 1);
    // Proves that the fill waited on the main loop and did not block in a synchronous query.
    EXPECT_EQ(p.answers.sync_calls, 0);

    // Without the reset the flag from the call before would end the next wait at once, and the
    // checks would run before the answer.
    done = {};
    corvane_interface_contracts_imeta_loader_fill_list_store_with_sql_async(p.self(), list.get(), "SELECT nothing", 0,
                                                                            FALSE, finish, &done);
    ASSERT_TRUE(test::spin_until([&] { return done.done; }));
    EXPECT_FALSE(done.error);
    // The list held three entries from the first fill. No rows and no empty entry leave it with
    // nothing.
    EXPECT_TRUE(rows_of(GTK_TREE_MODEL(list.get())).empty());

    done = {};
    corvane_interface_contracts_imeta_loader_fill_list_store_with_sql_async(p.self(), list.get(), "SELECT broken", 0,
                                                                            FALSE, finish, &done);
    ASSERT_TRUE(test::spin_until([&] { return done.done; }));
    ASSERT_TRUE(done.error);
    // The connection's own message, without the words the combo fills put around it for the user.
    EXPECT_STREQ(done.error->message, "boom");

    auto strings = adopt(gtk_string_list_new(nullptr));
    // A flag is enough here, as the finish call is given null in place of an error and only the
    // end of the fill is awaited.
    bool text_done = false;
    corvane_interface_contracts_imeta_loader_fill_text_model_with_sql_async(p.self(), strings.get(), "SELECT names", 0,
        FALSE, [](GObject* src, GAsyncResult* res, gpointer data) {
            corvane_interface_contracts_imeta_loader_fill_text_model_with_sql_finish(
                CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(src), res, nullptr);
            *static_cast<bool*>(data) = true;
        }, &text_done);
    ASSERT_TRUE(test::spin_until([&] { return text_done; }));
    EXPECT_EQ(strings_of(G_LIST_MODEL(strings.get())), (V{"a", "b"}));
}

// The combo fills have no error parameter. A failing query is logged and shown in an alert over
// the combo's window instead, which is why this test needs a real, presented window.
TEST(IMetaLoader, ComboFillsShowQueryErrorsToTheUser) {
    Page p;
    GtkWidget* window = gtk_window_new();
    // No reference is claimed this time: the window takes the floating one and owns the combo from
    // then on.
    GtkWidget* combo = gtk_combo_box_text_new();
    gtk_window_set_child(GTK_WINDOW(window), combo);
    gtk_window_present(GTK_WINDOW(window));

    corvane_interface_contracts_imeta_loader_fill_combo_with_sql(p.self(), GTK_COMBO_BOX_TEXT(combo), "SELECT names", 0,
                                                                 FALSE);
    EXPECT_EQ(combo_of(GTK_COMBO_BOX_TEXT(combo)), (V{"a", "b"}));

    // Waits for the alert, checks its text and parent, closes it and waits until it is gone. The
    // last wait matters because this runs twice, and an alert left from the first time would
    // satisfy the second.
    auto expect_alert = [&] {
        GtkWidget* alert = nullptr;
        EXPECT_TRUE(test::spin_until([&] {
            auto list = test::visible_windows(ADW_TYPE_MESSAGE_DIALOG);
            alert = list.empty() ? nullptr : GTK_WIDGET(list.front());
            return alert != nullptr;
        }));
        // The failure is already recorded, and the calls below need a real dialog.
        if (!alert) return;
        // The connection's message is boom; the fill puts the lead-in before it and the full stop
        // after it.
        EXPECT_STREQ(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(alert)), "Failed to fill the list: boom.");
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(alert)), GTK_WINDOW(window));
        gtk_window_close(GTK_WINDOW(alert));
        EXPECT_TRUE(test::spin_until([] { return test::visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); }));
    };
    // Set up before the failing fill, so that the message it logs can be caught.
    test::MainLogProbe log;
    corvane_interface_contracts_imeta_loader_fill_combo_with_sql(p.self(), GTK_COMBO_BOX_TEXT(combo), "SELECT broken", 0,
                                                                 TRUE);
    EXPECT_EQ(combo_of(GTK_COMBO_BOX_TEXT(combo)), (V{""}));
    EXPECT_TRUE(log.has("Failed to fill the list: boom.")) << log.lines();
    expect_alert();

    bool done = false;
    corvane_interface_contracts_imeta_loader_fill_combo_with_sql_async(p.self(), GTK_COMBO_BOX_TEXT(combo),
        "SELECT broken", 0, FALSE, [](GObject* src, GAsyncResult* res, gpointer data) {
            corvane_interface_contracts_imeta_loader_fill_combo_with_sql_finish(
                CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(src), res);
            *static_cast<bool*>(data) = true;
        }, &done);
    ASSERT_TRUE(test::spin_until([&] { return done; }));
    // The empty entry from the fill before has gone too, since this one was asked for none.
    EXPECT_TRUE(combo_of(GTK_COMBO_BOX_TEXT(combo)).empty());
    expect_alert();
    // Destroys the combo with it, so the combo needs no release of its own.
    gtk_window_destroy(GTK_WINDOW(window));
}

G_GNUC_END_IGNORE_DEPRECATIONS
