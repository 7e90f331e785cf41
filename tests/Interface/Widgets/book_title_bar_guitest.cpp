/*
 * Puts real tabs in a GtkNotebook and checks the title bar that serves as a tab's label: its child
 * widgets, its text and can-close properties, its close button and the CSS classes that follow a
 * page's unsaved state. Pages go in through one helper that ties a bar to its notebook and page;
 * the tests then emit signals or set properties and read the result back from the widget tree. For
 * the unsaved state, a small GObject type is registered at run time, whose flag a test sets by
 * hand before emitting "changed".
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Contracts/iworksheet.hpp"
#include "Interface/Widgets/book_title_bar.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;

namespace {

using Bar = CorvaneInterfaceWidgetsBookTitleBar;
// A page that is a worksheet: all it has of the contract is its unsaved state.
struct Sheet {
    // Has to stay the first member: GObject treats a pointer to the instance as a pointer to its
    // parent, and the casts here depend on that.
    GtkBox parent;
    // GObject zero-fills new instances, so a fresh sheet reports FALSE. Writing the field tells
    // nobody; a test must emit "changed" itself.
    gboolean dirty;
};
struct SheetClass {
    GtkBoxClass parent;
};
guint n_sheet_props = 0;

// Registers the type on the first call and returns the remembered id afterwards, because GObject
// refuses a second registration under the same name.
GType sheet_type() {
    static GType t = 0;
    if (t) return t;
    GTypeInfo info = {};
    info.class_size = sizeof(SheetClass);
    info.instance_size = sizeof(Sheet);
    info.class_init = [](gpointer klass, gpointer) {
        auto* oc = G_OBJECT_CLASS(klass);
        // Looks the property up by name, since the ids handed out below depend on the order in
        // which the interface lists its properties. All but "dirty" give their default.
        oc->get_property = [](GObject* obj, guint, GValue* value, GParamSpec* pspec) {
            if (g_str_equal(pspec->name, "dirty")) g_value_set_boolean(value, reinterpret_cast<Sheet*>(obj)->dirty);
            else g_param_value_set_default(pspec, value);
        };
        // Accepts and drops writes, so that overridden properties that are writable have a setter
        // to call.
        oc->set_property = [](GObject*, guint, const GValue*, GParamSpec*) {};
        gpointer iface = g_type_default_interface_ref(CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSHEET);
        GParamSpec** specs = g_object_interface_list_properties(iface, &n_sheet_props);
        // A class must provide the properties of an interface it implements. Ids start at i + 1
        // because GObject reserves 0.
        for (guint i = 0; i < n_sheet_props; i++) g_object_class_override_property(oc, i + 1, specs[i]->name);
        g_free(specs);
        g_type_default_interface_unref(iface);
    };
    t = g_type_register_static(GTK_TYPE_BOX, "CorvaneTestSheet", &info, GTypeFlags(0));
    static const GInterfaceInfo iface_info = {
        [](gpointer iface, gpointer) {
            // Reads the same field as the "dirty" property, so both ways of asking agree. The cast
            // holds because a GObject interface pointer is the instance pointer itself.
            static_cast<CorvaneInterfaceContractsIdeIWorksheetInterface*>(iface)->get_dirty =
                [](CorvaneInterfaceContractsIdeIWorksheet* self) { return reinterpret_cast<Sheet*>(self)->dirty; };
        },
        nullptr, nullptr};
    g_type_add_interface_static(t, CORVANE_INTERFACE_CONTRACTS_TYPE_IDE_IWORKSHEET, &iface_info);
    return t;
}

struct Book {
    // Sinking the floating reference makes this struct an owner, so the notebook outlives a window
    // it was placed in and goes away in the destructor.
    GtkNotebook* book = GTK_NOTEBOOK(g_object_ref_sink(gtk_notebook_new()));
    ~Book() { g_object_unref(book); }
    // Appends a page with a title bar for its tab.
    std::pair<GtkWidget*, Bar*> add(GtkWidget* page, const char* title) {
        Bar* bar = corvane_interface_widgets_book_title_bar_new(book, page, "corvane-object-result", title);
        gtk_notebook_append_page(book, page, GTK_WIDGET(bar));
        return {page, bar};
    }
    // Reads the tabs in their present order, so one comparison checks both which pages remain and
    // where they stand.
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (int i = 0; i < gtk_notebook_get_n_pages(book); i++) {
            auto* bar = CORVANE_INTERFACE_WIDGETS_BOOK_TITLE_BAR(
                gtk_notebook_get_tab_label(book, gtk_notebook_get_nth_page(book, i)));
            out.push_back(corvane_interface_widgets_book_title_bar_get_text(bar));
        }
        return out;
    }
};

// Relies on the button being the bar's last child, after image and label, which the first test
// checks.
GtkWidget* close_button(Bar* bar) { return gtk_widget_get_last_child(GTK_WIDGET(bar)); }

}  // namespace

TEST(BookTitleBar, HoldsIconLabelAndCloseButton) {
    Book b;
    auto [page, bar] = b.add(gtk_label_new("page"), "Result 1");
    GtkWidget* image = gtk_widget_get_first_child(GTK_WIDGET(bar));
    GtkWidget* label = gtk_widget_get_next_sibling(image);
    GtkWidget* close = close_button(bar);
    ASSERT_TRUE(GTK_IS_IMAGE(image) && GTK_IS_LABEL(label) && GTK_IS_BUTTON(close));
    EXPECT_STREQ(gtk_image_get_icon_name(GTK_IMAGE(image)), "corvane-object-result");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Result 1");
    EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(bar)), 5);
    EXPECT_STREQ(gtk_button_get_icon_name(GTK_BUTTON(close)), "window-close-symbolic");
    EXPECT_STREQ(gtk_widget_get_name(close), "close-tab-button");
    for (const char* cls : {"flat", "image-button", "tab-close-button"}) EXPECT_TRUE(gtk_widget_has_css_class(close, cls));

    int notified = 0;
    // Connected after construction, so the count covers just the one text change below.
    on(bar, "notify::text", [&](Bar*, GParamSpec*) { notified++; });
    corvane_interface_widgets_book_title_bar_set_text(bar, "Result 2");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Result 2");
    EXPECT_STREQ(corvane_interface_widgets_book_title_bar_get_text(bar), "Result 2");
    EXPECT_EQ(notified, 1);

    // The bar needs a size from a shown window before it can be rendered.
    GtkWindow* window = test::show_in_window(GTK_WIDGET(b.book), 300, 120);
    auto texture = test::render_widget(GTK_WIDGET(bar));
    ASSERT_TRUE(texture);
    EXPECT_GT(gdk_texture_get_width(texture.get()), 40);
    if (const char* keep = g_getenv("CORVANE_KEEP_RENDERS"))
        gdk_texture_save_to_png(texture.get(), (std::string(keep) + "/book_title_bar.png").c_str());
    gtk_window_destroy(window);
}

TEST(BookTitleBar, CloseRemovesItsOwnPageWhereverItIsNow) {
    Book b;
    auto p1 = b.add(gtk_label_new("1"), "one");
    auto p2 = b.add(gtk_label_new("2"), "two");
    auto p3 = b.add(gtk_label_new("3"), "three");
    auto p4 = b.add(gtk_label_new("4"), "four");
    (void)p1;
    (void)p3;
    gtk_notebook_reorder_child(b.book, p4.first, 0);   // four, one, two, three
    // "two" was added at index 1 but now sits at 2. A bar that remembered its index would close
    // "one" instead.
    g_signal_emit_by_name(close_button(p2.second), "clicked");
    EXPECT_EQ(b.titles(), (std::vector<std::string>{"four", "one", "three"}));
    gtk_notebook_remove_page(b.book, 1);               // four, three
    // "four" was added at index 3 and is now at 0 of two pages, so the page has to be looked up at
    // the time of the click.
    g_signal_emit_by_name(close_button(p4.second), "clicked");
    EXPECT_EQ(b.titles(), (std::vector<std::string>{"three"}));
}

TEST(BookTitleBar, CanCloseShowsOrHidesTheCloseButton) {
    Book b;
    auto [page, bar] = b.add(gtk_label_new("page"), "t");
    EXPECT_TRUE(corvane_interface_widgets_book_title_bar_get_can_close(bar));
    EXPECT_TRUE(gtk_widget_get_visible(close_button(bar)));
    int notified = 0;
    on(bar, "notify::can-close", [&](Bar*, GParamSpec*) { notified++; });
    g_object_set(bar, "can-close", FALSE, nullptr);
    gboolean can_close = TRUE;
    g_object_get(bar, "can-close", &can_close, nullptr);
    EXPECT_FALSE(can_close);
    EXPECT_FALSE(gtk_widget_get_visible(close_button(bar)));
    EXPECT_FALSE(gtk_widget_get_sensitive(close_button(bar)));
    // Setting the value it already has must not notify: the count stays at 1, and reaches 2 with
    // the real change below.
    g_object_set(bar, "can-close", FALSE, nullptr);
    EXPECT_EQ(notified, 1);
    corvane_interface_widgets_book_title_bar_set_can_close(bar, TRUE);
    EXPECT_TRUE(gtk_widget_get_visible(close_button(bar)));
    EXPECT_EQ(notified, 2);
}

TEST(BookTitleBar, FollowsTheWorksheetsUnsavedState) {
    Book b;
    auto* sheet = reinterpret_cast<Sheet*>(g_object_new(sheet_type(), nullptr));
    auto [page, bar] = b.add(GTK_WIDGET(sheet), "query");
    auto [plain, plain_bar] = b.add(gtk_label_new("not a worksheet"), "plain");
    auto classes = [](Bar* x) {
        return std::make_pair(bool(gtk_widget_has_css_class(GTK_WIDGET(x), "document-dirty")),
                              bool(gtk_widget_has_css_class(GTK_WIDGET(x), "document-normal")));
    };
    EXPECT_EQ(classes(bar), std::make_pair(false, false));  // nothing before the first "changed"
    // The repeated FALSE checks that a second "changed" without a new state leaves the classes
    // alone; the last TRUE checks that "document-normal" is taken off again.
    struct Case { gboolean dirty; bool has_dirty, has_normal; } cases[] = {
        {TRUE, true, false}, {FALSE, false, true}, {FALSE, false, true}, {TRUE, true, false}};
    for (const auto& c : cases) {
        sheet->dirty = c.dirty;
        g_signal_emit_by_name(sheet, "changed");
        EXPECT_EQ(classes(bar), std::make_pair(c.has_dirty, c.has_normal));
    }
    EXPECT_EQ(classes(plain_bar), std::make_pair(false, false));

    // A bar gone before its page is no longer told.
    g_object_ref(sheet);
    // Page 0 is the sheet, and removing it drops its tab label too. The extra reference keeps the
    // sheet alive so it can still emit; the step passes if the emission reaches no destroyed bar.
    gtk_notebook_remove_page(b.book, 0);
    g_signal_emit_by_name(sheet, "changed");
    g_object_unref(sheet);
}
