/*
 * Checks how a workspace layout, a list of page records, is written to JSON and read back. Tests
 * build records, add them to a layout, save it in a temporary folder and compare either the exact
 * text or the records that a fresh load returns. Others put hand-written or hostile content in the
 * file's place and check what is skipped, what counts as an error and what is kept aside. The last
 * test covers the lookup from a saved page name to a registered GType, which accepts only listed
 * worksheet types.
 */
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include "Common/ref.hpp"
#include "Interface/Contracts/data_view.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Contracts/text_view.hpp"
#include "Interface/Contracts/workspace_layout.hpp"
#include "tests/support/hostile_files.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

namespace {
// Gives back a borrowed pointer: the reference from the list getter is dropped at once, so the
// result is usable only while the layout still holds the record. Callers must not unref or adopt
// it.
GObject* view_at(CorvaneInterfaceContractsWorkspaceLayout* layout, int i) {
    auto* list = corvane_interface_contracts_workspace_layout_get_views(layout);
    auto* item = static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i));
    g_object_unref(item);  // the layout keeps it alive
    return item;
}
int view_count(CorvaneInterfaceContractsWorkspaceLayout* layout) {
    return gee_abstract_collection_get_size(
        GEE_ABSTRACT_COLLECTION(corvane_interface_contracts_workspace_layout_get_views(layout)));
}
// Takes over the caller's reference, so a newly made record can be passed straight in. A caller
// that goes on using its pointer relies on the layout staying alive.
void add(CorvaneInterfaceContractsWorkspaceLayout* layout, gpointer record) {
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_interface_contracts_workspace_layout_get_views(layout)), record);
    g_object_unref(record);
}
}  // namespace

// The class text is what a loader uses to choose the type, so each record has to report its own
// type and not that of its base. A text that was never set reads as "", not null.
TEST(WorkspaceLayout, RecordsNameTheirOwnClass) {
    auto text = adopt(corvane_interface_contracts_text_view_new());
    auto data = adopt(corvane_interface_contracts_data_view_new());
    EXPECT_STREQ(corvane_interface_contracts_work_view_get_class(CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(text.get())),
                 "CorvaneInterfaceContractsTextView");
    EXPECT_STREQ(corvane_interface_contracts_work_view_get_class(CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(data.get())),
                 "CorvaneInterfaceContractsDataView");
    EXPECT_STREQ(corvane_interface_contracts_work_view_get_content(CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(data.get())), "");
}

// The first record leaves position and dirty at 0 and false, so neither appears in the file; the
// second sets both, so both do. Strings are written even when empty.
TEST(WorkspaceLayout, WritesMembersInOrderAndSkipsIntegerAndBooleanDefaults) {
    test::TempDir dir;
    auto layout = adopt(corvane_interface_contracts_workspace_layout_new());
    auto* text = corvane_interface_contracts_text_view_new();
    auto* wv = CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(text);
    corvane_interface_contracts_work_view_set_view(wv, "CorvaneInterfaceObjectsQueryView");
    corvane_interface_contracts_work_view_set_title(wv, "Query");
    corvane_interface_contracts_file_view_set_filename(CORVANE_INTERFACE_CONTRACTS_FILE_VIEW(text), "/tmp/a.sql");
    add(layout.get(), text);
    auto* moved = corvane_interface_contracts_text_view_new();
    corvane_interface_contracts_text_view_set_position(moved, 42);
    corvane_interface_contracts_text_view_set_dirty(moved, TRUE);
    add(layout.get(), moved);

    std::string path = dir.file("layout.json");
    Error error;
    ASSERT_TRUE(corvane_interface_contracts_workspace_layout_save(layout.get(), path.c_str(), error.out()));
    // Compares the whole text, so member order, indentation, the space before each colon and the
    // missing final newline are all fixed. Shared members come first, then filename, then position
    // and dirty.
    EXPECT_EQ(test::read_file(path),
              "{\n"
              "  \"views\" : [\n"
              "    {\n"
              "      \"class\" : \"CorvaneInterfaceContractsTextView\",\n"
              "      \"view\" : \"CorvaneInterfaceObjectsQueryView\",\n"
              "      \"icon\" : \"\",\n"
              "      \"title\" : \"Query\",\n"
              "      \"database\" : \"\",\n"
              "      \"schema\" : \"\",\n"
              "      \"content\" : \"\",\n"
              "      \"extend\" : \"\",\n"
              "      \"filename\" : \"/tmp/a.sql\"\n"
              "    },\n"
              "    {\n"
              "      \"class\" : \"CorvaneInterfaceContractsTextView\",\n"
              "      \"view\" : \"\",\n"
              "      \"icon\" : \"\",\n"
              "      \"title\" : \"\",\n"
              "      \"database\" : \"\",\n"
              "      \"schema\" : \"\",\n"
              "      \"content\" : \"\",\n"
              "      \"extend\" : \"\",\n"
              "      \"filename\" : \"\",\n"
              "      \"position\" : 42,\n"
              "      \"dirty\" : true\n"
              "    }\n"
              "  ]\n"
              "}");
}

TEST(WorkspaceLayout, RoundTripKeepsKindsAndValues) {
    test::TempDir dir;
    std::string path = dir.file("layout.json");
    {
        // The inner scope releases the first layout before the load, so what is checked below can
        // only have come from the file.
        auto layout = adopt(corvane_interface_contracts_workspace_layout_new());
        auto* text = corvane_interface_contracts_text_view_new();
        corvane_interface_contracts_work_view_set_content(CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(text), "/auto/1.sql");
        // A negative value shows that only the default 0 is left out and that the sign survives.
        corvane_interface_contracts_text_view_set_position(text, -7);
        add(layout.get(), text);
        auto* data = corvane_interface_contracts_data_view_new();
        corvane_interface_contracts_work_view_set_schema(CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(data), "public");
        add(layout.get(), data);
        // A record of the plain base type, to check that it comes back as itself.
        add(layout.get(), corvane_interface_contracts_work_view_new());
        Error error;
        ASSERT_TRUE(corvane_interface_contracts_workspace_layout_save(layout.get(), path.c_str(), error.out()));
    }
    Error error;
    auto back = adopt(corvane_interface_contracts_workspace_layout_load(path.c_str(), error.out()));
    ASSERT_TRUE(back) << (error ? error->message : "no layout");
    ASSERT_EQ(view_count(back.get()), 3);
    auto* text = view_at(back.get(), 0);
    ASSERT_TRUE(CORVANE_INTERFACE_CONTRACTS_IS_TEXT_VIEW(text));
    EXPECT_EQ(corvane_interface_contracts_text_view_get_position(CORVANE_INTERFACE_CONTRACTS_TEXT_VIEW(text)), -7);
    EXPECT_FALSE(corvane_interface_contracts_text_view_get_dirty(CORVANE_INTERFACE_CONTRACTS_TEXT_VIEW(text)));
    EXPECT_STREQ(corvane_interface_contracts_work_view_get_content(CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(text)), "/auto/1.sql");
    auto* data = view_at(back.get(), 1);
    ASSERT_TRUE(CORVANE_INTERFACE_CONTRACTS_IS_DATA_VIEW(data));
    EXPECT_STREQ(corvane_interface_contracts_work_view_get_schema(CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(data)), "public");
    // Neither sql nor page was set before saving, so the loaded record must show their defaults.
    EXPECT_STREQ(corvane_interface_contracts_data_view_get_sql(CORVANE_INTERFACE_CONTRACTS_DATA_VIEW(data)), "");
    EXPECT_EQ(corvane_interface_contracts_data_view_get_page(CORVANE_INTERFACE_CONTRACTS_DATA_VIEW(data)), 0);
    // Compares the exact type. An IS_WORK_VIEW check would also pass for a text or data record,
    // since both derive from it.
    EXPECT_EQ(G_OBJECT_TYPE(view_at(back.get(), 2)), CORVANE_INTERFACE_CONTRACTS_TYPE_WORK_VIEW);
}

// A layout without pages is still written with its "views" member and loads as a real layout with
// a count of 0, not as null.
TEST(WorkspaceLayout, EmptyLayoutAndMemberOrder) {
    test::TempDir dir;
    std::string path = dir.file("layout.json");
    auto layout = adopt(corvane_interface_contracts_workspace_layout_new());
    Error error;
    ASSERT_TRUE(corvane_interface_contracts_workspace_layout_save(layout.get(), path.c_str(), error.out()));
    EXPECT_EQ(test::read_file(path), "{\n  \"views\" : []\n}");
    auto back = adopt(corvane_interface_contracts_workspace_layout_load(path.c_str(), error.out()));
    ASSERT_TRUE(back);
    EXPECT_EQ(view_count(back.get()), 0);

    // The class comes last here, after values that belong to the text record, so the loader has to
    // find it before it can apply the rest. Members that are absent are no obstacle.
    test::write_file(path, R"({"views":[{"dirty":true,"title":"T","class":"CorvaneInterfaceContractsTextView"}]})");
    back = adopt(corvane_interface_contracts_workspace_layout_load(path.c_str(), error.out()));
    ASSERT_TRUE(back);
    ASSERT_EQ(view_count(back.get()), 1);
    auto* text = CORVANE_INTERFACE_CONTRACTS_TEXT_VIEW(view_at(back.get(), 0));
    EXPECT_TRUE(corvane_interface_contracts_text_view_get_dirty(text));
    EXPECT_STREQ(corvane_interface_contracts_work_view_get_title(CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(text)), "T");
}

// One bad entry does not spoil the file: of five entries, two name foreign classes, one is a
// string and one has no class. These four are dropped without failing the load, and only the last
// remains.
TEST(WorkspaceLayout, HostileOrBrokenRecordsAreSkipped) {
    test::TempDir dir;
    std::string path = dir.file("layout.json");
    // A class name outside the four record types is never instantiated, whatever it names.
    test::write_file(path, R"({"views":[
        {"class":"GSubprocessLauncher","flags":1},
        {"class":"GtkWindow","title":"x"},
        "not an object",
        {"title":"no class"},
        {"class":"CorvaneInterfaceContractsWorkView","title":"kept"}]})");
    Error error;
    auto back = adopt(corvane_interface_contracts_workspace_layout_load(path.c_str(), error.out()));
    ASSERT_TRUE(back);
    ASSERT_EQ(view_count(back.get()), 1);
    EXPECT_STREQ(corvane_interface_contracts_work_view_get_title(CORVANE_INTERFACE_CONTRACTS_WORK_VIEW(view_at(back.get(), 0))),
                 "kept");
}

// A missing file and broken JSON both return null with an error set. A valid document whose root
// is an array returns null without one, so callers cannot take a null result alone as a failure.
TEST(WorkspaceLayout, ReadFailuresAndNonObjectRoot) {
    test::TempDir dir;
    Error error;
    EXPECT_FALSE(corvane_interface_contracts_workspace_layout_load(dir.file("missing.json").c_str(), error.out()));
    EXPECT_TRUE(error);
    std::string path = dir.file("layout.json");
    test::write_file(path, "{ not json");
    EXPECT_FALSE(corvane_interface_contracts_workspace_layout_load(path.c_str(), error.out()));
    EXPECT_TRUE(error);
    test::write_file(path, "[]");
    EXPECT_FALSE(corvane_interface_contracts_workspace_layout_load(path.c_str(), error.out()));
    // The same Error was set by the load before, so this holds only if that earlier failure has
    // been cleared by now.
    EXPECT_FALSE(error);
}

namespace {
// A page type of our own, registered under a name that is not on the list of workspace pages.
struct FakePage { GObject parent; };
struct FakePageClass { GObjectClass parent; };
// Type names are unique within the process and static types stay registered, so a name already in
// use is returned as it is; registering it again would fail. No instance is made, since only the
// type and its interface matter.
GType fake_page_type(const char* name) {
    static const GInterfaceInfo iface_info = {nullptr, nullptr, nullptr};
    GType existing = g_type_from_name(name);
    if (existing) return existing;
    GType t = g_type_register_static_simple(G_TYPE_OBJECT, name, sizeof(FakePageClass), nullptr,
                                            sizeof(FakePage), nullptr, GTypeFlags(0));
    // Makes the type a worksheet, so a lookup that still refuses it must do so because of its
    // name.
    g_type_add_interface_static(t, CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSHEET, &iface_info);
    return t;
}
}  // namespace

// A hostile thing in place of layout.json is refused without blocking and left as it is; the next
// layout written moves it aside whole (beside an earlier damaged copy, never over it). A document
// whose root is no object holds no layout (and is no error); one whose members are of the wrong
// kinds reads as a layout without pages, and is written over like any layout.
TEST(WorkspaceLayout, HostileFilesAreRefusedAndKeptAsideWhenTheNextLayoutIsWritten) {
    for (const auto& c : test::hostile_cases()) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::string path = dir.file("layout.json");
        // Occupies the first name for a damaged copy, so the file moved aside below has to go to
        // ".damaged-2".
        test::write_file(path + ".damaged", "an earlier one");
        ASSERT_TRUE(test::make_hostile(path, c.kind));
        const std::string before = test::fingerprint(path);
        // The one kind that still loads, as a layout with no pages. It therefore gets no copy set
        // aside when it is written over.
        const bool a_layout = c.kind == test::Hostile::WrongMembers;
        Error error;
        auto loaded = adopt(corvane_interface_contracts_workspace_layout_load(path.c_str(), error.out()));
        EXPECT_EQ(bool(loaded), a_layout);
        if (loaded) {
            EXPECT_EQ(view_count(loaded.get()), 0);
        }
        // Three outcomes are told apart: wrong members give a layout and no error, a wrong root
        // gives neither, and the other kinds give an error and no layout.
        EXPECT_EQ(bool(error), !a_layout && c.kind != test::Hostile::WrongRoot);
        // Loading alone must not move or alter what is there; only the save further down may.
        EXPECT_EQ(test::fingerprint(path), before);
        auto layout = adopt(corvane_interface_contracts_workspace_layout_new());
        add(layout.get(), corvane_interface_contracts_work_view_new());
        ASSERT_TRUE(corvane_interface_contracts_workspace_layout_save(layout.get(), path.c_str(), error.out())) << error->message;
        // The moved file must match the fingerprint taken before the load, which shows it was
        // moved whole. For the case that counts as a layout, "missing" means no second copy was
        // made.
        EXPECT_EQ(test::fingerprint(path + ".damaged-2"), a_layout ? "missing" : before);
        EXPECT_EQ(test::read_file(path + ".damaged"), "an earlier one");
        // Reading back the single record shows that the save put a usable file at the original
        // path, whatever stood there before.
        auto back = adopt(corvane_interface_contracts_workspace_layout_load(path.c_str(), error.out()));
        ASSERT_TRUE(back);
        EXPECT_EQ(view_count(back.get()), 1);
    }
}

// Both fake types are registered and implement the worksheet interface, and they differ only in
// name. That one is found and the other refused shows that the name decides, not just what the
// type implements.
TEST(WorkspaceLayout, PageTypesComeOnlyFromTheKnownList) {
    GType query = fake_page_type("CorvaneInterfaceObjectsQueryView");
    GType stranger = fake_page_type("CorvaneInterfaceObjectsEvilView");
    EXPECT_EQ(corvane_interface_contracts_workspace_layout_page_type("CorvaneInterfaceObjectsQueryView"), query);
    EXPECT_EQ(corvane_interface_contracts_workspace_layout_page_type("CorvaneInterfaceObjectsEvilView"), G_TYPE_INVALID);
    // Confirms that the refused type really was registered, so the invalid answer above does not
    // come from a failed registration.
    EXPECT_NE(stranger, G_TYPE_INVALID);
    // Known names that are no worksheet, or not registered, give nothing either.
    EXPECT_EQ(corvane_interface_contracts_workspace_layout_page_type("GtkWindow"), G_TYPE_INVALID);
    EXPECT_EQ(corvane_interface_contracts_workspace_layout_page_type("CorvaneInterfaceObjectsTriggerView"), G_TYPE_INVALID);
    EXPECT_EQ(corvane_interface_contracts_workspace_layout_page_type(nullptr), G_TYPE_INVALID);
}
