// A chooser of many names, dropped down while the window keeps drawing slow frames (a caret's
// blink, a spinner, on a busy or slow machine): its list still grows to every name and a search
// still ends.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "Interface/Widgets/name_chooser.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Climbs from the search entry to the popover around it, then down to the list view inside. A
// failed step gives null, which rows_of counts as 0 rows.
GtkListView* list_of(CorvaneInterfaceWidgetsNameChooser* chooser) {
    GtkEditable* search = corvane_interface_widgets_name_chooser_get_search(chooser);
    GtkWidget* popover = search ? gtk_widget_get_ancestor(GTK_WIDGET(search), GTK_TYPE_POPOVER) : nullptr;
    GtkWidget* list = popover ? find_widget(popover, [](GtkWidget* w) { return GTK_IS_LIST_VIEW(w); }) : nullptr;
    return list ? GTK_LIST_VIEW(list) : nullptr;
}

// Counts the items of the list's model, not the row widgets on screen, so rows scrolled out of
// view are included.
guint rows_of(GtkListView* list) {
    GtkSelectionModel* model = list ? gtk_list_view_get_model(list) : nullptr;
    return model ? g_list_model_get_n_items(G_LIST_MODEL(model)) : 0;
}

}  // namespace

TEST(NameChooserSlowFrames, ADroppedDownListOfManyNamesGrowsAndSearchesWhileEveryFrameIsSlow) {
    constexpr int kNames = 20000;
    auto names = adopt(gtk_string_list_new(nullptr));
    for (int i = 0; i < kNames; i++) gtk_string_list_append(names.get(), ("name_" + std::to_string(i)).c_str());
    GtkWidget* widget = corvane_interface_widgets_name_chooser_new(FALSE);
    auto* chooser = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(widget);
    corvane_interface_widgets_name_chooser_set_names(chooser, G_LIST_MODEL(names.get()));
    GtkWindow* window = show_in_window(widget, 400, 300);
    {
        // The inner block ends the slow frames before the window they were started on is
        // destroyed.
        SlowFrames slow(window);
        corvane_interface_widgets_name_chooser_popup(chooser);
        GtkListView* list = list_of(chooser);
        ASSERT_NE(list, nullptr);
        // The rows may arrive over several frames, so the count is polled until all 20000 are
        // there; on failure the message tells how far it got.
        EXPECT_TRUE(spin_until([&] { return rows_of(list) == guint(kNames); }, 10000))
            << rows_of(list) << " rows of " << kNames << " after " << slow.frames << " frames";
        // The names stop at name_19999, so no six-digit match exists: one four-digit name and ten
        // five-digit ones make 11.
        gtk_editable_set_text(corvane_interface_widgets_name_chooser_get_search(chooser), "name_1999");
        // name_1999 and name_19990 … name_19999
        EXPECT_TRUE(spin_until([&] { return rows_of(list) == 11; }, 10000))
            << rows_of(list) << " rows shown after " << slow.frames << " frames";
        corvane_interface_widgets_name_chooser_popdown(chooser);
    }
    gtk_window_destroy(window);
}
