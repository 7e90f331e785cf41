#include <gtest/gtest.h>
#include <adwaita.h>

#include "Interface/Compat/carousel.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;

namespace {

GtkWidget* page(const char* text) {
    GtkWidget* label = gtk_label_new(text);
    gtk_widget_set_hexpand(label, TRUE);
    return label;
}

}  // namespace

// The start page adds pages to a carousel on screen and scrolls to the one the user chose at once.
// On a busy machine the next frame can come after the slide would have ended: the carousel then
// lands on the chosen page all the same, whether that page was there before or is one just added.
TEST(CompatCarousel, AScrollAskedJustAfterPagesWereAddedLandsWhenTheNextFrameComesLate) {
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", TRUE, nullptr);
    for (guint target : {1u, 2u, 3u}) {
        SCOPED_TRACE(target);
        auto* carousel = ADW_CAROUSEL(adw_carousel_new());
        adw_carousel_append(carousel, page("first"));
        adw_carousel_append(carousel, page("second"));
        GtkWindow* window = test::show_in_window(GTK_WIDGET(carousel), 400, 300);
        ASSERT_TRUE(test::spin_until([&] { return gtk_widget_get_width(adw_carousel_get_nth_page(carousel, 1)) > 0; }));
        test::spin_for(100);

        adw_carousel_append(carousel, page("third"));
        adw_carousel_append(carousel, page("fourth"));
        corvane_interface_compat_carousel_scroll_to(carousel, adw_carousel_get_nth_page(carousel, target), TRUE);
        g_usleep(1500 * 1000);  // longer than the slide
        EXPECT_TRUE(test::spin_until([&] { return adw_carousel_get_position(carousel) == double(target); }, 5000))
            << adw_carousel_get_position(carousel);
        gtk_window_destroy(window);
    }
}
