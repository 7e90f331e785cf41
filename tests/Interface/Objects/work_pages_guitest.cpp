// The worksheet base and the editor pages: the worksheet's texts, message, dirty flag and contract
// dispatch; the work page's flag and signal; the comment, preview and template pages.
#include <gtest/gtest.h>
#include <gee.h>
#include <libpanel.h>
#include <algorithm>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Objects/comment_page.hpp"
#include "Interface/Objects/page_template.hpp"
#include "Interface/Objects/preview_page.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

// ---- A connection that answers one fixed list of names -------------------------------------------

G_BEGIN_DECLS
#define TEST_TYPE_NAMES_CONNECTION (test_names_connection_get_type())
G_DECLARE_FINAL_TYPE(TestNamesConnection, test_names_connection, TEST, NAMES_CONNECTION, GObject)
G_END_DECLS
struct _TestNamesConnection {
    // GObject needs the parent instance as the first member, since a pointer to this struct is
    // also used as a pointer to the GObject.
    GObject parent_instance;
    // Both vectors belong to the test and are only borrowed here. No finalize frees them, so they
    // must outlive the connection.
    std::vector<std::string>* names;
    std::vector<std::string>* asked;
};
// Fills one slot of the contract. A page that starts to call another method of the connection
// needs that slot filled here as well.
static void test_names_connection_iface_init(CorvaneBrennicContractsDatabaseIConnectionInterface* iface) {
    // The lambda captures nothing, since it has to convert to a plain C function pointer; whatever
    // it needs is reached through self.
    iface->execute_as_model = [](CorvaneBrennicContractsDatabaseIConnection* self, const gchar* sql, gboolean,
                                 GError**) {
        auto* c = TEST_NAMES_CONNECTION(self);
        // The SQL is noted but not interpreted: whatever the query, the answer is built from the
        // same list of names.
        c->asked->push_back(sql);
        CorvaneProvidersContractsDataType types[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING,
                                                     CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING};
        auto* table = corvane_providers_contracts_table_model_new_with_types(types, 2);
        for (auto& name : *c->names) {
            // Names sit in column 1 behind a filler in column 0, so a page that reads the wrong
            // column shows "ignored" and fails its test. The second member of a span is its length
            // in bytes: 7 for "ignored".
            dravon::CellSpan cells[2] = {{"ignored", 7}, {name.c_str(), int(name.size())}};
            dravon::table_model_append_raw(table, cells, 2);
        }
        // The rows are appended raw in the loop and committed once, after the last of them and
        // before the table is handed out.
        dravon::table_model_bulk_commit(table);
        // The reference from the constructor goes out with the return, so the caller has to
        // release the table.
        return table;
    };
}
// Registers the class together with the interface. Without the interface entry the cast in conn()
// would fail its type check.
G_DEFINE_FINAL_TYPE_WITH_CODE(TestNamesConnection, test_names_connection, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION, test_names_connection_iface_init))
static void test_names_connection_class_init(TestNamesConnectionClass*) {}
// GObject zeroes the instance, so both vector pointers are null until names_connection() sets
// them. A connection made with a bare g_object_new would crash on its first query.
static void test_names_connection_init(TestNamesConnection*) {}

// ---- A user-like meta object with a relations map --------------------------------------------------

G_BEGIN_DECLS
#define TEST_TYPE_RELATED (test_related_get_type())
G_DECLARE_FINAL_TYPE(TestRelated, test_related, TEST, RELATED, CorvaneBrennicMetaModelMetaObject)
G_END_DECLS
struct _TestRelated {
    CorvaneBrennicMetaModelMetaObject parent_instance;
    // Owned by the object: created in init and released in finalize. Tests change the content of
    // the map, not the pointer.
    GeeHashMap* relations;
};
G_DEFINE_FINAL_TYPE(TestRelated, test_related, CORVANE_BRENNIC_META_MODEL_TYPE_META_OBJECT)
static void test_related_get_property(GObject* obj, guint, GValue* value, GParamSpec*) {
    // The property id is ignored because the class has a single property; a second one would need
    // a switch on it. The GValue takes its own reference, so the map stays owned by the object.
    g_value_set_object(value, TEST_RELATED(obj)->relations);
}
static void test_related_finalize(GObject* obj) {
    // The map goes before the chain up, because the parent's finalize tears down the object this
    // field lives in.
    g_clear_object(&TEST_RELATED(obj)->relations);
    G_OBJECT_CLASS(test_related_parent_class)->finalize(obj);
}
static void test_related_class_init(TestRelatedClass* klass) {
    G_OBJECT_CLASS(klass)->get_property = test_related_get_property;
    G_OBJECT_CLASS(klass)->finalize = test_related_finalize;
    // Ids start at 1, as GObject reserves 0. Code that knows just the base meta object can find
    // the map through this property name, without seeing the struct.
    g_object_class_install_property(G_OBJECT_CLASS(klass), 1,
                                    g_param_spec_object("relations", nullptr, nullptr, GEE_TYPE_HASH_MAP, G_PARAM_READABLE));
}
static void test_related_init(TestRelated* self) {
    // Keys and values are copied with g_strdup and freed with g_free, so the map owns its strings
    // and literals may be passed in. The nine nulls stand for the hash, key equality and value
    // equality functions with their data and destroy notifies, which leaves Gee's defaults for
    // strings.
    self->relations = gee_hash_map_new(G_TYPE_STRING, GBoxedCopyFunc(g_strdup), g_free, G_TYPE_STRING, GBoxedCopyFunc(g_strdup),
                                       g_free, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// ---- A worksheet subclass whose message is its own -------------------------------------------------

G_BEGIN_DECLS
#define TEST_TYPE_OWN_SHEET (test_own_sheet_get_type())
G_DECLARE_FINAL_TYPE(TestOwnSheet, test_own_sheet, TEST, OWN_SHEET, CorvaneInterfaceObjectsWorksheet)
G_END_DECLS
struct _TestOwnSheet { CorvaneInterfaceObjectsWorksheet parent_instance; };
G_DEFINE_FINAL_TYPE(TestOwnSheet, test_own_sheet, CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET)
static void test_own_sheet_class_init(TestOwnSheetClass* klass) {
    // Replaces the class slot, not a field of one sheet. The string is a literal, so nobody may
    // free it.
    CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass)->get_message = [](CorvaneInterfaceObjectsWorksheet*) { return "own"; };
}
static void test_own_sheet_init(TestOwnSheet*) {}

namespace {

// The result takes over the reference from g_object_new without adding another. The pointers are
// set before the connection is returned, so no query can come before them.
Ref<GObject> names_connection(std::vector<std::string>* names, std::vector<std::string>* asked) {
    auto* c = TEST_NAMES_CONNECTION(g_object_new(TEST_TYPE_NAMES_CONNECTION, nullptr));
    c->names = names;
    c->asked = asked;
    return adopt(G_OBJECT(c));
}

// A borrowed pointer for the C calls, valid as long as the Ref it came from.
CorvaneBrennicContractsDatabaseIConnection* conn(const Ref<GObject>& c) {
    return CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(c.get());
}

// A new widget has a floating reference. Sinking it makes it a real one, which adopt() then takes
// over, so the sheet is destroyed with the Ref and needs no parent. The type argument lets a test
// build a subclass through the same path.
Ref<CorvaneInterfaceObjectsWorksheet> new_sheet(GType type = CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET) {
    return adopt(CORVANE_INTERFACE_OBJECTS_WORKSHEET(g_object_ref_sink(corvane_interface_objects_worksheet_construct(type))));
}

// The same sink and adopt for a widget that its own constructor has already made; the concrete
// type is kept, so tests can reach the fields of the page.
template <typename T> Ref<T> sunk(T* widget) { return adopt(static_cast<T*>(g_object_ref_sink(widget))); }

std::string editor_text(CorvaneInterfaceEditorCodeView* editor) {
    GtkTextIter start, end;
    // Reads the whole buffer from start to end; the FALSE below leaves invisible text out. GTK
    // returns a new string, which CString frees once it is copied into the result.
    gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(editor->buffer), &start, &end);
    CString text(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(editor->buffer), &start, &end, FALSE));
    return text.get();
}

// Runs an async call to its end. The caller's lambda must pass both the callback and the data
// pointer on, since the pointer carries the address of the flag. ASSERT_TRUE returns from this
// helper alone, so a timeout marks the test as failed but the test goes on.
void wait_task(const std::function<void(GAsyncReadyCallback, gpointer)>& start) {
    bool done = false;
    start([](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &done);
    // A callback that ran inside start() would have set the flag already. Callers can thus count
    // on code after the call running before the completion.
    EXPECT_FALSE(done) << "completes from the main loop";
    ASSERT_TRUE(test::spin_until([&] { return done; }));
}

}  // namespace

TEST(Worksheet, InitializeStoresTheTextsAndComposesTheMessage) {
    std::vector<std::string> names, asked;
    auto c = names_connection(&names, &asked);
    struct Case { const char* db; const char* schema; const char* object; const char* message; };
    // A schema equal to the database is written once: "sales", "sales", "orders" gives
    // "sales.orders". An empty database drops out with its dot, giving "public.orders", while an
    // empty object keeps the dot before it, giving "sales.public.". With all three empty there are
    // no dots at all.
    const Case cases[] = {
        {"sales", "public", "orders", "sales.public.orders"},
        {"sales", "sales", "orders", "sales.orders"},
        {"sales", "public", "", "sales.public."},
        {"", "", "", ""},
        {"", "public", "orders", "public.orders"},
    };
    for (const auto& c0 : cases) {
        // A new sheet for each case, so that no text of the case before can make a check pass.
        auto sheet = new_sheet();
        corvane_interface_objects_worksheet_initialize(sheet.get(), conn(c), c0.db, c0.schema, c0.object, "login");
        EXPECT_STREQ(corvane_interface_objects_worksheet_get_message(sheet.get()), c0.message) << c0.db << "/" << c0.schema;
        EXPECT_STREQ(corvane_interface_objects_worksheet_get_database(sheet.get()), c0.db);
        EXPECT_STREQ(corvane_interface_objects_worksheet_get_schema(sheet.get()), c0.schema);
        EXPECT_STREQ(corvane_interface_objects_worksheet_get_extend(sheet.get()), "login");
        // The object name has no check of its own: it is read back as the title of the panel.
        EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(sheet.get())), c0.object);
        EXPECT_EQ(corvane_interface_objects_worksheet_get_connection(sheet.get()), conn(c));
        // The contract and the properties answer the same.
        auto* contract = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(sheet.get());
        EXPECT_EQ(corvane_interface_contracts_ide_iworksheet_get_connection(contract), c.get());
        EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_message(contract), c0.message);
        GObject* held = nullptr;
        // g_object_get hands out a new reference for an object property, which the g_clear_object
        // below gives back.
        g_object_get(sheet.get(), "connection", &held, nullptr);
        EXPECT_EQ(held, c.get());
        g_clear_object(&held);
    }
    // A later setter does not recompose the message.
    auto sheet = new_sheet();
    corvane_interface_objects_worksheet_initialize(sheet.get(), conn(c), "sales", "public", "orders", "");
    corvane_interface_objects_worksheet_set_database(sheet.get(), "other");
    EXPECT_STREQ(corvane_interface_objects_worksheet_get_message(sheet.get()), "sales.public.orders");
}

TEST(Worksheet, NotificationsOnlyOnChangeExceptTheObject) {
    auto sheet = new_sheet();
    std::vector<std::string> notified;
    // Without a detail after "notify" the handler hears about all properties, so an unexpected
    // notification shows up in the list too.
    on(sheet.get(), "notify", [&](GObject*, GParamSpec* pspec) { notified.push_back(pspec->name); });
    corvane_interface_objects_worksheet_set_schema(sheet.get(), "public");
    corvane_interface_objects_worksheet_set_schema(sheet.get(), "public");
    // The extend text was not set before and already counts as empty, so this call is no change.
    // Of the three calls just the first one notifies.
    corvane_interface_objects_worksheet_set_extend(sheet.get(), "");
    EXPECT_EQ(notified, std::vector<std::string>{"schema"});
    notified.clear();
    // The title is moved behind the sheet's back. Setting the object to "" must still notify and
    // write the title, or the panel would keep "Workspace title".
    panel_widget_set_title(PANEL_WIDGET(sheet.get()), "Workspace title");
    corvane_interface_objects_worksheet_set_object(sheet.get(), "");
    // The title changes twice here, once directly and once through the object, and notifies on its
    // own. Those entries are dropped so that the comparison is about "object" alone.
    notified.erase(std::remove(notified.begin(), notified.end(), "title"), notified.end());
    EXPECT_EQ(notified, std::vector<std::string>{"object"});
    EXPECT_STREQ(panel_widget_get_title(PANEL_WIDGET(sheet.get())), "");
    // Through the contract, the same setters answer.
    notified.clear();
    corvane_interface_contracts_ide_iworksheet_set_database(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(sheet.get()), "sales");
    // g_object_set notifies by itself unless the property is flagged for explicit notification.
    // One entry after two calls therefore also shows that the flag is in place; without it
    // "database" would be listed again.
    g_object_set(sheet.get(), "database", "sales", nullptr);
    EXPECT_EQ(notified, std::vector<std::string>{"database"});
}

TEST(Worksheet, DirtyIsThePanelsFlagAndSaveClearsItBeforeChanged) {
    auto sheet = new_sheet();
    auto* contract = CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(sheet.get());
    int changed = 0;
    // Starts as true, so the check below fails if the handler never runs.
    bool dirty_at_changed = true;
    on(sheet.get(), "changed", [&](GObject*) {
        changed++;
        dirty_at_changed = corvane_interface_objects_worksheet_get_dirty(sheet.get());
    });
    // The flag is set on the panel, not through the sheet, and then read through the contract and
    // the property: there is one flag, with no copy in the worksheet.
    panel_widget_set_modified(PANEL_WIDGET(sheet.get()), TRUE);
    EXPECT_TRUE(corvane_interface_contracts_ide_iworksheet_get_dirty(contract));
    gboolean bound = FALSE;
    g_object_get(sheet.get(), "dirty", &bound, nullptr);
    EXPECT_TRUE(bound);

    wait_task([&](GAsyncReadyCallback cb, gpointer d) { corvane_interface_contracts_ide_iworksheet_save(contract, cb, d); });
    EXPECT_EQ(changed, 1);
    // The order matters to listeners: one that reads the dirty flag inside "changed" must already
    // find it cleared.
    EXPECT_FALSE(dirty_at_changed);
    EXPECT_FALSE(corvane_interface_objects_worksheet_get_dirty(sheet.get()));

    // Load clears the flag without a signal.
    panel_widget_set_modified(PANEL_WIDGET(sheet.get()), TRUE);
    wait_task([&](GAsyncReadyCallback cb, gpointer d) { corvane_interface_contracts_ide_iworksheet_load(contract, cb, d); });
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(corvane_interface_objects_worksheet_get_dirty(sheet.get()));
}

TEST(Worksheet, ContractCallsReachSubclassSlots) {
    auto sheet = new_sheet(TEST_TYPE_OWN_SHEET);
    // The call enters through the interface and must end in the class slot, so a subclass
    // overrides the slot and does not implement the contract again.
    EXPECT_STREQ(corvane_interface_contracts_ide_iworksheet_get_message(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(sheet.get())), "own");
    gchar* message = nullptr;
    // Strings read with g_object_get are copies, unlike the one from the getter, hence the g_free
    // below.
    g_object_get(sheet.get(), "message", &message, nullptr);
    EXPECT_STREQ(message, "own");
    g_free(message);
}

TEST(WorkPage, DirtyFlagSignalAndInitialize) {
    std::vector<std::string> names, asked;
    auto c = names_connection(&names, &asked);
    // The comment page serves as a concrete page here; the calls go through its work page base.
    auto page = sunk(corvane_interface_objects_comment_page_new());
    auto* base = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page.get());
    wait_task([&](GAsyncReadyCallback cb, gpointer d) { corvane_interface_objects_work_page_initialize(base, conn(c), "sales", "public", cb, d); });
    // The connection given to the base must also be visible through the loader contract of the
    // page.
    EXPECT_EQ(corvane_interface_contracts_imeta_loader_get_connection(CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(page.get())), conn(c));
    EXPECT_STREQ(corvane_interface_objects_work_page_get_database(base), "sales");
    EXPECT_STREQ(corvane_interface_objects_work_page_get_schema(base), "public");

    int changed = 0;
    on(page.get(), "changed", [&](GObject*) { changed++; });
    corvane_interface_objects_work_page_make_dirty_and_event(base);
    EXPECT_TRUE(corvane_interface_objects_work_page_get_dirty(base));
    EXPECT_EQ(changed, 1);
    auto meta = adopt(corvane_brennic_meta_model_meta_object_new());
    corvane_interface_objects_work_page_save(base, meta.get());
    // Saving a work page clears the flag silently, so the count stays at 1. The save of a
    // worksheet differs: it does emit "changed".
    EXPECT_FALSE(corvane_interface_objects_work_page_get_dirty(base));
    EXPECT_EQ(changed, 1) << "save emits nothing";
}

TEST(CommentPage, LoadsTheCommentAndSavesItStripped) {
    auto page = sunk(corvane_interface_objects_comment_page_new());
    auto* base = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page.get());
    auto meta = adopt(corvane_brennic_meta_model_meta_object_new());
    int changed = 0;
    on(page.get(), "changed", [&](GObject*) { changed++; });

    // An empty comment into an empty editor is no edit.
    corvane_interface_objects_work_page_load(base, meta.get());
    EXPECT_EQ(changed, 0);

    corvane_brennic_meta_model_meta_object_set_comment(meta.get(), "the orders");
    corvane_interface_objects_work_page_load(base, meta.get());
    EXPECT_EQ(editor_text(page->editor_comment), "the orders");
    // Filling the editor alters its buffer just as typing does, so load has to leave the flag
    // cleared after the text is in.
    EXPECT_FALSE(corvane_interface_objects_work_page_get_dirty(base)) << "load ends clean";

    // Typing marks the page.
    int before = changed;
    // Replacing text can change the buffer more than once, by a delete and an insert, so the test
    // asks for more signals than before and not for an exact number.
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(page->editor_comment->buffer), "\n  keeps  inner  blanks \n\t", -1);
    EXPECT_GT(changed, before);
    EXPECT_TRUE(corvane_interface_objects_work_page_get_dirty(base));
    corvane_interface_objects_work_page_save(base, meta.get());
    // The newline and blanks in front and the blank, newline and tab behind are cut off; the
    // double blanks between the words stay.
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(meta.get()), "keeps  inner  blanks");
    EXPECT_FALSE(corvane_interface_objects_work_page_get_dirty(base));
}

TEST(PreviewPage, UpdateShowsTextAndNeverMarksThePage) {
    auto page = sunk(corvane_interface_objects_preview_page_new());
    int changed = 0;
    // Connected before the update, so that a signal sent by the update itself would be counted as
    // well.
    on(page.get(), "changed", [&](GObject*) { changed++; });
    corvane_interface_objects_preview_page_update(page.get(), "CREATE TABLE t (id int);");
    auto* editor = CORVANE_INTERFACE_EDITOR_CODE_VIEW(
        gtk_widget_get_template_child(GTK_WIDGET(page.get()), CORVANE_INTERFACE_OBJECTS_TYPE_PREVIEW_PAGE, "editor_preview"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor_text(editor), "CREATE TABLE t (id int);");
    EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(editor->editor)));  // shown, never typed into
    // A read-only view stops the user, not the program, so the buffer does change here. The page
    // must stay unmarked even then.
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(editor->buffer), "typed", -1);
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(corvane_interface_objects_work_page_get_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page.get())));
}

TEST(PageTemplate, SwitchesFollowTheRelationsText) {
    // The names are picked for their edge cases: "alpha" is part of "alphabet", and the last one
    // would be parsed as markup if titles allowed it.
    std::vector<std::string> names{"alpha", "beta", "alphabet", "<b>bold</b>"}, asked;
    auto c = names_connection(&names, &asked);
    auto page = sunk(corvane_interface_objects_page_template_new());
    auto* base = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page.get());
    wait_task([&](GAsyncReadyCallback cb, gpointer d) { corvane_interface_objects_work_page_initialize(base, conn(c), "", "", cb, d); });
    // "groups" is the key in the relations map, and 1 is the column with the names, matching where
    // the connection above puts them.
    corvane_interface_objects_page_template_build_widgets(page.get(), "groups", "SELECT oid, rolname FROM pg_roles", 1);
    EXPECT_EQ(asked, std::vector<std::string>{"SELECT oid, rolname FROM pg_roles"});

    std::vector<CorvaneInterfaceCompatSwitchRow*> rows;
    // Returning false keeps the search going through the whole tree, so all the switch rows are
    // collected. The checks by index below need them in the order of the names.
    test::find_widget(GTK_WIDGET(page.get()), [&](GtkWidget* w) {
        if (CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(w)) rows.push_back(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(w));
        return false;
    });
    ASSERT_EQ(rows.size(), 4u);
    // Names are titles as they stand, never markup.
    EXPECT_STREQ(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(rows[3])), "<b>bold</b>");
    EXPECT_FALSE(adw_preferences_row_get_use_markup(ADW_PREFERENCES_ROW(rows[3])));

    auto user = adopt(g_object_new(TEST_TYPE_RELATED, nullptr));
    auto* meta = CORVANE_BRENNIC_META_MODEL_META_OBJECT(user.get());
    auto* relations = GEE_MAP(TEST_RELATED(user.get())->relations);
    // A substring test: "alphabet" also switches on "alpha".
    gee_map_set(relations, "groups", "alphabet");
    corvane_interface_objects_work_page_load(base, meta);
    std::vector<bool> active;
    for (auto* r : rows) active.push_back(corvane_interface_compat_switch_row_get_active(r));
    EXPECT_EQ(active, (std::vector<bool>{true, false, true, false}));
    // Load flips two switches, and that must not count as an edit by the user.
    EXPECT_FALSE(corvane_interface_objects_work_page_get_dirty(base));

    int changed = 0;
    on(page.get(), "changed", [&](GObject*) { changed++; });
    // From alpha and alphabet on, this leaves beta and alphabet on. Each flip reports one change.
    corvane_interface_compat_switch_row_set_active(rows[0], FALSE);
    corvane_interface_compat_switch_row_set_active(rows[1], TRUE);
    EXPECT_EQ(changed, 2);
    EXPECT_TRUE(corvane_interface_objects_work_page_get_dirty(base));
    corvane_interface_objects_work_page_save(base, meta);
    CString stored(static_cast<gchar*>(gee_map_get(relations, "groups")));
    // The names of the active rows are joined by commas in row order, not in the order of
    // switching: beta is row 1 and alphabet row 2. The value from gee_map_get is a copy, which
    // CString frees.
    EXPECT_STREQ(stored.get(), "beta,alphabet");

    for (auto* r : rows) corvane_interface_compat_switch_row_set_active(r, FALSE);
    corvane_interface_objects_work_page_save(base, meta);
    CString none(static_cast<gchar*>(gee_map_get(relations, "groups")));
    // With all switches off the key stays in the map with an empty text. A removed key would read
    // as null and fail this comparison.
    EXPECT_STREQ(none.get(), "");
}
