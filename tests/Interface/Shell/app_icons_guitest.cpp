/*
 * Checks that icon names used by the program resolve in the GTK icon theme, and that bundled
 * artwork loads and recolours as expected. The names come from the database object table, the
 * bundled .ui files and a list written out here. Tests that look up or draw icons share the
 * display's theme and call program_theme first, since that call adds the bundled folder to it. The
 * last test reads the SVG files straight from the resources and needs no theme.
 */
#include <gtest/gtest.h>
#include <adwaita.h>
#include <gtk/gtk.h>
#include <regex>
#include <set>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Shell/app_icons.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;

namespace {

// The theme the program draws with: the display's default one plus the bundled icons.
GtkIconTheme* program_theme() {
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
    // The theme belongs to the display and outlives each test, so the path is added once per
    // process; every further call would append it again.
    static bool added = false;
    if (!added) {
        gtk_icon_theme_add_resource_path(theme, "/org/gnome/Corvane/icons");
        added = true;
    }
    return theme;
}

// Every icon named by an "icon-name" property or an "icon" menu attribute in the bundled .ui files.
void collect_ui_icons(const std::string& folder, std::set<std::string>& names, int& files) {
    Error error;
    StrV children(g_resources_enumerate_children(folder.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, error.out()));
    // A failed ASSERT returns from this call only: after a bad subfolder the outer loop goes on
    // with its next child, and the calling test still runs its own checks.
    ASSERT_TRUE(children) << folder << ": " << (error ? error->message : "");
    // Group 1 is the element's text up to the next angle bracket; further attributes after the
    // name, such as a translation mark, are skipped.
    static const std::regex icon(R"re(<(?:property|attribute) name="(?:icon-name|icon)"[^>]*>([^<]+)<)re");
    for (char** c = children.get(); *c; c++) {
        std::string path = folder;
        path.append(*c);
        // The resource listing ends subfolder names with a slash, so the joined path can be passed
        // on as a folder as it is. The first caller must end its folder with a slash too.
        if (g_str_has_suffix(*c, "/")) {
            collect_ui_icons(path, names, files);
            continue;
        }
        if (!g_str_has_suffix(*c, ".ui")) continue;
        Bytes bytes(g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
        ASSERT_TRUE(bytes) << path;
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
        // Copied with its explicit size, and kept in a named string because the regex iterators
        // below point into it.
        std::string text(data, size);
        files++;
        for (std::sregex_iterator it(text.begin(), text.end(), icon), end; it != end; ++it)
            names.insert((*it)[1].str());
    }
}

}  // namespace

TEST(AppIcons, EveryDatabaseObjectIconIsInTheTheme) {
    GtkIconTheme* theme = program_theme();
    for (int kind = 0; kind < CORVANE_INTERFACE_APP_ICONS_DBOBJECTS_LENGTH; kind++) {
        const char* name = CORVANE_INTERFACE_APP_ICONS_DBOBJECTS[kind];
        if (kind == 7) continue;  // the classifier placeholder
        EXPECT_TRUE(gtk_icon_theme_has_icon(theme, name)) << kind << " " << name;
    }
}

TEST(AppIcons, EveryIconOfTheBundledInterfaceFilesIsInTheTheme) {
    GtkIconTheme* theme = program_theme();
    std::set<std::string> names;
    int files = 0;
    collect_ui_icons("/org/gnome/Corvane/gtk/", names, files);
    // Without a floor on the file count, a scan that found nothing would leave the set empty and
    // the loop below would pass.
    EXPECT_GT(files, 10);
    EXPECT_TRUE(names.count("corvane-server-postgresql"));
    EXPECT_TRUE(names.count("corvane-layout-form"));
    for (const auto& name : names) EXPECT_TRUE(gtk_icon_theme_has_icon(theme, name.c_str())) << name;
}

TEST(AppIcons, IconsNamedInCodeAreInTheTheme) {
    GtkIconTheme* theme = program_theme();
    // Server rows and workspaces use "corvane-server-" and the provider in lower case; the rest are
    // toolbar buttons, pages and completion rows.
    const char* names[] = {
        "corvane-server-postgresql", "corvane-server-mysql", "corvane-server-mariadb", "corvane-server-sqlserver",
        "corvane-server-sqlite", "corvane-server-odbc", "corvane-server-unknown", "corvane-object-organization",
        "corvane-object-group", "corvane-object-others", "corvane-object-snippet", "corvane-object-result", "corvane-object-keyword",
        "corvane-object-variable", "corvane-feature-dump", "corvane-feature-export", "corvane-feature-import",
        "corvane-feature-document", "corvane-feature-transfer", "corvane-feature-history", "corvane-feature-search",
        "corvane-feature-extension", "corvane-file-model", "corvane-file-sql", "corvane-listview-grid", "corvane-object-login",
        "corvane-pane-snippet", "corvane-action-save", "corvane-action-discard", "corvane-action-submit",
        "corvane-editor-wrap", "org.gnome.Corvane",
    };
    for (const char* name : names) EXPECT_TRUE(gtk_icon_theme_has_icon(theme, name)) << name;
    // The counter-check: a lookup that said yes to every name would make the loop above worthless.
    EXPECT_FALSE(gtk_icon_theme_has_icon(theme, "corvane-object-nothing"));
}

TEST(AppIcons, BundledIconsLoadAsSixteenPixelImages) {
    GtkIconTheme* theme = program_theme();
    for (const char* name : {"corvane-object-table", "corvane-object-view", "corvane-server-mysql"}) {
        // The lookup hands back a paintable even for an unknown name, using a fallback image, so
        // the check that proves the bundled icon was found is the one on the file's URI below.
        auto paintable = adopt(gtk_icon_theme_lookup_icon(theme, name, nullptr, 16, 1, GTK_TEXT_DIR_NONE,
                                                          static_cast<GtkIconLookupFlags>(0)));
        ASSERT_TRUE(paintable) << name;
        auto file = adopt(gtk_icon_paintable_get_file(paintable.get()));
        ASSERT_TRUE(file) << name;
        CString uri(g_file_get_uri(file.get()));
        EXPECT_TRUE(g_str_has_prefix(uri.get(), "resource:///org/gnome/Corvane/icons/")) << uri.get();
        Error error;
        // Decoded from the file itself, not through the size asked of the lookup, so the width is
        // the artwork's own.
        auto texture = adopt(gdk_texture_new_from_file(file.get(), error.out()));
        ASSERT_TRUE(texture) << name << ": " << (error ? error->message : "");
        EXPECT_EQ(gdk_texture_get_width(texture.get()), 16) << name;
    }
}

// In the dark style the program's monochrome icons are drawn in the light text colour (GTK recolours
// their symbolic variants, as the program's stylesheet asks for every window), and coloured icons
// keep their colours.
TEST(AppIcons, InTheDarkStyleTheMonochromeIconsTakeTheTextColour) {
    // Called for its side effect: the images below find their icons by name in this theme.
    program_theme();
    auto css = adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_resource(css.get(), "/org/gnome/Corvane/style.css");
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    AdwStyleManager* style = adw_style_manager_get_default();
    struct Case { bool dark; const char* icon; bool recoloured; };
    const Case cases[] = {
        {true, "corvane-object-table", true}, {true, "corvane-feature-export", true}, {false, "corvane-object-table", true},
        {true, "corvane-server-postgresql", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.icon) + (c.dark ? " dark" : " light"));
        // Forcing the scheme keeps the desktop's own light or dark preference out of the result.
        adw_style_manager_set_color_scheme(style, c.dark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
        GtkWidget* image = gtk_image_new_from_icon_name(c.icon);
        gtk_image_set_pixel_size(GTK_IMAGE(image), 64);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_box_append(GTK_BOX(box), image);
        GtkWindow* window = test::show_in_window(box, 200, 200);
        auto texture = test::render_widget(image);
        ASSERT_TRUE(texture);
        // Only nearly opaque pixels count, which leaves out the background and soft edges. Mid
        // greys fall in neither group: a channel value of 120 is too dark for the first test and
        // too light for the second.
        auto light = [](const test::Rgba8& p) { return p.a > 200 && p.r > 190 && p.g > 190 && p.b > 190; };
        auto darkish = [](const test::Rgba8& p) { return p.a > 200 && p.r < 80 && p.g < 80 && p.b < 80; };
        size_t light_pixels = test::count_pixels(texture.get(), light), dark_pixels = test::count_pixels(texture.get(), darkish);
        if (c.recoloured) {
            // A blank rendering would also have no pixels of the wrong colour, so the next check
            // asks for more than 100 of the right one.
            EXPECT_EQ(c.dark ? dark_pixels : light_pixels, 0u);  // nothing in the other style's colour
            EXPECT_GT(c.dark ? light_pixels : dark_pixels, 100u);
        } else {
            // The PostgreSQL blue stays blue.
            EXPECT_GT(test::count_pixels(texture.get(), [](const test::Rgba8& p) { return p.a > 200 && p.b > p.r + 40; }), 100u);
        }
        gtk_window_destroy(window);
    }
    // The style manager and the display's style providers are shared by the whole process, so both
    // are put back for the tests that run later.
    adw_style_manager_set_color_scheme(style, ADW_COLOR_SCHEME_DEFAULT);
    gtk_style_context_remove_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css.get()));
}

// Every bundled icon drawn in black (or the dark grey of older icons) alone has a symbolic variant, so that no monochrome icon stays
// black on the dark style's background (icons added later are easily forgotten).
TEST(AppIcons, EveryMonochromeIconHasASymbolicVariant) {
    const std::string folder = "/org/gnome/Corvane/icons/scalable/apps/";
    Error error;
    StrV children(g_resources_enumerate_children(folder.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, error.out()));
    ASSERT_TRUE(children) << (error ? error->message : "");
    // The whole listing is gathered before the loop, so an icon's variant is found whatever order
    // the resources list them in.
    std::set<std::string> names(children.get(), children.get() + g_strv_length(children.get()));
    // The word boundary refuses longer runs of digits, so an eight-digit colour does not match by
    // its first six.
    static const std::regex colour("#[0-9a-fA-F]{6}\\b");
    int monochrome = 0;
    for (const auto& name : names) {
        if (!g_str_has_suffix(name.c_str(), ".svg") || g_str_has_suffix(name.c_str(), "-symbolic.svg")) continue;
        Bytes bytes(g_resources_lookup_data((folder + name).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
        ASSERT_TRUE(bytes) << name;
        gsize size = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
        const std::string text(data, size);
        // black_only stays true for a file in which no colour matched, so any is needed to tell
        // that file from a truly black one.
        bool black_only = true, any = false;
        for (std::sregex_iterator it(text.begin(), text.end(), colour), end; it != end; ++it) {
            // Lowered first, so "#2E3436" and "#2e3436" compare equal.
            CString lower(g_ascii_strdown(it->str().c_str(), -1));
            any = true;
            black_only = black_only && (std::string(lower.get()) == "#000000" || std::string(lower.get()) == "#2e3436");
        }
        if (!any || !black_only) continue;
        monochrome++;
        // Cuts the four characters of ".svg": "corvane-object-table.svg" must be matched by
        // "corvane-object-table-symbolic.svg".
        EXPECT_TRUE(names.count(name.substr(0, name.size() - 4) + "-symbolic.svg")) << name;
    }
    // Guards the scan itself: if no file were judged monochrome, the loop would have checked
    // nothing.
    EXPECT_GT(monochrome, 100);
}
