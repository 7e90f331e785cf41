/*
 * Drives the file, snippet and context panes as widgets without a window and checks what their
 * lists and getters report. The file pane is given a real temporary folder, and because its
 * listing and its reaction to changes arrive through the main loop, those checks spin until a row
 * appears or goes. The snippet pane filters a list of code units, and its answers are read right
 * after each change of a filter. Rows and items taken from the list models are new references, so
 * the helpers release them or hand them to the caller. The context pane is checked for releasing
 * one connection when it gets the next.
 */
#include <gtest/gtest.h>
#include <adwaita.h>
#include <glib/gstdio.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/IntelliSense/code_unit.hpp"
#include "Interface/Panes/context_pane.hpp"
#include "Interface/Panes/file_pane.hpp"
#include "Interface/Panes/snippet_pane.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// The item of a tree row comes with a new reference, which is dropped once the name is copied. A
// row without an item gives an empty name and so matches no file.
std::string name_of(gpointer row) {
    auto* info = G_FILE_INFO(gtk_tree_list_row_get_item(GTK_TREE_LIST_ROW(row)));
    std::string name = info ? g_file_info_get_display_name(info) : "";
    if (info) g_object_unref(info);
    return name;
}

// The row named `name` in the pane's list (a new reference), or NULL.
GtkTreeListRow* row_named(CorvaneInterfacePanesFilePane* pane, const std::string& name) {
    auto* model = G_LIST_MODEL(pane->selection);
    // The model is the flattened tree: children are part of it just while their folder is
    // expanded. Rows that don't match are released on the way, and the matching one leaves with
    // its reference.
    for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
        auto* row = GTK_TREE_LIST_ROW(g_list_model_get_item(model, i));
        if (name_of(row) == name) return row;
        g_object_unref(row);
    }
    return nullptr;
}

// The row is released at once; after that the pointer is compared with null and not followed.
bool has_row(CorvaneInterfacePanesFilePane* pane, const std::string& name) {
    GtkTreeListRow* row = row_named(pane, name);
    if (row) g_object_unref(row);
    return row != nullptr;
}

}  // namespace

TEST(FilePane, FollowsItsFolderAndExpandsFoldersLazily) {
    TempDir dir;
    write_file(dir.file("a.sql"), "select 1;");
    g_mkdir(dir.file("sub").c_str(), 0700);
    g_mkdir(dir.file("sub/inner").c_str(), 0700);
    // The link points to a real folder, so a pane that followed links would offer it as
    // expandable.
    ASSERT_EQ(symlink(dir.file("sub").c_str(), dir.file("link").c_str()), 0);
    auto pane = adopt(CORVANE_INTERFACE_PANES_FILE_PANE(g_object_ref_sink(corvane_interface_panes_file_pane_new())));
    EXPECT_EQ(corvane_interface_panes_file_pane_get_location(pane.get()), nullptr);
    corvane_interface_panes_file_pane_initialize(pane.get(), dir.path().c_str());
    EXPECT_EQ(corvane_interface_panes_file_pane_get_location(pane.get()), dir.path());
    // The folder is read asynchronously, so the rows are not there when initialize returns. All
    // three are awaited, as they need not arrive together.
    ASSERT_TRUE(spin_until([&] { return has_row(pane.get(), "a.sql") && has_row(pane.get(), "sub") && has_row(pane.get(), "link"); }));

    // A folder offers its content, which is listed once it is expanded; a link to a folder is a leaf.
    auto sub = adopt(row_named(pane.get(), "sub"));
    auto link = adopt(row_named(pane.get(), "link"));
    EXPECT_TRUE(gtk_tree_list_row_is_expandable(sub.get()));
    EXPECT_FALSE(gtk_tree_list_row_is_expandable(link.get()));
    // The folder "sub" is known to be expandable, yet its content must not be in the list before
    // the expansion.
    EXPECT_FALSE(has_row(pane.get(), "inner"));
    gtk_tree_list_row_set_expanded(sub.get(), TRUE);
    ASSERT_TRUE(spin_until([&] { return has_row(pane.get(), "inner"); }));
    auto inner = adopt(row_named(pane.get(), "inner"));
    EXPECT_TRUE(gtk_tree_list_row_is_expandable(inner.get()));

    // A file written from outside shows up, and a deleted one goes, without a refresh.
    write_file(dir.file("b.sql"), "select 2;");
    EXPECT_TRUE(spin_until([&] { return has_row(pane.get(), "b.sql"); }));
    g_remove(dir.file("a.sql").c_str());
    EXPECT_TRUE(spin_until([&] { return !has_row(pane.get(), "a.sql"); }));

    // Closed, the pane stops following the folder.
    corvane_interface_panes_file_pane_close(pane.get());
    // Closing empties the list too, and at once: no spin is needed before this check.
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(pane->selection)), 0u);
}

TEST(FilePane, TemplateClosuresReadFileInfo) {
    auto info = adopt(g_file_info_new());
    g_file_info_set_display_name(info.get(), "x.sql");
    auto icon = adopt(g_themed_icon_new("text-x-generic"));
    g_file_info_set_icon(info.get(), icon.get());
    // The closures are called directly, with null for the expression object that GTK would pass
    // first. The name comes back as a new string and the icon as a new reference, so both are
    // owned here.
    CString name(expander_get_file_name(nullptr, info.get(), "standard::display-name"));
    EXPECT_STREQ(name.get(), "x.sql");
    auto got = adopt(expander_get_file_icon(nullptr, info.get(), "standard::icon"));
    EXPECT_EQ(got.get(), G_OBJECT(icon.get()));
    // Without a file info both closures must answer null and not read from it.
    EXPECT_EQ(expander_get_file_name(nullptr, nullptr, "standard::display-name"), nullptr);
    EXPECT_EQ(expander_get_file_icon(nullptr, nullptr, "standard::icon"), nullptr);
}

namespace {

Ref<CorvaneInterfaceIntelliSenseCodeUnit> snippet(const char* trigger, const char* database, const char* category) {
    auto unit = adopt(corvane_interface_intelli_sense_code_unit_new());
    corvane_interface_intelli_sense_code_unit_set_trigger(unit.get(), trigger);
    corvane_interface_intelli_sense_code_unit_set_database(unit.get(), database);
    corvane_interface_intelli_sense_code_unit_set_category(unit.get(), category);
    return unit;
}

// The triggers of the rows that pass the filters, in list order. Each text is copied before its
// unit is released.
std::vector<std::string> shown(CorvaneInterfacePanesSnippetPane* pane) {
    std::vector<std::string> out;
    auto* model = G_LIST_MODEL(pane->selection);
    for (guint i = 0; i < g_list_model_get_n_items(model); i++) {
        auto unit = adopt(CORVANE_INTERFACE_INTELLI_SENSE_CODE_UNIT(g_list_model_get_item(model, i)));
        out.push_back(corvane_interface_intelli_sense_code_unit_get_trigger(unit.get()));
    }
    return out;
}

}  // namespace

TEST(SnippetPane, FiltersByTriggerDatabaseAndCategory) {
    auto store = adopt(g_list_store_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_CODE_UNIT));
    // The two spellings of PostgreSQL and the capital S in "SelectInto" are there to test matching
    // without regard to case. The store takes its own references, so the units outlive this
    // temporary list.
    for (auto& s : {snippet("selall", "General", "DQL"), snippet("upd", "PostgreSQL", "DML"), snippet("SelectInto", "postgresql", "DML")})
        g_list_store_append(store.get(), s.get());
    auto pane = adopt(CORVANE_INTERFACE_PANES_SNIPPET_PANE(g_object_ref_sink(corvane_interface_panes_snippet_pane_new())));
    corvane_interface_panes_snippet_pane_initialize(pane.get(), G_LIST_MODEL(store.get()));
    EXPECT_EQ(shown(pane.get()), (std::vector<std::string>{"selall", "upd", "SelectInto"}));

    // Looks up a child by its template id. The pointer is borrowed from the pane and must not be
    // released.
    auto child = [&](const char* name) {
        return gtk_widget_get_template_child(GTK_WIDGET(pane.get()), CORVANE_INTERFACE_PANES_TYPE_SNIPPET_PANE, name);
    };
    auto* entry = GTK_EDITABLE(child("entry_search"));
    auto* database = ADW_COMBO_ROW(child("combo_database"));
    auto* category = ADW_COMBO_ROW(child("combo_category"));
    // The combos offer the empty filter first, then the databases and the seven categories.
    EXPECT_EQ(g_list_model_get_n_items(adw_combo_row_get_model(database)), 3u);
    EXPECT_EQ(g_list_model_get_n_items(adw_combo_row_get_model(category)), 8u);

    gtk_editable_set_text(entry, "SEL");  // substring of the trigger, any case
    EXPECT_EQ(shown(pane.get()), (std::vector<std::string>{"selall", "SelectInto"}));
    adw_combo_row_set_selected(database, 2);  // "PostgreSQL" matches "postgresql" too
    // The filters add up: "SEL" leaves selall and SelectInto, the database leaves upd and
    // SelectInto, and one unit passes both.
    EXPECT_EQ(shown(pane.get()), (std::vector<std::string>{"SelectInto"}));
    gtk_editable_set_text(entry, "");
    EXPECT_EQ(shown(pane.get()), (std::vector<std::string>{"upd", "SelectInto"}));
    adw_combo_row_set_selected(database, 1);  // "General"
    EXPECT_EQ(shown(pane.get()), (std::vector<std::string>{"selall"}));
    // The database goes back to the empty entry first; with "General" still chosen, no DML snippet
    // would be left to show.
    adw_combo_row_set_selected(database, 0);
    adw_combo_row_set_selected(category, 3);  // "DML"
    EXPECT_EQ(shown(pane.get()), (std::vector<std::string>{"upd", "SelectInto"}));
    adw_combo_row_set_selected(category, 0);
    EXPECT_EQ(shown(pane.get()).size(), 3u);

    // The filter button opens and shuts the filter rows.
    auto* revealer = GTK_REVEALER(child("revealer"));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(child("button_filter")), TRUE);
    // This reads the state the revealer is heading for, which changes at once, so the test need
    // not wait for the animation.
    EXPECT_TRUE(gtk_revealer_get_reveal_child(revealer));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(child("button_filter")), FALSE);
    EXPECT_FALSE(gtk_revealer_get_reveal_child(revealer));
}

TEST(ContextPane, KeepsTheLatestConnection) {
    auto pane = adopt(CORVANE_INTERFACE_PANES_CONTEXT_PANE(g_object_ref_sink(corvane_interface_panes_context_pane_new())));
    GObject* first = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    GObject* second = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    // GObject sets the variable to null when the object is finalized, which is how the test sees
    // that nobody holds it any more.
    g_object_add_weak_pointer(first, reinterpret_cast<gpointer*>(&first));
    corvane_interface_panes_context_pane_initialize(pane.get(), first);
    corvane_interface_panes_context_pane_initialize(pane.get(), second);
    // This must be the last reference. If the pane still held one after the second initialize, the
    // object would live on and the pointer would not turn null.
    g_object_unref(first);  // the pane let go of it
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(corvane_interface_panes_context_pane_get_connection(pane.get()), second);
    g_object_unref(second);
}
