#include <gtest/gtest.h>
#include <adwaita.h>

#include "Common/ref.hpp"
#include "Interface/Helpers/color_helper.hpp"
#include "Interface/Helpers/style_helper.hpp"
#include "Interface/Helpers/tab_ui_helper.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

TEST(StyleHelper, CssWinsOverTheThemeOnEveryGivenWidget) {
    GtkWidget* a = g_object_ref_sink(gtk_label_new("a"));
    GtkWidget* b = g_object_ref_sink(gtk_label_new("b"));
    GtkWidget* widgets[] = {a, nullptr, b};
    corvane_interface_helpers_style_helper_widget_style_apply_css(widgets, 3, "label { color: #00ff00; }");
    for (GtkWidget* w : {a, b}) {
        GdkRGBA color;
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_style_context_get_color(gtk_widget_get_style_context(w), &color);
        G_GNUC_END_IGNORE_DEPRECATIONS
        EXPECT_FLOAT_EQ(color.green, 1.0f);
        EXPECT_FLOAT_EQ(color.red, 0.0f);
    }
    g_object_unref(a);
    g_object_unref(b);
}

TEST(StyleHelper, CursorsAndTextWidth) {
    GtkWidget* label = g_object_ref_sink(gtk_label_new("x"));
    corvane_interface_helpers_style_helper_update_cursor_with_standard(label, "ns-resize");
    ASSERT_NE(gtk_widget_get_cursor(label), nullptr);
    EXPECT_STREQ(gdk_cursor_get_name(gtk_widget_get_cursor(label)), "ns-resize");
    // An icon the image cache cannot resolve leaves the cursor as it was.
    GdkCursor* before = gtk_widget_get_cursor(label);
    corvane_interface_helpers_style_helper_update_cursor_with_model(label, "corvane-no-such-icon");
    EXPECT_EQ(gtk_widget_get_cursor(label), before);

    int short_width = corvane_interface_helpers_style_helper_get_text_width(label, "id");
    int long_width = corvane_interface_helpers_style_helper_get_text_width(label, "a much longer column name");
    EXPECT_GT(short_width, 0);  // the margin alone has a width
    EXPECT_GT(long_width, short_width);
    g_object_unref(label);
}

TEST(TabUIHelper, IconThenLabel) {
    GtkWidget* tab = g_object_ref_sink(corvane_interface_helpers_tab_ui_helper_create_tab_widget("Columns", "corvane-object-column"));
    ASSERT_TRUE(GTK_IS_BOX(tab));
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(tab)), GTK_ORIENTATION_HORIZONTAL);
    EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(tab)), 5);
    GtkWidget* image = gtk_widget_get_first_child(tab);
    ASSERT_TRUE(GTK_IS_IMAGE(image));
    EXPECT_STREQ(gtk_image_get_icon_name(GTK_IMAGE(image)), "corvane-object-column");
    GtkWidget* label = gtk_widget_get_next_sibling(image);
    ASSERT_TRUE(GTK_IS_LABEL(label));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Columns");
    g_object_unref(tab);

    GtkWidget* content = g_object_ref_sink(corvane_interface_helpers_tab_ui_helper_create_button_content(
        "corvane-action-run", "Run", GTK_ORIENTATION_VERTICAL, 2));
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(content)), GTK_ORIENTATION_VERTICAL);
    EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(content)), 2);
    EXPECT_TRUE(GTK_IS_IMAGE(gtk_widget_get_first_child(content)));
    g_object_unref(content);
}

TEST(ColorHelper, ChooserWritesUpperCaseTextAndCancelKeepsTheProperty) {
    GtkWidget* window = gtk_window_new();
    GtkWidget* entry = gtk_entry_new();
    gtk_window_set_child(GTK_WINDOW(window), entry);
    gtk_window_present(GTK_WINDOW(window));
    gtk_editable_set_text(GTK_EDITABLE(entry), "unchanged");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    for (int response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_OK}) {
        corvane_interface_helpers_color_helper_choose_rgba_color(G_OBJECT(entry), "text", "#1a2b3c64", TRUE);
        GtkWidget* dialog = nullptr;
        ASSERT_TRUE(test::spin_until([&] {
            auto list = test::visible_windows(GTK_TYPE_COLOR_CHOOSER_DIALOG);
            dialog = list.empty() ? nullptr : GTK_WIDGET(list.front());
            return dialog != nullptr;
        }));
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(window));
        GdkRGBA start;
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &start);
        EXPECT_NEAR(start.red, 0x1a / 255.0, 1e-6);
        gtk_dialog_response(GTK_DIALOG(dialog), response);
        EXPECT_TRUE(test::spin_until([] { return test::visible_windows(GTK_TYPE_COLOR_CHOOSER_DIALOG).empty(); }));
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)),
                     response == GTK_RESPONSE_OK ? "#1A2B3C64" : "unchanged");
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_window_destroy(GTK_WINDOW(window));
}
