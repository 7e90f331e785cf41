// The program driven as a person drives it: keys and button clicks go through the X server to the
// window (real_keys.hpp), so that every controller on their way takes its turn, the containers'
// shortcuts and the popovers' grabs included. Each case is one thing a new user tried.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_object.hpp"
#include "Interface/Builder/builder_support.hpp"
#include "Interface/Builder/builder_view.hpp"
#include "Interface/Business/connection_manager_probe.hpp"
#include "Interface/Builder/popover_values.hpp"
#include "Interface/DataGrid/grid_cell.hpp"
#include "Interface/Assistants/assistant.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/Dialogs/preferences_dialog.hpp"
#include "Interface/Dialogs/sql_builder_dialog.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Model/canvas.hpp"
#include "Interface/Objects/Model/diagram.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Repository/repository_pane.hpp"
#include "Interface/Shell/shell_services.hpp"
#include "Interface/Shell/workspace.hpp"
#include "Interface/Tools/dumper.hpp"
#include "tests/Interface/Objects/Query/opened_tab.hpp"
#include "tests/Interface/real_keys.hpp"
#include "tests/Interface/running_job.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

const std::initializer_list<const char*> kSetup = {
    "CREATE TABLE public.orders (id integer PRIMARY KEY, item text, total numeric)",
    "INSERT INTO public.orders VALUES (1, 'tea', 2), (2, 'cake', 5)",
};

constexpr auto CTRL = GDK_CONTROL_MASK;
constexpr auto SHIFT = GDK_SHIFT_MASK;
constexpr auto NONE = GdkModifierType(0);

GtkWidget* focus_of(GtkWidget* widget) {
    GtkRoot* root = gtk_widget_get_root(widget);
    return root ? gtk_root_get_focus(root) : nullptr;
}

// Whether the keyboard is on `widget` or inside it.
bool focus_within(GtkWidget* widget) {
    GtkWidget* focus = focus_of(widget);
    return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

std::string name_of_row(GtkTreeListRow* row) {
    auto item = adopt(G_OBJECT(gtk_tree_list_row_get_item(row)));
    if (!CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(item.get())) return "";
    return str_or(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(item.get())));
}

// The expander of the row named `name` under `view` (a column view of tree rows), once drawn.
GtkWidget* expander_of(GtkWidget* view, const std::string& name) {
    return find_widget(view, [&](GtkWidget* w) {
        if (!GTK_IS_TREE_EXPANDER(w) || !gtk_widget_get_mapped(w) || gtk_widget_get_height(w) <= 0) return false;
        GtkTreeListRow* row = gtk_tree_expander_get_list_row(GTK_TREE_EXPANDER(w));
        return row && name_of_row(row) == name;
    });
}

// Scrolls the tree to the first row called `name`, as the user does.
void scroll_tree_to(GtkWidget* tree, const std::string& name) {
    GListModel* rows = G_LIST_MODEL(gtk_column_view_get_model(GTK_COLUMN_VIEW(tree)));
    for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
        auto item = adopt(G_OBJECT(g_list_model_get_item(rows, i)));
        if (GTK_IS_TREE_LIST_ROW(item.get()) && name_of_row(GTK_TREE_LIST_ROW(item.get())) == name) {
            GtkWidget* inner = find_widget(tree, [](GtkWidget* w) { return GTK_IS_LIST_VIEW(w); });
            gtk_widget_activate_action(inner, "list.scroll-to-item", "u", i);
            return;
        }
    }
}

// Where to click on a row: on its name.
GtkWidget* label_of(GtkWidget* expander) {
    GtkWidget* label = find_widget(expander, [](GtkWidget* w) { return GTK_IS_INSCRIPTION(w) || GTK_IS_LABEL(w); });
    return label ? label : expander;
}

// The completion reads the database's objects right after the profile opens.
// Waits until `widget` stays where it is drawn (a list scrolled just now lays its rows out again).
bool steady(GtkWidget* widget) {
    graphene_point_t last{-1, -1};
    int same = 0;
    return spin_until([&] {
        graphene_point_t origin{0, 0}, now{};
        GtkWidget* root = GTK_WIDGET(gtk_widget_get_root(widget));
        if (!root || !gtk_widget_compute_point(widget, root, &origin, &now)) return false;
        same = graphene_point_equal(&now, &last) ? same + 1 : 0;
        last = now;
        spin_for(50);
        return same >= 3;
    }, 20000);  // a busy machine lays a window out slowly
}

struct QuickCollect {
    QuickCollect() { business::set_collect_delay(50); }
    ~QuickCollect() { business::set_collect_delay(5000); }
};

struct BuilderCase;
struct BuilderCloses;

struct UserKeys : ::testing::Test {
    QuickCollect quick;
    ScratchDb other{"zzz"};  // another database of the server, listed after the tab's
    OpenedTab tab{kSetup};

    void SetUp() override {
        ASSERT_TRUE(real_keys_available(window()));
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(window()); }));
    }
    void TearDown() override { park_real_pointer(window()); }

    GtkWidget* window() const { return GTK_WIDGET(tab.app->window); }
    CorvaneInterfaceWorkspace* workspace() const { return CORVANE_INTERFACE_WORKSPACE(tab.workspace()); }
    GtkWidget* tree() const {
        return GTK_WIDGET(gtk_widget_get_template_child(workspace()->pane_repository, CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE,
                                                        "repository"));
    }
    static GtkWidget* text_of(View* view) {
        return GTK_WIDGET(corvane_interface_contracts_iview_executable_get_view_editor(exe(view))->editor);
    }
    static GtkTextBuffer* buffer_of(View* view) { return gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_of(view))); }
    static std::string whole(GtkTextBuffer* buffer) {
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(buffer, &a, &b);
        CString text(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
        return str_or(text.get());
    }
    static std::string selected(GtkTextBuffer* buffer) {
        GtkTextIter a, b;
        if (!gtk_text_buffer_get_selection_bounds(buffer, &a, &b)) return "";
        CString text(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
        return str_or(text.get());
    }
    // The pages of the workspace of a type.
    std::vector<GtkWidget*> pages_of(GType type) const {
        std::vector<GtkWidget*> out;
        std::vector<GtkWidget*> pending{GTK_WIDGET(workspace()->grid)};
        while (!pending.empty()) {
            GtkWidget* w = pending.back();
            pending.pop_back();
            if (G_TYPE_CHECK_INSTANCE_TYPE(w, type)) out.push_back(w);
            for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) pending.push_back(c);
        }
        return out;
    }
    size_t queries() const { return pages_of(CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW).size(); }
    // The page in front once it is of `type` and on screen.
    GtkWidget* front_page(GType type) const {
        GObject* current = nullptr;
        spin_until([&] {
            current = tab.current();
            return current && G_TYPE_CHECK_INSTANCE_TYPE(current, type) && gtk_widget_get_mapped(GTK_WIDGET(current));
        }, 15000);
        return current && G_TYPE_CHECK_INSTANCE_TYPE(current, type) ? GTK_WIDGET(current) : nullptr;
    }
    // The content browser of public.orders, with its rows on screen.
    GtkWidget* orders_content() {
        auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(tab.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW,
                                                                            "orders", "corvane-object-table", tab.db.name().c_str(), "public",
                                                                            "orders", "", FALSE);
        if (!sheet) return nullptr;
        g_object_unref(sheet);  // the workspace keeps it
        GtkWidget* page = front_page(CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW);
        if (!page || !spin_until([&] { return cell(page, 0, 2) != nullptr; }, 15000)) return nullptr;
        return page;
    }
    static GtkWidget* grid_of(GtkWidget* content) {
        return GTK_WIDGET(corvane_interface_data_grid_igridable_get_grid(
            CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(content)->gridview)));
    }
    // The grid cell of row `row`, column `column` as the grid draws them.
    static CorvaneInterfaceDataGridGridCell* cell(GtkWidget* content, int row, int column) {
        GtkWidget* grid = grid_of(content);
        std::map<int, std::map<int, GtkWidget*>> drawn;  // by top, then by left
        find_widget(grid, [&](GtkWidget* w) {
            graphene_rect_t b;
            if (CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(w) && gtk_widget_get_mapped(w) && gtk_widget_compute_bounds(w, grid, &b) &&
                b.size.width > 0 && b.size.height > 0)
                drawn[int(b.origin.y)][int(b.origin.x)] = w;
            return false;
        });
        for (auto& [top, cells] : drawn) {
            if (row-- > 0) continue;
            for (auto& [left, w] : cells)
                if (column-- == 0) return CORVANE_INTERFACE_DATA_GRID_GRID_CELL(w);
            return nullptr;
        }
        return nullptr;
    }
    static bool editing(CorvaneInterfaceDataGridGridCell* c) {
        GtkEditableLabel* editor = c ? corvane_interface_data_grid_grid_cell_get_editor(c) : nullptr;
        return editor && gtk_editable_label_get_editing(editor) && focus_within(GTK_WIDGET(editor));
    }
    // The SQL builder opened on a worksheet holding "select now(), 42", its table chosen, and OK.
    void builder_case(const BuilderCase& c);
    // The SQL builder opened on a worksheet holding "select now(), 42" and closed `way`; then "x" typed.
    void builder_closes(const BuilderCloses& way);
    static GtkWidget* button_by_tooltip(GtkWidget* root, const char* tooltip) {
        return find_widget(root, [&](GtkWidget* w) {
            return (GTK_IS_BUTTON(w) || GTK_IS_MENU_BUTTON(w)) && g_strcmp0(gtk_widget_get_tooltip_text(w), tooltip) == 0 &&
                   gtk_widget_get_mapped(w);
        });
    }
};

// ---- the editor's own keys -------------------------------------------------------------------------

// Control+Home, Control+End and the editor's other Control keys move and select in the text and
// nowhere else: no side pane or page changes under them.
TEST_F(UserKeys, TheEditorsControlKeysMoveInTheTextAndLeaveThePanesAlone) {
    View* view = tab.new_query();
    ASSERT_TRUE(view);
    GtkWidget* text = text_of(view);
    GtkTextBuffer* buffer = buffer_of(view);
    std::string lines;
    for (int i = 1; i <= 21; i++) lines += "select " + std::to_string(i) + (i < 21 ? ";\n" : ";");
    gtk_text_buffer_set_text(buffer, lines.c_str(), -1);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(text); }));
    PanelWidget* pane_before = panel_frame_get_visible_child(workspace()->frame_left);
    ASSERT_TRUE(pane_before);

    auto place = [&](int line) {
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_line(buffer, &at, line);
        gtk_text_buffer_place_cursor(buffer, &at);
        gtk_widget_grab_focus(text);
    };
    auto cursor = [&] {
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_mark(buffer, &at, gtk_text_buffer_get_insert(buffer));
        return std::make_pair(gtk_text_iter_get_line(&at), gtk_text_iter_get_line_offset(&at));
    };
    struct Case {
        const char* name;
        guint key;
        GdkModifierType mods;
        int line, offset;       // where the cursor goes; offset -1: past the start of the line
        const char* selection;  // what is selected then
    };
    const std::string below = lines.substr(lines.find("select 8;"));
    const std::string above = lines.substr(0, lines.find("select 8;"));
    const Case cases[] = {
        {"Control+End", GDK_KEY_End, CTRL, 20, 10, ""},
        {"Control+Home", GDK_KEY_Home, CTRL, 0, 0, ""},
        {"Control+Shift+End", GDK_KEY_End, GdkModifierType(CTRL | SHIFT), 20, 10, below.c_str()},
        {"Control+Shift+Home", GDK_KEY_Home, GdkModifierType(CTRL | SHIFT), 0, 0, above.c_str()},
        {"Control+Right", GDK_KEY_Right, CTRL, 7, -1, ""},
        {"Control+Left", GDK_KEY_Left, CTRL, 6, -1, ""},
        {"Control+A", GDK_KEY_a, CTRL, -1, -1, lines.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(7);
        send_real_key(text, c.key, c.mods);
        auto [line, offset] = cursor();
        if (c.line >= 0) {
            EXPECT_EQ(line, c.line);
        }
        if (c.offset >= 0) {
            EXPECT_EQ(offset, c.offset);
        } else if (c.line >= 0) {
            EXPECT_GT(offset, 0);
        }
        EXPECT_EQ(selected(buffer), c.selection);
        EXPECT_EQ(panel_frame_get_visible_child(workspace()->frame_left), pane_before) << "the side pane stays";
        EXPECT_EQ(tab.current(), G_OBJECT(view)) << "the page stays";
        EXPECT_TRUE(focus_within(text)) << "the keyboard stays in the text";
    }

    // What is typed goes in where the cursor went, and Control+Z takes it back.
    place(7);
    send_real_key(text, GDK_KEY_End, CTRL);
    type_real(text, " -- end");
    EXPECT_TRUE(g_str_has_suffix(whole(buffer).c_str(), "select 21; -- end")) << whole(buffer);
    for (int i = 0; i < 7 && whole(buffer) != lines; i++) send_real_key(text, GDK_KEY_z, CTRL);
    EXPECT_EQ(whole(buffer), lines);
}

// ---- the keyboard after opening a page ---------------------------------------------------------------

// "Query" on the toolbar opens a worksheet with the keyboard in its editor: what the user types
// goes into the SQL, and Enter makes a new line there instead of opening a second worksheet.
TEST_F(UserKeys, TheToolbarsQueryButtonGivesTheNewWorksheetTheKeyboard) {
    GtkWidget* split = find_widget(GTK_WIDGET(workspace()), [](GtkWidget* w) {
        return ADW_IS_SPLIT_BUTTON(w) && g_strcmp0(gtk_actionable_get_action_name(GTK_ACTIONABLE(w)), "workspace.query") == 0;
    });
    ASSERT_TRUE(split);
    GtkWidget* button = find_widget(split, [](GtkWidget* w) { return GTK_IS_BUTTON(w) && !GTK_IS_MENU_BUTTON(w); });
    ASSERT_TRUE(button);
    size_t before = queries();
    ASSERT_TRUE(click_real(button));
    ASSERT_TRUE(spin_until([&] { return queries() == before + 1; }, 15000));
    auto* view = CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(front_page(CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW));
    ASSERT_TRUE(view);
    EXPECT_TRUE(spin_until([&] { return focus_within(text_of(view)); }));
    type_real(text_of(view), "select 7");
    send_real_key(text_of(view), GDK_KEY_Return);
    type_real(text_of(view), "select 8");
    EXPECT_EQ(whole(buffer_of(view)), "select 7\nselect 8");
    spin_for(200);
    EXPECT_EQ(queries(), before + 1) << "no second worksheet";
}

// A table opened from the tree (a double click on its row) shows its rows with the keyboard in
// the grid; a new table from the toolbar's menu opens its designer with the keyboard in its list of
// columns.
TEST_F(UserKeys, APageOpenedFromTheTreeOrAMenuTakesTheKeyboard) {
    GtkWidget* row = nullptr;
    // The user scrolls the tree to the row (the server may list many databases above this one).
    ASSERT_TRUE(spin_until([&] {
        scroll_tree_to(tree(), "orders");
        return (row = expander_of(tree(), "orders")) != nullptr;
    }, 15000));
    ASSERT_TRUE(steady(row));
    ASSERT_TRUE(click_real(label_of(row), GDK_BUTTON_PRIMARY, 2));
    GtkWidget* content = front_page(CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW);
    ASSERT_TRUE(content);
    EXPECT_TRUE(spin_until([&] { return focus_within(grid_of(content)); })) << G_OBJECT_TYPE_NAME(focus_of(content));

    GtkWidget* split = find_widget(GTK_WIDGET(workspace()), [](GtkWidget* w) {
        return ADW_IS_SPLIT_BUTTON(w) && g_strcmp0(gtk_actionable_get_action_name(GTK_ACTIONABLE(w)), "workspace.query") == 0;
    });
    ASSERT_TRUE(split);
    GtkWidget* arrow = find_widget(split, [](GtkWidget* w) { return GTK_IS_MENU_BUTTON(w); });
    ASSERT_TRUE(arrow);
    ASSERT_TRUE(click_real(arrow));
    GtkPopover* menu = gtk_menu_button_get_popover(GTK_MENU_BUTTON(arrow));
    ASSERT_TRUE(menu);
    GtkWidget* item = nullptr;
    ASSERT_TRUE(spin_until([&] {
        item = find_widget(GTK_WIDGET(menu), [](GtkWidget* w) {
            if (!gtk_widget_get_mapped(w) || g_strcmp0(gtk_widget_get_css_name(w), "modelbutton") != 0) return false;
            return find_widget(w, [](GtkWidget* l) {
                return GTK_IS_LABEL(l) && g_strcmp0(gtk_label_get_text(GTK_LABEL(l)), "New Table") == 0;
            }) != nullptr;
        });
        return item != nullptr;
    }));
    ASSERT_TRUE(click_real(item));
    GtkWidget* designer = front_page(CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW);
    ASSERT_TRUE(designer);
    // A new table has no column yet: the keyboard is in its list of columns.
    EXPECT_TRUE(spin_until([&] {
        GtkWidget* focus = focus_of(designer);
        return focus && gtk_widget_is_ancestor(focus, designer) && gtk_widget_get_ancestor(focus, GTK_TYPE_COLUMN_VIEW);
    })) << G_OBJECT_TYPE_NAME(focus_of(designer));
}

// ---- the SQL builder -----------------------------------------------------------------------------------

const char kBuilt[] = "SELECT \n  * \nFROM \n  \"public\".\"orders\" \n";

struct BuilderCase {
    bool select_all;  // the user selected the text before opening the builder
    bool with_enter;  // the table is picked with Enter rather than a double click
    const char* result;
};

// The table chooser of the builder's FROM page picks a table on a double click or on Enter; OK
// puts the statement on a line of its own after the text, or in place of the text the user had
// selected.
void UserKeys::builder_case(const BuilderCase& c) {
    View* view = tab.new_query();
    ASSERT_TRUE(view);
    GtkTextBuffer* buffer = buffer_of(view);
    gtk_text_buffer_set_text(buffer, "select now(), 42", -1);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    if (c.select_all) gtk_text_buffer_select_range(buffer, &start, &end);
    else gtk_text_buffer_place_cursor(buffer, &end);
    ASSERT_TRUE(tab.app->activate("query.builder"));
    GtkWindow* dialog = nullptr;
    ASSERT_TRUE(spin_until([&] {
        dialog = tab.app->find_dialog([](GtkWindow* w) { return CORVANE_INTERFACE_DIALOGS_IS_SQL_BUILDER_DIALOG(w); });
        return dialog && gtk_widget_get_mapped(GTK_WIDGET(dialog));
    }, 20000));
    auto* builder = CORVANE_INTERFACE_BUILDER_BUILDER_VIEW(
        find_widget(GTK_WIDGET(dialog), [](GtkWidget* w) { return CORVANE_INTERFACE_BUILDER_IS_BUILDER_VIEW(w); }));
    ASSERT_TRUE(builder);

    // The table chooser of the FROM page, as its "+" opens it.
    GtkWidget* from = GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(builder), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW, "from"));
    ASSERT_TRUE(from);
    GtkWidget* plus = nullptr;
    ASSERT_TRUE(spin_until([&] { return (plus = find_button(from, "+")) != nullptr && gtk_widget_get_mapped(plus); }));
    ASSERT_TRUE(click_real(plus));
    GtkWidget* chooser = nullptr;
    ASSERT_TRUE(spin_until([&] {
        chooser = find_widget(GTK_WIDGET(builder), [](GtkWidget* w) {
            return CORVANE_INTERFACE_BUILDER_IS_POPOVER_VALUES(w) && gtk_widget_get_mapped(w);
        });
        return chooser != nullptr;
    }, 20000));
    // The user scrolls to the table.
    GtkWidget* list = find_widget(chooser, [](GtkWidget* w) { return GTK_IS_COLUMN_VIEW(w); });
    ASSERT_TRUE(list);
    GtkWidget* row = nullptr;
    ASSERT_TRUE(spin_until([&] {
        GListModel* rows = G_LIST_MODEL(gtk_column_view_get_model(GTK_COLUMN_VIEW(list)));
        for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
            auto item = adopt(G_OBJECT(g_list_model_get_item(rows, i)));
            if (GTK_IS_TREE_LIST_ROW(item.get()) && name_of_row(GTK_TREE_LIST_ROW(item.get())) == "orders") {
                GtkWidget* inner = find_widget(list, [](GtkWidget* w) { return GTK_IS_LIST_VIEW(w); });
                gtk_widget_activate_action(inner, "list.scroll-to-item", "u", i);
                break;
            }
        }
        return (row = expander_of(chooser, "orders")) != nullptr;
    }, 20000));
    ASSERT_TRUE(steady(row));
    if (c.with_enter) {
        ASSERT_TRUE(click_real(label_of(row)));
        send_real_key(row, GDK_KEY_Return);
    } else {
        ASSERT_TRUE(click_real(label_of(row), GDK_BUTTON_PRIMARY, 2));
    }
    EXPECT_TRUE(spin_until([&] { return !gtk_widget_get_mapped(chooser); })) << "the chooser closes on the pick";
    GtkWidget* statement = GTK_WIDGET(builder->statement);
    ASSERT_TRUE(statement);

    GtkWidget* ok = find_button(GTK_WIDGET(dialog), "OK");
    ASSERT_TRUE(ok);
    ASSERT_TRUE(click_real(ok));
    ASSERT_TRUE(spin_until([&] {
        return tab.app->find_dialog([](GtkWindow* w) { return CORVANE_INTERFACE_DIALOGS_IS_SQL_BUILDER_DIALOG(w); }) == nullptr;
    }, 20000));
    // (That OK leaves the statement selected is the builder dialog's own test: here the display's
    // primary selection, which the selection is, can change hands as the window goes.)
    EXPECT_EQ(whole(buffer), c.result);
}

TEST_F(UserKeys, TheBuildersOkPutsTheStatementOnALineOfItsOwnAfterATableChosenWithADoubleClick) {
    builder_case({false, false, "select now(), 42\nSELECT \n  * \nFROM \n  \"public\".\"orders\" \n"});
}

TEST_F(UserKeys, TheBuildersOkReplacesTheSelectedTextAfterATableChosenWithEnter) { builder_case({true, true, kBuilt}); }

// However the builder closes, the worksheet's editor has the keyboard again: after OK what the user
// types replaces the statement it put in (it is selected); after Cancel or Escape it goes on where
// the cursor was. Each way in a program of its own, as a user meets it.
struct BuilderCloses {
    const char* name;
    const char* button;  // the button clicked, or Escape when none
    const char* typed_gives;
};

void UserKeys::builder_closes(const BuilderCloses& way) {
    {
        SCOPED_TRACE(way.name);
        View* view = tab.new_query();
        ASSERT_TRUE(view);
        GtkWidget* text = text_of(view);
        GtkTextBuffer* buffer = buffer_of(view);
        gtk_text_buffer_set_text(buffer, "select now(), 42", -1);
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(buffer, &end);
        gtk_text_buffer_place_cursor(buffer, &end);
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(text); }));
        gtk_widget_grab_focus(text);
        ASSERT_TRUE(tab.app->activate("query.builder"));
        GtkWindow* dialog = nullptr;
        auto builder_open = [&] {
            dialog = tab.app->find_dialog([](GtkWindow* w) { return CORVANE_INTERFACE_DIALOGS_IS_SQL_BUILDER_DIALOG(w); });
            return dialog != nullptr;
        };
        ASSERT_TRUE(spin_until([&] { return builder_open() && gtk_widget_get_mapped(GTK_WIDGET(dialog)); }, 20000));
        if (way.button && g_str_equal(way.button, "OK")) {
            // OK needs a table to select from.
            auto* builder = CORVANE_INTERFACE_BUILDER_BUILDER_VIEW(
                find_widget(GTK_WIDGET(dialog), [](GtkWidget* w) { return CORVANE_INTERFACE_BUILDER_IS_BUILDER_VIEW(w); }));
            ASSERT_TRUE(builder);
            auto* from = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(
                gtk_widget_get_template_child(GTK_WIDGET(builder), CORVANE_INTERFACE_BUILDER_TYPE_BUILDER_VIEW, "from"));
            for (GtkListBoxRow* row : builder::all_rows(from))
                if (!builder::is_popover_row(row)) builder::set_current_row(from, row);
            corvane_interface_builder_expression_view_insert_expression(from, "\"public\".\"orders\"", FALSE);
        }
        // On a busy machine the dialog may still be laying itself out when the pointer lands, so a
        // click that found nothing under it is made again, as the user would.
        for (int attempt = 0; attempt < 3 && builder_open(); attempt++) {
            if (way.button) {
                GtkWidget* button = find_button(GTK_WIDGET(dialog), way.button);
                ASSERT_TRUE(button);
                click_real(button);  // (whether it landed is what the loop looks at)
            } else {
                send_real_key(GTK_WIDGET(dialog), GDK_KEY_Escape);
            }
            spin_until([&] { return !builder_open(); }, 5000);
        }
        ASSERT_TRUE(spin_until([&] { return !builder_open(); }, 20000)) << "the builder closed";
        EXPECT_TRUE(spin_until([&] { return focus_within(text); })) << G_OBJECT_TYPE_NAME(focus_of(text));
        if (way.button && g_str_equal(way.button, "OK")) {
            EXPECT_TRUE(g_str_has_prefix(selected(buffer).c_str(), "SELECT")) << "the statement is selected: " << selected(buffer);
        }
        type_real(text, "x");
        EXPECT_EQ(whole(buffer), way.typed_gives);
    }
}

TEST_F(UserKeys, TheEditorHasTheKeyboardAfterTheBuildersOk) { builder_closes({"OK", "OK", "select now(), 42\nx"}); }

TEST_F(UserKeys, TheEditorHasTheKeyboardAfterTheBuildersCancel) { builder_closes({"Cancel", "Cancel", "select now(), 42x"}); }

TEST_F(UserKeys, TheEditorHasTheKeyboardAfterTheBuilderIsClosedWithEscape) { builder_closes({"Escape", nullptr, "select now(), 42x"}); }

// ---- the grid ----------------------------------------------------------------------------------------

// Tab in a cell's editor keeps the edit and edits the next cell, Shift+Tab the previous one: the
// keyboard stays in the grid and never reaches the toolbar's buttons.
TEST_F(UserKeys, TabInAGridCellEditsTheNextCell) {
    GtkWidget* content = orders_content();
    ASSERT_TRUE(content);
    auto* item = cell(content, 0, 1);
    ASSERT_TRUE(item);
    ASSERT_TRUE(click_real(GTK_WIDGET(item), GDK_BUTTON_PRIMARY, 2));
    ASSERT_TRUE(spin_until([&] { return editing(item); }));
    GtkWidget* editor = GTK_WIDGET(corvane_interface_data_grid_grid_cell_get_editor(item));
    send_real_key(editor, GDK_KEY_End);
    type_real(editor, "s");
    send_real_key(editor, GDK_KEY_Tab);
    auto* total = cell(content, 0, 2);
    ASSERT_TRUE(total);
    EXPECT_TRUE(spin_until([&] { return editing(total); })) << G_OBJECT_TYPE_NAME(focus_of(content));
    EXPECT_STREQ(corvane_interface_data_grid_grid_cell_get_text(item), "teas") << "the edit was kept";
    EXPECT_TRUE(focus_within(grid_of(content)));

    send_real_key(GTK_WIDGET(corvane_interface_data_grid_grid_cell_get_editor(total)), GDK_KEY_Tab, SHIFT);
    EXPECT_TRUE(spin_until([&] { return editing(item); })) << G_OBJECT_TYPE_NAME(focus_of(content));
    // Enter ends the edit in the grid; it opens nothing.
    send_real_key(GTK_WIDGET(corvane_interface_data_grid_grid_cell_get_editor(item)), GDK_KEY_Return);
    spin_for(200);
    EXPECT_TRUE(focus_within(grid_of(content)));
    auto popovers = find_widget(content, [](GtkWidget* w) { return GTK_IS_POPOVER(w) && gtk_widget_get_mapped(w); });
    EXPECT_FALSE(popovers) << "no popover opened";
}

// Escape in a cell's editor, untouched or typed into, and Tab from cell to cell change nothing: the
// page is not marked, and leaving the row in live mode sends no statement to the table (a statement
// trigger on it counts every INSERT, UPDATE or DELETE that arrives, one that changes no value too).
TEST_F(UserKeys, EscapeAndTabInGridCellsSendNothing) {
    tab.db.exec("CREATE TABLE public.arrived (n int);"
                "CREATE FUNCTION public.count_arrival() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO public.arrived VALUES (1); "
                "RETURN NULL; END $$;"
                "CREATE TRIGGER arrival AFTER INSERT OR UPDATE OR DELETE ON public.orders FOR EACH STATEMENT EXECUTE FUNCTION public.count_arrival()");
    GtkWidget* content = orders_content();
    ASSERT_TRUE(content);
    auto editor_of = [](CorvaneInterfaceDataGridGridCell* c) { return GTK_WIDGET(corvane_interface_data_grid_grid_cell_get_editor(c)); };
    auto* item = cell(content, 0, 1);
    ASSERT_TRUE(item);
    auto marked = [&] { return corvane_interface_contracts_ide_iworksheet_get_dirty(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(content)); };
    // Escape at once; then typed into and Escape.
    // Clicks further apart than a double click's time, so that each pair is a double click of its own.
    auto double_click = [](CorvaneInterfaceDataGridGridCell* c) {
        spin_for(700);
        return click_real(GTK_WIDGET(c), GDK_BUTTON_PRIMARY, 2);
    };
    for (const char* typed : {"", "x"}) {
        ASSERT_TRUE(double_click(item));
        ASSERT_TRUE(spin_until([&] { return editing(item); }));
        type_real(editor_of(item), typed);
        EXPECT_EQ(marked(), *typed != '\0');
        send_real_key(editor_of(item), GDK_KEY_Escape);
        ASSERT_TRUE(spin_until([&] { return !editing(item); }));
        EXPECT_FALSE(marked());
        EXPECT_STREQ(corvane_interface_data_grid_grid_cell_get_text(item), "tea");
    }
    // Tab through the row's cells, then Escape.
    ASSERT_TRUE(double_click(item));
    ASSERT_TRUE(spin_until([&] { return editing(item); }));
    send_real_key(editor_of(item), GDK_KEY_Tab);
    auto* total = cell(content, 0, 2);
    ASSERT_TRUE(spin_until([&] { return editing(total); }));
    send_real_key(editor_of(total), GDK_KEY_Escape);
    ASSERT_TRUE(spin_until([&] { return !editing(total); }));
    // Leaving the row: a live grid saves what changed in it, which is nothing.
    auto* other = cell(content, 1, 1);
    ASSERT_TRUE(double_click(other));
    ASSERT_TRUE(spin_until([&] { return editing(other); }));
    send_real_key(editor_of(other), GDK_KEY_Escape);
    spin_for(500);
    EXPECT_FALSE(marked());
    EXPECT_EQ(tab.db.exec("SELECT count(*) FROM public.arrived"), "0");
    EXPECT_EQ(tab.db.exec("SELECT string_agg(item || total, ',' ORDER BY id) FROM public.orders"), "tea2,cake5");
}

// Append acts on the first click after the submit-mode popover, whether the user chose a mode in
// it or closed it with Escape.
TEST_F(UserKeys, AppendActsOnTheFirstClickAfterTheSubmitModePopover) {
    GtkWidget* content = orders_content();
    ASSERT_TRUE(content);
    auto rows = [&] {
        GtkSelectionModel* model = gtk_column_view_get_model(GTK_COLUMN_VIEW(grid_of(content)));
        return model ? g_list_model_get_n_items(G_LIST_MODEL(model)) : 0u;
    };
    GtkWidget* mode = GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(content)->gridview),
                                                               CORVANE_INTERFACE_DATA_GRID_TYPE_DATA_GRID_VIEW, "btn_submit_mode"));
    GtkWidget* append = button_by_tooltip(content, "Append row");
    ASSERT_TRUE(mode && append);
    GtkPopover* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(mode));
    ASSERT_TRUE(popover);
    for (bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "a mode chosen" : "closed with Escape");
        ASSERT_TRUE(click_real(mode));
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(popover)); }));
        if (choose) {
            GtkWidget* cache = button_by_tooltip(GTK_WIDGET(popover), "Save data in cache and sync batchly");
            ASSERT_TRUE(cache);
            ASSERT_TRUE(click_real(cache));
            EXPECT_STREQ(gtk_widget_get_name(mode), "cache");
        } else {
            send_real_key(GTK_WIDGET(popover), GDK_KEY_Escape);
        }
        EXPECT_TRUE(spin_until([&] { return !gtk_widget_get_mapped(GTK_WIDGET(popover)); })) << "the popover closed";
        guint before = rows();
        ASSERT_TRUE(click_real(append));
        EXPECT_TRUE(spin_until([&] { return rows() == before + 1; }, 2000)) << "the first click appended a row";
    }
}

// ---- the search bar --------------------------------------------------------------------------------

// Control+F takes the keyboard from a text whose completion list is open: the list closes and stays
// closed while the user types the text to find; Escape closes the bar and gives the keyboard back.
TEST_F(UserKeys, EscapeClosesTheSearchBarAndTheCompletionStaysAwayFromIt) {
    // The longest a step waits for its outcome: a sanitized build takes several times as long.
    constexpr int kOutcome = 30000;
    View* view = tab.new_query();
    ASSERT_TRUE(view);
    GtkWidget* text = text_of(view);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(text); }, kOutcome));
    gtk_widget_grab_focus(text);
    auto list_shown = [&] {
        // The completion's list is a popover of the source view.
        for (GtkWidget* c = gtk_widget_get_first_child(text); c; c = gtk_widget_get_next_sibling(c))
            if (GTK_IS_POPOVER(c) && g_strcmp0(G_OBJECT_TYPE_NAME(c), "GtkSourceCompletionList") == 0) return bool(gtk_widget_get_visible(c));
        return false;
    };
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(
        CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_interface_contracts_ide_iworkspace_get_connection(tab.workspace())));
    ASSERT_TRUE(spin_until([&] { return business::collector_finished(corvane_providers_contracts_server_get_uuid(server)); }, 60000));
    type_real(text, "select 1; sel");
    ASSERT_TRUE(spin_until(list_shown, kOutcome)) << "the completion offers the key words";
    send_real_key(text, GDK_KEY_f, CTRL);
    auto* code = corvane_interface_contracts_iview_executable_get_view_editor(exe(view));
    auto* entry = GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(code), CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, "entry_search"));
    auto* revealer = GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(code), CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, "revealer_search"));
    ASSERT_TRUE(entry && revealer);
    ASSERT_TRUE(spin_until([&] { return focus_within(entry); }, kOutcome));
    EXPECT_TRUE(spin_until([&] { return !list_shown(); }, kOutcome)) << "the list closed";
    type_real(entry, "sel");
    ASSERT_TRUE(spin_until([&] { return g_strcmp0(gtk_editable_get_text(GTK_EDITABLE(entry)), "sel") == 0; }, kOutcome))
        << "the bar holds \"" << gtk_editable_get_text(GTK_EDITABLE(entry)) << "\", the text \"" << whole(buffer_of(view)) << "\"";
    spin_for(300);  // what the typing could have set off in the text has had its time
    EXPECT_FALSE(list_shown()) << "the list stays closed while the user types in the bar";
    EXPECT_EQ(whole(buffer_of(view)), "select 1; sel");

    send_real_key(entry, GDK_KEY_Escape);
    EXPECT_TRUE(spin_until([&] { return !gtk_revealer_get_reveal_child(GTK_REVEALER(revealer)); }, kOutcome))
        << "Escape closes the bar";
    EXPECT_TRUE(spin_until([&] { return focus_within(text); }, kOutcome)) << "and gives the keyboard back to the text";
    EXPECT_FALSE(list_shown());
}

// ---- dialogs -------------------------------------------------------------------------------------

// A font name typed into the font chooser right after it opens keeps its blank: the blank goes into
// the search like the letters, it neither picks the highlighted font nor closes the chooser. So it
// is the second time too, after the user clicked in its list of fonts the first time.
TEST_F(UserKeys, ABlankTypedInTheFontChoosersSearchStaysInIt) {
    ASSERT_TRUE(tab.app->activate("workbench.settings"));
    GtkWindow* prefs = nullptr;
    ASSERT_TRUE(spin_until([&] {
        prefs = tab.app->find_dialog([](GtkWindow* w) { return CORVANE_INTERFACE_DIALOGS_IS_PREFERENCES_DIALOG(w); });
        return prefs && gtk_widget_get_mapped(GTK_WIDGET(prefs));
    }));
    GtkWidget* font_button = GTK_WIDGET(
        gtk_widget_get_template_child(GTK_WIDGET(prefs), CORVANE_INTERFACE_DIALOGS_TYPE_PREFERENCES_DIALOG, "btn_font_editor"));
    ASSERT_TRUE(font_button);
    GtkWidget* page = gtk_widget_get_ancestor(font_button, ADW_TYPE_PREFERENCES_PAGE);
    ASSERT_TRUE(page);
    adw_preferences_window_set_visible_page(ADW_PREFERENCES_WINDOW(prefs), ADW_PREFERENCES_PAGE(page));
    GtkWidget* inner = gtk_widget_get_first_child(font_button);
    ASSERT_TRUE(GTK_IS_BUTTON(inner));
    GtkWindow* chooser = nullptr;
    auto chooser_open = [&] {
        chooser = tab.app->find_dialog([](GtkWindow* w) { return GTK_IS_FONT_CHOOSER_DIALOG(w); });
        return chooser && gtk_widget_get_mapped(GTK_WIDGET(chooser));
    };
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "first opening" : "after a click in the list");
        ASSERT_TRUE(steady(inner));
        ASSERT_TRUE(click_real(inner));
        ASSERT_TRUE(spin_until(chooser_open));
        GtkWidget* search = find_widget(GTK_WIDGET(chooser), [](GtkWidget* w) { return GTK_IS_SEARCH_ENTRY(w); });
        ASSERT_TRUE(search);
        type_real(GTK_WIDGET(chooser), "Nimbus Mono");
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(search)), "Nimbus Mono");
        EXPECT_TRUE(chooser_open()) << "the chooser stays open";
        EXPECT_TRUE(focus_within(search)) << G_OBJECT_TYPE_NAME(focus_of(search));
        if (round == 0) {
            // The user clicks a font of the list found, and closes the chooser.
            GtkWidget* row = nullptr;
            ASSERT_TRUE(spin_until([&] {
                row = find_widget(GTK_WIDGET(chooser), [](GtkWidget* w) {
                    return g_strcmp0(G_OBJECT_TYPE_NAME(w), "GtkListItemWidget") == 0 && gtk_widget_get_mapped(w) && gtk_widget_get_height(w) > 0;
                });
                return row != nullptr;
            }, 15000));
            ASSERT_TRUE(steady(row));
            ASSERT_TRUE(click_real(row));
            EXPECT_TRUE(spin_until([&] { return focus_within(row); })) << "the list has the keyboard";
        }
        // Escape empties the search first, then closes the chooser.
        for (int i = 0; i < 2 && chooser_open(); i++) send_real_key(GTK_WIDGET(chooser), GDK_KEY_Escape);
        EXPECT_TRUE(spin_until([&] { return !chooser_open(); }));
    }
}

// Return in the Rename dialog confirms the name typed.
TEST_F(UserKeys, ReturnInTheRenameDialogConfirms) {
    std::string answer;
    int answers = 0;
    GtkWindow* dialog = corvane::shell::ask_text(GTK_WINDOW(window()), "Rename", "New name", "orders", "orders",
                                                 [&](const char* text) {
                                                     answer = str_or(text);
                                                     answers++;
                                                 }, true);
    auto kept = retain(GTK_WIDGET(dialog));
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(dialog)); }));
    GtkWidget* entry = find_widget(GTK_WIDGET(dialog), [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
    ASSERT_TRUE(entry);
    ASSERT_TRUE(spin_until([&] { return focus_within(entry); })) << "the name has the keyboard";
    send_real_key(entry, GDK_KEY_End);
    type_real(entry, "_v2");
    send_real_key(entry, GDK_KEY_Return);
    EXPECT_TRUE(spin_until([&] { return !gtk_widget_get_visible(kept.get()); })) << "the dialog closed";
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, "orders_v2");
}

// Escape closes the connection dialog, the transfer and synchronisation assistants and the dump tool
// as it closes the other windows. The connection dialog asks first once the user has typed into it:
// Escape on the question keeps the dialog with what was typed, "Discard" lets it go.
TEST_F(UserKeys, EscapeClosesTheConnectionDialogTheAssistantsAndTheDumpTool) {
    auto connection_dialog = [&]() -> GtkWidget* {
        auto* d = tab.app->connection_dialog();
        return d && gtk_widget_get_mapped(GTK_WIDGET(d)) ? GTK_WIDGET(d) : nullptr;
    };
    const char* question = "Discard the changes to this connection?";
    auto asked = [&]() -> GtkWidget* {
        AdwMessageDialog* d = tab.app->note(question);
        return d && gtk_widget_get_mapped(GTK_WIDGET(d)) ? GTK_WIDGET(d) : nullptr;
    };

    // Untouched, it goes at once.
    ASSERT_TRUE(tab.app->activate("starter.new", "PostgreSQL"));
    GtkWidget* dialog = nullptr;
    ASSERT_TRUE(spin_until([&] { return (dialog = connection_dialog()) != nullptr; }));
    send_real_key(dialog, GDK_KEY_Escape);
    EXPECT_TRUE(spin_until([&] { return connection_dialog() == nullptr; })) << "Escape closed the untouched dialog";
    EXPECT_FALSE(asked());

    // Typed into, it asks.
    ASSERT_TRUE(tab.app->activate("starter.new", "PostgreSQL"));
    ASSERT_TRUE(spin_until([&] { return (dialog = connection_dialog()) != nullptr; }));
    GtkWidget* host = GTK_WIDGET(gtk_widget_get_template_child(dialog, CORVANE_INTERFACE_DIALOGS_TYPE_CONNECTION_DIALOG, "entry_server_host"));
    ASSERT_TRUE(host);
    ASSERT_TRUE(click_real(host));
    send_real_key(host, GDK_KEY_End);
    type_real(host, "9");
    // (A key reaches a busy test process late: under the sanitizers at a load of 30, over 2 s.)
    ASSERT_TRUE(spin_until([&] { return std::string(gtk_editable_get_text(GTK_EDITABLE(host))) == "127.0.0.19"; }, 10000))
        << gtk_editable_get_text(GTK_EDITABLE(host));
    send_real_key(host, GDK_KEY_Escape);
    GtkWidget* note = nullptr;
    ASSERT_TRUE(spin_until([&] { return (note = asked()) != nullptr; })) << "the question";
    send_real_key(note, GDK_KEY_Escape);
    EXPECT_TRUE(spin_until([&] { return asked() == nullptr; }));
    spin_for(100);
    EXPECT_EQ(connection_dialog(), dialog) << "Escape on the question keeps the dialog";
    EXPECT_EQ(std::string(gtk_editable_get_text(GTK_EDITABLE(host))), "127.0.0.19");
    send_real_key(dialog, GDK_KEY_Escape);
    ASSERT_TRUE(spin_until([&] { return (note = asked()) != nullptr; }));
    ASSERT_TRUE(find_button(note, "Discard"));
    tab.app->answer(question, "1");  // "Discard"
    EXPECT_TRUE(spin_until([&] { return connection_dialog() == nullptr; })) << "Discard closed it";

    // The assistants and the dump tool (for the table the tree has selected).
    struct Tool {
        const char* action;
        GType type;
    };
    const Tool tools[] = {
        {"tools.transfer", CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_TRANSFORM_ASSISTANT},
        {"tools.sync-data", CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_TRANSFORM_ASSISTANT},
        {"tools.sync-structure", CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_TRANSFORM_ASSISTANT},
        {"tools.dumper", CORVANE_INTERFACE_TYPE_DUMPER},
    };
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.action);
        auto open = [&]() -> GtkWidget* {
            GtkWindow* w = tab.app->find_dialog([&](GtkWindow* w) { return G_TYPE_CHECK_INSTANCE_TYPE(w, tool.type); });
            return w && gtk_widget_get_mapped(GTK_WIDGET(w)) ? GTK_WIDGET(w) : nullptr;
        };
        ASSERT_TRUE(tab.app->activate(tool.action));
        GtkWidget* window = nullptr;
        ASSERT_TRUE(spin_until([&] { return (window = open()) != nullptr; }, 15000));
        // An assistant reads the databases as it opens, and Escape meanwhile asks whether to stop
        // reading (a busy machine reads for seconds): the key is for the window with nothing running.
        // The synchronisations read one side after the other, so nothing running for a second is
        // taken for the end; a reading that began later all the same gets the question, which is
        // answered "Cancel" (the window stays), and Escape is pressed again once all is quiet.
        auto quiet = [&] {
            if (!CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(window)) return true;
            gint64 quiet_since = 0;
            return spin_until([&] {
                if (corvane_interface_assistants_assistant_get_job_running(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(window))) {
                    quiet_since = 0;
                    return false;
                }
                if (!quiet_since) quiet_since = g_get_monotonic_time();
                return g_get_monotonic_time() - quiet_since > G_USEC_PER_SEC;
            }, 60000);
        };
        auto question = [] {
            auto shown = visible_windows(ADW_TYPE_MESSAGE_DIALOG);
            return shown.empty() ? nullptr : ADW_MESSAGE_DIALOG(shown.front());
        };
        // What became of the Escapes, for the message when the window stays: how many reached it,
        // and how many came back up to it from the widget with the keyboard, unhandled on the way.
        int reached = 0, unhandled = 0;
        auto count_escapes = [&](GtkPropagationPhase phase, int* counter) {
            GtkEventController* probe = gtk_event_controller_legacy_new();
            gtk_event_controller_set_propagation_phase(probe, phase);
            g_object_set_data(G_OBJECT(probe), "counter", counter);
            g_signal_connect(probe, "event", G_CALLBACK(+[](GtkEventControllerLegacy* c, GdkEvent* event, gpointer) -> gboolean {
                if (gdk_event_get_event_type(event) == GDK_KEY_PRESS && gdk_key_event_get_keyval(event) == GDK_KEY_Escape)
                    ++*static_cast<int*>(g_object_get_data(G_OBJECT(c), "counter"));
                return FALSE;
            }), nullptr);
            gtk_widget_add_controller(window, probe);
        };
        count_escapes(GTK_PHASE_CAPTURE, &reached);
        count_escapes(GTK_PHASE_BUBBLE, &unhandled);
        auto state = [&] {
            std::string questions;
            for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
                questions += std::string(" \"") + str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w))) + "\"";
            GtkWidget* focus = GTK_IS_WINDOW(window) ? gtk_window_get_focus(GTK_WINDOW(window)) : nullptr;
            return "Escape presses: " + std::to_string(reached) + " reached the window, " + std::to_string(unhandled) +
                   " came back up to it unhandled; the keyboard is with " + (focus ? G_OBJECT_TYPE_NAME(focus) : "no widget") +
                   "; the window is " + (GTK_IS_WINDOW(window) && gtk_window_is_active(GTK_WINDOW(window)) ? "active" : "not active") +
                   "; questions shown:" + (questions.empty() ? " none" : questions) + "; a job runs: " +
                   (CORVANE_INTERFACE_ASSISTANTS_IS_ASSISTANT(window) &&
                            corvane_interface_assistants_assistant_get_job_running(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(window))
                        ? "yes"
                        : "no");
        };
        bool closed = false;
        for (int attempt = 0; attempt < 3 && !closed; attempt++) {
            ASSERT_TRUE(quiet());
            send_real_key(window, GDK_KEY_Escape);
            // (A window just opened on a busy machine takes its first key late.)
            AdwMessageDialog* asked = nullptr;
            closed = spin_until([&] { return open() == nullptr || (asked = question()) != nullptr; }, 15000) && !asked;
            if (!asked) break;
            answer(asked, 0);  // "Cancel"
            ASSERT_TRUE(spin_until([&] { return question() == nullptr; }));
            ASSERT_EQ(open(), window) << "Cancel keeps the window";
        }
        EXPECT_TRUE(closed) << "Escape closed it. " << (closed ? std::string() : state());
        // A window that stayed goes, so that the next tool's window is the one found.
        if (!closed && open()) gtk_window_destroy(GTK_WINDOW(window));
    }
}

// ---- the model canvas --------------------------------------------------------------------------

// Escape takes the node the user is editing (a double click on it) out of editing mode; it stays
// selected.
TEST_F(UserKeys, EscapeLeavesTheCanvasEditingMode) {
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(tab.workspace(), CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW, "Model",
                                                                        "corvane-file-model", tab.db.name().c_str(), "public", "orders", "",
                                                                        FALSE);
    ASSERT_TRUE(sheet);
    g_object_unref(sheet);  // the workspace keeps it
    auto* view = CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(front_page(CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW));
    ASSERT_TRUE(view);
    CorvaneInterfaceModelCanvas* canvas = corvane_interface_model_diagram_get_canvas(view->diagram);
    GeeArrayList* nodes = corvane_interface_model_diagram_get_nodes(view->diagram);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(canvas)); }));
    // A note made where the user clicks with the note tool.
    corvane_interface_model_canvas_create_pending(canvas, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE);
    model::canvas_press(canvas, GDK_BUTTON_PRIMARY, 1, 60, 60);
    ASSERT_EQ(model::node_count(nodes), 1);
    auto* node = model::node_at(nodes, 0);
    const double x = corvane_interface_model_node_get_left(node) + corvane_interface_model_node_get_width(node) / 2;
    const double y = corvane_interface_model_node_get_top(node) + corvane_interface_model_node_get_height(node) / 2;
    ASSERT_TRUE(steady(GTK_WIDGET(canvas)));
    ASSERT_TRUE(click_real(GTK_WIDGET(canvas), x, y, GDK_BUTTON_PRIMARY, 2));
    const guint editable = CORVANE_INTERFACE_MODEL_NODE_MODE_EDITABLE, focused = CORVANE_INTERFACE_MODEL_NODE_MODE_FOCUSED;
    ASSERT_TRUE(spin_until([&] { return (corvane_interface_model_node_get_mode(node) & editable) != 0; })) << "editing";
    EXPECT_TRUE(focus_within(GTK_WIDGET(canvas)));
    send_real_key(GTK_WIDGET(canvas), GDK_KEY_Escape);
    EXPECT_TRUE(spin_until([&] { return (corvane_interface_model_node_get_mode(node) & editable) == 0; })) << "editing ended";
    EXPECT_NE(corvane_interface_model_node_get_mode(node) & focused, 0u) << "still selected";
}

// ---- the tree's context menu ---------------------------------------------------------------------

// A right click on a collapsed database of the server opens that database's menu at its row, every
// time: the tree is built anew around the database (the tab's database, open above it, closes, so
// the row moves up), and the menu points at the row where it is drawn then.
TEST_F(UserKeys, ARightClickOnACollapsedDatabaseOpensItsMenuAtItsRow) {
    auto* pane = workspace()->pane_repository;
    GtkPopover* menu = GTK_POPOVER(gtk_widget_get_template_child(pane, CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_PANE, "contextmenu"));
    ASSERT_TRUE(menu);
    // The user scrolls the tree to the row.
    auto shown_row = [&](const std::string& name) -> GtkWidget* {
        GListModel* rows = G_LIST_MODEL(gtk_column_view_get_model(GTK_COLUMN_VIEW(tree())));
        for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
            auto item = adopt(G_OBJECT(g_list_model_get_item(rows, i)));
            if (GTK_IS_TREE_LIST_ROW(item.get()) && name_of_row(GTK_TREE_LIST_ROW(item.get())) == name) {
                GtkWidget* inner = find_widget(tree(), [](GtkWidget* w) { return GTK_IS_LIST_VIEW(w); });
                gtk_widget_activate_action(inner, "list.scroll-to-item", "u", i);
                break;
            }
        }
        GtkWidget* row = expander_of(tree(), name);
        return row && !gtk_tree_list_row_get_expanded(gtk_tree_expander_get_list_row(GTK_TREE_EXPANDER(row))) ? row : nullptr;
    };
    // The tree has opened the tab's database down to its tables (rows it adds later would move the
    // row the user scrolled to).
    ASSERT_TRUE(spin_until([&] {
        GListModel* rows = G_LIST_MODEL(gtk_column_view_get_model(GTK_COLUMN_VIEW(tree())));
        for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
            auto item = adopt(G_OBJECT(g_list_model_get_item(rows, i)));
            if (GTK_IS_TREE_LIST_ROW(item.get()) && name_of_row(GTK_TREE_LIST_ROW(item.get())) == "orders") return true;
        }
        return false;
    }, 20000));
    const std::string names[] = {other.name(), tab.db.name()};
    for (int round = 0; round < 6; round++) {
        const std::string& name = names[round % 2];
        SCOPED_TRACE("round " + std::to_string(round) + ": " + name);
        GtkWidget* row = nullptr;
        ASSERT_TRUE(spin_until([&] { return (row = shown_row(name)) != nullptr; }, 20000));
        ASSERT_TRUE(steady(row));
        ASSERT_TRUE(click_real(label_of(row), GDK_BUTTON_SECONDARY));
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(menu)); }, 20000)) << "the menu opened";
        // The connection went to the clicked database.
        auto* server = corvane_brennic_contracts_database_iconnection_get_server(
            CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_interface_contracts_ide_iworkspace_get_connection(tab.workspace())));
        EXPECT_EQ(str_or(corvane_providers_contracts_server_get_initial(server)), name);
        // The menu points at the row as it is drawn now.
        GtkWidget* now = expander_of(tree(), name);
        ASSERT_TRUE(now);
        GdkRectangle pointing{};
        ASSERT_TRUE(gtk_popover_get_pointing_to(menu, &pointing));
        graphene_rect_t bounds{};
        ASSERT_TRUE(gtk_widget_compute_bounds(now, gtk_widget_get_parent(GTK_WIDGET(menu)), &bounds));
        EXPECT_GE(pointing.y, bounds.origin.y);
        EXPECT_LE(pointing.y, bounds.origin.y + bounds.size.height);
        // The user closes it with Escape.
        send_real_key(GTK_WIDGET(menu), GDK_KEY_Escape);
        ASSERT_TRUE(spin_until([&] { return !gtk_widget_get_mapped(GTK_WIDGET(menu)); }));
    }
}

}  // namespace
