// The "Checks" tab over a table of the test server that holds checks, a unique constraint and a
// foreign key: loading, editing in place, the expression and comment windows, and saving back.
#include "tests/Interface/Objects/Table/table_page_support.hpp"

#include <algorithm>

#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Dialogs/code_view_dialog.hpp"
#include "Interface/Dialogs/text_view_dialog.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_check.hpp"
#include "Interface/Objects/Table/itable_page.hpp"
#include "Interface/Contracts/row_selection.hpp"
#include <adwaita.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The checked cast to the base object, which the calls for name, comment and version take.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Check = CorvaneInterfaceObjectsPostgreSQLPageCheck;

// Brings a real table from the server into the page: create it, read it back as a MetaTable, show
// the page, load it. `table` is the object the page loads from and saves into, so a test can
// compare the rows on screen with the constraints held there.
struct CheckFixture : PageFixture {
    Ref<MetaTable> table;
    Check* check = nullptr;

    CheckFixture() {
        // The two checks differ in each thing the page shows: a_positive has a comment and is
        // inherited, a_small has no comment and is NO INHERIT. A value bound to the wrong row is
        // noticed that way. The foreign key and the unique constraint are there to show that
        // saving leaves other constraints alone.
        db.exec("CREATE TABLE parent (id int PRIMARY KEY);"
                "CREATE TABLE t (id int PRIMARY KEY, a int CONSTRAINT a_positive CHECK (a > 0), b text, p int REFERENCES parent (id),"
                " CONSTRAINT b_unique UNIQUE (b), CONSTRAINT a_small CHECK (a < 100) NO INHERIT);"
                "COMMENT ON CONSTRAINT a_positive ON t IS 'above zero';");
        // Has to come after the statements above, since it reads the table's description from the
        // server.
        table = catalog_table(conn.get(), db.name(), "t");
        check = corvane_interface_objects_postgre_sql_page_check_new();
        show(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(check));
        corvane_interface_objects_work_page_load(page, MO(table.get()));
    }
    // Goes through the selection model, so an index here is also the position to select.
    GListModel* rows() const { return G_LIST_MODEL(check->selection); }
    Ref<GObject> row(guint i) const { return adopt(static_cast<GObject*>(g_list_model_get_item(rows(), i))); }
    // The kinds of the table's constraints in order, with the names of the checks.
    std::vector<std::string> constraints() const {
        std::vector<std::string> out;
        GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_constraints(table.get());
        for (gint i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); i++) {
            // The list returns a new reference for each element, and adopt() releases it at the
            // end of the round.
            auto item = adopt(static_cast<CorvaneBrennicMetaModelMetaObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
            if (CORVANE_BRENNIC_META_MODEL_IS_META_CHECK(item.get()))
                out.push_back(std::string("check ") + corvane_brennic_meta_model_meta_object_get_name(item.get()));
            else if (CORVANE_BRENNIC_META_MODEL_IS_META_UNIQUE(item.get())) out.push_back("unique");
            else if (CORVANE_BRENNIC_META_MODEL_IS_META_FOREIGN_KEY(item.get())) out.push_back("foreign");
            else out.push_back("other");
        }
        return out;
    }
};

// The text belongs to the entry and is valid only until its content changes, so use it at once or
// copy it. For a combo box, pass the entry inside it.
const char* text_of(GtkWidget* w) { return gtk_editable_get_text(GTK_EDITABLE(w)); }

}  // namespace

TEST(PageCheck, LoadsTheChecksAndBindingLeavesItClean) {
    CheckFixture f;
    EXPECT_EQ(corvane_interface_objects_itable_page_get_meta_type(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(f.check)),
              CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CHECK);
    gint kind = 0;
    // The property must agree with the interface call above. g_object_get writes through the
    // pointer, so the variable has to be as wide as an enum value, and gint is.
    g_object_get(f.check, "meta-type", &kind, nullptr);
    EXPECT_EQ(kind, CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_CHECK);
    EXPECT_EQ(corvane_interface_contracts_ilist_actions_get_model(CORVANE_INTERFACE_CONTRACTS_ILIST_ACTIONS(f.check)), f.check->selection);
    ASSERT_EQ(g_list_model_get_n_items(f.rows()), 2u);
    // The rows are the table's own objects.
    EXPECT_TRUE(gtk_selection_model_is_selected(GTK_SELECTION_MODEL(f.check->selection), 0));
    EXPECT_FALSE(gtk_selection_model_is_selected(GTK_SELECTION_MODEL(f.check->selection), 1));

    auto first = f.row(0);
    auto second = f.row(1);
    EXPECT_STREQ(text_of(f.cell(first.get(), "name")), "a_positive");
    EXPECT_STREQ(text_of(f.cell(first.get(), "check")), "a > 0");
    EXPECT_STREQ(text_of(f.cell(first.get(), "comment")), "above zero");
    EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(f.cell(first.get(), "no-inherit"))));
    EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(f.cell(second.get(), "no-inherit"))));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* deferrable = f.cell(first.get(), "deferrable");
    EXPECT_STREQ(text_of(gtk_combo_box_get_child(GTK_COMBO_BOX(deferrable))), "") << "the catalogue gives checks no deferrable";
    // The deferrable list, as the popup key opens it: an empty entry, then the inspector's values; the
    // value shown and the page stay as they were.
    g_signal_emit_by_name(deferrable, "popup");
    // Closes the list again. Opening it fills the choices, and the checks that follow look at
    // those and at the value still shown.
    gtk_combo_box_popdown(GTK_COMBO_BOX(deferrable));
    GtkTreeModel* choices = gtk_combo_box_get_model(GTK_COMBO_BOX(deferrable));
    ASSERT_NE(choices, nullptr);
    EXPECT_STREQ(text_of(gtk_combo_box_get_child(GTK_COMBO_BOX(deferrable))), "");
    // The empty entry and four values.
    EXPECT_EQ(gtk_tree_model_iter_n_children(choices, nullptr), 5);
    GtkTreeIter it;
    gtk_tree_model_get_iter_first(choices, &it);
    gchar* top = nullptr;
    // Column 0 is returned as a copy, which is freed below.
    gtk_tree_model_get(choices, &it, 0, &top, -1);
    EXPECT_STREQ(top, "");
    g_free(top);
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_FALSE(f.dirty());
    // Filling the cells sets entries and switches, which emit the same signals as typing does. A
    // count of 0 shows that the page tells its own filling from an edit by the user.
    EXPECT_EQ(f.changes, 0);

    // Binding the rows again (as scrolling does) shows them without an edit.
    g_list_model_items_changed(G_LIST_MODEL(gtk_multi_selection_get_model(f.check->selection)), 0, 2, 2);
    EXPECT_STREQ(text_of(f.cell(first.get(), "name")), "a_positive");
    EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(f.cell(second.get(), "no-inherit"))));
    EXPECT_FALSE(f.dirty());
    EXPECT_EQ(f.changes, 0);
}

TEST(PageCheck, EachEditWritesTheRowAndMarksDirtyOnce) {
    CheckFixture f;
    auto first = f.row(0);
    auto* check = CORVANE_BRENNIC_META_MODEL_META_CHECK(first.get());
    GtkWidget* name = f.cell(first.get(), "name");
    // With -1 as the position the text goes to the end, turning a_positive into a_positive_x. The
    // 2 is the length of "_x" in bytes. It is a single insertion, which is why exactly one change
    // is expected. gtk_editable_set_text deletes and then inserts, and the steps below that use it
    // do not count changes.
    int pos = -1;
    gtk_editable_insert_text(GTK_EDITABLE(name), "_x", 2, &pos);
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(MO(check)), "a_positive_x");
    EXPECT_TRUE(f.dirty());
    EXPECT_EQ(f.changes, 1);

    gtk_switch_set_active(GTK_SWITCH(f.cell(first.get(), "no-inherit")), TRUE);
    EXPECT_TRUE(corvane_brennic_meta_model_meta_check_get_no_inherit(check));
    EXPECT_EQ(f.changes, 2);

    // A deferrable value that is not in the list is stored as typed.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* combo_entry = gtk_combo_box_get_child(GTK_COMBO_BOX(f.cell(first.get(), "deferrable")));
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_editable_set_text(GTK_EDITABLE(combo_entry), "SOMETIMES");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_check_get_deferrable(check), "SOMETIMES");

    gtk_editable_set_text(GTK_EDITABLE(f.cell(first.get(), "check")), "a >= 1");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_check_get_check(check), "a >= 1");
    // The second row is untouched.
    EXPECT_STREQ(corvane_brennic_meta_model_meta_check_get_check(CORVANE_BRENNIC_META_MODEL_META_CHECK(f.row(1).get())), "a < 100");
}

// The text travels from the window into the entry of the cell, and from there into the check, just
// as if it had been typed. Nothing reaches the row before the window is confirmed.
TEST(PageCheck, TheExpressionWindowWritesBackOnOkOnly) {
    CheckFixture f;
    auto second = f.row(1);
    GtkWidget* entry = f.cell(second.get(), "check");
    // Emitting the signal stands for a click on the icon at the end of the entry, which opens the
    // window.
    g_signal_emit_by_name(entry, "icon-press", GTK_ENTRY_ICON_SECONDARY);
    auto dialogs = visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_CODE_VIEW_DIALOG);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_STREQ(gtk_window_get_title(dialogs[0]), "Check expression");
    auto* editor = CORVANE_INTERFACE_EDITOR_CODE_VIEW(find_widget(GTK_WIDGET(dialogs[0]), [](GtkWidget* w) {
        return CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(w);
    }));
    ASSERT_TRUE(editor);
    CString shown(corvane_interface_editor_code_view_get_text(editor));
    EXPECT_STREQ(shown.get(), "a < 100");
    corvane_interface_editor_code_view_set_text(editor, "a BETWEEN 1 AND 99");
    EXPECT_EQ(f.changes, 0) << "editing in the window is no edit of the row yet";
    // The button is found by its label, with the underscore that marks the mnemonic.
    g_signal_emit_by_name(find_button(GTK_WIDGET(dialogs[0]), "_Ok"), "clicked");
    // Gives the main loop a moment to close the window before the test looks for open ones.
    spin_for(10);
    EXPECT_TRUE(visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_CODE_VIEW_DIALOG).empty());
    EXPECT_STREQ(text_of(entry), "a BETWEEN 1 AND 99");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_check_get_check(CORVANE_BRENNIC_META_MODEL_META_CHECK(second.get())), "a BETWEEN 1 AND 99");
    EXPECT_TRUE(f.dirty());

    // The comment window: Cancel leaves the entry alone.
    GtkWidget* comment = f.cell(second.get(), "comment");
    g_signal_emit_by_name(comment, "icon-press", GTK_ENTRY_ICON_SECONDARY);
    auto texts = visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_TEXT_VIEW_DIALOG);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_STREQ(gtk_window_get_title(texts[0]), "Comment");
    GtkWidget* view = find_widget(GTK_WIDGET(texts[0]), [](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w); });
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "not kept", -1);
    // Confirming the expression has already counted as a change, so Cancel is measured against the
    // count at this point and not against 0.
    int before = f.changes;
    g_signal_emit_by_name(find_button(GTK_WIDGET(texts[0]), "_Cancel"), "clicked");
    spin_for(10);
    EXPECT_TRUE(visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_TEXT_VIEW_DIALOG).empty());
    EXPECT_STREQ(text_of(comment), "");
    EXPECT_EQ(f.changes, before);
}

// A save must replace the checks in the table, not append them. Four constraints and one new row
// make five, after the first save and after the second. Appending would give 4 + 3 = 7 after the
// first save already.
TEST(PageCheck, SavingTwiceKeepsOneCopyOfEachCheckAfterTheOtherConstraints) {
    CheckFixture f;
    auto before = f.constraints();
    // Sorted because the order in which the constraints are read from the server is not what is
    // tested here.
    std::sort(before.begin(), before.end());
    EXPECT_EQ(before, (std::vector<std::string>{"check a_positive", "check a_small", "foreign", "unique"}));
    corvane_interface_objects_itable_page_row_new_and_append(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(f.check));
    // The two loaded checks are rows 0 and 1, so the appended row is row 2. It is marked as an
    // insert from the start, before it has a name.
    auto added = f.row(2);
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_get_version(MO(added.get())), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    gtk_editable_set_text(GTK_EDITABLE(f.cell(added.get(), "name")), "b_set");
    EXPECT_TRUE(f.dirty());
    corvane_interface_objects_work_page_save(f.page, MO(f.table.get()));
    EXPECT_FALSE(f.dirty());
    // Nothing was edited between the two saves, so this one must leave the list as the first one
    // did.
    corvane_interface_objects_work_page_save(f.page, MO(f.table.get()));
    auto after = f.constraints();
    ASSERT_EQ(after.size(), 5u);
    // The first two places belong to the constraints the page does not show. They are sorted here
    // since only their being in front of the checks matters. The checks after them are compared
    // unsorted, as they must follow the order of the rows.
    std::vector<std::string> others(after.begin(), after.begin() + 2);
    std::sort(others.begin(), others.end());
    EXPECT_EQ(others, (std::vector<std::string>{"foreign", "unique"}));
    EXPECT_EQ(std::vector<std::string>(after.begin() + 2, after.end()),
              (std::vector<std::string>{"check a_positive", "check a_small", "check b_set"}));
    // The rows are the very objects now in the table.
    GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_constraints(f.table.get());
    auto last = adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), 4)));
    // Comparing pointers shows that the save stored the row's object itself and not a copy, so a
    // later edit of the row also reaches the table.
    EXPECT_EQ(last.get(), added.get());
}

TEST(PageCheck, ATableWithoutChecksShowsNothingSelected) {
    PageFixture f;
    // Builds its own table, since the one in CheckFixture has checks. The UNIQUE column leaves one
    // constraint that the save must not lose.
    f.db.exec("CREATE TABLE plain (id int PRIMARY KEY, b text UNIQUE)");
    auto table = catalog_table(f.conn.get(), f.db.name(), "plain");
    auto* check = corvane_interface_objects_postgre_sql_page_check_new();
    f.show(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(check));
    corvane_interface_objects_work_page_load(f.page, MO(table.get()));
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(check->selection)), 0u);
    // Returns a bitset owned by the caller, hence the unref below.
    GtkBitset* selected = gtk_selection_model_get_selection(GTK_SELECTION_MODEL(check->selection));
    EXPECT_TRUE(gtk_bitset_is_empty(selected));
    gtk_bitset_unref(selected);
    EXPECT_FALSE(f.dirty());
    corvane_interface_objects_work_page_save(f.page, MO(table.get()));
    // The one left is the unique constraint, because the primary key is not counted among them.
    // The save must neither remove it nor add an empty check.
    EXPECT_EQ(gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_constraints(table.get()))), 1);
}

TEST(PageCheck, TheRowMenuHangsOnTheView) {
    CheckFixture f;
    GMenuModel* menu = gtk_popover_menu_get_menu_model(f.check->pop_menu_detail);
    ASSERT_TRUE(menu);
    EXPECT_EQ(g_menu_model_get_n_items(menu), 3);
    // The top level of the menu holds sections, and the entries are inside them. This opens the
    // first section, whose third entry, index 2, must be the paste command.
    auto section = adopt(g_menu_model_get_item_link(menu, 0, G_MENU_LINK_SECTION));
    gchar* action = nullptr;
    g_menu_model_get_item_attribute(section.get(), 2, G_MENU_ATTRIBUTE_ACTION, "s", &action);
    EXPECT_STREQ(action, "table.rows_paste");
    g_free(action);
    // The popover needs a parent widget to be placed against, and here that is the list itself.
    EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(f.check->pop_menu_detail)), GTK_WIDGET(f.check->view_detail));
}

// Copying and cutting work on the selected rows. Pasting adds new rows after the selected one, or
// at the end when nothing is selected. Each step therefore sets the selection explicitly first.
TEST(PageCheck, RowsTravelThroughTheClipboard) {
    CheckFixture f;
    auto* tp = CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(f.check);
    // Pasting is asynchronous, so this starts it and runs the main loop until the callback has set
    // the flag. After it returns, the rows can be read directly. The callback captures nothing, so
    // that it can serve as a C function pointer, and gets the flag through the user data.
    auto paste = [&] {
        bool done = false;
        corvane_interface_objects_itable_page_rows_new_and_paste(tp, [](GObject* src, GAsyncResult* res, gpointer d) {
            corvane_interface_objects_itable_page_rows_new_and_paste_finish(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(src), res);
            *static_cast<bool*>(d) = true;
        }, &done);
        ASSERT_TRUE(spin_until([&] { return done; }));
    };
    corvane::ui::select_exactly(GTK_SELECTION_MODEL(f.check->selection), {0});
    corvane_interface_objects_itable_page_rows_copy_to_clipboard(tp);
    // Clears the selection so that the pasted row goes to the end, index 2, and not after row 0.
    corvane::ui::select_exactly(GTK_SELECTION_MODEL(f.check->selection), {});
    paste();
    ASSERT_EQ(g_list_model_get_n_items(f.rows()), 3u);
    auto copy = f.row(2);
    // The copy must be an object of its own, or editing it would change the original too. It
    // carries over expression and comment, but counts as an insert because the server does not
    // have it yet.
    EXPECT_NE(copy.get(), f.row(0).get());
    EXPECT_STREQ(corvane_brennic_meta_model_meta_check_get_check(CORVANE_BRENNIC_META_MODEL_META_CHECK(copy.get())), "a > 0");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(MO(copy.get())), "above zero");
    EXPECT_EQ(corvane_brennic_meta_model_meta_object_get_version(MO(copy.get())), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    EXPECT_STREQ(text_of(f.cell(copy.get(), "check")), "a > 0");

    // Cut takes the rows away; pasting them after row 0 brings them back there.
    corvane::ui::select_exactly(GTK_SELECTION_MODEL(f.check->selection), {1, 2});
    corvane_interface_objects_itable_page_rows_cut_to_clipboard(tp);
    ASSERT_EQ(g_list_model_get_n_items(f.rows()), 1u);
    corvane::ui::select_exactly(GTK_SELECTION_MODEL(f.check->selection), {0});
    paste();
    ASSERT_EQ(g_list_model_get_n_items(f.rows()), 3u);
    // a_small was the first of the two rows cut and is again the first after row 0, so pasting
    // keeps their order.
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_name(MO(f.row(1).get())), "a_small");

    // Text that is not a table clipboard is refused with a note, and nothing is added.
    gdk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(f.check)), "{\"column\": []}");
    paste();
    EXPECT_EQ(g_list_model_get_n_items(f.rows()), 3u);
    auto alerts = visible_windows(ADW_TYPE_MESSAGE_DIALOG);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_STREQ(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(alerts[0])), "Failed to paste data: Data type not match");
    // The message stays open until it is closed, so it is destroyed here to keep it out of tests
    // that count message dialogs.
    gtk_window_destroy(alerts[0]);
}
