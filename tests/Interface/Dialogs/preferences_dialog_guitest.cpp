/*
 * Exercises the preferences window against the process-wide user settings: widget and setting
 * following each other, colour, font and port conversion, restart toasts, change signals, pages
 * built on first display, and the shortcut editor. The fixture reloads the settings before each
 * test and destroys the windows it opened afterwards; the settings object itself, the style
 * manager and the application outlive the tests, so what a test changes on those has to be put
 * back. Widgets are reached by template child name and values are compared as text, which lets one
 * table cover switches, combos, spins and entries. The shortcut tests add a running application,
 * whose accelerators are the data that the page edits.
 */
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <adwaita.h>
#include <gtksourceview/gtksource.h>
#include <json-glib/json-glib.h>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/password_helper.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Cipher/open_ssl_symmetric_cipher.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/Dialogs/preferences_dialog.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"
#include "tests/Interface/shell_home.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Dialog = CorvaneInterfaceDialogsPreferencesDialog;
using UserSetting = CorvaneBrennicContractsSettingUserSetting;
// Compared with whole label texts in count_toasts, so a changed wording in the dialog has to be
// repeated here.
constexpr const char* RESTART_TOAST = "This option requires restart to take effect.";

// The static pointer is fetched on first use and then stays the same, so each test, and each
// signal connected in it, works on one settings object.
UserSetting* shared_setting() {
    static UserSetting* setting = corvane_brennic_helpers_service_helper_setting();  // kept for the process
    return setting;
}

// Maps the group names of the test tables to the settings objects. Whatever is not one of the
// first five names ends up at the data tool group, so a misspelt name shows only later, as a "<no
// property>" text.
GObject* group(const std::string& name) {
    UserSetting* s = shared_setting();
    if (name == "general") return G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_general(s));
    if (name == "datagrid") return G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_datagrid(s));
    if (name == "editor") return G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_editor(s));
    if (name == "network") return G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_network(s));
    if (name == "logging") return G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_logging(s));
    return G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_datatool(s));
}

// Looks a template child up by its id for the dialog's own class. An unknown id gives null, so a
// table entry has to match the template exactly.
GObject* child(Dialog* dialog, const char* name) {
    return gtk_widget_get_template_child(GTK_WIDGET(dialog), CORVANE_INTERFACE_DIALOGS_TYPE_PREFERENCES_DIALOG, name);
}
GtkWidget* child_widget(Dialog* dialog, const char* name) { return GTK_WIDGET(child(dialog, name)); }

// Property values of any simple type, compared as text ("true", "12", "live").
using Val = std::variant<bool, double, std::string>;

// Doubles stand for the numeric types: 3.0 set on the unsigned "selected" of a combo row arrives
// as 3. That keeps the tables free of the exact type of each property.
void set_any(GObject* obj, const char* property, const Val& v) {
    corvane::Value value;
    if (auto* b = std::get_if<bool>(&v)) {
        g_value_init(&value, G_TYPE_BOOLEAN);
        g_value_set_boolean(&value, *b);
    } else if (auto* d = std::get_if<double>(&v)) {
        g_value_init(&value, G_TYPE_DOUBLE);
        g_value_set_double(&value, *d);
    } else {
        g_value_init(&value, G_TYPE_STRING);
        g_value_set_string(&value, std::get<std::string>(v).c_str());
    }
    g_object_set_property(obj, property, &value);  // GObject converts to the property's type
}

// "%g" drops a trailing ".0", so 250.0 becomes "250" and compares equal to an integer property. It
// keeps six significant digits, which is enough for the numbers used in the tables.
std::string text_of(const Val& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* d = std::get_if<double>(&v)) {
        CString s(g_strdup_printf("%g", *d));
        return s.get();
    }
    return std::get<std::string>(v);
}

// Booleans and strings are read directly; other types go through a transform to double. A guint of
// 3 thus becomes 3.0 and then "3", the same text that the expected value gives.
std::string text_of(GObject* obj, const char* property) {
    GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(obj), property);
    // The two marker texts turn a wrong property name or type into a readable failed comparison
    // instead of a crash.
    if (!pspec) return "<no property>";
    corvane::Value value;
    g_value_init(&value, pspec->value_type);
    g_object_get_property(obj, property, &value);
    if (G_VALUE_HOLDS_BOOLEAN(&value)) return text_of(Val(bool(g_value_get_boolean(&value))));
    if (G_VALUE_HOLDS_STRING(&value)) return str_or(g_value_get_string(&value));
    corvane::Value number;
    g_value_init(&number, G_TYPE_DOUBLE);
    if (!g_value_transform(&value, &number)) return "<not a number>";
    return text_of(Val(g_value_get_double(&number)));
}

// Walks the widget tree below the root and counts the labels that carry the restart text. The
// lambda is held in a std::function captured by reference, because it has to call itself.
int count_toasts(GtkWidget* root) {
    int n = 0;
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        if (GTK_IS_LABEL(w) && g_strcmp0(gtk_label_get_text(GTK_LABEL(w)), RESTART_TOAST) == 0) n++;
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
    };
    walk(root);
    return n;
}

// Collects matches parent first and siblings in order. Callers rely on that order when they take
// the first and second row of an expander by index.
std::vector<GtkWidget*> find_all(GtkWidget* root, const std::function<bool(GtkWidget*)>& match) {
    std::vector<GtkWidget*> out;
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        if (match(w)) out.push_back(w);
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
    };
    walk(root);
    return out;
}

// Shortcut rows (action rows around a shortcut label) or expander rows with the title.
std::vector<GtkWidget*> rows_titled(GtkWidget* root, const char* title, GType type = ADW_TYPE_ACTION_ROW) {
    // The default type asks for one more thing than the title: the row must carry a shortcut label
    // as its activatable widget. This keeps out other action rows with the same title, while
    // expander rows match by title alone.
    return find_all(root, [&](GtkWidget* w) {
        if (!G_TYPE_CHECK_INSTANCE_TYPE(w, type) ||
            g_strcmp0(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(w)), title) != 0)
            return false;
        return type != ADW_TYPE_ACTION_ROW || GTK_IS_SHORTCUT_LABEL(adw_action_row_get_activatable_widget(ADW_ACTION_ROW(w)));
    });
}

// Only valid for a row that rows_titled accepted as an action row; the cast expects the shortcut
// label checked there.
GtkShortcutLabel* label_of(GtkWidget* row) {
    return GTK_SHORTCUT_LABEL(adw_action_row_get_activatable_widget(ADW_ACTION_ROW(row)));
}

// Sends a key press to the row's own key controller (the last one added), as typing on it would.
bool press(GtkWidget* row, guint keyval, GdkModifierType mods = GdkModifierType(0)) {
    // Both the list and each item fetched from it are references to give back. The chosen
    // controller is used after its reference is dropped, which works because the row still holds
    // it.
    GListModel* controllers = gtk_widget_observe_controllers(row);
    GObject* keys = nullptr;
    for (guint i = 0; i < g_list_model_get_n_items(controllers); i++) {
        auto* c = static_cast<GObject*>(g_list_model_get_item(controllers, i));
        if (GTK_IS_EVENT_CONTROLLER_KEY(c)) keys = c;
        g_object_unref(c);
    }
    g_object_unref(controllers);
    EXPECT_NE(keys, nullptr);
    gboolean handled = FALSE;
    // The signal's return value lands in the last argument. TRUE means the row used the key and
    // FALSE that it is left to others, and the tests check both. The hardware key code is passed
    // as 0, so the handler has to work from the key value and the modifiers.
    if (keys) g_signal_emit_by_name(keys, "key-pressed", keyval, 0u, mods, &handled);
    return handled;
}

// The array from GTK belongs to the caller. Its strings are copied before the wrapper frees it,
// and an action without accelerators gives an empty vector.
std::vector<std::string> accels_of(const char* action) {
    StrV accels(gtk_application_get_accels_for_action(
        GTK_APPLICATION(corvane_interface_kapplication_get_singleton()), action));
    std::vector<std::string> out;
    for (gchar** a = accels.get(); a && *a; a++) out.emplace_back(*a);
    return out;
}

// Compares key and modifiers after parsing, because GTK may spell an accelerator differently from
// the text it was given. Text that does not parse never counts as equal.
bool same_accel(const std::string& a, const std::string& b) {
    guint ka = 0, kb = 0;
    GdkModifierType ma{}, mb{};
    return gtk_accelerator_parse(a.c_str(), &ka, &ma) && gtk_accelerator_parse(b.c_str(), &kb, &mb) && ka == kb &&
           ma == mb;
}

// The process's application, started and activated once, with a profile of its own.
CorvaneInterfaceKApplication* running_app() {
    // The function-local static makes the first caller start the application and later callers
    // share it. Accelerators set by one test are therefore still there in the next.
    static CorvaneInterfaceKApplication* app = [] {
        // Static as well, so the folder lasts as long as the application that uses it as its home.
        static TempDir program;
        write_file(program.file(".profile-in-place"), "");
        auto* a = corvane_interface_kapplication_get_singleton();
        corvane_interface_kapplication_set_app_home(a, program.path().c_str());
        // The flags can only be set before registration. Without the non-unique flag, a copy
        // already running on the same session could become the primary instance and receive the
        // activation instead.
        g_application_set_flags(G_APPLICATION(a), G_APPLICATION_NON_UNIQUE);
        Error error;
        EXPECT_TRUE(g_application_register(G_APPLICATION(a), nullptr, error.out()));
        // GApplication demands registration before activation, hence this order.
        g_application_activate(G_APPLICATION(a));
        return a;
    }();
    return app;
}

// Gives each test its own temporary folder, reloaded settings and a list of windows to clean up.
// Tests open windows through open(), since only those are destroyed at the end.
class PreferencesDialogTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The shell home is touched first, ahead of the
    // source view library and of any settings access.
    static void SetUpTestSuite() {
        (void)shell_home();
        gtk_source_init();
    }
    void SetUp() override {
        // Every test starts from the defaults.
        Error error;
        // The folder is new, so the file does not exist yet. The path matters all the same: a
        // later save writes to it, and the password test reads its result from there.
        corvane_brennic_contracts_setting_user_setting_load(shared_setting(), folder.file("corvane.json").c_str(),
                                                            error.out());
    }
    void TearDown() override {
        // The list holds a reference to each dialog, so the pointer is still valid for a window
        // that the test has already closed.
        for (auto& d : dialogs) gtk_window_destroy(GTK_WINDOW(d.get()));
        dialogs.clear();
        // Lets work that the destroyed windows left in the main loop finish before the next test
        // reloads the settings.
        spin_for(20);
    }
    Dialog* open() {
        // Retained before it is presented, so the pointer that the test receives stays valid until
        // TearDown, whatever happens to the window.
        Dialog* d = corvane_interface_dialogs_preferences_dialog_new();
        dialogs.push_back(retain(d));
        gtk_window_present(GTK_WINDOW(d));
        return d;
    }
    TempDir folder;
    std::vector<Ref<Dialog>> dialogs;
};

// ---- bindings ----------------------------------------------------------------------------------------

struct BindCase {
    // One row of the binding table: a name for group(), the property on that settings object, the
    // template child, and the property of that child which is tied to it.
    const char* group;
    const char* key;
    const char* widget;
    const char* property;
    Val to_widget;   // set on the widget, expected in the setting
    Val to_setting;  // then set on the setting, expected on the widget
};

// Each case goes both ways. For the record limit, 250 typed into the spin button must appear in
// the setting, then 40 written to the setting must appear in the spin button. A binding that works
// in only one direction fails one of the two.
TEST_F(PreferencesDialogTest, EveryRowFollowsItsSettingAndBack) {
    const BindCase cases[] = {
        {"general", "user_locale", "combo_app_locale", "selected", 3.0, 1.0},
        {"general", "color_scheme", "combo_app_theme", "selected", 4.0, 0.0},
        {"general", "titlebar_background", "entry_app_background", "text", std::string("background: red;"),
         std::string("none")},
        {"general", "toolbar_main_icon", "switch_toolbar_main_icon", "active", true, false},
        {"general", "toolbar_main_text", "switch_toolbar_main_text", "active", false, true},
        {"general", "toolbar_minor_text", "switch_toolbar_minor_text", "active", false, true},
        {"general", "starter_page", "combo_starter_page", "selected", 2.0, 1.0},
        {"general", "connecton_icon_size", "icon_size_adjustment", "value", 128.0, 96.0},
        {"general", "snippet_mode", "combo_snippet_mode", "selected", 2.0, 1.0},
        {"general", "check_updates_on_startup", "switch_check_version", "active", false, true},
        {"datagrid", "submit_mode", "combo_submit_mode", "active-id", std::string("cache"), std::string("transaction")},
        {"datagrid", "records_limit", "spin_page_limit", "value", 250.0, 40.0},
        {"editor", "insert_tab_as_spaces", "switch_editor_tabs_instead", "active", false, true},
        {"editor", "tab_width", "spin_editor_tab_width", "value", 8.0, 2.0},
        {"editor", "auto_indent", "switch_editor_indent_auto", "active", false, true},
        {"editor", "indent_width", "spin_editor_indent_width", "value", 6.0, 3.0},
        {"editor", "display_line_numbers", "switch_editor_line_number", "active", false, true},
        {"editor", "highlight_current_line", "switch_editor_highlight_current", "active", false, true},
        {"editor", "highlight_matching_brackets", "switch_editor_highlight_bracket", "active", false, true},
        {"editor", "text_wrap", "switch_editor_line_wrap", "active", false, true},
        {"editor", "autocompletion", "switch_editor_completion", "active", false, true},
        {"editor", "code_fold", "switch_editor_folding", "active", false, true},
        {"editor", "highlight_syntax", "switch_editor_highlight_syntax", "active", false, true},
        {"editor", "overview_map", "switch_editor_overview_map", "active", false, true},
        {"network", "proxy_using", "switch_network_proxy", "active", true, false},
        {"network", "proxy_type", "combo_network_proxy_type", "selected", 1.0, 0.0},
        {"network", "proxy_host", "entry_network_proxy_host", "text", std::string("proxy.example.org"),
         std::string("10.0.0.1")},
        {"network", "proxy_username", "entry_network_proxy_username", "text", std::string("ann"), std::string("bob")},
        {"network", "proxy_password", "entry_network_proxy_password", "text", std::string("s3cret"),
         std::string("other")},
        {"logging", "file_size_max", "combo_logging_filesize", "selected", 2.0, 3.0},
        {"logging", "logger_level", "combo_logging_loglevel", "selected", 2.0, 0.0},
        {"datatool", "external_editor", "entry_external_editor", "text", std::string("/usr/bin/gvim"),
         std::string("/usr/bin/kate")},
    };
    Dialog* d = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        GObject* settings = group(c.group);
        GObject* widget = child(d, c.widget);
        // A child id that the template does not have stops the test here, before the null object
        // reaches the property functions.
        ASSERT_NE(widget, nullptr);
        // The window shows the stored value from the start.
        EXPECT_EQ(text_of(widget, c.property), text_of(settings, c.key));
        ASSERT_NE(text_of(settings, c.key), text_of(c.to_widget)) << "the case must change something";
        set_any(widget, c.property, c.to_widget);
        EXPECT_EQ(text_of(settings, c.key), text_of(c.to_widget));
        // The second value differs from the first, so a widget that merely kept what was set on it
        // would not pass.
        set_any(settings, c.key, c.to_setting);
        EXPECT_EQ(text_of(widget, c.property), text_of(c.to_setting));
    }
    // The theme case also changed the style manager, which is shared by the process. It is put
    // back so that later tests start from the default scheme.
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_DEFAULT);
}

// Alpha is written as a percentage in two hex digits: 0.5 is 50 percent, hex 32, giving #0000ff32,
// where a 0 to 255 scale would give about 80. A fully opaque colour gets no suffix, and alpha 0
// gives 00.
TEST_F(PreferencesDialogTest, ColoursAreStoredAsColourText) {
    Dialog* d = open();
    GObject* datagrid = group("datagrid");
    struct Picked {
        const char* key;
        const char* button;
        GdkRGBA rgba;
        const char* stored;
    } picks[] = {
        {"color_text", "btn_color_column_text", {1, 0, 0, 1}, "#ff0000"},
        {"color_bg_dirty", "btn_color_back_dirty", {0, 0, 1, 0.5f}, "#0000ff32"},
        {"color_current", "btn_color_current", {0, 1, 0, 0}, "#00ff0000"},
    };
    for (const auto& p : picks) {
        SCOPED_TRACE(p.key);
        // Setting the colour through the chooser interface stands for picking it in the dialog;
        // the setting is expected to follow without further turns of the main loop.
        gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(child(d, p.button)), &p.rgba);
        EXPECT_EQ(text_of(datagrid, p.key), p.stored);
    }

    struct Shown {
        const char* stored;
        GdkRGBA rgba;
    } shown[] = {
        {"#00ff0032", {0, 1, 0, 0.5f}},            // colour text with a percentage alpha
        {"#336699", {0.2f, 0.4f, 0.6f, 1}},        // colour text without alpha
        {"rgb(255,0,255)", {1, 0, 1, 1}},          // the CSS forms of older files and the defaults
        {"rgba(0,0,255,0.25)", {0, 0, 1, 0.25f}},
        {"", {0, 0, 0, 0}},                        // no colour: transparent black
    };
    GtkColorChooser* button = GTK_COLOR_CHOOSER(child(d, "btn_color_column_integer"));
    for (const auto& s : shown) {
        SCOPED_TRACE(s.stored);
        // This time the text is written to the setting and the button is read, which tests the
        // parsing half of the conversion.
        corvane_brennic_contracts_setting_data_grid_setting_set_color_integer(
            CORVANE_BRENNIC_CONTRACTS_SETTING_DATA_GRID_SETTING(datagrid), s.stored);
        GdkRGBA rgba;
        gtk_color_chooser_get_rgba(button, &rgba);
        // One step of an 8-bit channel is 1/255, about 0.0039, so the tolerance accepts a rounding
        // of one step but not of two.
        EXPECT_NEAR(rgba.red, s.rgba.red, 0.005);
        EXPECT_NEAR(rgba.green, s.rgba.green, 0.005);
        EXPECT_NEAR(rgba.blue, s.rgba.blue, 0.005);
        EXPECT_NEAR(rgba.alpha, s.rgba.alpha, 0.005);
        // Showing a colour never rewrites what is stored.
        EXPECT_EQ(text_of(datagrid, "color_integer"), s.stored);
    }
}

// Each direction is checked on another button: the grid's font is chosen in the widget, the
// editor's is written to the setting.
TEST_F(PreferencesDialogTest, FontButtonsKeepPangoDescriptions) {
    Dialog* d = open();
    PangoFontDescription* desc = pango_font_description_from_string("Sans Bold 14");
    gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(child(d, "btn_font_datagrid")), desc);
    pango_font_description_free(desc);
    EXPECT_EQ(text_of(group("datagrid"), "font_with_size"), "Sans Bold 14");

    // A family alias shows as the installed family it stands for, so that the font chooser opens on
    // that family and a change of the size alone keeps it; the setting itself is not rewritten.
    g_object_set(group("editor"), "font_with_size", "Monospace 9", nullptr);
    PangoFontDescription* shown = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(child(d, "btn_font_editor")));
    ASSERT_NE(shown, nullptr);
    std::string family = str_or(pango_font_description_get_family(shown));
    // Pango counts sizes in units of 1/1024 point, so 9 points are 9216.
    EXPECT_EQ(pango_font_description_get_size(shown), 9 * PANGO_SCALE);
    // The chooser hands out a copy that the caller must free, so the family name was copied into a
    // string first.
    pango_font_description_free(shown);
    PangoFontFamily** families = nullptr;
    int n = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &n);
    bool installed = false;
    for (int i = 0; i < n; i++) installed = installed || family == pango_font_family_get_name(families[i]);
    // Only the array belongs to the caller; the family objects stay with the font map.
    g_free(families);
    EXPECT_TRUE(installed) << family;
    EXPECT_EQ(text_of(group("editor"), "font_with_size"), "Monospace 9");
}

// The cases run in order on one entry. Once " 8081 " has been trimmed and stored, the refused
// inputs that follow must leave 8081 in place: 70000 exceeds 65535, "80a" has a trailing letter,
// and the empty and negative texts are no ports. Zero is accepted.
TEST_F(PreferencesDialogTest, ProxyPortTakesWholePortNumbersOnly) {
    Dialog* d = open();
    GtkEditable* entry = GTK_EDITABLE(child(d, "entry_network_proxy_port"));
    GObject* network = group("network");
    EXPECT_EQ(std::string(gtk_editable_get_text(entry)), text_of(network, "proxy_port"));
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"3128", "3128"}, {" 8081 ", "8081"}, {"70000", "8081"}, {"80a", "8081"}, {"", "8081"}, {"-1", "8081"},
        {"0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        gtk_editable_set_text(entry, c.typed);
        EXPECT_EQ(text_of(network, "proxy_port"), c.stored);
    }
    // The other direction: a number written to the setting must be shown in the entry as plain
    // decimal text.
    g_object_set(network, "proxy_port", 1080u, nullptr);
    EXPECT_STREQ(gtk_editable_get_text(entry), "1080");
}

// The setting stores the position in the list, not the size, so list, labels and byte counts must
// stay in step. Position 2 shows "5 MB" and has to give 5 * 1024 * 1024 = 5242880 bytes. Inserting
// an entry would shift the meaning of stored values.
TEST_F(PreferencesDialogTest, LogSizeEntriesMapToTheSizeTheyShow) {
    Dialog* d = open();
    auto* combo = ADW_COMBO_ROW(child(d, "combo_logging_filesize"));
    auto* logging = CORVANE_BRENNIC_CONTRACTS_SETTING_LOGGING_SETTING(group("logging"));
    GListModel* model = adw_combo_row_get_model(combo);
    // The loop below indexes four sizes, so a list of another length ends the test here.
    ASSERT_EQ(g_list_model_get_n_items(model), 4u);
    const guint megabytes[] = {1, 2, 5, 10};
    for (guint i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        adw_combo_row_set_selected(combo, i);
        CString shown(g_strdup_printf("%u MB", megabytes[i]));
        EXPECT_STREQ(gtk_string_list_get_string(GTK_STRING_LIST(model), i), shown.get());
        EXPECT_EQ(corvane_brennic_contracts_setting_logging_setting_get_file_size_max(logging), i);
        EXPECT_EQ(corvane_brennic_contracts_setting_logging_setting_get_file_size_bytes(logging),
                  megabytes[i] * 1024u * 1024u);
    }
}

// Saves a password typed into the window and looks at the file itself. The plain text must not
// occur anywhere in it, the stored member must be recognised as encrypted, and decrypting it must
// give the typed text again.
TEST_F(PreferencesDialogTest, ProxyPasswordIsSavedEncrypted) {
    TempDir keys;
    auto* cipher = corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_get_default();
    // Set before anything is encrypted, so the key files of this test belong in the temporary
    // folder. The same folder must still be set when the text is decrypted below.
    corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(cipher, keys.path().c_str());
    Dialog* d = open();
    gtk_editable_set_text(GTK_EDITABLE(child(d, "entry_network_proxy_password")), "Pr0xy-Secret!");
    Error error;
    ASSERT_TRUE(corvane_brennic_contracts_setting_user_setting_save(shared_setting(), error.out()))
        << (error ? error->message : "");
    std::string file = read_file(folder.file("corvane.json"));
    EXPECT_EQ(file.find("Pr0xy-Secret!"), std::string::npos);

    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_data(parser.get(), file.c_str(), -1, nullptr));
    JsonObject* root = json_node_get_object(json_parser_get_root(parser.get()));
    JsonObject* network = json_object_get_object_member(root, "network");
    ASSERT_NE(network, nullptr);
    const char* stored = json_object_get_string_member_with_default(network, "proxy_password", "");
    EXPECT_TRUE(corvane_brennic_helpers_password_helper_is_encrypted(stored)) << stored;
    // Decrypting shows that the stored text is recoverable; the search above would also pass if
    // the password had been lost.
    CString plain(corvane_brennic_helpers_password_helper_decrypt_text(stored, nullptr));
    EXPECT_STREQ(plain.get(), "Pr0xy-Secret!");
    // The cipher is shared by the process, so it must not go on pointing at a folder that
    // disappears with this test.
    corvane_brennic_supports_cipher_open_ssl_symmetric_cipher_set_key_folder(cipher, "");
}

// ---- change state, toasts, editor signal ---------------------------------------------------------------

TEST_F(PreferencesDialogTest, ClosingEmitsChangedOnlyAfterAChangeMadeInTheWindow) {
    int changed = 0;
    // The settings object outlives the test while the lambda refers to a local counter. The
    // handler therefore has to be disconnected before the function ends.
    gulong id = on(shared_setting(), "changed", [&changed](UserSetting*) { changed++; });
    struct Case {
        const char* name;
        std::function<void(Dialog*)> act;
        int expected;
    } cases[] = {
        {"nothing", [](Dialog*) {}, 0},
        {"a switch", [](Dialog* d) { g_object_set(child(d, "switch_toolbar_main_icon"), "active", TRUE, nullptr); }, 1},
        {"a restart row", [](Dialog* d) { adw_combo_row_set_selected(ADW_COMBO_ROW(child(d, "combo_snippet_mode")), 1); }, 1},
        {"the proxy host", [](Dialog* d) { gtk_editable_set_text(GTK_EDITABLE(child(d, "entry_network_proxy_host")), "h"); }, 1},
        // Typing the external editor changes the setting but not the window's change state.
        {"typing the external editor",
         [](Dialog* d) { gtk_editable_set_text(GTK_EDITABLE(child(d, "entry_external_editor")), "/usr/bin/vi"); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        changed = 0;
        // A new window for each case, because the change state belongs to the window and not to
        // the settings.
        Dialog* d = open();
        c.act(d);
        // The signal is expected during the close itself, so the counter is read right after it.
        // The counter also shows that a window with changes reports them once.
        gtk_window_close(GTK_WINDOW(d));
        EXPECT_EQ(changed, c.expected);
    }
    // The last case left the counter at 0, yet its text must have reached the setting.
    EXPECT_STREQ(corvane_brennic_contracts_setting_data_tool_setting_get_external_editor(
                     CORVANE_BRENNIC_CONTRACTS_SETTING_DATA_TOOL_SETTING(group("datatool"))),
                 "/usr/bin/vi");
    // From here on the counter goes out of scope, so the handler may not remain connected.
    g_signal_handler_disconnect(shared_setting(), id);
}

// Only some rows need a restart. The table pairs four that must show the toast with six that must
// not, among them a theme, a proxy and a grid row.
TEST_F(PreferencesDialogTest, RestartRowsShowAToast) {
    struct Case {
        const char* widget;
        const char* property;
        Val value;
        bool toast;
    } cases[] = {
        {"combo_starter_page", "selected", 1.0, true},
        {"combo_snippet_mode", "selected", 2.0, true},
        {"icon_size_adjustment", "value", 100.0, true},
        {"combo_app_locale", "selected", 2.0, true},
        {"combo_network_proxy_type", "selected", 1.0, false},
        {"combo_logging_loglevel", "selected", 0.0, false},
        {"combo_app_theme", "selected", 2.0, false},
        {"switch_toolbar_main_icon", "active", true, false},
        {"entry_network_proxy_host", "text", std::string("proxy"), false},
        {"spin_page_limit", "value", 500.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widget);
        Dialog* d = open();
        // A window that has just been built must be free of toasts, even though earlier cases left
        // changed values in the settings.
        EXPECT_EQ(count_toasts(GTK_WIDGET(d)), 0);
        set_any(child(d, c.widget), c.property, c.value);
        // Gives the toast a turn of the main loop to become a label in the widget tree, where the
        // count finds it.
        spin_for(10);
        EXPECT_EQ(count_toasts(GTK_WIDGET(d)) > 0, c.toast);
    }
    // Stored values that differ from the template's are taken while the window is built: no toast.
    g_object_set(group("general"), "starter_page", 2u, "snippet_mode", 1u, "user_locale", 3u, nullptr);
    // The values stored just above are copied into the rows while this window is built. Those
    // assignments also change the selected entry, and they must not be taken for a user's choice.
    Dialog* d = open();
    spin_for(10);
    EXPECT_EQ(count_toasts(GTK_WIDGET(d)), 0);
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_DEFAULT);
}

// The editor group sends its own "changed" as soon as one of its widgets is edited, without
// waiting for the window to close. Toolbar and grid rows are in the table to show that they leave
// the editors alone.
TEST_F(PreferencesDialogTest, EditorWidgetsTellOpenEditorsAtOnce) {
    Dialog* d = open();
    int changed = 0;
    // Connected after the window is open, so whatever building it may emit is not counted.
    gulong id = on(group("editor"), "changed", [&changed](GObject*) { changed++; });
    struct Case {
        const char* widget;
        const char* property;
        Val value;
        bool editor;
    } cases[] = {
        {"switch_editor_line_number", "active", false, true},
        {"switch_editor_overview_map", "active", false, true},
        {"spin_editor_tab_width", "value", 8.0, true},
        {"spin_editor_indent_width", "value", 2.0, true},
        {"switch_toolbar_main_text", "active", false, false},
        {"spin_page_limit", "value", 300.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widget);
        changed = 0;
        set_any(child(d, c.widget), c.property, c.value);
        // Asks for at least one signal instead of an exact number, so one edit may announce itself
        // more than once.
        EXPECT_EQ(changed > 0, c.editor);
    }
    changed = 0;
    PangoFontDescription* desc = pango_font_description_from_string("Monospace 15");
    gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(child(d, "btn_font_editor")), desc);
    pango_font_description_free(desc);
    EXPECT_GT(changed, 0);
    // The first case switched the line numbers off. The value must have survived the later edits
    // in the same group.
    EXPECT_FALSE(corvane_brennic_contracts_setting_editor_setting_get_display_line_numbers(
        CORVANE_BRENNIC_CONTRACTS_SETTING_EDITOR_SETTING(group("editor"))));
    g_signal_handler_disconnect(group("editor"), id);
}

// The combo's position is used directly as the colour scheme value, which is why forcing the light
// scheme, value 1, is stored as "1". Reordering the entries of the combo would change what
// existing settings mean.
TEST_F(PreferencesDialogTest, ThemeAppliesBeforeTheWindowCloses) {
    auto* manager = adw_style_manager_get_default();
    // Passed through varargs, where no conversion takes place, so the enum value is cast to the
    // unsigned type explicitly.
    g_object_set(group("general"), "color_scheme", guint(ADW_COLOR_SCHEME_PREFER_DARK), nullptr);
    Dialog* d = open();
    // The stored scheme is applied when the window is built.
    EXPECT_EQ(adw_style_manager_get_color_scheme(manager), ADW_COLOR_SCHEME_PREFER_DARK);
    // Choosing the entry must reach the style manager at once; the window stays open until
    // TearDown.
    adw_combo_row_set_selected(ADW_COMBO_ROW(child(d, "combo_app_theme")), ADW_COLOR_SCHEME_FORCE_LIGHT);
    EXPECT_EQ(adw_style_manager_get_color_scheme(manager), ADW_COLOR_SCHEME_FORCE_LIGHT);
    EXPECT_EQ(text_of(group("general"), "color_scheme"), "1");
    adw_style_manager_set_color_scheme(manager, ADW_COLOR_SCHEME_DEFAULT);
}

// The two icon names are what the entry shows after the first and after the second press. The
// first press reveals the text and shows the "allow" icon; the second hides it and shows
// "prevent".
TEST_F(PreferencesDialogTest, PasswordIconTogglesVisibility) {
    Dialog* d = open();
    GtkEntry* entry = GTK_ENTRY(child(d, "entry_network_proxy_password"));
    EXPECT_FALSE(gtk_entry_get_visibility(entry));
    for (const char* icon : {"changes-allow-symbolic", "changes-prevent-symbolic"}) {
        g_signal_emit_by_name(entry, "icon-press", GTK_ENTRY_ICON_SECONDARY);
        EXPECT_EQ(gtk_entry_get_visibility(entry), g_str_equal(icon, "changes-allow-symbolic"));
        EXPECT_STREQ(gtk_entry_get_icon_name(entry, GTK_ENTRY_ICON_SECONDARY), icon);
    }
}

// Ok turns the chosen colour into a complete CSS declaration; Cancel must leave entry and setting
// as they were.
TEST_F(PreferencesDialogTest, BackgroundColourIconWritesCssWithUpperCaseColourText) {
    const struct {
        int response;
        const char* text;
    } cases[] = {{GTK_RESPONSE_OK, "background: #FF0000;"}, {GTK_RESPONSE_CANCEL, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        // Cleared in each round, or the text written by the Ok case would still be there and hide
        // a wrong result for Cancel.
        g_object_set(group("general"), "titlebar_background", "", nullptr);
        Dialog* d = open();
        GtkEntry* entry = GTK_ENTRY(child(d, "entry_app_background"));
        g_signal_emit_by_name(entry, "icon-press", GTK_ENTRY_ICON_PRIMARY);
        auto choosers = visible_windows(GTK_TYPE_COLOR_CHOOSER_DIALOG);
        ASSERT_EQ(choosers.size(), 1u);
        // Without an alpha control the colour text keeps to six digits, as in #FF0000.
        EXPECT_FALSE(gtk_color_chooser_get_use_alpha(GTK_COLOR_CHOOSER(choosers[0])));
        EXPECT_EQ(gtk_window_get_transient_for(choosers[0]), GTK_WINDOW(d));
        GdkRGBA red{1, 0, 0, 1};
        gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(choosers[0]), &red);
        gtk_dialog_response(GTK_DIALOG(choosers[0]), c.response);
        EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), c.text);
        EXPECT_EQ(text_of(group("general"), "titlebar_background"), c.text);
        // The chooser has to be gone after either response; the size check above would otherwise
        // find two in the second round.
        EXPECT_TRUE(visible_windows(GTK_TYPE_COLOR_CHOOSER_DIALOG).empty());
    }
}

// The file chooser calls in this test are deprecated in newer GTK 4 releases. The warning is
// silenced for this test alone, up to the matching macro after it.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
TEST_F(PreferencesDialogTest, FileIconsWriteTheChosenFile) {
    TempDir files;
    write_file(files.file("bg image.png"), "png");
    write_file(files.file("editor"), "#!/bin/sh\n");
    // Slash and colon stay as they are and the space becomes %20, so the expected text ends in
    // "bg%20image.png".
    CString url(g_uri_escape_string(files.file("bg image.png").c_str(), "/:", FALSE));
    const struct {
        const char* entry;
        const char* title;
        const char* filter;
        std::string file;
        std::string text;
        bool marks_change;
    } cases[] = {
        {"entry_app_background", "Open file", "All images files", files.file("bg image.png"),
         "background: url('file://" + std::string(url.get()) + "');", true},
        {"entry_external_editor", "Open", "Executable", files.file("editor"), files.file("editor"), true},
    };
    int changed = 0;
    gulong id = on(shared_setting(), "changed", [&changed](UserSetting*) { changed++; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        changed = 0;
        Dialog* d = open();
        GtkEntry* entry = GTK_ENTRY(child(d, c.entry));
        // The secondary icon opens the file chooser, whereas the primary one of the background
        // entry opens the colour chooser.
        g_signal_emit_by_name(entry, "icon-press", GTK_ENTRY_ICON_SECONDARY);
        GtkWindow* chooser = nullptr;
        // The chooser may appear later than the icon press returns, so the loop turns until one is
        // visible.
        ASSERT_TRUE(spin_until([&] {
            auto shown = visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG);
            chooser = shown.empty() ? nullptr : shown[0];
            return chooser != nullptr;
        }));
        EXPECT_STREQ(gtk_window_get_title(chooser), c.title);
        GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser));
        ASSERT_NE(filter, nullptr);
        EXPECT_STREQ(gtk_file_filter_get_name(filter), c.filter);
        auto file = adopt(g_file_new_for_path(c.file.c_str()));
        // The chooser takes the answer once it has loaded its folder; ask until it does.
        for (int i = 0; i < 25 && std::string(gtk_editable_get_text(GTK_EDITABLE(entry))) != c.text; i++) {
            // Up to 25 attempts, each followed by a short wait. The chooser is only touched while
            // one is visible, since an accepted dialog may already be gone when the text has not
            // arrived yet.
            if (!visible_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).empty()) {
                gtk_file_chooser_set_file(GTK_FILE_CHOOSER(chooser), file.get(), nullptr);
                gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
            }
            spin_for(200);
        }
        EXPECT_EQ(std::string(gtk_editable_get_text(GTK_EDITABLE(entry))), c.text);
        gtk_window_close(GTK_WINDOW(d));
        // Choosing the external editor through its icon marks the window as changed, unlike typing
        // the same path into the entry.
        EXPECT_EQ(changed, c.marks_change ? 1 : 0);
    }
    g_signal_handler_disconnect(shared_setting(), id);
}
G_GNUC_END_IGNORE_DEPRECATIONS

TEST(PreferencesDialogCss, TitlebarImageBecomesAFileUrl) {
    const struct {
        const char* path;
        const char* css;
    } cases[] = {
        {"/home/ann/Pictures/bg.png", "background: url('file:///home/ann/Pictures/bg.png');"},
        {"D:\\Pics\\bg.png", "background: url('file:///D:/Pics/bg.png');"},
        {"/tmp/my pics/a'b).png", "background: url('file:///tmp/my%20pics/a%27b%29.png');"},
        {"/tmp/x');}*{color:red;}/*.png", "background: url('file:///tmp/x%27%29%3B%7D%2A%7Bcolor:red%3B%7D/%2A.png');"},
    };
    for (const auto& c : cases) EXPECT_EQ(corvane::ui::preferences::titlebar_css_for_image(c.path), c.css) << c.path;
}

// ---- pages built on first display -----------------------------------------------------------------

TEST_F(PreferencesDialogTest, StyleSchemeRowsAreBuiltOnceAndChooseTheScheme) {
    Dialog* d = open();
    GtkWidget* schemes = child_widget(d, "group_style_schema");
    // Searches again on each call, so the same lambda shows the page before, during and after it
    // is built.
    auto rows = [&] { return find_all(schemes, [](GtkWidget* w) { return ADW_IS_ACTION_ROW(w); }); };
    EXPECT_TRUE(rows().empty());
    adw_preferences_window_set_visible_page_name(ADW_PREFERENCES_WINDOW(d), "editor");
    // The rows arrive after the page is shown, and the wait is given a larger limit than usual
    // because there is one row for each scheme.
    ASSERT_TRUE(spin_until([&] { return !rows().empty(); }, 20000));

    GtkSourceStyleSchemeManager* manager = gtk_source_style_scheme_manager_get_default();
    size_t schemes_known = 0;
    // Counts only the ids that the manager can resolve to a scheme, to match the rows that can be
    // built.
    for (const char* const* id = gtk_source_style_scheme_manager_get_scheme_ids(manager); id && *id; id++)
        if (gtk_source_style_scheme_manager_get_scheme(manager, *id)) schemes_known++;
    auto built = rows();
    EXPECT_EQ(built.size(), schemes_known);

    // The stored scheme is the one checked.
    auto checks = find_all(schemes, [](GtkWidget* w) { return GTK_IS_CHECK_BUTTON(w); });
    ASSERT_EQ(checks.size(), schemes_known);
    GtkWidget* other = nullptr;
    for (GtkWidget* c : checks) {
        // Each check button carries its scheme id as widget name. With the defaults loaded,
        // "Adwaita" is the stored one, so exactly that button has to be active.
        bool stored = g_str_equal(gtk_widget_get_name(c), "Adwaita");
        EXPECT_EQ(bool(gtk_check_button_get_active(GTK_CHECK_BUTTON(c))), stored) << gtk_widget_get_name(c);
        // Takes the first button that is not active; activating the one already checked would
        // change nothing and send no signal.
        if (!stored && !other) other = c;
    }
    ASSERT_NE(other, nullptr);

    // Choosing another scheme stores it and tells the editors.
    int changed = 0;
    gulong id = on(group("editor"), "changed", [&changed](GObject*) { changed++; });
    gtk_check_button_set_active(GTK_CHECK_BUTTON(other), TRUE);
    EXPECT_EQ(text_of(group("editor"), "style_scheme"), gtk_widget_get_name(other));
    // One choice is one change. A second signal, for instance for the button that goes off, would
    // show here as 2.
    EXPECT_EQ(changed, 1);
    g_signal_handler_disconnect(group("editor"), id);

    // Coming back to the page does not build it again.
    adw_preferences_window_set_visible_page_name(ADW_PREFERENCES_WINDOW(d), "general");
    adw_preferences_window_set_visible_page_name(ADW_PREFERENCES_WINDOW(d), "editor");
    // Leaves time for a second build to add its rows; counting at once could miss them.
    spin_for(700);
    EXPECT_EQ(rows().size(), schemes_known);
}

// ---- the shortcut page ------------------------------------------------------------------------------

class ShortcutPageTest : public PreferencesDialogTest {
protected:
    // The base fixture runs first so that the settings are loaded before the application starts on
    // them. The application is shared with the other shortcut tests, including the accelerators
    // they have changed.
    void SetUp() override {
        PreferencesDialogTest::SetUp();
        app = running_app();
        ASSERT_NE(corvane_interface_kapplication_get_action(app), nullptr);
    }
    // Builds the page directly and waits for it.
    void build(Dialog* d) {
        // Set by the callback, which comes through the main loop. A test that calls this helper
        // may look at the rows right afterwards.
        bool done = false;
        corvane_interface_dialogs_preferences_dialog_build_shortcut_page(
            d,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                // The finish call belongs in the callback, where the result is still valid; the
                // flag is set after it.
                corvane_interface_dialogs_preferences_dialog_build_shortcut_page_finish(
                    CORVANE_INTERFACE_DIALOGS_PREFERENCES_DIALOG(source), result);
                *static_cast<bool*>(data) = true;
            },
            &done);
        ASSERT_TRUE(spin_until([&] { return done; }, 20000));
    }
    CorvaneInterfaceKApplication* app = nullptr;
};

TEST_F(ShortcutPageTest, RowsShowEveryActionWithItsAccelerators) {
    auto* gapp = GTK_APPLICATION(app);
    const char* two[] = {"<Control>F11", "<Alt>F12", nullptr};
    // Set before the page is built, since the rows are made from the accelerators found at that
    // time. The array ends with null, as GTK requires.
    gtk_application_set_accels_for_action(gapp, "app.exit", two);

    Dialog* d = open();
    build(d);
    GtkWidget* page = child_widget(d, "page_shortcut");
    // The page may show a busy cursor while it is being built. Once the build has finished, the
    // window must have no cursor of its own or the default one.
    GdkCursor* cursor = gtk_widget_get_cursor(GTK_WIDGET(d));
    EXPECT_TRUE(cursor == nullptr || g_strcmp0(gdk_cursor_get_name(cursor), "default") == 0);

    // One group per registered action group besides the guide, one row per action.
    auto groups = find_all(page, [](GtkWidget* w) { return ADW_IS_PREFERENCES_GROUP(w); });
    auto registered = adopt(corvane_interface_actions_action_manager_groups(corvane_interface_kapplication_get_action(app)));
    // The extra one is the guide group, which the template already contains.
    EXPECT_EQ(groups.size(), size_t(gee_collection_get_size(registered.get())) + 1);
    EXPECT_EQ(rows_titled(page, "workbench.settings").size(), 1u);

    const struct {
        const char* action;
        const char* accel;
    } seeded[] = {{"query.execute", "F5"}, {"workbench.tab_new", "<Control>t"}, {"workbench.about", ""}};
    for (const auto& s : seeded) {
        SCOPED_TRACE(s.action);
        auto rows = rows_titled(page, s.action);
        ASSERT_EQ(rows.size(), 1u);
        GtkShortcutLabel* label = label_of(rows[0]);
        // The workbench.about row has no accelerator, and an empty text names no key to compare.
        // The plain text comparison below covers that case.
        EXPECT_TRUE(same_accel(gtk_shortcut_label_get_accelerator(label), s.accel) ||
                    std::string(gtk_shortcut_label_get_accelerator(label)) == s.accel);
        EXPECT_STREQ(gtk_shortcut_label_get_disabled_text(label), "No shortcut");
    }

    // Two accelerators: an expanded expander with one row each, in order.
    auto expanders = rows_titled(page, "app.exit", ADW_TYPE_EXPANDER_ROW);
    ASSERT_EQ(expanders.size(), 1u);
    EXPECT_TRUE(adw_expander_row_get_expanded(ADW_EXPANDER_ROW(expanders[0])));
    // Searching inside the expander finds only its own rows, and the walk keeps their order, so
    // index 0 belongs to the first accelerator.
    auto inner = rows_titled(expanders[0], "app.exit");
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_TRUE(same_accel(gtk_shortcut_label_get_accelerator(label_of(inner[0])), "<Control>F11"));
    EXPECT_TRUE(same_accel(gtk_shortcut_label_get_accelerator(label_of(inner[1])), "<Alt>F12"));

    // A new combination on either row leaves only the new one.
    EXPECT_TRUE(press(inner[1], GDK_KEY_F3, GDK_ALT_MASK));
    // The edit was made on the second row, yet the first accelerator, Control+F11, has to go too:
    // one combination replaces the whole list of the action.
    auto exit_accels = accels_of("app.exit");
    ASSERT_EQ(exit_accels.size(), 1u);
    EXPECT_TRUE(same_accel(exit_accels[0], "<Alt>F3"));
}

// Follows one page through a series of edits in which later steps build on earlier ones: the
// combination given to the new-tab action is the one refused further down, and the row of the
// about action is emptied again before each part that expects it empty.
TEST_F(ShortcutPageTest, KeysOnARowEditTheAcceleratorsAndTheFileKeepsThem) {
    Dialog* d = open();
    build(d);
    GtkWidget* page = child_widget(d, "page_shortcut");
    // at() throws when the row is missing, which ends the test with a message instead of reading
    // past an empty vector.
    GtkWidget* tab_new = rows_titled(page, "workbench.tab_new").at(0);
    GtkWidget* about = rows_titled(page, "workbench.about").at(0);
    GtkWidget* execute = rows_titled(page, "query.execute").at(0);
    auto* gapp = GTK_APPLICATION(app);

    // A new combination replaces the action's accelerators and works at once.
    EXPECT_TRUE(press(tab_new, GDK_KEY_F9, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
    // The label's text is compared literally, so the order of the modifiers is part of the
    // expectation.
    EXPECT_STREQ(gtk_shortcut_label_get_accelerator(label_of(tab_new)), "<Control><Shift>F9");
    auto accels = accels_of("workbench.tab_new");
    ASSERT_EQ(accels.size(), 1u);
    EXPECT_TRUE(same_accel(accels[0], "<Control><Shift>F9"));
    // The old accelerator is free again: another action can take it.
    EXPECT_TRUE(press(about, GDK_KEY_t, GDK_CONTROL_MASK));
    // Control+T belonged to the new-tab action until its row was edited; taking it must not be
    // refused as a duplicate.
    accels = accels_of("workbench.about");
    ASSERT_EQ(accels.size(), 1u);
    EXPECT_TRUE(same_accel(accels[0], "<Control>t"));
    // Empties the row again, because the refusals below expect no accelerator both before and
    // after the key press.
    EXPECT_TRUE(press(about, GDK_KEY_BackSpace));

    // A combination bound elsewhere is refused with the message, and nothing changes; names with
    // "_" count as well.
    const struct {
        guint key;
        GdkModifierType mods;
        const char* text;
    } taken[] = {{GDK_KEY_F5, GdkModifierType(0), "F5"},
                 {GDK_KEY_F9, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "<Control><Shift>F9"},
                 {GDK_KEY_T, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "<Control><Shift>T"}};
    for (const auto& t : taken) {
        SCOPED_TRACE(t.text);
        // A refused combination still counts as handled, so the key does not travel on and trigger
        // the action that owns it.
        EXPECT_TRUE(press(about, t.key, t.mods));
        // The label shows the message as its disabled text, which GTK displays only while the
        // accelerator is empty. That is why both are checked.
        EXPECT_STREQ(gtk_shortcut_label_get_accelerator(label_of(about)), "");
        CString message(g_strdup_printf("Key combination already exist: %s", t.text));
        EXPECT_STREQ(gtk_shortcut_label_get_disabled_text(label_of(about)), message.get());
        EXPECT_TRUE(accels_of("workbench.about").empty());
    }
    // Refusing must not take the combination away from its owner either.
    ASSERT_EQ(accels_of("query.execute").size(), 1u);
    ASSERT_EQ(accels_of("workbench.tab_new").size(), 1u);

    // Shift with a letter, the moving keys and a lone modifier are left to the toolkit.
    const struct {
        guint key;
        GdkModifierType mods;
    } ignored[] = {{GDK_KEY_A, GDK_SHIFT_MASK}, {GDK_KEY_Down, GdkModifierType(0)}, {GDK_KEY_Page_Up, GDK_CONTROL_MASK},
                   {GDK_KEY_Home, GdkModifierType(0)}, {GDK_KEY_Control_L, GdkModifierType(0)},
                   {GDK_KEY_Shift_L, GDK_CONTROL_MASK}};
    for (const auto& k : ignored) {
        SCOPED_TRACE(k.key);
        // FALSE hands the key on, which keeps moving the focus by keyboard possible. A plain
        // capital letter or a modifier on its own would make no usable shortcut.
        EXPECT_FALSE(press(about, k.key, k.mods));
        EXPECT_TRUE(accels_of("workbench.about").empty());
    }

    // BackSpace clears every accelerator of the action.
    EXPECT_TRUE(press(execute, GDK_KEY_BackSpace));
    // An empty list, as opposed to the combination from the defaults, is what a cleared action is
    // left with.
    EXPECT_TRUE(accels_of("query.execute").empty());
    EXPECT_STREQ(gtk_shortcut_label_get_accelerator(label_of(execute)), "");
    EXPECT_STREQ(gtk_shortcut_label_get_disabled_text(label_of(execute)), "No shortcut");

    // The example row shows what is pressed and binds nothing.
    GtkWidget* example = child_widget(d, "action_row_example");
    // The guide's row goes through the same key handling, so the label changes, but the action
    // list must stay empty.
    EXPECT_TRUE(press(example, GDK_KEY_F8, GDK_CONTROL_MASK));
    EXPECT_STREQ(gtk_shortcut_label_get_accelerator(label_of(example)), "<Control>F8");
    EXPECT_TRUE(accels_of("app.test-action").empty());
    EXPECT_TRUE(press(about, GDK_KEY_F8, GDK_CONTROL_MASK));  // still free
    // Leaves the about action without an accelerator, as the other tests in this process expect to
    // find it.
    EXPECT_TRUE(press(about, GDK_KEY_BackSpace));

    // The registry writes the edited table to shortcut.json.
    corvane_interface_actions_action_manager_save_shortcut(corvane_interface_kapplication_get_action(app));
    // The file lies in the profile of the shared application, not in the temporary folder of this
    // test.
    std::string path = path_join(corvane_interface_kapplication_get_profile(app), "shortcut.json");
    auto parser = adopt(json_parser_new());
    ASSERT_TRUE(json_parser_load_from_file(parser.get(), path.c_str(), nullptr));
    JsonObject* root = json_node_get_object(json_parser_get_root(parser.get()));
    // The file nests by group and action name: "workbench.tab_new" is the member "tab_new" of the
    // object "workbench".
    JsonArray* saved = json_object_get_array_member(json_object_get_object_member(root, "workbench"), "tab_new");
    ASSERT_EQ(json_array_get_length(saved), 1u);
    EXPECT_TRUE(same_accel(json_array_get_string_element(saved, 0), "<Control><Shift>F9"));
    // The execute action was cleared above. It must be kept as an empty array, which tells a
    // cleared action from one that the file does not mention.
    EXPECT_EQ(json_array_get_length(
                  json_object_get_array_member(json_object_get_object_member(root, "query"), "execute")),
              0u);
    const char* seed[] = {"<Control>t", nullptr};
    // Puts back the two accelerators that the row test expects. The application is shared, so the
    // edits made here would otherwise reach whichever shortcut test runs next.
    gtk_application_set_accels_for_action(gapp, "workbench.tab_new", seed);
    const char* f5[] = {"F5", nullptr};
    gtk_application_set_accels_for_action(gapp, "query.execute", f5);
}

TEST_F(ShortcutPageTest, PagesAreBuiltOnceOnTheirFirstDisplay) {
    Dialog* d = open();
    GtkWidget* page = child_widget(d, "page_shortcut");
    auto groups = [&] { return find_all(page, [](GtkWidget* w) { return ADW_IS_PREFERENCES_GROUP(w); }).size(); };
    // Before its first display the page holds only the guide group from the template.
    EXPECT_EQ(groups(), 1u);
    adw_preferences_window_set_visible_page_name(ADW_PREFERENCES_WINDOW(d), "shortcut");
    ASSERT_TRUE(spin_until([&] { return groups() > 1; }, 20000));
    // The number after the first build is the reference for the rest of the test; a second build
    // would add to it.
    size_t built = groups();
    adw_preferences_window_set_visible_page_name(ADW_PREFERENCES_WINDOW(d), "general");
    adw_preferences_window_set_visible_page_name(ADW_PREFERENCES_WINDOW(d), "shortcut");
    // The build runs through the main loop, so a repeated one needs time to show itself before the
    // groups are counted again.
    spin_for(700);
    EXPECT_EQ(groups(), built);

    // Asking again adds nothing.
    bool again = false;
    // A caller who asks for a page that is already there must still get its callback, or it would
    // wait forever.
    corvane_interface_dialogs_preferences_dialog_build_shortcut_page(
        d, +[](GObject*, GAsyncResult*, gpointer data) { *static_cast<bool*>(data) = true; }, &again);
    ASSERT_TRUE(spin_until([&] { return again; }));
    EXPECT_EQ(groups(), built);

    // A second window builds its own page.
    Dialog* second = open();
    // The built state belongs to each window. A flag shared by all windows would leave this second
    // page with the guide alone.
    adw_preferences_window_set_visible_page_name(ADW_PREFERENCES_WINDOW(second), "shortcut");
    GtkWidget* second_page = child_widget(second, "page_shortcut");
    EXPECT_TRUE(spin_until([&] {
        return find_all(second_page, [](GtkWidget* w) { return ADW_IS_PREFERENCES_GROUP(w); }).size() == built;
    }, 20000));
}

// The window is closed between the request and its completion. The callback still has to come, and
// the build must cope with a closed window. The fixture's reference keeps the dialog object itself
// alive meanwhile.
TEST_F(ShortcutPageTest, ClosingBeforeTheRowsArriveIsSafe) {
    Dialog* d = open();
    bool done = false;
    corvane_interface_dialogs_preferences_dialog_build_shortcut_page(
        d, +[](GObject*, GAsyncResult*, gpointer data) { *static_cast<bool*>(data) = true; }, &done);
    gtk_window_close(GTK_WINDOW(d));
    EXPECT_TRUE(spin_until([&] { return done; }));
}

// Nothing is reused: the first activation gives one visible window and the second gives two, each
// transient for the workbench.
TEST_F(ShortcutPageTest, SettingsActionOpensANewWindowEachTime) {
    auto* workbench = corvane_interface_kapplication_get_workbench(app);
    ASSERT_NE(workbench, nullptr);
    for (size_t expected : {1u, 2u}) {
        EXPECT_TRUE(gtk_widget_activate_action(GTK_WIDGET(workbench), "workbench.settings", nullptr));
        auto shown = visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_PREFERENCES_DIALOG);
        ASSERT_EQ(shown.size(), expected);
        for (GtkWindow* w : shown) EXPECT_EQ(gtk_window_get_transient_for(w), GTK_WINDOW(workbench));
    }
    // These windows were not made by open(), so TearDown does not know them and they are destroyed
    // here.
    for (GtkWindow* w : visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_PREFERENCES_DIALOG)) gtk_window_destroy(w);
}

TEST_F(ShortcutPageTest, TitlebarFollowsEveryKeystroke) {
    auto* workbench = corvane_interface_kapplication_get_workbench(app);
    ASSERT_NE(workbench, nullptr);
    // Looks for a widget in the workbench that carries the style class. Its presence shows that
    // the titlebar CSS is in force.
    auto styled = [&] {
        return find_widget(GTK_WIDGET(workbench), [](GtkWidget* w) { return gtk_widget_has_css_class(w, "app_style"); });
    };
    Dialog* d = open();
    GtkEditable* entry = GTK_EDITABLE(child(d, "entry_app_background"));
    gtk_editable_set_text(entry, "background: #336699;");
    EXPECT_NE(styled(), nullptr);
    // Both "none" and an empty text take the class away again. The background set in between makes
    // sure the empty text has something to remove.
    gtk_editable_set_text(entry, "none");
    EXPECT_EQ(styled(), nullptr);
    gtk_editable_set_text(entry, "background: red;");
    EXPECT_NE(styled(), nullptr);
    gtk_editable_set_text(entry, "");
    EXPECT_EQ(styled(), nullptr);
}

}  // namespace

namespace {

// The font the editor's text is drawn with, once its style is applied: "family/points".
std::string drawn_font(GtkWidget* editor) {
    // Reads the font from the widget's own Pango context, that is, after the CSS has been applied,
    // and not from the setting.
    const PangoFontDescription* desc = pango_context_get_font_description(gtk_widget_get_pango_context(editor));
    // GTK hands Pango the size in CSS pixels (96 per inch); a point is 1/72 inch.
    double points = pango_font_description_get_size(desc) / double(PANGO_SCALE) * 72.0 / 96.0;
    // Adding 0.5 before cutting off rounds to the nearest point. 16 points are 21.33 pixels, held
    // as 21845 Pango units; converted back that gives 15.9998, which plain truncation would turn
    // into 15.
    return std::string(str_or(pango_font_description_get_family(desc))) + "/" + std::to_string(int(points + 0.5));
}

}  // namespace

// Changing only the size in the editor's font chooser: the chooser opens on the current family
// (not on the first family of its list, nor on an empty list while its frames are slow), the family
// is kept, and the editors already open take the new font at once, drawn at the chosen size.
TEST_F(PreferencesDialogTest, ChangingOnlyTheEditorFontSizeKeepsTheFamily) {
    // The setting is given an alias family, so the test also covers the step from "Monospace" to
    // the installed family that the button shows.
    auto* editor_group = CORVANE_BRENNIC_CONTRACTS_SETTING_EDITOR_SETTING(group("editor"));
    g_object_set(editor_group, "font_with_size", "Monospace 11", nullptr);
    // An editor open meanwhile, following the shared settings.
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    auto* code = corvane_interface_editor_code_view_new();
    gtk_window_set_child(window, GTK_WIDGET(code));
    gtk_window_present(window);
    // Ties the editor to the same settings group that the dialog edits, so that it can follow the
    // change made further down.
    corvane_interface_editor_code_view_initialize(code, editor_group);
    GtkWidget* text = GTK_WIDGET(code->editor);

    Dialog* d = open();
    GtkWidget* button = child_widget(d, "btn_font_editor");
    PangoFontDescription* shown = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(button));
    // Remembers the family the button shows, in a string of its own because the description is
    // freed next. All later family checks compare with it.
    const std::string family = str_or(pango_font_description_get_family(shown));
    pango_font_description_free(shown);
    ASSERT_FALSE(family.empty());
    // Waits for the starting size to be drawn. Without this, the final check could not tell a
    // changed editor from one that was never styled.
    EXPECT_TRUE(spin_until([&] { return g_str_has_suffix(drawn_font(text).c_str(), "/11"); })) << drawn_font(text);

    // The font button wraps an inner button as its first child, and clicking that one opens the
    // chooser.
    g_signal_emit_by_name(gtk_widget_get_first_child(button), "clicked");
    GtkWindow* chooser = nullptr;
    ASSERT_TRUE(spin_until([&] {
        auto shown = visible_windows(GTK_TYPE_FONT_CHOOSER_DIALOG);
        chooser = shown.empty() ? nullptr : shown.front();
        return chooser && gtk_widget_get_mapped(GTK_WIDGET(chooser));
    }));
    // As on a busy machine, every frame of the chooser takes longer than the screen's refresh.
    SlowFrames slow(chooser);
    // The chooser fills its list of families a few at a time; once it has them all it is on the
    // current family.
    GtkWidget* list = find_widget(GTK_WIDGET(chooser), [](GtkWidget* w) {
        // The chooser has no public access to its family list, so the list is recognised by its
        // models: a selection, around a filter, around a slice model. Each layer is checked before
        // the cast to the next, since other list views may be built differently.
        if (!GTK_IS_LIST_VIEW(w)) return false;
        GListModel* m = G_LIST_MODEL(gtk_list_view_get_model(GTK_LIST_VIEW(w)));
        if (GTK_IS_SINGLE_SELECTION(m)) m = gtk_single_selection_get_model(GTK_SINGLE_SELECTION(m));
        return GTK_IS_FILTER_LIST_MODEL(m) && GTK_IS_SLICE_LIST_MODEL(gtk_filter_list_model_get_model(GTK_FILTER_LIST_MODEL(m)));
    });
    ASSERT_TRUE(list);
    // Unwraps the same chain. The slice model shows only its first entries, and its size grows
    // while the chooser loads; at G_MAXUINT nothing is held back any more.
    auto* families = GTK_SLICE_LIST_MODEL(gtk_filter_list_model_get_model(GTK_FILTER_LIST_MODEL(
        gtk_single_selection_get_model(GTK_SINGLE_SELECTION(gtk_list_view_get_model(GTK_LIST_VIEW(list)))))));
    // (GTK fills the list a slice per frame: slow on a busy machine.)
    ASSERT_TRUE(spin_until([&] { return gtk_slice_list_model_get_size(families) == G_MAXUINT; }, 30000));
    // Returns an empty text while the chooser has no font selected, so the wait below simply goes
    // on. A description that exists is owned by the caller and freed after its family has been
    // copied.
    auto chosen_family = [&] {
        PangoFontDescription* desc = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(chooser));
        std::string f = desc ? str_or(pango_font_description_get_family(desc)) : "";
        if (desc) pango_font_description_free(desc);
        return f;
    };
    // (Each of its frames draws every family shown in its own font: seconds under the sanitizers.)
    EXPECT_TRUE(spin_until([&] { return g_ascii_strcasecmp(chosen_family().c_str(), family.c_str()) == 0; }, 30000)) << chosen_family();
    // And its list shows that family's row, however far down the list it is.
    auto shown_selected = [&] {
        for (GtkWidget* row = gtk_widget_get_first_child(list); row; row = gtk_widget_get_next_sibling(row)) {
            graphene_rect_t bounds;
            // Skips rows that are not selected, not mapped or without computable bounds, because a
            // list view may keep row widgets that are not on display.
            if (!(gtk_widget_get_state_flags(row) & GTK_STATE_FLAG_SELECTED) || !gtk_widget_get_mapped(row) ||
                !gtk_widget_compute_bounds(row, list, &bounds))
                continue;
            // The whole row has to lie inside the list. In a list 300 high, a row of height 40 at
            // y 280 would end at 320 and be cut off, which does not count as shown.
            return bounds.origin.y >= 0 && bounds.origin.y + bounds.size.height <= gtk_widget_get_height(list);
        }
        return false;
    };
    EXPECT_TRUE(spin_until(shown_selected, 30000));

    // Only the size changes, through the chooser's size field; then "Select".
    GtkWidget* size = find_widget(GTK_WIDGET(chooser), [](GtkWidget* w) { return GTK_IS_SPIN_BUTTON(w) && gtk_widget_get_mapped(w); });
    ASSERT_TRUE(size);
    // Nothing but the size is touched, so the family stored afterwards can only be the one the
    // chooser opened on.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(size), 16);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_OK);
    G_GNUC_END_IGNORE_DEPRECATIONS

    const std::string stored = str_or(corvane_brennic_contracts_setting_editor_setting_get_font_with_size(editor_group));
    // Parsed instead of compared as text, so that the check is about family and size and not about
    // how the rest of the description is written.
    PangoFontDescription* desc = pango_font_description_from_string(stored.c_str());
    EXPECT_EQ(g_ascii_strcasecmp(str_or(pango_font_description_get_family(desc)), family.c_str()), 0) << stored;
    // 16 points are 16384 Pango units. An unchanged size of 11 would show here even when the
    // family was kept.
    EXPECT_EQ(pango_font_description_get_size(desc), 16 * PANGO_SCALE) << stored;
    pango_font_description_free(desc);
    // The open editor follows at once, in that family at that size.
    EXPECT_TRUE(spin_until([&] { return drawn_font(text) == family + "/16"; })) << drawn_font(text);
    // This window was made by the test itself and is not in the fixture's list, so it is destroyed
    // here.
    gtk_window_destroy(window);
}
