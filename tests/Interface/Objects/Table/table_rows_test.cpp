// The table pages' contract: the row commands by kind, the ordinals of column pages and the table
// clipboard document with its paste.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_rule.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/row_selection.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "Interface/Objects/Table/table_rows.hpp"
#include "tests/support/hostile_files.hpp"

using namespace corvane;
namespace rows = corvane::ui::table_rows;

// ---- a list of rows of one kind, as a table page holds them ----------------------------------------

G_BEGIN_DECLS
#define TEST_TYPE_ROWS_PAGE (test_rows_page_get_type())
G_DECLARE_FINAL_TYPE(TestRowsPage, test_rows_page, TEST, ROWS_PAGE, GObject)
G_END_DECLS
struct _TestRowsPage {
    GObject parent_instance;
    // Owned by the page and released in finalize. It in turn holds the list store, so one pointer
    // gives the row commands both the rows and what is selected.
    GtkMultiSelection* selection;
    // Starts as zero, since GObject clears instance memory. Page sets it right after construction,
    // before a command can ask for it.
    CorvaneProvidersContractsDBObject kind;
};
static void test_rows_page_list_init(CorvaneInterfaceContractsIListActionsInterface* iface) {
    // Hands out the page's own pointer without a new reference, so the result is valid while the
    // page lives.
    iface->get_model = [](CorvaneInterfaceContractsIListActions* self) { return TEST_ROWS_PAGE(self)->selection; };
}
static void test_rows_page_table_init(CorvaneInterfaceObjectsITablePageInterface* iface) {
    iface->get_meta_type = [](CorvaneInterfaceObjectsITablePage* self) { return TEST_ROWS_PAGE(self)->kind; };
}
G_DEFINE_FINAL_TYPE_WITH_CODE(TestRowsPage, test_rows_page, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, test_rows_page_list_init)
    G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_ITABLE_PAGE, test_rows_page_table_init))
static void test_rows_page_finalize(GObject* obj) {
    g_clear_object(&TEST_ROWS_PAGE(obj)->selection);
    // Chaining up comes last because the parent's finalize ends the life of the instance whose
    // field is cleared above.
    G_OBJECT_CLASS(test_rows_page_parent_class)->finalize(obj);
}
// Leaves the value at its type's default, so reading "model" or "meta-type" as a property tells
// nothing here. The real answers come from the interface functions set above.
static void test_rows_page_get_property(GObject*, guint, GValue*, GParamSpec*) {}
static void test_rows_page_class_init(TestRowsPageClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = test_rows_page_finalize;
    // Has to be set before the overrides below, because GObject refuses to install a readable
    // property on a class that has no getter.
    G_OBJECT_CLASS(klass)->get_property = test_rows_page_get_property;
    // A class that implements an interface must supply the properties the interface declares. The
    // ids 1 and 2 only need to be nonzero and distinct, as the getter ignores them.
    g_object_class_override_property(G_OBJECT_CLASS(klass), 1, "model");
    g_object_class_override_property(G_OBJECT_CLASS(klass), 2, "meta-type");
}
static void test_rows_page_init(TestRowsPage*) {}

namespace {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Kind = CorvaneProvidersContractsDBObject;
constexpr Kind kColumn = CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_COLUMN;
constexpr Kind kCheck = CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CHECK;

// Wraps a rows page with short readers, so a test can state its expectations as plain lists.
// `page` holds the reference that keeps everything alive: the page owns the selection and the
// selection owns the store. `store` is a borrowed pointer and must not be used after `page` is
// gone.
struct Page {
    Ref<TestRowsPage> page;
    GListStore* store;
    explicit Page(Kind kind, guint columns = 0) {
        page = adopt(TEST_ROWS_PAGE(g_object_new(TEST_TYPE_ROWS_PAGE, nullptr)));
        page->kind = kind;
        // A kind without a row type gives G_TYPE_INVALID, which a list store cannot be made with.
        // The store then falls back to plain objects, so a page of such a kind can still be built
        // and tested.
        GType type = rows::row_type(kind);
        store = g_list_store_new(type == G_TYPE_INVALID ? G_TYPE_OBJECT : type);
        page->selection = gtk_multi_selection_new(G_LIST_MODEL(store));  // takes the store
        for (guint i = 0; i < columns; i++) {
            std::string n = "c" + std::to_string(i);
            auto c = adopt(corvane_brennic_meta_model_meta_column_new_with_type(n.c_str(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32,
                                                                               "integer"));
            // Ordinals count from 1 while positions and names count from 0: the row at position 2
            // is "c2" with ordinal 3.
            corvane_brennic_meta_model_meta_column_set_ordinal(c.get(), guint16(i + 1));
            // The store takes its own reference, so `c` may let go of the column at the end of
            // each round.
            g_list_store_append(store, c.get());
        }
    }
    CorvaneInterfaceObjectsITablePage* table_page() const { return CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(page.get()); }
    GtkSelectionModel* selection() const { return GTK_SELECTION_MODEL(page->selection); }
    guint size() const { return g_list_model_get_n_items(G_LIST_MODEL(store)); }
    void select(const std::vector<guint>& positions) const { corvane::ui::select_exactly(selection(), positions); }
    std::vector<guint> selected() const { return corvane::ui::selected_positions(selection()); }
    // The list model returns a new reference, which adopt takes over without adding another. A
    // position past the end gives null.
    Ref<GObject> at(guint i) const { return adopt(static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(store), i))); }
    // The temporary reference from at() lasts until the end of the full expression, so the name is
    // copied into the string before the row is let go.
    std::string name(guint i) const { return corvane_brennic_meta_model_meta_object_get_name(MO(at(i).get())); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (guint i = 0; i < size(); i++) out.push_back(name(i));
        return out;
    }
    // Only for pages of columns, since each row is cast to a column.
    std::vector<int> ordinals() const {
        std::vector<int> out;
        for (guint i = 0; i < size(); i++)
            out.push_back(corvane_brennic_meta_model_meta_column_get_ordinal(CORVANE_BRENNIC_META_MODEL_META_COLUMN(at(i).get())));
        return out;
    }
    CorvaneProvidersContractsDataVersion version(guint i) const { return corvane_brennic_meta_model_meta_object_get_version(MO(at(i).get())); }
};

// A document of `count` columns named p0, p1 ... with ordinals 40, 41 ...
std::string columns_document(guint count) {
    Page source(kColumn);
    std::vector<guint> all;
    for (guint i = 0; i < count; i++) {
        std::string n = "p" + std::to_string(i);
        auto c = adopt(corvane_brennic_meta_model_meta_column_new_with_type(n.c_str(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "text"));
        // Far from the 1, 2, 3 ... of a Page's own rows, so a test can tell a renumbered column
        // from one that kept its ordinal.
        corvane_brennic_meta_model_meta_column_set_ordinal(c.get(), guint16(40 + i));
        g_list_store_append(source.store, c.get());
        all.push_back(i);
    }
    // The document is finished text before `source` and its rows are released on return.
    return rows::clipboard_document(kColumn, G_LIST_MODEL(source.store), all);
}

}  // namespace

TEST(TableRows, ClipboardDocumentNamesTheKindAndKeepsRowOrder) {
    Page page(kColumn, 7);
    // Given out of order on purpose of the check below: the positions come back as a set of rows
    // in the list, and the document must read c1, c3, c5.
    page.select({5, 1, 3});
    std::string text = rows::clipboard_document(kColumn, G_LIST_MODEL(page.store), page.selected());
    // rfind from position 0 only matches at the start, so this is a prefix test. It fixes the
    // layout up to the first quote of the first row and leaves open which member a row begins
    // with.
    EXPECT_EQ(text.rfind("{\n  \"column\" : [\n    {\n      \"", 0), 0u) << text;
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), text.c_str(), -1, nullptr));
    // Borrowed from the parser, as is the array below, so `parser` must stay in scope until the
    // last read.
    JsonObject* root = json_node_get_object(json_parser_get_root(parser.get()));
    EXPECT_EQ(json_object_get_size(root), 1u);
    JsonArray* array = json_object_get_array_member(root, "column");
    // Stops the test here when the length is wrong, because the loop below reads elements by
    // index.
    ASSERT_EQ(json_array_get_length(array), 3u);
    const char* expected[] = {"c1", "c3", "c5"};
    for (guint i = 0; i < 3; i++)
        EXPECT_STREQ(json_object_get_string_member(json_array_get_object_element(array, i), "name"), expected[i]);

    // Nothing selected: the document still comes, with an empty array; other kinds use their nick.
    EXPECT_EQ(rows::clipboard_document(kCheck, G_LIST_MODEL(page.store), {}), "{\n  \"check\" : []\n}");
    EXPECT_EQ(rows::nick(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FOREIGN), "foreign");
}

TEST(TableRows, PasteOfAnotherKindAddsNothing) {
    Page checks(kCheck);
    auto check = adopt(corvane_brennic_meta_model_meta_check_new());
    corvane_brennic_meta_model_meta_check_set_check(check.get(), "a > 0");
    g_list_store_append(checks.store, check.get());
    // A well-formed document of one check. It is refused further down for its kind alone, not for
    // its form.
    std::string text = rows::clipboard_document(kCheck, G_LIST_MODEL(checks.store), {0});

    Page columns(kColumn, 3);
    // In order: another kind, no JSON at all, a root that is an array, an object without members,
    // and an object with two. The last one is refused although it has a "column" member, so
    // exactly one member of the right name is needed.
    const std::string texts[] = {text, "not json", "[1, 2]", "{}", "{\"check\": [], \"column\": []}"};
    // Matched to the texts by index. The null entry stands for the text that does not parse: an
    // error must come, but its wording is left open.
    const char* messages[] = {"Data type not match", nullptr, "Data type not match", "Data type not match", "Data type not match"};
    for (size_t i = 0; i < G_N_ELEMENTS(texts); i++) {
        // A fresh error for each text, since GLib expects an empty error location on every call.
        Error error;
        EXPECT_EQ(rows::paste_document(kColumn, columns.store, columns.selection(), texts[i].c_str(), error.out()), 0u) << texts[i];
        // Must hold before the message is read, as the lines below go through the error.
        ASSERT_TRUE(error) << texts[i];
        if (messages[i]) {
            EXPECT_STREQ(error->message, messages[i]);
            EXPECT_EQ(error->domain, g_quark_from_string("Corvane"));
            EXPECT_EQ(error->code, -1);
        }
        EXPECT_EQ(columns.size(), 3u);
    }
}

// Pasted text is outside text: deep nesting, hidden behind quotes or comments, is refused before
// json-glib reads it, and documents of the wrong shape add nothing.
TEST(TableRows, HostilePastedTextsAddNothing) {
    // One page serves all the cases, so a row slipped in by one of them would also show in the
    // size checks that follow it.
    Page columns(kColumn, 3);
    for (const auto& c : test::hostile_cases()) {
        if (!test::hostile_is_readable(c.kind)) continue;
        SCOPED_TRACE(c.name);
        const std::string text = test::hostile_text(c.kind);
        Error error;
        EXPECT_EQ(rows::paste_document(kColumn, columns.store, columns.selection(), text.c_str(), error.out()), 0u);
        EXPECT_TRUE(error);
        if (test::hostile_is_deep(c.kind)) {
            // The word in the message shows that the nesting check refused the text, and not some
            // later failure that would also give an error and no rows.
            EXPECT_NE(std::string(error->message).find("nests"), std::string::npos) << error->message;
        }
        EXPECT_EQ(columns.size(), 3u);
    }
    // A wrong shape under the right name: rows that are no objects are skipped.
    Error error;
    // A number, a string, null and an array: four elements, none an object, so the count is 0.
    // Whether an error is set is not checked for this text.
    EXPECT_EQ(rows::paste_document(kColumn, columns.store, columns.selection(), "{\"column\": [1, \"x\", null, [[]]]}", error.out()), 0u);
    EXPECT_EQ(columns.size(), 3u);
}

TEST(TableRows, PasteAfterTheHighestSelectedRowRenumbersFromIt) {
    Page page(kColumn, 8);
    // Paste goes by the highest selected row, 4, so the new rows take positions 5 and 6 and c5
    // moves to 7.
    page.select({2, 4});
    Error error;
    EXPECT_EQ(rows::paste_document(kColumn, page.store, page.selection(), columns_document(2).c_str(), error.out()), 2u);
    ASSERT_FALSE(error);
    EXPECT_EQ(page.names(), (std::vector<std::string>{"c0", "c1", "c2", "c3", "c4", "p0", "p1", "c5", "c6", "c7"}));
    // Numbering goes on from c4, whose ordinal is 5: p0 and p1 become 6 and 7 in place of their 40
    // and 41, and c5 to c7 shift from 6, 7, 8 to 8, 9, 10.
    EXPECT_EQ(page.ordinals(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Pasted rows count as new to the server, whatever they were where they were copied. The row
    // in front of them keeps its initial state.
    EXPECT_EQ(page.version(5), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    EXPECT_EQ(page.version(6), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    EXPECT_EQ(page.version(4), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INITIAL);
}

TEST(TableRows, PasteWithoutSelectionAppendsAndContinuesTheOrdinals) {
    Page page(kColumn, 3);
    // The error location may be null when the caller only wants the count.
    EXPECT_EQ(rows::paste_document(kColumn, page.store, page.selection(), columns_document(2).c_str(), nullptr), 2u);
    EXPECT_EQ(page.names(), (std::vector<std::string>{"c0", "c1", "c2", "p0", "p1"}));
    // The last row has ordinal 3, so the pasted columns get 4 and 5.
    EXPECT_EQ(page.ordinals(), (std::vector<int>{1, 2, 3, 4, 5}));

    // Into an empty list the columns keep the ordinals they carried.
    Page empty(kColumn);
    EXPECT_EQ(rows::paste_document(kColumn, empty.store, empty.selection(), columns_document(2).c_str(), nullptr), 2u);
    // There is no row in front to count from, so 40 and 41 stay.
    EXPECT_EQ(empty.ordinals(), (std::vector<int>{40, 41}));
}

TEST(TableRows, SkippedElementsLeaveNoGap) {
    Page page(kColumn, 3);
    page.select({0});
    // The first bracket in this text opens the array of rows, as only the kind's name stands
    // before it. Replacing it puts extra elements ahead of the real ones.
    std::string text = columns_document(2);
    // A number in front of the two rows: it makes no column and is skipped.
    text.replace(text.find('['), 1, "[ 7,");
    Error error;
    // The count tells rows added, not elements read: three elements, two rows.
    EXPECT_EQ(rows::paste_document(kColumn, page.store, page.selection(), text.c_str(), error.out()), 2u);
    ASSERT_FALSE(error) << error->message;
    // Positions also advance only for rows added, so p0 lands directly after c0 at 1 and p1 at 2.
    EXPECT_EQ(page.names(), (std::vector<std::string>{"c0", "p0", "p1", "c1", "c2"}));

    // The last row selected: the rows land at the end, not beyond it.
    page.select({4});
    text = columns_document(1);
    text.replace(text.find('['), 1, "[ \"x\", null,");
    EXPECT_EQ(rows::paste_document(kColumn, page.store, page.selection(), text.c_str(), nullptr), 1u);
    // Five rows with the last selected put the new row at 5. Counting the two skipped elements as
    // well would give 7, past the end of the list.
    EXPECT_EQ(page.name(5), "p0");
}

TEST(TableRows, InsertGoesAfterTheLowestSelectedRow) {
    Page page(kColumn, 9);
    // Insert goes by the lowest selected row, unlike paste and clone, which go by the highest. The
    // new row lands at 4 and c4 moves to 5.
    page.select({3, 7});
    corvane_interface_objects_itable_page_row_new_and_insert(page.table_page());
    ASSERT_EQ(page.size(), 10u);
    EXPECT_EQ(page.name(4), "");
    EXPECT_EQ(page.version(4), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    // The selection moves to the new row alone; rows 3 and 7 are no longer selected.
    EXPECT_EQ(page.selected(), std::vector<guint>{4});
    // The new row takes ordinal 5 and the rows from c4 on each go up by one, so the sequence has
    // no gap or duplicate.
    EXPECT_EQ(page.ordinals(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(page.name(5), "c4");

    // Nothing selected: nothing happens.
    page.select({});
    corvane_interface_objects_itable_page_row_new_and_insert(page.table_page());
    EXPECT_EQ(page.size(), 10u);
}

TEST(TableRows, AppendCloneAndFocusNext) {
    Page page(kColumn, 3);
    corvane_interface_objects_itable_page_row_new_and_append(page.table_page());
    EXPECT_EQ(page.size(), 4u);
    EXPECT_EQ(page.ordinals().back(), 4);
    // The appended row becomes the selection, which the focus step below relies on: it starts from
    // the last row.
    EXPECT_EQ(page.selected(), std::vector<guint>{3});

    // Focus next on the last row appends a row and selects it.
    EXPECT_EQ(corvane_interface_objects_itable_page_row_focus_next(page.table_page()), 4);
    EXPECT_EQ(page.size(), 5u);
    EXPECT_EQ(page.selected(), std::vector<guint>{4});
    // With a row below the selected one, the command returns that row's position and the list does
    // not grow.
    page.select({1});
    EXPECT_EQ(corvane_interface_objects_itable_page_row_focus_next(page.table_page()), 2);
    EXPECT_EQ(page.size(), 5u);
    // Focus next needs exactly one selected row. Two rows, or none, give -1.
    page.select({1, 2});
    EXPECT_EQ(corvane_interface_objects_itable_page_row_focus_next(page.table_page()), -1);
    page.select({});
    EXPECT_EQ(corvane_interface_objects_itable_page_row_focus_next(page.table_page()), -1);

    // Clones follow the highest selected row in the order of their sources.
    page.select({0, 2});
    corvane_interface_objects_itable_page_row_new_and_clone(page.table_page());
    // The sources c0 and c2 are not adjacent, but their clones are, at 3 and 4. The two unnamed
    // rows appended earlier move to 5 and 6.
    EXPECT_EQ(page.names(), (std::vector<std::string>{"c0", "c1", "c2", "c0", "c2", "", ""}));
    EXPECT_EQ(page.ordinals(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(page.version(3), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    // Unlike insert and append, clone leaves the selection on the sources.
    EXPECT_EQ(page.selected(), (std::vector<guint>{0, 2}));
    // The clone is an object of its own, so an edit to it does not reach the row it came from.
    EXPECT_NE(page.at(3).get(), page.at(0).get());
}

TEST(TableRows, KindsOutsideTheEightChangeNothing) {
    // A table is not a kind of row within a table, so the store holds plain objects and the
    // commands must leave it empty.
    Page page(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE);
    corvane_interface_objects_itable_page_row_new_and_append(page.table_page());
    EXPECT_EQ(page.size(), 0u);
    EXPECT_EQ(corvane_interface_objects_itable_page_row_focus_next(page.table_page()), -1);
    EXPECT_EQ(rows::row_type(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_RULE), CORVANE_BRENNIC_META_MODEL_TYPE_META_RULE);
    auto rule = adopt(rows::new_row(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_RULE));
    // Checked first because the next line casts the row to a meta object.
    ASSERT_TRUE(CORVANE_BRENNIC_META_MODEL_IS_META_RULE(rule.get()));
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_get_version(MO(rule.get())), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
}

TEST(TableRows, TypeModelGroupsTheInspectorsTypes) {
    Page page(kColumn);
    // The connection is created but not opened here, so the types are filled in without a server.
    auto connection = adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
    // GtkTreeStore and its functions are deprecated in GTK 4. The warnings are silenced up to the
    // matching end macro, which must stay paired with this one.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    auto model = adopt(gtk_tree_store_new(1, G_TYPE_STRING));
    // A row present beforehand: it must still come first afterwards, which shows that filling adds
    // to the model and does not clear it.
    gtk_tree_store_insert_with_values(model.get(), nullptr, nullptr, -1, 0, "kept", -1);
    corvane_interface_objects_itable_page_fill_type_model(page.table_page(), CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(connection.get()),
                                                          model.get());
    auto* tree = GTK_TREE_MODEL(model.get());
    std::vector<std::string> tops;
    GtkTreeIter it;
    // Walks the top level only. Each group is recorded with the number of its children, so
    // "Numeric:9" is a group of nine types, and "kept:0" has none.
    for (bool ok = gtk_tree_model_get_iter_first(tree, &it); ok; ok = gtk_tree_model_iter_next(tree, &it)) {
        gchar* text = nullptr;
        // The model returns a copy of the string, which is freed once it has been put into the
        // list.
        gtk_tree_model_get(tree, &it, 0, &text, -1);
        tops.push_back(std::string(text) + ":" + std::to_string(gtk_tree_model_iter_n_children(tree, &it)));
        g_free(text);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_EQ(tops, (std::vector<std::string>{"kept:0", "Numeric:9", "Character:3", "Date/Time:5", "Other:7"}));
}
