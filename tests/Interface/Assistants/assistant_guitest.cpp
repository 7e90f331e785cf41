// The assistant window's rules (title, Next and Back, the toast) over pages of a test assistant, the
// delimited-text options page, and the export assistant's options page that follows the format.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>

#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Export/export_assistant.hpp"
#include "Interface/Assistants/Export/format_page.hpp"
#include "Interface/Assistants/Export/process_page.hpp"
#include "Interface/Assistants/Export/xml_options_page.hpp"
#include "Interface/Assistants/assistant.hpp"
#include "Interface/Assistants/dsv_options_page.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "tests/Interface/log_probe.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace pl = corvane::ui::assistant;

using Assistant = CorvaneInterfaceAssistantsAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;

// ---- A test assistant and a test page: each page counts its initializations and writes its own
// key on completion; "ready" pages are completed from the start.
G_DECLARE_FINAL_TYPE(TestAssistant, test_assistant, TEST, ASSISTANT, CorvaneInterfaceAssistantsAssistant)
struct _TestAssistant {
    // GObject treats a pointer to the instance as a pointer to its parent, so the parent struct
    // has to stay the first member.
    CorvaneInterfaceAssistantsAssistant parent_instance;
};
// The macro needs the complete struct above it and expects the class_init and init functions below
// under exactly these names; both may stay empty, as the base class does all the work.
G_DEFINE_FINAL_TYPE(TestAssistant, test_assistant, CORVANE_INTERFACE_ASSISTANTS_TYPE_ASSISTANT)
static void test_assistant_class_init(TestAssistantClass*) {}
static void test_assistant_init(TestAssistant*) {}

G_DECLARE_FINAL_TYPE(TestPage, test_page, TEST, PAGE, CorvaneInterfaceAssistantsBasePage)
struct _TestPage {
    CorvaneInterfaceAssistantsBasePage parent_instance;
    // Borrowed: add_page stores the pointer without taking a reference. test_page_completion reads
    // it, so a page built without add_page must not be completed through Next.
    Assistant* assistant;
    // Both counters start at 0 because GObject zero-fills a new instance, which is why
    // test_page_init has nothing to do.
    int initialized;
    int completed;
};
G_DEFINE_FINAL_TYPE(TestPage, test_page, CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)
static void test_page_initialize(Page* page) {
    // Counts every call instead of guarding against repeats, so a second initialization by the
    // assistant would show up as 2.
    TEST_PAGE(page)->initialized++;
    // Goes no further than INITIALIZED, so a page that is not "ready" holds Next back until
    // complete() is called. For a "ready" page this asks for a lower state than it has, which the
    // base page ignores.
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_INITIALIZED);
}
static void test_page_completion(Page* page) {
    auto* self = TEST_PAGE(page);
    self->completed++;
    // The key is the page's title and the value the running count, so leaving "First" twice writes
    // "1" and then "2". The options thus show which page was completed and how often.
    pl::set_option(corvane_interface_assistants_assistant_get_options(self->assistant), corvane_interface_assistants_base_page_get_title(page),
                   std::to_string(self->completed));
}
static void test_page_class_init(TestPageClass* klass) {
    // Installs the two hooks in the class, so calls made through the base page type reach the
    // functions above.
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = test_page_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->completion = test_page_completion;
}
static void test_page_init(TestPage*) {}

namespace {

// Returns a borrowed pointer: the test holds no reference of its own, so the page may be used just
// as long as the assistant keeps it.
TestPage* add_page(Assistant* assistant, const char* title, bool ready) {
    auto* page = TEST_PAGE(g_object_new(test_page_get_type(), nullptr));
    page->assistant = assistant;
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page), title);
    // The state is set before the page is appended, so the assistant meets the page already
    // completed.
    if (ready)
        corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page),
                                                         CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
    corvane_interface_assistants_assistant_append_page(assistant, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page));
    return page;
}

// Plays the part of a user who has filled in the page. It changes the state alone; the completion
// hook, and with it the count and the key, waits for Next.
void complete(TestPage* page) {
    corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page),
                                                     CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

// gtk_window_get_title may return NULL, which a std::string cannot be built from, hence str_or.
std::string title_of(Assistant* a) { return str_or(gtk_window_get_title(GTK_WINDOW(a))); }
// Reads the widget's own flag, not the one combined with its parents, so it tells what the
// assistant set on the button itself.
bool sensitive(GtkWidget* w) { return gtk_widget_get_sensitive(w); }

// Waits until the carousel rests on `index`.
bool rests_on(Assistant* a, guint index) {
    // Both conditions must hold in the same poll. The title is merely checked for its " - "
    // separator, not for the page's name, so a test that cares about the name waits for it
    // separately.
    return spin_until([&] { return corvane_interface_assistants_assistant_get_index(a) == index && title_of(a).find(" - ") != std::string::npos; });
}

// Owns one test assistant for the length of a test; pages added to it go with the window.
struct Window {
    Assistant* assistant = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(g_object_new(test_assistant_get_type(), nullptr));
    // GTK keeps its own reference to a toplevel window, so it has to be destroyed explicitly. The
    // short spin lets the main loop deal with what the destruction left pending before the next
    // test starts.
    ~Window() {
        gtk_window_destroy(GTK_WINDOW(assistant));
        spin_for(10);
    }
    GeeHashMap* options() { return corvane_interface_assistants_assistant_get_options(assistant); }
};

}  // namespace

// Walks the pages by index as 0, 1, 2, 1, 0, 1. "First" is ready from the start, while "Second"
// has to be completed halfway, so both the accepted and the refused Next are met.
TEST(Assistant, NextAndBackFollowThePagesAndTheirStates) {
    Window w;
    auto* a = w.assistant;
    corvane_interface_assistants_assistant_set_assistant_title(a, "Data test");
    TestPage* first = add_page(a, "First", true);
    TestPage* second = add_page(a, "Second", false);
    TestPage* last = add_page(a, "Last", false);
    // No page change has happened yet, so the opening title is asked for by hand. It is built as
    // page title, " - ", assistant title.
    corvane_interface_assistants_assistant_update_title(a, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(first));
    gtk_window_present(GTK_WINDOW(a));
    // Being mapped is not enough: a page can be mapped while its width is still 0, the case the
    // next test is about. Here the walk starts from a finished layout.
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(first)) && gtk_widget_get_width(GTK_WIDGET(first)) > 0; }));
    GtkWidget* next = corvane_interface_assistants_assistant_get_button_next(a);
    GtkWidget* back = corvane_interface_assistants_assistant_get_button_back(a);
    EXPECT_EQ(title_of(a), "First - Data test");
    EXPECT_FALSE(sensitive(back));
    EXPECT_TRUE(sensitive(next));

    // Back on the first page changes nothing.
    corvane_interface_assistants_assistant_back(a);
    EXPECT_EQ(corvane_interface_assistants_assistant_get_index(a), 0u);

    // A completed page: its completion writes its key, the next page is initialized and titled.
    g_signal_emit_by_name(next, "clicked");
    ASSERT_TRUE(rests_on(a, 1));
    // The result of the wait is dropped on purpose of the next line: after a timeout, the
    // comparison there fails and prints the title actually found.
    spin_until([&] { return title_of(a) == "Second - Data test"; });
    EXPECT_EQ(title_of(a), "Second - Data test");
    EXPECT_EQ(first->completed, 1);
    EXPECT_EQ(pl::option(w.options(), "First"), "1");
    EXPECT_EQ(second->initialized, 1);
    EXPECT_TRUE(sensitive(back));

    // A page that is not completed keeps the user there and says so.
    g_signal_emit_by_name(next, "clicked");
    // A refusal gives no event to wait for, so the loop runs for a fixed time and the index is
    // then checked to be unchanged.
    spin_for(50);
    EXPECT_EQ(corvane_interface_assistants_assistant_get_index(a), 1u);
    // The curly quotes belong to the message and are compared byte for byte.
    EXPECT_EQ(std::string(corvane_interface_assistants_assistant_get_last_toast(a)), "The page “Second” is not completed yet.");
    // The state is checked before the completion hook runs, so a refused page writes no key.
    EXPECT_EQ(second->completed, 0);

    // Completed, it leads to the last page, where Next is off.
    complete(second);
    g_signal_emit_by_name(next, "clicked");
    ASSERT_TRUE(rests_on(a, 2));
    EXPECT_FALSE(sensitive(next));
    EXPECT_EQ(last->initialized, 1);

    // Back twice: Next is on again, Back off on the first page; no page is initialized twice.
    g_signal_emit_by_name(back, "clicked");
    ASSERT_TRUE(rests_on(a, 1));
    EXPECT_TRUE(sensitive(next));
    EXPECT_TRUE(sensitive(back));
    g_signal_emit_by_name(back, "clicked");
    ASSERT_TRUE(rests_on(a, 0));
    spin_until([&] { return title_of(a) == "First - Data test"; });
    EXPECT_EQ(title_of(a), "First - Data test");
    EXPECT_FALSE(sensitive(back));
    // "Second" has been shown twice by now, once from each side, and still counts one
    // initialization.
    EXPECT_EQ(second->initialized, 1);

    // Next again rewrites the first page's key from its current values.
    g_signal_emit_by_name(next, "clicked");
    ASSERT_TRUE(rests_on(a, 1));
    // Completion runs at each Next that leaves the page, unlike initialization, so the count
    // written goes from "1" to "2".
    EXPECT_EQ(pl::option(w.options(), "First"), "2");
}

// Next pressed as soon as the window shows, before its first layout (a quick hand on a busy machine),
// still leads to the next page.
TEST(Assistant, NextBeforeTheFirstLayoutStillMovesOn) {
    Window w;
    auto* a = w.assistant;
    corvane_interface_assistants_assistant_set_assistant_title(a, "Data test");
    TestPage* first = add_page(a, "First", true);
    TestPage* second = add_page(a, "Second", false);
    add_page(a, "Last", false);
    gtk_window_present(GTK_WINDOW(a));
    // No main loop iteration lies between presenting and this check, so the page is mapped while
    // its layout is still to come. Both checks are assertions because without that state the test
    // would not exercise the early click.
    ASSERT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(first)));
    ASSERT_EQ(gtk_widget_get_width(GTK_WIDGET(first)), 0);  // not laid out yet
    g_signal_emit_by_name(corvane_interface_assistants_assistant_get_button_next(a), "clicked");
    EXPECT_TRUE(rests_on(a, 1));
    EXPECT_EQ(first->completed, 1);
    // Initialization and the exact title are waited for on their own, as rests_on promises neither
    // of them.
    EXPECT_TRUE(spin_until([&] { return second->initialized == 1; }));
    EXPECT_TRUE(spin_until([&] { return title_of(a) == "Second - Data test"; })) << title_of(a);
}

TEST(Assistant, PageStatesNeverMoveBack) {
    Window w;
    TestPage* page = add_page(w.assistant, "Only", false);
    auto* base = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page);
    EXPECT_FALSE(corvane_interface_assistants_base_page_get_is_initialized(base));
    // Jumps straight to COMPLETED without passing INITIALIZED; the page must count as both
    // afterwards.
    complete(page);
    corvane_interface_assistants_base_page_set_state(base, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_INITIALIZED);
    EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(base));
    gboolean initialized = FALSE, completed = FALSE;
    // Reads the same facts through the GObject properties. The variables have to be gboolean,
    // since g_object_get writes a full int through each pointer, and the list must end with a null
    // pointer.
    g_object_get(page, "is-initialized", &initialized, "is-completed", &completed, nullptr);
    EXPECT_TRUE(initialized);
    EXPECT_TRUE(completed);
}

// ---- The delimited-text options page

namespace {

// Shows the delimited-text page as the single page of a test assistant. The page pointer is
// borrowed from the window, and completion is called directly instead of through Next.
struct DsvFixture {
    Window w;
    CorvaneInterfaceAssistantsDsvOptionsPage* page = nullptr;
    explicit DsvFixture(const char* format) {
        // FORMAT has to be in the options before the page is made and initialized, as it decides
        // the separator. A null format leaves the key unset.
        if (format) pl::set_option(w.options(), "FORMAT", format);
        page = corvane_interface_assistants_dsv_options_page_new(w.assistant);
        corvane_interface_assistants_assistant_append_page(w.assistant, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page));
        gtk_window_present(GTK_WINDOW(w.assistant));
        corvane_interface_assistants_base_page_initialize(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page));
    }
    // May be called repeatedly in one test; each call writes the keys again from the page's
    // current values.
    void finish() { corvane_interface_assistants_base_page_completion(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page)); }
    std::string key(const char* k) { return pl::option(w.options(), k); }
    GtkComboBox* separator() {
        // The first combo box of the page is the value separator.
        return GTK_COMBO_BOX(find_widget(GTK_WIDGET(page), [](GtkWidget* x) { return GTK_IS_COMBO_BOX(x); }));
    }
    std::string preview() {
        GtkWidget* label = find_widget(GTK_WIDGET(page), [](GtkWidget* x) {
            // rfind with position 0 can match at the very start only, which makes this a prefix
            // test.
            return GTK_IS_LABEL(x) && std::string(gtk_label_get_text(GTK_LABEL(x))).rfind("Row preview", 0) == 0;
        });
        // A missing label gives an empty text, so the comparison in the test fails with a message
        // instead of reading through a null pointer.
        return label ? gtk_label_get_text(GTK_LABEL(label)) : "";
    }
    // Finds the row by its visible title, so renaming the row in the page means changing the tests
    // as well.
    AdwEntryRow* entry(const char* title) {
        return ADW_ENTRY_ROW(find_widget(GTK_WIDGET(page), [&](GtkWidget* x) {
            return ADW_IS_ENTRY_ROW(x) && std::string(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(x))) == title;
        }));
    }
    CorvaneProvidersContractsTableModel* quotes() { return corvane_interface_assistants_dsv_options_page_get_quotations(page); }
    // Takes GTK_INVALID_LIST_POSITION too, which the tests use to mean that no row is selected.
    void select(guint i) { gtk_single_selection_set_selected(corvane_interface_assistants_dsv_options_page_get_selection(page), i); }
    guint selected() { return gtk_single_selection_get_selected(corvane_interface_assistants_dsv_options_page_get_selection(page)); }
    std::string row(guint i) {
        // The row comes with a reference of its own, which adopt takes over and drops at the end
        // of the function.
        auto r = adopt(pl::row_at(quotes(), i));
        std::string out;
        // Joins the four cells with "|": a blank row reads "|||", and the single quote's rule
        // reads '|'|''|''.
        for (gint c = 0; c < 4; c++) out += (c ? "|" : "") + pl::text_at(r.get(), c);
        return out;
    }
};

}  // namespace

TEST(DsvOptionsPage, UntouchedPageWritesItsDefaults) {
    DsvFixture f("csv");
    EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(f.page)));
    // csv fixes the comma, so the separator cannot be changed by the user.
    EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(f.separator())));
    f.finish();
    EXPECT_EQ(f.key("DELIMITER_COLUMN"), ",");
    EXPECT_EQ(f.key("DELIMITER_ROWNEW"), "\r\n");
    EXPECT_EQ(f.key("NULL_VALUE"), "");
    EXPECT_EQ(f.key("ROW_PREFIX"), "");
    EXPECT_EQ(f.key("ROW_SUFFIX"), "");
    EXPECT_EQ(f.key("HAS_HEADER"), "false");
    EXPECT_EQ(f.key("TRIMSPACES"), "false");
    EXPECT_EQ(f.key("QUOTATION_TIME"), "ifneed");
    // Cells are joined with "-" and rules with ";". The double quote's row, cells ", ", "" and "",
    // becomes "-"-""-"", followed by the single quote's rule in the same form.
    EXPECT_EQ(f.key("QUOTATION_LIST"), "\"-\"-\"\"-\"\";'-'-''-''");
}

TEST(DsvOptionsPage, TheFormatChoosesTheSeparator) {
    struct Case {
        const char* format;
        const char* separator;
        // Whether the user may pick another separator. Without any format the page behaves as for
        // txt.
        bool free;
    } cases[] = {{"csv", ",", false}, {"tsv", "\t", false}, {"txt", ";", true}, {nullptr, ";", true}};
    for (const auto& c : cases) {
        DsvFixture f(c.format);
        EXPECT_EQ(gtk_widget_get_sensitive(GTK_WIDGET(f.separator())), c.free) << (c.format ? c.format : "none");
        f.finish();
        EXPECT_EQ(f.key("DELIMITER_COLUMN"), c.separator);
        if (c.free) {
            // Selects by the id of the list's entry, and the second completion must replace the
            // ";" written just before.
            gtk_combo_box_set_active_id(f.separator(), "|");
            f.finish();
            EXPECT_EQ(f.key("DELIMITER_COLUMN"), "|");
        }
    }
}

TEST(DsvOptionsPage, PrefixAndSuffixPreviewUntrimmedAndAreWrittenTrimmed) {
    DsvFixture f("txt");
    EXPECT_EQ(f.preview(), "Row preview: [] --- []");
    gtk_editable_set_text(GTK_EDITABLE(f.entry("Row prefix text")), "  ");
    // The preview keeps the blanks so the user can see them: " end " shows as [ end ] but is
    // written as "end", and a prefix of two blanks is written as nothing.
    gtk_editable_set_text(GTK_EDITABLE(f.entry("Row suffix text")), " end ");
    EXPECT_EQ(f.preview(), "Row preview: [  ] --- [ end ]");
    f.finish();
    EXPECT_EQ(f.key("ROW_PREFIX"), "");
    EXPECT_EQ(f.key("ROW_SUFFIX"), "end");
}

TEST(DsvOptionsPage, QuotationListEditing) {
    DsvFixture f("csv");
    // Append with nothing selected: a blank row at the top, selected, left out until complete.
    f.select(GTK_INVALID_LIST_POSITION);
    corvane_interface_assistants_dsv_options_page_append(f.page);
    // Two default rules, the double quote at 0 and the single quote at 1, plus the new row above
    // them.
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(f.quotes())), 3u);
    EXPECT_EQ(f.selected(), 0u);
    EXPECT_EQ(f.row(0), "|||");
    f.finish();
    EXPECT_EQ(f.key("QUOTATION_LIST"), "\"-\"-\"\"-\"\";'-'-''-''");
    {
        auto r = adopt(pl::row_at(f.quotes(), 0));
        // Fills cells 0 to 2 and leaves cell 3 empty, so the rule is one cell short of complete.
        for (gint c = 0; c < 3; c++) pl::set_text_at(r.get(), c, c < 2 ? "`" : "``");
    }
    f.finish();
    EXPECT_EQ(f.key("QUOTATION_LIST"), "\"-\"-\"\"-\"\";'-'-''-''");  // one cell still empty
    // Move the blank row down past the double quote, then up again; the ends change nothing.
    corvane_interface_assistants_dsv_options_page_move_down(f.page);
    EXPECT_EQ(f.selected(), 1u);
    EXPECT_EQ(f.row(0), "\"|\"|\"\"|\"\"");
    corvane_interface_assistants_dsv_options_page_move_up(f.page);
    // The first move up brings the row back to 0; this one finds it at the top and must leave it
    // there.
    corvane_interface_assistants_dsv_options_page_move_up(f.page);
    EXPECT_EQ(f.selected(), 0u);
    EXPECT_EQ(f.row(0), "`|`|``|");
    f.select(2);
    corvane_interface_assistants_dsv_options_page_move_down(f.page);
    EXPECT_EQ(f.row(2), "'|'|''|''");
    // Append after a selected row inserts below it.
    f.select(0);
    corvane_interface_assistants_dsv_options_page_append(f.page);
    EXPECT_EQ(f.selected(), 1u);
    EXPECT_EQ(f.row(1), "|||");
    // Deleting every row leaves no rule.
    while (g_list_model_get_n_items(G_LIST_MODEL(f.quotes())) > 0) {
        // Selects the first row anew on each turn, so the loop does not depend on what is selected
        // after a deletion.
        f.select(0);
        corvane_interface_assistants_dsv_options_page_delete(f.page);
    }
    f.select(GTK_INVALID_LIST_POSITION);
    corvane_interface_assistants_dsv_options_page_delete(f.page);  // nothing selected: nothing happens
    f.finish();
    EXPECT_EQ(f.key("QUOTATION_LIST"), "");
}

TEST(DsvOptionsPage, ACellOfSpacesStoresNothing) {
    DsvFixture f("csv");
    gtk_window_set_default_size(GTK_WINDOW(f.w.assistant), 800, 700);
    // Open the rules so their cells are bound, then type blanks into the first cell.
    GtkWidget* expander = find_widget(GTK_WIDGET(f.page), [](GtkWidget* x) {
        return ADW_IS_EXPANDER_ROW(x) && std::string(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(x))) == "Quote values";
    });
    ASSERT_NE(expander, nullptr);
    adw_expander_row_set_expanded(ADW_EXPANDER_ROW(expander), TRUE);
    GtkWidget* cell = nullptr;
    spin_until([&] {
        cell = find_widget(GTK_WIDGET(f.page), [](GtkWidget* x) {
            // g_object_get_data returns NULL for a widget without the key, and column 0 is stored
            // as that same value, so the text "'" is needed to narrow the match to the first cell
            // of the single quote's rule.
            return GTK_IS_TEXT(x) && gtk_widget_get_mapped(x) && g_object_get_data(G_OBJECT(x), "ColumnIndex") == GINT_TO_POINTER(0) &&
                   std::string(gtk_editable_get_text(GTK_EDITABLE(x))) == "'";
        });
        // The cells appear some time after the row is expanded, as the list binds them, so the
        // search is repeated until one matches.
        return cell != nullptr;
    });
    ASSERT_NE(cell, nullptr);
    gtk_editable_set_text(GTK_EDITABLE(cell), "   ");
    // The blanks reach the model as an empty cell, not as three spaces, which makes the rule
    // incomplete and drops it from the written list below.
    EXPECT_EQ(f.row(1), "|'|''|''");
    f.finish();
    EXPECT_EQ(f.key("QUOTATION_LIST"), "\"-\"-\"\"-\"\"");
}

// ---- The export assistant's pages that need no database

namespace {

// Builds the real export assistant around a connection that is never opened here. The connection
// is declared first because the assistant's initializer uses it, and the destructor destroys the
// window before the connection's reference is dropped.
struct ExportWindow {
    Ref<CorvaneBrennicContractsDatabaseIConnection> connection =
        adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new()));
    CorvaneInterfaceAssistantsExportExportAssistant* assistant =
        corvane_interface_assistants_export_export_assistant_new(connection.get(), "sales", "public", "orders");
    Assistant* base() { return CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant); }
    ~ExportWindow() {
        gtk_window_destroy(GTK_WINDOW(assistant));
        spin_for(10);
    }
    CorvaneInterfaceAssistantsExportFormatPage* format_page() {
        return CORVANE_INTERFACE_ASSISTANTS_EXPORT_FORMAT_PAGE(corvane_interface_assistants_assistant_get_page(base(), 0));
    }
    // With an options page, that page is at 3 and the process page at 4; without one, the process
    // page moves up to 3. An index is therefore good only until the next change of format.
    Page* at(guint i) { return corvane_interface_assistants_assistant_get_page(base(), i); }
};

}  // namespace

TEST(ExportAssistant, OpensOnTheFormatPageWithTheObjectsKeys) {
    ExportWindow w;
    EXPECT_EQ(title_of(w.base()), "Format & folder - Data export");
    EXPECT_EQ(corvane_interface_assistants_assistant_get_n_pages(w.base()), 6u);
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(w.base());
    EXPECT_EQ(pl::option(options, "DATABASE"), "sales");
    EXPECT_EQ(pl::option(options, "SCHEMA"), "public");
    EXPECT_EQ(pl::option(options, "TABLENAME"), "orders");
    EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(w.at(0)));
    EXPECT_TRUE(CORVANE_INTERFACE_ASSISTANTS_IS_DSV_OPTIONS_PAGE(w.at(3)));
    // No exporter exists until the format page is completed, since the choice of format decides
    // which one is built.
    EXPECT_EQ(corvane_interface_assistants_export_export_assistant_get_extractor(w.assistant), nullptr);
    // The format page's completion builds the exporter and writes FORMAT and FILENAME as typed.
    corvane_interface_assistants_export_format_page_set_folder(w.format_page(), "/tmp/out ");
    corvane_interface_assistants_base_page_completion(w.at(0));
    EXPECT_NE(corvane_interface_assistants_export_export_assistant_get_extractor(w.assistant), nullptr);
    EXPECT_EQ(pl::option(options, "FORMAT"), "csv");
    // The trailing blank of the folder is kept, as this page does not trim what was typed.
    EXPECT_EQ(pl::option(options, "FILENAME"), "/tmp/out ");
}

TEST(ExportAssistant, TheFormatSwapsTheOptionsPage) {
    ExportWindow w;
    // Kept just to compare identity: a page that was replaced by another of the same type would
    // pass a type check but not this one.
    Page* dsv = w.at(3);
    // Among csv, tsv and txt the same page stays.
    corvane_interface_assistants_export_format_page_set_format(w.format_page(), "tsv");
    corvane_interface_assistants_export_format_page_set_format(w.format_page(), "txt");
    EXPECT_EQ(w.at(3), dsv);
    // json has no options page: five pages, the process page at index 3.
    corvane_interface_assistants_export_format_page_set_format(w.format_page(), "json");
    EXPECT_EQ(corvane_interface_assistants_assistant_get_n_pages(w.base()), 5u);
    EXPECT_TRUE(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_PROCESS_PAGE(w.at(3)));
    EXPECT_EQ(corvane_interface_assistants_export_export_assistant_get_options_page(w.assistant), nullptr);
    // xml brings its own page, completed from the start; csv a fresh delimited-text page.
    corvane_interface_assistants_export_format_page_set_format(w.format_page(), "xml");
    EXPECT_TRUE(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_XML_OPTIONS_PAGE(w.at(3)));
    EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(w.at(3)));
    corvane_interface_assistants_export_format_page_set_format(w.format_page(), "csv");
    EXPECT_EQ(corvane_interface_assistants_assistant_get_n_pages(w.base()), 6u);
    ASSERT_TRUE(CORVANE_INTERFACE_ASSISTANTS_IS_DSV_OPTIONS_PAGE(w.at(3)));
    // The xml page before it was completed at once, whereas this new page still has to be
    // initialized.
    EXPECT_FALSE(corvane_interface_assistants_base_page_get_is_initialized(w.at(3)));
    EXPECT_TRUE(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_PROCESS_PAGE(w.at(4)));
}

TEST(ExportAssistant, XmlPageWritesTheStorage) {
    ExportWindow w;
    corvane_interface_assistants_export_format_page_set_format(w.format_page(), "xml");
    // Fetched after the format change, since the page at index 3 was the delimited-text one until
    // then.
    auto* xml = CORVANE_INTERFACE_ASSISTANTS_EXPORT_XML_OPTIONS_PAGE(w.at(3));
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(w.base());
    corvane_interface_assistants_base_page_completion(w.at(3));
    EXPECT_EQ(pl::option(options, "STORAGE"), "node");
    corvane_interface_assistants_export_xml_options_page_set_storage(xml, "attribute");
    corvane_interface_assistants_base_page_completion(w.at(3));
    EXPECT_EQ(pl::option(options, "STORAGE"), "attribute");
}

TEST(ExportAssistant, APendingStartNeverRunsOnAClosedWindow) {
    TempDir dir;
    const std::string path = dir.file("orders.csv");
    // Set up before the assistant exists, so messages from its whole life are caught, and still
    // there after the window is gone.
    MainLogProbe log;
    // On the heap, so the test itself decides when the window closes and can go on running the
    // main loop afterwards.
    auto* w = new ExportWindow;
    // Builds the exporter, so a missing exporter cannot be the reason why no run begins.
    corvane_interface_assistants_base_page_completion(w->at(0));
    auto* process = CORVANE_INTERFACE_ASSISTANTS_EXPORT_PROCESS_PAGE(w->at(4));
    // Set before initialize, which schedules the start. With 50 here and a wait of 300 below, a
    // start that survived the window would fall well inside the wait.
    corvane_interface_assistants_export_process_page_set_delay(process, 50);
    // The tables page is not visited, so its "name=path" entry is written by hand. It gives a run
    // that did start a file to leave behind.
    pl::set_option(corvane_interface_assistants_assistant_get_options(w->base()), "TABLESMAP", "orders=" + path);
    corvane_interface_assistants_base_page_initialize(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(process));
    delete w;        // closes the window before the start
    spin_for(300);  // the start would have run by now
    // No run began: it would have said so in the main log, reported the table and written its file.
    EXPECT_FALSE(log.has("register GUI log handler.")) << log.lines();
    EXPECT_FALSE(log.has("Exported orders")) << log.lines();
    EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
}
