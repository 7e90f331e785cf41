// The object list's one-widget cell draws what the icon, box and label it replaced drew.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "Common/ref.hpp"
#include "Interface/Objects/Explorer/explorer_cell.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;

namespace {

// The cell as it was made before: an image and a label in a box, the label in its value kind's style.
GtkWidget* old_cell(const char* icon, const char* text) {
    // The label gets the same style class and left alignment whether or not an icon precedes it,
    // so the icon is the sole difference between the two shapes this function returns.
    GtkWidget* label = gtk_label_new(text);
    gtk_widget_add_css_class(label, "datagrid-integer");
    gtk_widget_set_hexpand(label, TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    // Without an icon the bare label is the reference: there is no box and no gap before the text,
    // so a new cell without an icon must leave no room for one either.
    if (!icon) return label;
    // The gap of 5 between image and text is the one the new cell has to keep; the width check in
    // KeepsItsTextAndIcon counts it again.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_append(GTK_BOX(box), gtk_image_new_from_icon_name(icon));
    gtk_box_append(GTK_BOX(box), label);
    return box;
}

// Carries the same style class as the old label, so one CSS rule colours both. Null for icon or
// text goes straight to the setters, which KeepsItsTextAndIcon relies on. The widget comes back
// with a floating reference, so the caller has to sink it.
GtkWidget* new_cell(const char* icon, const char* text) {
    GtkWidget* cell = corvane_interface_objects_explorer_cell_new();
    gtk_widget_add_css_class(cell, "datagrid-integer");
    corvane_interface_objects_explorer_cell_set_icon_name(CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(cell), icon);
    corvane_interface_objects_explorer_cell_set_text(CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(cell), text);
    return cell;
}

int height_of(GtkWidget* widget) {
    int minimum = 0, natural = 0;
    // Measured for no given width (-1), so the result does not depend on a case's width and can be
    // taken before the widget is in a window.
    gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, -1, &minimum, &natural, nullptr, nullptr);
    return natural;
}

// Shows `cell` at the top of a window `width` wide and renders it.
Ref<GdkTexture> render(GtkWidget* cell, int width) {
    // Start alignment keeps the cell from being stretched to the window's height, so a wrong
    // height of its own would show in the texture's size.
    gtk_widget_set_valign(cell, GTK_ALIGN_START);
    gtk_widget_set_size_request(cell, width, -1);
    gtk_widget_set_halign(cell, GTK_ALIGN_START);
    GtkWindow* window = test::show_in_window(cell, width + 20, 60);
    auto texture = test::render_widget(cell);
    // Destroying the window drops its hold on the cell. The cell outlives this because the test
    // sank a reference of its own before calling.
    gtk_window_destroy(window);
    return texture;
}

}  // namespace

TEST(ExplorerCell, DrawsWhatTheImageAndLabelDrew) {
    // The program's icons, as the program finds them.
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
    if (!gtk_icon_theme_has_icon(theme, "corvane-object-table")) gtk_icon_theme_add_resource_path(theme, "/org/gnome/Corvane/icons");
    // Without this icon both cells could draw the same fallback picture and the comparison would
    // pass without showing anything.
    ASSERT_TRUE(gtk_icon_theme_has_icon(theme, "corvane-object-table-symbolic"));
    // The program's windows ask for symbolic icons, which take the colour of the text around them; the
    // text of a cell has its value kind's.
    auto provider = adopt(gtk_css_provider_new());
    // Two different colours tell icon and text apart. The old image sits beside the styled label
    // and takes the window's #204a87, while the text takes #4e9a06; a new cell painting its icon
    // in its own text colour would differ in pixels.
    gtk_css_provider_load_from_data(provider.get(), "window { -gtk-icon-style: symbolic; color: #204a87; } .datagrid-integer { color: #4e9a06; }", -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    struct Case {
        const char* icon;
        const char* text;
        int width;
    } cases[] = {
        {"corvane-object-table", "tab_00001", 300},
        {"corvane-object-procedure", "a name much too long for the room of its column, ellipsized at its end", 200},
        {nullptr, "postgres", 300},
        {nullptr, "12345", 80},
        {nullptr, "", 300},
        {"corvane-object-table", "", 300},
        {nullptr, "a comment\nof two lines", 300},
        {nullptr, "ünïcödé — 表", 300},
    };
    for (const auto& c : cases) {
        // A null icon needs a replacement here, since a std::string cannot be built from a null
        // pointer.
        std::string what = std::string(c.icon ? c.icon : "(none)") + " / " + c.text;
        GtkWidget* before = old_cell(c.icon, c.text);
        GtkWidget* after = new_cell(c.icon, c.text);
        // Both widgets start floating. Owning a reference keeps them alive through render, which
        // puts them in a window and destroys it, until the unref at the end of the round.
        g_object_ref_sink(before);
        g_object_ref_sink(after);
        // Compared before the empty case leaves the loop: an empty cell must still be as high as
        // an empty label, or its row would change height.
        EXPECT_EQ(height_of(after), height_of(before)) << what;
        if (!c.icon && !*c.text) {  // nothing to draw: no node to render either
            g_object_unref(before);
            g_object_unref(after);
            continue;
        }
        auto old_texture = render(before, c.width);
        auto new_texture = render(after, c.width);
        ASSERT_TRUE(old_texture && new_texture) << what;
        // Equal sizes come first, and by ASSERT, because the loop below runs to the old texture's
        // pixel count and indexes the new pixels with the same i.
        ASSERT_EQ(gdk_texture_get_width(new_texture.get()), gdk_texture_get_width(old_texture.get())) << what;
        ASSERT_EQ(gdk_texture_get_height(new_texture.get()), gdk_texture_get_height(old_texture.get())) << what;
        auto old_pixels = test::pixels_of(old_texture.get()), new_pixels = test::pixels_of(new_texture.get());
        size_t differ = 0, drawn = 0;
        for (size_t i = 0; i < old_pixels.size(); i++) {
            const auto &o = old_pixels[i], &n = new_pixels[i];
            if (o.r != n.r || o.g != n.g || o.b != n.b || o.a != n.a) differ++;
            // Two blank textures would agree in every pixel, so the count of pixels with any alpha
            // shows that something was really drawn.
            if (n.a) drawn++;
        }
        EXPECT_EQ(differ, 0u) << what;
        EXPECT_GT(drawn, 0u) << what;
        g_object_unref(before);
        g_object_unref(after);
    }
    // The provider acts on the whole display, so it would go on colouring the widgets of later
    // tests.
    gtk_style_context_remove_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider.get()));
}

TEST(ExplorerCell, KeepsItsTextAndIcon) {
    // Null for both leaves the text readable as an empty string but the icon name as null, so
    // callers can compare the text without a null check.
    GtkWidget* widget = new_cell(nullptr, nullptr);
    g_object_ref_sink(widget);
    auto* cell = CORVANE_INTERFACE_OBJECTS_EXPLORER_CELL(widget);
    EXPECT_STREQ(corvane_interface_objects_explorer_cell_get_text(cell), "");
    EXPECT_EQ(corvane_interface_objects_explorer_cell_get_icon_name(cell), nullptr);
    corvane_interface_objects_explorer_cell_set_text(cell, "alpha");
    corvane_interface_objects_explorer_cell_set_icon_name(cell, "corvane-object-view");
    EXPECT_STREQ(corvane_interface_objects_explorer_cell_get_text(cell), "alpha");
    EXPECT_STREQ(corvane_interface_objects_explorer_cell_get_icon_name(cell), "corvane-object-view");
    // The icon takes room before the text: the natural width grows by it and shrinks back without it.
    int with_icon = 0, without = 0, minimum = 0;
    gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &with_icon, nullptr, nullptr);
    corvane_interface_objects_explorer_cell_set_icon_name(cell, nullptr);
    gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &without, nullptr, nullptr);
    // The text is "alpha" in both measurements and cancels out: what remains is the icon's 16 and
    // the gap of 5, so 21.
    EXPECT_EQ(with_icon - without, 16 + 5);
    EXPECT_EQ(corvane_interface_objects_explorer_cell_get_icon_name(cell), nullptr);
    g_object_unref(widget);
}
