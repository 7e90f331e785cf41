/*
 * Runs the preferences window: property bindings carry each value between the shared settings and
 * the widgets, while signal handlers note that something changed. Colours, titlebar and editor
 * settings take effect at once; the settings' own "changed" signal goes out when a changed window
 * closes. The style schemes and the shortcut list are built when their page is first shown, the
 * latter with a worker thread that reads names and a main-loop step that makes the rows. The order
 * in the init function matters: models, handlers, bindings, then the built state.
 */
#include "Interface/Dialogs/preferences_dialog.hpp"

#include <glib/gi18n-lib.h>
#include <gee.h>
#include <gtksourceview/gtksource.h>
#include <pango/pangocairo.h>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/main_loop.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Actions/action_manager.hpp"
#include "Interface/Actions/actions_base.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/file_dialog.hpp"
#include "Interface/Compat/spin_row.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/color_helper.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workbench.hpp"
#include "Interface/Widgets/filter_turns.hpp"

using corvane::CString;
using corvane::Error;
using corvane::Ref;
using corvane::StrV;

using Self = CorvaneInterfaceDialogsPreferencesDialog;
using UserSetting = CorvaneBrennicContractsSettingUserSetting;

// Template children, in the order of the template's field list (the scale is ours: its changes count
// like a combo row's).
struct _CorvaneInterfaceDialogsPreferencesDialog {
    AdwPreferencesWindow parent_instance;
    // The children are borrowed from the template: they are filled in by the template's
    // initialisation and become null when it is disposed. Callbacks that can outlive the window
    // therefore test the disposed flag before they use one.
    GtkWidget* combo_app_locale;
    GtkWidget* combo_app_theme;
    GtkWidget* entry_app_background;
    GtkWidget* switch_toolbar_main_icon;
    GtkWidget* switch_toolbar_main_text;
    GtkWidget* switch_toolbar_minor_text;
    GtkWidget* combo_starter_page;
    // Bound to the setting in place of the scale; the scale below is kept for its change signal.
    GtkAdjustment* icon_size_adjustment;
    GtkWidget* combo_snippet_mode;
    GtkWidget* switch_check_version;
    GtkWidget* combo_submit_mode;
    GtkWidget* spin_page_limit;
    GtkWidget* btn_font_datagrid;
    GtkWidget* btn_color_back_dark;
    GtkWidget* btn_color_back_light;
    GtkWidget* btn_color_back_dirty;
    GtkWidget* btn_color_column_text;
    GtkWidget* btn_color_column_integer;
    GtkWidget* btn_color_column_float;
    GtkWidget* btn_color_column_datetime;
    GtkWidget* btn_color_column_binary;
    GtkWidget* btn_color_column_spatial;
    GtkWidget* btn_color_column_compute;
    GtkWidget* btn_color_column_others;
    GtkWidget* btn_color_dbnull;
    GtkWidget* btn_color_current;
    GtkWidget* btn_font_editor;
    GtkWidget* switch_editor_tabs_instead;
    GtkWidget* spin_editor_tab_width;
    GtkWidget* switch_editor_indent_auto;
    GtkWidget* spin_editor_indent_width;
    GtkWidget* switch_editor_line_number;
    GtkWidget* switch_editor_highlight_current;
    GtkWidget* switch_editor_highlight_bracket;
    GtkWidget* switch_editor_line_wrap;
    GtkWidget* switch_editor_completion;
    GtkWidget* switch_editor_folding;
    GtkWidget* switch_editor_highlight_syntax;
    GtkWidget* switch_editor_overview_map;
    // Empty in the beginning; a row for each style scheme is added when the editor page is first
    // shown.
    GtkWidget* group_style_schema;
    GtkWidget* switch_network_proxy;
    GtkWidget* combo_network_proxy_type;
    GtkWidget* entry_network_proxy_host;
    GtkWidget* entry_network_proxy_port;
    GtkWidget* entry_network_proxy_username;
    GtkWidget* entry_network_proxy_password;
    GtkWidget* combo_logging_filesize;
    GtkWidget* combo_logging_loglevel;
    GtkWidget* entry_external_editor;
    // A row for trying out key combinations: it gets the same key handler as the real ones, but
    // its title tells the handler to leave the application's shortcuts alone.
    GtkWidget* action_row_example;
    // Gets one group of rows for each action group once the worker has gathered the names.
    GtkWidget* page_shortcut;
    GtkWidget* scale_icon_size;
};

// Change state: 0 while the window is being built, 1 once built, 2 after the first change.
enum : gint32 { STATE_BUILDING = 0, STATE_BUILT = 1, STATE_CHANGED = 2 };

// Has C++ members, so the init function constructs it by hand and finalize destroys it.
struct CorvaneInterfaceDialogsPreferencesDialogPrivate {
    // Moves from building to built at the end of the init function, and to changed from there.
    // Closing the window looks at it to decide whether the settings announce a change.
    gint32 state = STATE_BUILDING;
    // The position of a name is what the setting stores, since the binding is on the selected
    // index: new languages belong at the end, or stored choices would change their meaning.
    std::vector<std::string> locale_names;
    Ref<UserSetting> setting;  // the shared settings, kept while the window's bindings live
    // The references make it possible to undo the bindings by hand in dispose.
    std::vector<Ref<GBinding>> bindings;
    // Both timer ids are 0 while nothing is pending. A timer clears its id before it does its
    // work, so that dispose does not remove a source that has already run.
    guint scheme_timeout = 0;
    guint shortcut_timeout = 0;
    bool shortcut_started = false;  // the shortcut page is filled once per window
    // Open dialogs and the shortcut job hold a reference on the window, so their answers can come
    // after dispose; they look here first.
    bool disposed = false;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceDialogsPreferencesDialog, corvane_interface_dialogs_preferences_dialog,
                                 ADW_TYPE_PREFERENCES_WINDOW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDialogsPreferencesDialog, corvane_interface_dialogs_preferences_dialog)

namespace {

// N_ marks the text for the translators without translating it; the lookup is done where it is
// shown.
constexpr const char* RESTART_TOAST = N_("This option requires restart to take effect.");
constexpr const char* NO_SHORTCUT = N_("No shortcut");
constexpr const char* EXAMPLE_ACTION = "app.test-action";
constexpr const char* ROW_ICON = "preferences-desktop-keyboard-shortcuts-symbolic";
// Set on a page as soon as its building is scheduled, so each page is built once per window.
constexpr const char* PAGE_INITIALIZED = "PAGE_INITIALIZED";

// The widget names given in the template work as tags: "RESTART" asks for the restart toast,
// "EDITOR" for telling the editors at once.
bool named(GtkWidget* widget, const char* name) { return g_strcmp0(gtk_widget_get_name(widget), name) == 0; }

// Borrowed from the shared settings, which the window keeps alive for as long as it exists.
CorvaneBrennicContractsSettingEditorSetting* editor_group(Self* self) {
    return corvane_brennic_contracts_setting_user_setting_get_editor(priv(self)->setting.get());
}

// The bindings copy the stored values into the widgets while the window is built, which sets off
// the same signals as an edit. Ignoring them keeps an untouched window from announcing a change
// when it closes.
void mark_changed(Self* self) {
    auto* p = priv(self);
    if (p->state != STATE_BUILDING) p->state = STATE_CHANGED;
}

void show_restart_toast(Self* self) {
    // The window takes over the new toast, so there is nothing to release here.
    adw_preferences_window_add_toast(ADW_PREFERENCES_WINDOW(self), adw_toast_new(_(RESTART_TOAST)));
}

CorvaneInterfaceKApplication* application() { return corvane_interface_kapplication_get_singleton(); }

// ---- conversions between settings and widgets ----------------------------------------------------

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    // The two ends close in on the text: for "  ab " they stop at 2 and 4, which gives "ab". A
    // text of blanks makes them meet, and the result is empty; null reads as empty too.
    size_t b = 0, e = s.size();
    while (b < e && g_ascii_isspace(s[b])) b++;
    while (e > b && g_ascii_isspace(s[e - 1])) e--;
    return s.substr(b, e - b);
}

// Stored colours are colour text ("#rrggbb", or "#rrggbbaa" with the alpha as a percentage); texts of
// other forms (CSS notations of older files and of the defaults) are read with GDK's parser. A text
// that is no colour reads as transparent black.
GdkRGBA read_colour(const char* text) {
    std::string t = trimmed(text);
    GdkRGBA rgba{0, 0, 0, 0};
    // Just the nine-character form goes to the helper, as GDK reads its last two digits
    // differently: in "#ff000050" they mean 50 percent here, while GDK would take hexadecimal 50,
    // that is 80 of 255 or about 31 percent.
    bool colour_text = t.size() == 9 && t[0] == '#';
    // Starts after the "#" and stops at the first character that is no hexadecimal digit.
    for (size_t i = 1; colour_text && i < t.size(); i++) colour_text = g_ascii_isxdigit(t[i]);
    if (colour_text) {
        corvane_interface_helpers_color_helper_rgba_from_color_text(t.c_str(), &rgba);
        return rgba;
    }
    if (!gdk_rgba_parse(&rgba, t.c_str())) rgba = GdkRGBA{0, 0, 0, 0};
    return rgba;
}

// Reports success for unreadable texts too, so the button then shows transparent black. The stored
// text stays as it is, because a binding does not echo a change it is making itself; it is
// replaced once the user picks a colour.
gboolean colour_to_button(GBinding*, const GValue* from, GValue* to, gpointer) {
    GdkRGBA rgba = read_colour(g_value_get_string(from));
    g_value_set_boxed(to, &rgba);
    return TRUE;
}

gboolean colour_to_setting(GBinding*, const GValue* from, GValue* to, gpointer) {
    auto* rgba = static_cast<const GdkRGBA*>(g_value_get_boxed(from));
    if (!rgba) {
        g_value_set_string(to, "");
        return TRUE;
    }
    // The alpha is written just for colours that are not fully opaque. The value takes over the
    // new string.
    g_value_take_string(to, corvane_interface_helpers_color_helper_color_text_from_rgba(rgba, rgba->alpha < 1.0f));
    return TRUE;
}

// The font button shows the font the setting draws with: a family alias ("Monospace") becomes the
// installed family it stands for, so that the font chooser opens on that family and a change of the
// size alone keeps it.
gboolean font_to_button(GBinding*, const GValue* from, GValue* to, gpointer) {
    const char* text = G_VALUE_HOLDS_STRING(from) ? g_value_get_string(from) : nullptr;
    // Refusing the conversion leaves the button's font as it was.
    if (!text) return FALSE;
    PangoFontDescription* desc = pango_font_description_from_string(text);
    PangoFontMap* map = pango_cairo_font_map_get_default();
    auto context = corvane::adopt(pango_font_map_create_context(map));
    // Without a family there is nothing to look up, and the description goes to the button as it
    // was parsed. The same happens when no font can be loaded.
    auto font = corvane::adopt(pango_font_description_get_family(desc) ? pango_font_map_load_font(map, context.get(), desc) : nullptr);
    if (font) {
        // Just the family is taken from the loaded font; size and style stay as the setting has
        // them. Where "Monospace" stands for DejaVu Sans Mono, "Monospace 11" is shown as "DejaVu
        // Sans Mono 11". The family name is copied, so the loaded description can be freed right
        // after.
        PangoFontDescription* drawn = pango_font_describe(font.get());
        if (const char* family = pango_font_description_get_family(drawn)) pango_font_description_set_family(desc, family);
        pango_font_description_free(drawn);
    }
    // The value takes over the description, which is why it is not freed here.
    g_value_take_boxed(to, desc);
    return TRUE;
}

// Writes the description back as text, or an empty text when the button has no font.
gboolean font_to_setting(GBinding*, const GValue* from, GValue* to, gpointer) {
    auto* desc = static_cast<const PangoFontDescription*>(g_value_get_boxed(from));
    g_value_take_string(to, desc ? pango_font_description_to_string(desc) : g_strdup(""));
    return TRUE;
}

gboolean port_to_entry(GBinding*, const GValue* from, GValue* to, gpointer) {
    g_value_take_string(to, g_strdup_printf("%u", g_value_get_uint(from)));
    return TRUE;
}

// Only a whole port number (0 to 65535) reaches the setting; other texts leave it as it was.
gboolean port_to_setting(GBinding*, const GValue* from, GValue* to, gpointer) {
    std::string text = trimmed(g_value_get_string(from));
    // The limit of five characters also keeps the sum below from overflowing, as 99999 is the most
    // it can reach. An emptied field is refused, so the setting keeps its last port while the user
    // types a new one.
    if (text.empty() || text.size() > 5) return FALSE;
    guint port = 0;
    for (char c : text) {
        if (!g_ascii_isdigit(c)) return FALSE;
        port = port * 10 + guint(c - '0');
    }
    // Five digits can still be too many: "65535" passes, "70000" ends here.
    if (port > 65535) return FALSE;
    g_value_set_uint(to, port);
    return TRUE;
}

// Which pair of conversion functions a binding uses. None leaves it to GObject, which copies the
// value or converts between simple types.
enum class Conversion { None, Colour, Font, Port };

// Ties one setting to one widget property in both directions. The setting wins at the start: its
// value is copied into the widget as the binding is made, so the widget and its model have to be
// ready by then.
void bind(Self* self, gpointer group, const char* key, gpointer widget, const char* property,
          Conversion conversion = Conversion::None) {
    constexpr auto flags = GBindingFlags(G_BINDING_BIDIRECTIONAL | G_BINDING_SYNC_CREATE);
    GBinding* binding = nullptr;
    switch (conversion) {
    case Conversion::None:
        binding = g_object_bind_property(group, key, widget, property, flags);
        break;
    case Conversion::Colour:
        binding = g_object_bind_property_full(group, key, widget, property, flags, colour_to_button,
                                              colour_to_setting, nullptr, nullptr);
        break;
    case Conversion::Font:
        binding = g_object_bind_property_full(group, key, widget, property, flags, font_to_button, font_to_setting,
                                              nullptr, nullptr);
        break;
    case Conversion::Port:
        binding = g_object_bind_property_full(group, key, widget, property, flags, port_to_entry, port_to_setting,
                                              nullptr, nullptr);
        break;
    }
    // Null when the binding could not be made, for instance for an unknown property. A binding
    // lives on its own as long as both ends do; the extra reference is for undoing it in dispose.
    if (binding) priv(self)->bindings.push_back(corvane::retain(binding));
}

// The groups are borrowed from the settings. Property names are looked up as text at run time, so
// a misspelt one shows up as a warning and a dead widget and not as a compile error; keep the
// spelling that the settings classes use.
void make_bindings(Self* self) {
    UserSetting* setting = priv(self)->setting.get();
    auto* general = corvane_brennic_contracts_setting_user_setting_get_general(setting);
    auto* datagrid = corvane_brennic_contracts_setting_user_setting_get_datagrid(setting);
    auto* editor = corvane_brennic_contracts_setting_user_setting_get_editor(setting);
    auto* network = corvane_brennic_contracts_setting_user_setting_get_network(setting);
    auto* logging = corvane_brennic_contracts_setting_user_setting_get_logging(setting);
    auto* datatool = corvane_brennic_contracts_setting_user_setting_get_datatool(setting);

    // Rows bound by "selected" store the position of the entry, so the order of the entries in the
    // template and in the models is part of what is saved.
    bind(self, general, "user_locale", self->combo_app_locale, "selected");
    bind(self, general, "color_scheme", self->combo_app_theme, "selected");
    bind(self, general, "titlebar_background", self->entry_app_background, "text");
    bind(self, general, "toolbar_main_icon", self->switch_toolbar_main_icon, "active");
    bind(self, general, "toolbar_main_text", self->switch_toolbar_main_text, "active");
    bind(self, general, "toolbar_minor_text", self->switch_toolbar_minor_text, "active");
    bind(self, general, "starter_page", self->combo_starter_page, "selected");
    bind(self, general, "connecton_icon_size", self->icon_size_adjustment, "value");
    bind(self, general, "snippet_mode", self->combo_snippet_mode, "selected");
    bind(self, general, "check_updates_on_startup", self->switch_check_version, "active");

    // This one is a combo box and stores the id of its entry, so its entries may be reordered
    // freely as long as the ids stay.
    bind(self, datagrid, "submit_mode", self->combo_submit_mode, "active_id");
    bind(self, datagrid, "records_limit", self->spin_page_limit, "value");
    bind(self, datagrid, "font_with_size", self->btn_font_datagrid, "font_desc", Conversion::Font);
    const std::pair<const char*, GtkWidget*> colours[] = {
        {"color_bg_dark", self->btn_color_back_dark},
        {"color_bg_light", self->btn_color_back_light},
        {"color_bg_dirty", self->btn_color_back_dirty},
        {"color_text", self->btn_color_column_text},
        {"color_integer", self->btn_color_column_integer},
        {"color_float", self->btn_color_column_float},
        {"color_datetime", self->btn_color_column_datetime},
        {"color_binary", self->btn_color_column_binary},
        {"color_spatial", self->btn_color_column_spatial},
        {"color_compute", self->btn_color_column_compute},
        {"color_others", self->btn_color_column_others},
        {"color_dbnull", self->btn_color_dbnull},
        {"color_current", self->btn_color_current},
    };
    // The colours are the one group that needs both directions converted between text and a colour
    // value.
    for (const auto& [key, button] : colours) bind(self, datagrid, key, button, "rgba", Conversion::Colour);

    bind(self, editor, "font_with_size", self->btn_font_editor, "font_desc", Conversion::Font);
    bind(self, editor, "insert_tab_as_spaces", self->switch_editor_tabs_instead, "active");
    bind(self, editor, "tab_width", self->spin_editor_tab_width, "value");
    bind(self, editor, "auto_indent", self->switch_editor_indent_auto, "active");
    bind(self, editor, "indent_width", self->spin_editor_indent_width, "value");
    bind(self, editor, "display_line_numbers", self->switch_editor_line_number, "active");
    bind(self, editor, "highlight_current_line", self->switch_editor_highlight_current, "active");
    bind(self, editor, "highlight_matching_brackets", self->switch_editor_highlight_bracket, "active");
    bind(self, editor, "text_wrap", self->switch_editor_line_wrap, "active");
    bind(self, editor, "autocompletion", self->switch_editor_completion, "active");
    bind(self, editor, "code_fold", self->switch_editor_folding, "active");
    bind(self, editor, "highlight_syntax", self->switch_editor_highlight_syntax, "active");
    bind(self, editor, "overview_map", self->switch_editor_overview_map, "active");

    bind(self, network, "proxy_using", self->switch_network_proxy, "active");
    bind(self, network, "proxy_type", self->combo_network_proxy_type, "selected");
    bind(self, network, "proxy_host", self->entry_network_proxy_host, "text");
    bind(self, network, "proxy_port", self->entry_network_proxy_port, "text", Conversion::Port);
    bind(self, network, "proxy_username", self->entry_network_proxy_username, "text");
    // Held in the clear in memory only: the settings store it through the password helper.
    bind(self, network, "proxy_password", self->entry_network_proxy_password, "text");

    bind(self, logging, "file_size_max", self->combo_logging_filesize, "selected");
    bind(self, logging, "logger_level", self->combo_logging_loglevel, "selected");

    bind(self, datatool, "external_editor", self->entry_external_editor, "text");
}

// ---- change handlers -------------------------------------------------------------------------------

void combo_changed(Self* self, GtkWidget* sender) {
    auto* p = priv(self);
    // Left early during the build, before the toast: otherwise opening the window could claim that
    // a restart is needed.
    if (p->state == STATE_BUILDING) return;
    p->state = STATE_CHANGED;
    if (named(sender, "RESTART")) show_restart_toast(self);
}

// Shows the toast without looking at the widget's name, as a new language needs a restart in each
// case.
void language_changed(Self* self) {
    auto* p = priv(self);
    if (p->state == STATE_BUILDING) return;
    p->state = STATE_CHANGED;
    show_restart_toast(self);
}

void theme_changed(Self* self) {
    // The value is taken from the item itself and not from its position. Nothing selected gives
    // null, which the type test below turns away.
    auto* item = adw_combo_row_get_selected_item(ADW_COMBO_ROW(self->combo_app_theme));
    if (ADW_IS_ENUM_LIST_ITEM(item))
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(),
                                           AdwColorScheme(adw_enum_list_item_get_value(ADW_ENUM_LIST_ITEM(item))));
    // The scheme above is applied during the build too, which sets it to the stored choice; the
    // change is counted just for a window already built.
    mark_changed(self);
}

// Applies the text to the main window's titlebar as it is typed. Without an application or a main
// window the step is skipped, but the change still counts.
void background_changed(Self* self) {
    auto* app = application();
    auto* workbench = app ? corvane_interface_kapplication_get_workbench(app) : nullptr;
    if (workbench)
        corvane_interface_workbench_update_titlebar_style(
            workbench, gtk_editable_get_text(GTK_EDITABLE(self->entry_app_background)));
    mark_changed(self);
}

// The name a colour scheme has in the theme row.
gchar* scheme_label(AdwEnumListItem* item, gpointer) {
    // Called by the theme row's expression for each entry. The caller frees the text, hence the
    // copies of the translations.
    switch (item ? adw_enum_list_item_get_value(item) : ADW_COLOR_SCHEME_DEFAULT) {
    case ADW_COLOR_SCHEME_FORCE_LIGHT: return g_strdup(_("Light"));
    case ADW_COLOR_SCHEME_PREFER_LIGHT: return g_strdup(_("Prefer light"));
    case ADW_COLOR_SCHEME_PREFER_DARK: return g_strdup(_("Prefer dark"));
    case ADW_COLOR_SCHEME_FORCE_DARK: return g_strdup(_("Dark"));
    default: return g_strdup(_("Default"));
    }
}

// GTK's font chooser fills its list of families a few at a time, one more slice each frame; only
// once the list is whole does it filter it (again a few at a time) and show it, and then it selects
// the first family it has, which replaces the family of the font it was opened on: a change of the
// size alone would switch the family (to "C059" where the URW fonts are installed). While it fills,
// it has no family selected, and the more families the machine has, the longer that lasts; on a
// busy machine the first family may be selected some frames after the list is whole. So once the
// list is whole and filtered, the chooser is kept on the button's font (with the size the user may
// have chosen meanwhile) until it has stayed there for a while, unless the user has pressed a key or
// a button in it since the list was whole (a family the user picks is theirs); once it is back on
// the font, its row is scrolled into view on the next frame, when the list is laid out.
struct FontReturn {
    // Keeps the chooser alive while it is being watched.
    Ref<GtkWidget> dialog;
    // Owned: the destructor frees it, also when it is null.
    PangoFontDescription* wanted;
    bool whole = false;       // the list of families is whole and filtered
    guint touches = 0;        // the user's presses in the chooser when the list became whole
    // Counts up to five, so that a family the chooser refuses does not lead to a struggle on every
    // frame.
    guint returns = 0;        // times the chooser was put back on the button's font
    bool scroll = false;      // the font's row is to be scrolled into view
    // 0 means that the chooser is not on the font at the moment.
    gint64 settled_since = 0; // frame time since which the chooser is on the button's font
    ~FontReturn() { pango_font_description_free(wanted); }
};

// The user's key and button presses in a font chooser, counted on the chooser, which its button
// keeps between openings.
constexpr const char* kTouches = "corvane-font-chooser-touches";

// The count sits in the pointer itself; a chooser not touched yet has no data, which reads as 0.
guint touches_of(GtkWidget* dialog) { return GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(dialog), kTouches)); }

// The chooser survives between openings, so the mark makes sure that the two controllers are added
// once. A second pair would count each press twice.
void count_touches(GtkWidget* dialog) {
    if (g_object_get_data(G_OBJECT(dialog), "corvane-font-chooser-watched")) return;
    g_object_set_data(G_OBJECT(dialog), "corvane-font-chooser-watched", GINT_TO_POINTER(1));
    auto touched = [](GtkEventController* controller) {
        GtkWidget* w = gtk_event_controller_get_widget(controller);
        g_object_set_data(G_OBJECT(w), kTouches, GUINT_TO_POINTER(touches_of(w) + 1));
    };
    GtkEventController* keys = gtk_event_controller_key_new();
    // In the capture phase the chooser sees the key before its children do; the search field would
    // use up most keys on the way back.
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    corvane::on(keys, "key-pressed", [touched](GtkEventControllerKey* c, guint, guint, GdkModifierType) {
        touched(GTK_EVENT_CONTROLLER(c));
        // Counts without consuming: the key goes on to where it was meant for.
        return FALSE;
    });
    gtk_widget_add_controller(dialog, keys);
    GtkGesture* clicks = gtk_gesture_click_new();
    // 0 stands for any mouse button.
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(clicks), 0);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(clicks), GTK_PHASE_CAPTURE);
    corvane::on(clicks, "pressed", [touched](GtkGestureClick* c, int, double, double) { touched(GTK_EVENT_CONTROLLER(c)); });
    gtk_widget_add_controller(dialog, GTK_EVENT_CONTROLLER(clicks));
}

// The chooser's list of families, with its models: the slice that grows a few at a time, the
// filter over it and the selection.
struct FamilyList {
    // The pointers are borrowed and are looked up again on each frame, so none of them is kept
    // while the chooser changes.
    GtkWidget* view = nullptr;
    GtkSliceListModel* slice = nullptr;
    GtkFilterListModel* filter = nullptr;
    GtkSingleSelection* selection = nullptr;
};

// Searches the widget tree depth first for a list view and unwraps its models from the outside in:
// selection, filter, slice. A list view without a slice in that place is passed over and the
// search goes on, so a result with a slice is the list of families; otherwise the result is empty.
FamilyList families_of(GtkWidget* widget) {
    if (GTK_IS_LIST_VIEW(widget)) {
        FamilyList found{widget};
        GListModel* model = G_LIST_MODEL(gtk_list_view_get_model(GTK_LIST_VIEW(widget)));
        if (GTK_IS_SINGLE_SELECTION(model)) {
            found.selection = GTK_SINGLE_SELECTION(model);
            model = gtk_single_selection_get_model(found.selection);
        }
        if (GTK_IS_FILTER_LIST_MODEL(model)) {
            found.filter = GTK_FILTER_LIST_MODEL(model);
            model = gtk_filter_list_model_get_model(found.filter);
        }
        if (GTK_IS_SLICE_LIST_MODEL(model)) {
            found.slice = GTK_SLICE_LIST_MODEL(model);
            return found;
        }
    }
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
        if (FamilyList found = families_of(c); found.slice) return found;
    return {};
}

// The chooser's family, or "" while it has none selected.
std::string chosen_family(GtkWidget* dialog) {
    // The description is a copy owned by the caller, so the name is taken out before it is freed.
    PangoFontDescription* desc = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(dialog));
    std::string family = desc && pango_font_description_get_family(desc) ? pango_font_description_get_family(desc) : "";
    if (desc) pango_font_description_free(desc);
    return family;
}

// Runs on each frame as a small state machine: wait until the list is whole, put the button's font
// back when the chooser has left it, and stop once it has stayed for half a second. Ending the
// callback in any way also frees its state.
gboolean font_list_tick(GtkWidget*, GdkFrameClock* clock, gpointer data) {
    auto* r = static_cast<FontReturn*>(data);
    GtkWidget* dialog = r->dialog.get();
    if (!gtk_widget_get_visible(dialog)) return G_SOURCE_REMOVE;
    FamilyList families = families_of(dialog);
    if (!r->whole) {
        // The chooser ends the filling by opening its list to every family.
        if (families.slice && gtk_slice_list_model_get_size(families.slice) != G_MAXUINT) return G_SOURCE_CONTINUE;
        // Counts the families not yet filtered; during that time the selection may still move.
        if (families.filter && gtk_filter_list_model_get_pending(families.filter) > 0) return G_SOURCE_CONTINUE;
        r->whole = true;
        // The count is taken here and not at the opening, so a name typed while the list was
        // filling is not mistaken for a choice.
        r->touches = touches_of(dialog);
    }
    if (touches_of(dialog) != r->touches) return G_SOURCE_REMOVE;  // the user's choice from here on
    // Set on the frame before, when the font was put back. The position is read afresh, as it is
    // known once the chooser has selected the row.
    if (r->scroll) {
        r->scroll = false;
        guint position = families.selection ? gtk_single_selection_get_selected(families.selection) : GTK_INVALID_LIST_POSITION;
        if (position != GTK_INVALID_LIST_POSITION) gtk_widget_activate_action(families.view, "list.scroll-to-item", "u", position);
    }
    const std::string now = chosen_family(dialog);
    const char* wanted = pango_font_description_get_family(r->wanted);
    const gint64 time = gdk_frame_clock_get_frame_time(clock);
    // The button's font names no family, so there is nothing to compare or to restore.
    if (!wanted) return G_SOURCE_REMOVE;
    if (!now.empty() && g_ascii_strcasecmp(now.c_str(), wanted) == 0) {
        // Frame time runs in microseconds, so the limit below is 500000 of them; at 60 frames a
        // second that is about 30 frames in a row on the wanted family.
        if (!r->settled_since) r->settled_since = time;
        // A while on the font, over several frames: the chooser has done its own choosing.
        return time - r->settled_since < 500 * G_TIME_SPAN_MILLISECOND ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }
    // The chooser has moved away, so the half second has to start from zero once it is back.
    r->settled_since = 0;
    if (r->returns >= 5) return G_SOURCE_REMOVE;  // a family the chooser cannot show: left as it is
    r->returns++;
    // Works on a copy, because the wanted font is needed again if the chooser moves away once
    // more.
    PangoFontDescription* desc = pango_font_description_copy(r->wanted);
    PangoFontDescription* current = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(dialog));
    // The size is taken from the chooser, where the user may have set it while the list was
    // filling. The field is tested since a description without a size would report 0.
    if (current && (pango_font_description_get_set_fields(current) & PANGO_FONT_MASK_SIZE))
        pango_font_description_set_size(desc, pango_font_description_get_size(current));
    if (current) pango_font_description_free(current);
    gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(dialog), desc);
    pango_font_description_free(desc);
    // The scrolling waits for the next frame, when the row has its place in the list.
    r->scroll = families.view != nullptr;
    return G_SOURCE_CONTINUE;
}

// Depth first, so the first search field found in the order of the children is the one used.
GtkWidget* search_entry_of(GtkWidget* widget) {
    if (GTK_IS_SEARCH_ENTRY(widget)) return widget;
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* found = search_entry_of(c)) return found;
    return nullptr;
}

// After a font button opened its chooser: the keyboard goes to the chooser's search, so that what
// the user types right away is the name looked for (blanks included): the button keeps its chooser
// between openings, and the chooser would keep the keyboard where it was last, on its list, where
// a blank picks the font and closes it. Then watches the chooser until its list is whole.
void font_chooser_opened(GtkButton*, gpointer data) {
    // The data is the font button; the widget that sent the click is the plain button inside it.
    auto* button = GTK_WIDGET(data);
    GtkRoot* root = gtk_widget_get_root(button);
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); i++) {
        // Getting an item gives a new reference, released at the end of the turn unless the state
        // below keeps one.
        auto window = corvane::adopt(GTK_WIDGET(g_list_model_get_item(toplevels, i)));
        if (!GTK_IS_FONT_CHOOSER_DIALOG(window.get()) || !gtk_widget_get_visible(window.get()) ||
            GTK_ROOT(gtk_window_get_transient_for(GTK_WINDOW(window.get()))) != root)
            continue;
        // The loop has settled on the visible font chooser that belongs to this window. A chooser
        // kept hidden by the other font button does not pass the visibility test.
        if (GtkWidget* search = search_entry_of(window.get())) gtk_widget_grab_focus(search);
        count_touches(window.get());
        // The chooser filters its families in idle turns, which the frames of its search field's
        // blinking caret would hold back on a busy machine: the list would stay empty or short.
        if (FamilyList families = families_of(window.get()); families.filter) corvane::widgets::keep_filtering(families.filter);
        // The state takes its own reference on the chooser and owns the description. If the button
        // has no font there is nothing to return to, and the state is dropped again.
        auto* r = new FontReturn{window, gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(button))};
        if (!r->wanted) {
            delete r;
            return;
        }
        // From here the callback owns the state: GTK calls the function given last when the
        // callback is removed, whether by itself or with the chooser.
        gtk_widget_add_tick_callback(window.get(), font_list_tick, r, [](gpointer d) { delete static_cast<FontReturn*>(d); });
        return;
    }
}

// Runs before the bindings are made, so in plain order these handlers would come ahead of the
// bindings' own; connecting them to run afterwards turns that round.
void connect_handlers(Self* self) {
    auto value_changed = [](GtkWidget* sender, Self* self) {
        corvane_interface_dialogs_preferences_dialog_widget_value_changed_handler(self, sender);
    };
    // After the bindings' own handlers: the setting holds the new value by the time the editors are
    // told to apply their settings again.
    auto on_notify = [self, value_changed](GtkWidget* widget, const char* signal) {
        corvane::on(widget, signal, [self, value_changed](GtkWidget* sender, GParamSpec*) { value_changed(sender, self); },
                    G_CONNECT_AFTER);
    };
    auto on_changed = [self, value_changed](GtkWidget* widget) {
        corvane::on(widget, "changed", [self, value_changed](GtkWidget* sender) { value_changed(sender, self); });
    };

    // Switch rows.
    for (GtkWidget* w : {self->switch_toolbar_main_icon, self->switch_toolbar_main_text, self->switch_toolbar_minor_text,
                         self->switch_check_version, self->switch_editor_tabs_instead, self->switch_editor_indent_auto,
                         self->switch_editor_line_number, self->switch_editor_highlight_current,
                         self->switch_editor_highlight_bracket, self->switch_editor_line_wrap,
                         self->switch_editor_completion, self->switch_editor_folding,
                         self->switch_editor_highlight_syntax, self->switch_editor_overview_map,
                         self->switch_network_proxy})
        on_notify(w, "notify::active");
    // Values: the submit-mode box, the spin rows and the network entries.
    on_changed(self->combo_submit_mode);
    // The spin rows, like the switches, go through the common handler, which tells the open
    // editors when the row carries the "EDITOR" name.
    for (GtkWidget* w : {self->spin_page_limit, self->spin_editor_tab_width, self->spin_editor_indent_width})
        on_notify(w, "notify::value");
    for (GtkWidget* w : {self->entry_network_proxy_host, self->entry_network_proxy_port,
                         self->entry_network_proxy_username, self->entry_network_proxy_password})
        on_changed(w);
    // Font and colour buttons.
    on_notify(self->btn_font_datagrid, "notify::font-desc");
    // The signal's detail has to use the dash. The bindings may write "font_desc" because property
    // lookup accepts both forms, but a detail with an underscore would not match.
    on_notify(self->btn_font_editor, "notify::font-desc");
    for (GtkWidget* w : {self->btn_color_back_dark, self->btn_color_back_light, self->btn_color_back_dirty,
                         self->btn_color_column_text, self->btn_color_column_integer, self->btn_color_column_float,
                         self->btn_color_column_datetime, self->btn_color_column_binary,
                         self->btn_color_column_spatial, self->btn_color_column_compute,
                         self->btn_color_column_others, self->btn_color_dbnull, self->btn_color_current})
        on_notify(w, "notify::rgba");
    // Combo rows and the icon-size scale.
    for (GtkWidget* w : {self->combo_starter_page, self->combo_snippet_mode, self->combo_network_proxy_type,
                         self->combo_logging_filesize, self->combo_logging_loglevel})
        corvane::on(w, "notify::selected", [self](GtkWidget* sender, GParamSpec*) { combo_changed(self, sender); });
    // The scale has no binding of its own, its adjustment does; this just counts the change and
    // may ask for a restart.
    corvane::on(self->scale_icon_size, "value-changed", [self](GtkWidget* sender) { combo_changed(self, sender); });
    corvane::on(self->combo_app_locale, "notify::selected", [self](GtkWidget*, GParamSpec*) { language_changed(self); });
    corvane::on(self->combo_app_theme, "notify::selected", [self](GtkWidget*, GParamSpec*) { theme_changed(self); });
    // The font buttons' own button opens their chooser.
    for (GtkWidget* w : {self->btn_font_datagrid, self->btn_font_editor})
        if (GtkWidget* inner = gtk_widget_get_first_child(w); GTK_IS_BUTTON(inner))
            g_signal_connect_object(inner, "clicked", G_CALLBACK(font_chooser_opened), w, G_CONNECT_AFTER);
    corvane::on(self->entry_app_background, "changed", [self](GtkWidget*) { background_changed(self); });
}

// ---- entry icons -----------------------------------------------------------------------------------

GFile* special_folder(GUserDirectory which) {
    const char* dir = g_get_user_special_dir(which);
    // A user without such a folder starts in the home folder. The caller owns the file object and
    // choose_file takes it over.
    return g_file_new_for_path(dir ? dir : g_get_home_dir());
}

// Gives a new filter whose reference choose_file takes over. A file passes when it matches any one
// of the patterns or types.
GtkFileFilter* file_filter(const char* name, std::initializer_list<const char*> patterns,
                           std::initializer_list<const char*> mime_types = {}) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, name);
    for (const char* pattern : patterns) gtk_file_filter_add_pattern(filter, pattern);
    for (const char* mime : mime_types) gtk_file_filter_add_mime_type(filter, mime);
    return filter;
}

// Asks for one file; `chosen` gets its local path. A dismissed dialog does nothing; a failed one is
// logged and reported on the window.
template <typename Fn>
void choose_file(Self* self, const char* title, GFile* folder, std::vector<GtkFileFilter*> filters, Fn&& chosen) {
    // Takes over the references on the folder and on the filters, so callers hand in fresh ones
    // and keep none.
    auto dialog = corvane::adopt(corvane_interface_compat_file_dialog_new());
    corvane_interface_compat_file_dialog_set_title(dialog.get(), title);
    corvane_interface_compat_file_dialog_set_accept_label(dialog.get(), _("Open"));
    corvane_interface_compat_file_dialog_set_modal(dialog.get(), TRUE);
    corvane_interface_compat_file_dialog_set_initial_folder(dialog.get(), folder);
    g_object_unref(folder);
    GListStore* list = g_list_store_new(GTK_TYPE_FILE_FILTER);
    for (GtkFileFilter* filter : filters) {
        g_list_store_append(list, filter);
        g_object_unref(filter);
    }
    corvane_interface_compat_file_dialog_set_filters(dialog.get(), G_LIST_MODEL(list));
    // The first filter is the one chosen at the start, so callers put the most fitting one there.
    // The list still holds the filters here; it is released on the next line.
    if (!filters.empty()) corvane_interface_compat_file_dialog_set_default_filter(dialog.get(), filters.front());
    g_object_unref(list);

    // Carries what the answer needs. The reference keeps the window object alive until then, even
    // if the user closes it in the meantime.
    struct Pending {
        Ref<Self> self;
        std::decay_t<Fn> chosen;
    };
    auto* pending = new Pending{corvane::retain(self), std::forward<Fn>(chosen)};
    corvane_interface_compat_file_dialog_open(
        dialog.get(), GTK_WINDOW(self), nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes ownership at once, so each way out of the callback frees the state.
            std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            Error error;
            auto file = corvane::adopt(corvane_interface_compat_file_dialog_open_finish(
                CORVANE_INTERFACE_COMPAT_FILE_DIALOG(source), result, error.out()));
            Self* self = pending->self.get();
            // The result is collected first, then nothing more happens for a window that is gone:
            // its children are null by now.
            if (priv(self)->disposed) return;
            if (!file) {
                // Without a file the reason decides: just a real failure is told, while a
                // dismissed dialog ends here in silence.
                if (error && error->domain == CORVANE_INTERFACE_COMPAT_DIALOG_ERROR &&
                    error->code == CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED) {
                    corvane_brennic_foundation_logging_service_error(nullptr, "Failed to open the file: %s",
                                                                    error->message);
                    CString text(g_strdup_printf(_("Failed to open the file: %s"), error->message));
                    corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), nullptr);
                }
                return;
            }
            // Null for a file that has no local path, such as one on a remote mount; it is then
            // passed over.
            CString path(g_file_get_path(file.get()));
            if (path) pending->chosen(self, path.get());
        },
        pending);
}

void choose_background_colour(Self* self) {
    GtkWidget* chooser = gtk_color_chooser_dialog_new(_("Choose color"), GTK_WINDOW(self));
    gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(chooser), TRUE);
    // The colour ends up as six digits in the CSS, which have no room for an alpha.
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(chooser), FALSE);
    g_object_set(chooser, "show-editor", FALSE, nullptr);
    // The handler holds a reference on the window; it is given back when the chooser is destroyed
    // below.
    corvane::on(chooser, "response", [keep = corvane::retain(self)](GtkDialog* dialog, gint response) {
        Self* self = keep.get();
        if (response == GTK_RESPONSE_OK && !priv(self)->disposed) {
            GdkRGBA rgba;
            gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
            CString text(corvane_interface_helpers_color_helper_color_text_from_rgba(&rgba, FALSE));
            CString upper(g_utf8_strup(text.get(), -1));
            // Replaces the entry's whole text: the colour with the parts 170, 187 and 204 gives
            // "background: #AABBCC;".
            CString css(g_strdup_printf("background: %s;", upper.get()));
            // Setting the text sets off the entry's change handler, which restyles the titlebar,
            // and the binding, which stores the text.
            gtk_editable_set_text(GTK_EDITABLE(self->entry_app_background), css.get());
            mark_changed(self);
        }
        // Reached for each response, so cancelling closes the chooser as well.
        gtk_window_destroy(GTK_WINDOW(dialog));
    });
    gtk_window_present(GTK_WINDOW(chooser));
}

void choose_external_editor(Self* self) {
    // Executables on this system have no extension, so the first filter also goes by type.
    std::vector<GtkFileFilter*> filters{
        file_filter("Executable", {"*.exe", "*.app"},
                    {"application/x-executable", "application/x-pie-executable", "application/x-sharedlib",
                     "application/x-shellscript"}),
        file_filter("All files", {"*"}),
    };
    // The filters are handed over here; the vector is moved from and not used again.
    choose_file(self, _("Open"), special_folder(G_USER_DIRECTORY_DOCUMENTS), std::move(filters),
                [](Self* self, const char* path) {
                    gtk_editable_set_text(GTK_EDITABLE(self->entry_external_editor), path);
                    // The common handlers are not connected to this entry, so the choice is
                    // counted here.
                    mark_changed(self);
                });
}

void toggle_password_visibility(Self* self) {
    GtkEntry* entry = GTK_ENTRY(self->entry_network_proxy_password);
    // The new state is the opposite of the present one, and the icon follows it: an open lock
    // while the password can be read.
    gboolean visible = !gtk_entry_get_visibility(entry);
    gtk_entry_set_visibility(entry, visible);
    gtk_entry_set_icon_from_icon_name(entry, GTK_ENTRY_ICON_SECONDARY,
                                      visible ? "changes-allow-symbolic" : "changes-prevent-symbolic");
}

void connect_icons(Self* self) {
    // The background entry has two icons: the first one picks a colour, the second an image.
    corvane::on(self->entry_app_background, "icon-press", [self](GtkEntry* entry, GtkEntryIconPosition position) {
        if (position == GTK_ENTRY_ICON_PRIMARY) choose_background_colour(self);
        else corvane_interface_dialogs_preferences_dialog_make_titlebar_css_with_image(self, entry);
    });
    corvane::on(self->entry_network_proxy_password, "icon-press", [self](GtkEntry*, GtkEntryIconPosition position) {
        if (position == GTK_ENTRY_ICON_SECONDARY) toggle_password_visibility(self);
    });
    corvane::on(self->entry_external_editor, "icon-press", [self](GtkEntry*, GtkEntryIconPosition position) {
        if (position == GTK_ENTRY_ICON_SECONDARY) choose_external_editor(self);
    });
}

// ---- style schemes ---------------------------------------------------------------------------------

void scheme_toggled(Self* self, GtkCheckButton* check) {
    // Choosing a scheme toggles two buttons, the one left and the one entered. Just the one that
    // became active counts, so the setting is written once.
    if (!gtk_check_button_get_active(check)) return;
    // The button's widget name is the id of its scheme, as set when the row was built.
    corvane_brennic_contracts_setting_editor_setting_set_style_scheme(editor_group(self),
                                                                      gtk_widget_get_name(GTK_WIDGET(check)));
    mark_changed(self);
    // Tells the open editors to apply the scheme at once, without waiting for the window to close.
    g_signal_emit_by_name(editor_group(self), "changed");
}

void build_style_schemes(Self* self) {
    // Blanks round the stored id are dropped before it is compared. If no installed scheme has
    // that id, no row is marked.
    std::string current = trimmed(corvane_brennic_contracts_setting_editor_setting_get_style_scheme(editor_group(self)));
    GtkSourceStyleSchemeManager* manager = gtk_source_style_scheme_manager_get_default();
    const char* const* ids = gtk_source_style_scheme_manager_get_scheme_ids(manager);
    GtkCheckButton* leader = nullptr;
    for (; ids && *ids; ids++) {
        GtkSourceStyleScheme* scheme = gtk_source_style_scheme_manager_get_scheme(manager, *ids);
        // An id whose scheme cannot be loaded gets no row.
        if (!scheme) continue;
        auto* check = GTK_CHECK_BUTTON(gtk_check_button_new());
        gtk_widget_set_name(GTK_WIDGET(check), *ids);
        // Set before the toggle handler is connected, so marking the current scheme does not count
        // as a change.
        gtk_check_button_set_active(check, current == *ids);
        GtkWidget* preview = gtk_source_style_scheme_preview_new(scheme);
        // Keeps the frame round the preview and the check mark in step, whichever of the two
        // changes.
        g_object_bind_property(check, "active", preview, "selected",
                               GBindingFlags(G_BINDING_BIDIRECTIONAL | G_BINDING_SYNC_CREATE));
        // The first button leads the group and the others join it, which makes them exclude each
        // other.
        if (leader) gtk_check_button_set_group(check, leader);
        else leader = check;
        corvane::on(check, "toggled", [self](GtkCheckButton* sender) { scheme_toggled(self, sender); });

        GtkWidget* row = adw_action_row_new();
        auto* action_row = ADW_ACTION_ROW(row);
        adw_action_row_add_prefix(action_row, GTK_WIDGET(check));
        adw_action_row_add_suffix(action_row, preview);
        gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(row), TRUE);
        gtk_widget_set_focus_on_click(row, TRUE);
        // Scheme names and descriptions come from installed files: shown as plain text.
        adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), gtk_source_style_scheme_get_name(scheme));
        const char* description = gtk_source_style_scheme_get_description(scheme);
        adw_action_row_set_subtitle(action_row, description ? description : "");
        // A click anywhere on the row then activates its check button.
        adw_action_row_set_activatable_widget(action_row, GTK_WIDGET(check));
        adw_preferences_row_set_use_underline(ADW_PREFERENCES_ROW(row), FALSE);
        gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), TRUE);
        adw_action_row_set_icon_name(action_row, ROW_ICON);
        adw_preferences_group_add(ADW_PREFERENCES_GROUP(self->group_style_schema), row);
    }
}

// ---- shortcut page ---------------------------------------------------------------------------------

// Whether a registered action already answers to the key. The registry is walked instead of asking
// the application for the accelerator's actions: GIO refuses to print action names holding "_"
// (such as "workbench.tab_new"), so that lookup misses exactly those actions.
bool bound_elsewhere(GtkApplication* app, guint key, GdkModifierType mods) {
    // Walks the groups, their actions and the accelerators of each action. The flag stands in the
    // condition of all three loops, so the first match ends them together.
    auto* manager = corvane_interface_kapplication_get_action(CORVANE_INTERFACE_KAPPLICATION(app));
    if (!manager) return false;
    auto groups = corvane::adopt(corvane_interface_actions_action_manager_groups(manager));
    if (!groups) return false;
    auto it = corvane::adopt(gee_iterable_iterator(GEE_ITERABLE(groups.get())));
    bool found = false;
    while (!found && gee_iterator_next(it.get())) {
        auto* group = static_cast<CorvaneInterfaceActionsActionsBase*>(gee_iterator_get(it.get()));
        GSimpleActionGroup* actions = group ? corvane_interface_actions_actions_base_get_group(group) : nullptr;
        StrV names(actions ? g_action_group_list_actions(G_ACTION_GROUP(actions)) : nullptr);
        for (gchar** n = names.get(); !found && n && *n; n++) {
            // The application knows actions by their full name, such as "workbench.tab_new"; the
            // group lists them without the first part.
            CString full(g_strdup_printf("%s.%s", corvane_interface_actions_actions_base_get_name(group), *n));
            StrV accels(gtk_application_get_accels_for_action(app, full.get()));
            for (gchar** a = accels.get(); !found && a && *a; a++) {
                guint bound_key = 0;
                GdkModifierType bound_mods{};
                // Compares the parsed key and modifiers and not the texts, as one combination can
                // be written in several ways: "<Ctrl>n" and "<Control>n" are the same.
                found = gtk_accelerator_parse(*a, &bound_key, &bound_mods) && bound_key == key && bound_mods == mods;
            }
        }
        // The iterator gave a reference of its own for each group; it is returned once the names
        // and accelerators have been looked at.
        if (group) g_object_unref(group);
    }
    return found;
}

// Takes a key press on a focused shortcut row. TRUE means that the key was used, be it to clear,
// to refuse or to set a combination; FALSE lets it do its normal work, such as moving the focus.
gboolean shortcut_key_pressed(GtkEventControllerKey* controller, guint keyval, guint, GdkModifierType state,
                              gpointer) {
    g_return_val_if_fail(controller != NULL, FALSE);
    GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
    if (!ADW_IS_ACTION_ROW(widget)) return FALSE;
    auto* row = ADW_ACTION_ROW(widget);
    // The label is found through the row's activatable widget, so a row that wants this handler
    // has to be set up that way.
    GtkWidget* activatable = adw_action_row_get_activatable_widget(row);
    if (!GTK_IS_SHORTCUT_LABEL(activatable)) return FALSE;
    auto* label = GTK_SHORTCUT_LABEL(activatable);
    // The title doubles as the action's full name, which is why rows must show it unchanged.
    const char* action = adw_preferences_row_get_title(ADW_PREFERENCES_ROW(row));
    bool example = g_strcmp0(action, EXAMPLE_ACTION) == 0;
    auto* app = GTK_APPLICATION(application());

    // Drops states such as Caps Lock and the mouse buttons, which would otherwise spoil the
    // comparisons below.
    GdkModifierType mods = GdkModifierType(state & gtk_accelerator_get_default_mod_mask());
    switch (keyval) {
    // Comes before the test for modifiers, so the key clears the shortcut whatever is held with
    // it.
    case GDK_KEY_BackSpace:
        gtk_shortcut_label_set_accelerator(label, "");
        gtk_shortcut_label_set_disabled_text(label, _(NO_SHORTCUT));
        if (!example) {
            // A list with nothing but its end mark takes away every accelerator of the action.
            const char* none[] = {nullptr};
            gtk_application_set_accels_for_action(app, action, none);
        }
        return TRUE;
    case GDK_KEY_Left: case GDK_KEY_Right: case GDK_KEY_Up: case GDK_KEY_Down:
    case GDK_KEY_Home: case GDK_KEY_End: case GDK_KEY_Page_Up: case GDK_KEY_Page_Down:
        return FALSE;  // moves the focus as usual
    default:
        break;
    }
    // Shift with a key is ordinary typing or Shift+Tab. The test is for Shift alone, so Control
    // with Shift goes on.
    if (mods == GDK_SHIFT_MASK) return FALSE;
    // A modifier on its own is the start of a combination, never a shortcut by itself.
    switch (keyval) {
    case GDK_KEY_Shift_L: case GDK_KEY_Shift_R: case GDK_KEY_Control_L: case GDK_KEY_Control_R:
    case GDK_KEY_Alt_L: case GDK_KEY_Alt_R: case GDK_KEY_Meta_L: case GDK_KEY_Meta_R:
    case GDK_KEY_Super_L: case GDK_KEY_Super_R: case GDK_KEY_Hyper_L: case GDK_KEY_Hyper_R:
    case GDK_KEY_ISO_Level3_Shift: case GDK_KEY_ISO_Level5_Shift: case GDK_KEY_Caps_Lock: case GDK_KEY_Num_Lock:
        return FALSE;
    default:
        break;
    }

    const char* key_name = gdk_keyval_name(keyval);
    if (!key_name) return FALSE;
    // Builds the text form: Control and Shift held with F5 give "<Control><Shift>F5".
    std::string accel;
    if (mods & GDK_CONTROL_MASK) accel += "<Control>";
    if (mods & GDK_SHIFT_MASK) accel += "<Shift>";
    if (mods & GDK_ALT_MASK) accel += "<Alt>";
    accel += key_name;
    guint parsed_key = 0;
    GdkModifierType parsed_mods{};
    // Reading the text back shows whether GTK understands it, and gives the key in the same form
    // as the accelerators it is compared with.
    if (!gtk_accelerator_parse(accel.c_str(), &parsed_key, &parsed_mods) || parsed_key == 0) return FALSE;

    if (bound_elsewhere(app, parsed_key, parsed_mods)) {
        // The accelerator has to be emptied first, as the label shows its disabled text just while
        // it has none. The action keeps what it had before.
        gtk_shortcut_label_set_accelerator(label, "");
        CString text(g_strdup_printf(_("Key combination already exist: %s"), accel.c_str()));
        gtk_shortcut_label_set_disabled_text(label, text.get());
        return TRUE;
    }
    gtk_shortcut_label_set_accelerator(label, accel.c_str());
    if (!example) {
        // The call replaces the action's whole set of accelerators with this one, at once and for
        // the whole application.
        const char* accels[] = {accel.c_str(), nullptr};
        gtk_application_set_accels_for_action(app, action, accels);
    }
    return TRUE;
}

// The row owns the controller from here on. One is needed for each row, since the handler finds
// its action through the widget the controller sits on.
void attach_key_handler(GtkWidget* row) {
    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(shortcut_key_pressed), nullptr);
    gtk_widget_add_controller(row, keys);
}

// An empty accelerator makes the label show "No shortcut" in its place.
GtkWidget* build_shortcut_row(const char* action, const char* accel) {
    GtkWidget* label = gtk_shortcut_label_new(accel);
    gtk_shortcut_label_set_disabled_text(GTK_SHORTCUT_LABEL(label), _(NO_SHORTCUT));
    gtk_widget_set_valign(label, GTK_ALIGN_CENTER);

    GtkWidget* row = adw_action_row_new();
    auto* action_row = ADW_ACTION_ROW(row);
    adw_action_row_add_suffix(action_row, label);
    gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(row), TRUE);
    gtk_widget_set_focus_on_click(row, TRUE);
    // Markup and, further down, underlines are off because the title is an action name: the "_" in
    // "workbench.tab_new" would be taken for a mnemonic and vanish from sight.
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), action);
    // The key handler looks the label up through this link.
    adw_action_row_set_activatable_widget(action_row, label);
    adw_preferences_row_set_use_underline(ADW_PREFERENCES_ROW(row), FALSE);
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), TRUE);
    adw_action_row_set_icon_name(action_row, ROW_ICON);
    attach_key_handler(row);
    return row;
}

// What the worker gathers: plain data only, no widget and no accelerator (both belong to the main thread).
struct ShortcutGroup {
    // Copied out of the registry, so the main loop can use the texts without the group they came
    // from.
    std::string title, description;
    std::vector<std::string> actions;  // full names "group.action"
};

// Passed from the calling thread to the worker and back to the main loop, one holder after the
// other, so it needs no lock. The task refers to the window as its source and keeps it alive for
// that time.
struct ShortcutJob {
    Ref<GTask> task;
    Ref<CorvaneInterfaceActionsActionManager> manager;
    std::vector<ShortcutGroup> groups;
};

// Runs on the worker. Without a registry or groups the job stays empty, and the page simply gets
// no rows.
void gather_groups(ShortcutJob& job) {
    if (!job.manager) return;
    GeeCollection* groups = corvane_interface_actions_action_manager_groups(job.manager.get());
    if (!groups) return;
    GeeIterator* it = gee_iterable_iterator(GEE_ITERABLE(groups));
    while (gee_iterator_next(it)) {
        auto* group = static_cast<CorvaneInterfaceActionsActionsBase*>(gee_iterator_get(it));
        if (!group) continue;
        ShortcutGroup data;
        // Borrowed from the group, so it is used up before the group is released at the end of the
        // turn.
        const char* name = corvane_interface_actions_actions_base_get_name(group);
        data.title = corvane::str_or(corvane_interface_actions_actions_base_get_title(group));
        data.description = corvane::str_or(corvane_interface_actions_actions_base_get_description(group));
        // A group without actions is still kept, with its title and description.
        if (GSimpleActionGroup* actions = corvane_interface_actions_actions_base_get_group(group)) {
            StrV names(g_action_group_list_actions(G_ACTION_GROUP(actions)));
            // Joins the two parts into the full name the application uses, such as
            // "workbench.tab_new".
            for (gchar** n = names.get(); n && *n; n++) data.actions.push_back(std::string(name) + "." + *n);
        }
        job.groups.push_back(std::move(data));
        g_object_unref(group);
    }
    g_object_unref(it);
    g_object_unref(groups);
}

// Has to run on the main loop, as it creates widgets and asks the application for accelerators.
void fill_shortcut_page(Self* self, const ShortcutJob& job) {
    auto* app = GTK_APPLICATION(application());
    for (const ShortcutGroup& data : job.groups) {
        GtkWidget* group = adw_preferences_group_new();
        gtk_widget_set_focusable(group, TRUE);
        gtk_widget_set_focus_on_click(group, TRUE);
        adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(group), data.title.c_str());
        adw_preferences_group_set_description(ADW_PREFERENCES_GROUP(group), data.description.c_str());
        for (const std::string& action : data.actions) {
            StrV accels(gtk_application_get_accels_for_action(app, action.c_str()));
            guint count = accels ? g_strv_length(accels.get()) : 0;
            // An action with two accelerators gets an opened expander with two rows; one with a
            // single accelerator or none gets a plain row. The rows of an expander share the
            // action's name, so each of them acts on the same action.
            if (count > 1) {
                GtkWidget* expander = adw_expander_row_new();
                adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(expander), FALSE);
                adw_preferences_row_set_title(ADW_PREFERENCES_ROW(expander), action.c_str());
                adw_expander_row_set_expanded(ADW_EXPANDER_ROW(expander), TRUE);
                for (guint i = 0; i < count; i++)
                    adw_expander_row_add_row(ADW_EXPANDER_ROW(expander),
                                             build_shortcut_row(action.c_str(), accels.get()[i]));
                adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), expander);
            } else {
                adw_preferences_group_add(ADW_PREFERENCES_GROUP(group),
                                          build_shortcut_row(action.c_str(), count ? accels.get()[0] : ""));
            }
        }
        adw_preferences_page_add(ADW_PREFERENCES_PAGE(self->page_shortcut), ADW_PREFERENCES_GROUP(group));
    }
}

void set_cursor(Self* self, const char* cursor) {
    corvane_interface_kapplication_update_cursor(application(), GTK_WIDGET(self), cursor);
    gtk_widget_queue_draw(GTK_WIDGET(self));
}

// ---- first display of a page -------------------------------------------------------------------------

void visible_page_changed(Self* self) {
    auto* p = priv(self);
    if (p->disposed) return;
    AdwPreferencesPage* page = adw_preferences_window_get_visible_page(ADW_PREFERENCES_WINDOW(self));
    // Pages that are already scheduled or built stop here, as does a window without a visible
    // page.
    if (!ADW_IS_PREFERENCES_PAGE(page) || g_object_get_data(G_OBJECT(page), PAGE_INITIALIZED)) return;
    const char* name = adw_preferences_page_get_name(page);
    if (g_strcmp0(name, "editor") == 0) {
        // The page appears first and its rows follow half a second later. The callback holds no
        // reference on the window; it can rely on it because dispose removes a pending timer.
        p->scheme_timeout = corvane::timeout_once(500, [self] {
            priv(self)->scheme_timeout = 0;
            build_style_schemes(self);
        });
    } else if (g_strcmp0(name, "shortcut") == 0) {
        p->shortcut_timeout = corvane::timeout_once(500, [self] {
            priv(self)->shortcut_timeout = 0;
            corvane_interface_dialogs_preferences_dialog_build_shortcut_page(self, nullptr, nullptr);
        });
    }
    // Marked when the work is scheduled and not when it is done: leaving the page and coming back
    // within the half second must not start a second timer. Pages that need no building are marked
    // as well.
    g_object_set_data(G_OBJECT(page), PAGE_INITIALIZED, GINT_TO_POINTER(1));
}

}  // namespace

// ---- the type ----------------------------------------------------------------------------------------

static void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_DIALOGS_PREFERENCES_DIALOG(obj);
    auto* p = priv(self);
    // GObject may run dispose more than once; the timers and bindings are dealt with the first
    // time.
    if (!p->disposed) {
        p->disposed = true;
        corvane::remove_source(p->scheme_timeout);
        corvane::remove_source(p->shortcut_timeout);
        // The widgets go away with the template: the settings must stop following them first.
        for (auto& binding : p->bindings) g_binding_unbind(binding.get());
        p->bindings.clear();
    }
    // Sets the child fields to null, so nothing after this may use them.
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_DIALOGS_TYPE_PREFERENCES_DIALOG);
    G_OBJECT_CLASS(corvane_interface_dialogs_preferences_dialog_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    // Releases what the private part still holds, the shared settings among it.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_DIALOGS_PREFERENCES_DIALOG(obj)));
    G_OBJECT_CLASS(corvane_interface_dialogs_preferences_dialog_parent_class)->finalize(obj);
}

// One name serves as the object's id in the template and as the field here, so the two have to be
// spelled alike.
#define BIND_CHILD(name) \
    gtk_widget_class_bind_template_child_full(widget_class, #name, FALSE, G_STRUCT_OFFSET(Self, name))

static void corvane_interface_dialogs_preferences_dialog_class_init(CorvaneInterfaceDialogsPreferencesDialogClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* widget_class = GTK_WIDGET_CLASS(klass);
    // The template names these types as text, and GTK can find them that way just when they are
    // registered. Nothing else need have used them before the first window is built.
    g_type_ensure(CORVANE_INTERFACE_COMPAT_TYPE_SWITCH_ROW);
    g_type_ensure(CORVANE_INTERFACE_COMPAT_TYPE_SPIN_ROW);
    g_type_ensure(ADW_TYPE_COLOR_SCHEME);
    g_type_ensure(ADW_TYPE_ENUM_LIST_ITEM);
    gtk_widget_class_set_template_from_resource(widget_class, "/org/gnome/Corvane/gtk/Dialogs/preference.ui");
    BIND_CHILD(combo_app_locale);
    BIND_CHILD(combo_app_theme);
    BIND_CHILD(entry_app_background);
    BIND_CHILD(switch_toolbar_main_icon);
    BIND_CHILD(switch_toolbar_main_text);
    BIND_CHILD(switch_toolbar_minor_text);
    BIND_CHILD(combo_starter_page);
    BIND_CHILD(icon_size_adjustment);
    BIND_CHILD(combo_snippet_mode);
    BIND_CHILD(switch_check_version);
    BIND_CHILD(combo_submit_mode);
    BIND_CHILD(spin_page_limit);
    BIND_CHILD(btn_font_datagrid);
    BIND_CHILD(btn_color_back_dark);
    BIND_CHILD(btn_color_back_light);
    BIND_CHILD(btn_color_back_dirty);
    BIND_CHILD(btn_color_column_text);
    BIND_CHILD(btn_color_column_integer);
    BIND_CHILD(btn_color_column_float);
    BIND_CHILD(btn_color_column_datetime);
    BIND_CHILD(btn_color_column_binary);
    BIND_CHILD(btn_color_column_spatial);
    BIND_CHILD(btn_color_column_compute);
    BIND_CHILD(btn_color_column_others);
    BIND_CHILD(btn_color_dbnull);
    BIND_CHILD(btn_color_current);
    BIND_CHILD(btn_font_editor);
    BIND_CHILD(switch_editor_tabs_instead);
    BIND_CHILD(spin_editor_tab_width);
    BIND_CHILD(switch_editor_indent_auto);
    BIND_CHILD(spin_editor_indent_width);
    BIND_CHILD(switch_editor_line_number);
    BIND_CHILD(switch_editor_highlight_current);
    BIND_CHILD(switch_editor_highlight_bracket);
    BIND_CHILD(switch_editor_line_wrap);
    BIND_CHILD(switch_editor_completion);
    BIND_CHILD(switch_editor_folding);
    BIND_CHILD(switch_editor_highlight_syntax);
    BIND_CHILD(switch_editor_overview_map);
    BIND_CHILD(group_style_schema);
    BIND_CHILD(switch_network_proxy);
    BIND_CHILD(combo_network_proxy_type);
    BIND_CHILD(entry_network_proxy_host);
    BIND_CHILD(entry_network_proxy_port);
    BIND_CHILD(entry_network_proxy_username);
    BIND_CHILD(entry_network_proxy_password);
    BIND_CHILD(combo_logging_filesize);
    BIND_CHILD(combo_logging_loglevel);
    BIND_CHILD(entry_external_editor);
    BIND_CHILD(action_row_example);
    BIND_CHILD(page_shortcut);
    BIND_CHILD(scale_icon_size);
}

#undef BIND_CHILD

// The order of the steps carries the meaning: children, models, handlers, bindings, and then the
// built state. Whatever the first synchronisation sets off is thus not taken for an edit.
static void corvane_interface_dialogs_preferences_dialog_init(CorvaneInterfaceDialogsPreferencesDialog* self) {
    auto* p = corvane::priv_construct(priv(self));
    p->state = STATE_BUILDING;
    p->locale_names = {_("Auto"), _("English"), _("Chinese (Mainland)"), _("Chinese simplified"),
                       _("Chinese traditional")};
    gtk_widget_init_template(GTK_WIDGET(self));

    std::vector<const char*> names;
    // The pointers refer to the names kept in the private part, and the list needs a null at its
    // end. The string list makes its own copies.
    for (const auto& name : p->locale_names) names.push_back(name.c_str());
    names.push_back(nullptr);
    GtkStringList* locales = gtk_string_list_new(names.data());
    adw_combo_row_set_model(ADW_COMBO_ROW(self->combo_app_locale), G_LIST_MODEL(locales));
    g_object_unref(locales);

    adw_combo_row_set_expression(ADW_COMBO_ROW(self->combo_app_theme),
                                 gtk_cclosure_expression_new(G_TYPE_STRING, nullptr, 0, nullptr, G_CALLBACK(scheme_label), nullptr, nullptr));
    // The colour schemes by their names (the expression is set first: a combo row wants one as soon
    // as it has a model).
    AdwEnumListModel* schemes = adw_enum_list_model_new(ADW_TYPE_COLOR_SCHEME);
    // The row takes its own reference on the model, so the one from the creation is given back
    // below.
    adw_combo_row_set_model(ADW_COMBO_ROW(self->combo_app_theme), G_LIST_MODEL(schemes));
    g_object_unref(schemes);
    // Connected after the models are in place, so that a selection made by a model is not applied
    // as the user's theme or language.
    connect_handlers(self);
    connect_icons(self);
    corvane::on(self, "close-request", [](GtkWindow* window) -> gboolean {
        return corvane_interface_dialogs_preferences_dialog_window_close_request_handler(
            CORVANE_INTERFACE_DIALOGS_PREFERENCES_DIALOG(window));
    });
    corvane::on(self, "notify::visible-page", [](GObject* window, GParamSpec*) {
        visible_page_changed(CORVANE_INTERFACE_DIALOGS_PREFERENCES_DIALOG(window));
    });

    p->setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    // Without settings the window still opens, with the values of the template and nothing to save
    // to.
    if (p->setting) make_bindings(self);
    // Last of all: from here on each handler takes a change for one made by the user.
    p->state = STATE_BUILT;
}

CorvaneInterfaceDialogsPreferencesDialog* corvane_interface_dialogs_preferences_dialog_new(void) {
    return CORVANE_INTERFACE_DIALOGS_PREFERENCES_DIALOG(
        g_object_new(CORVANE_INTERFACE_DIALOGS_TYPE_PREFERENCES_DIALOG, nullptr));
}

void corvane_interface_dialogs_preferences_dialog_make_titlebar_css_with_image(Self* self, GtkEntry* entry) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(entry != NULL);
    // The first filter is the default and covers the patterns of the other three.
    std::vector<GtkFileFilter*> filters{
        file_filter(_("All images files"), {"*.bmp", "*.png", "*.jpg", "*.jpeg"}),
        file_filter(_("BMP - Windows Bitmap"), {"*.bmp"}),
        file_filter(_("PNG - Portable Network Graphics"), {"*.png"}),
        file_filter(_("JPG/JPEG - JPEG Images"), {"*.jpg", "*.jpeg"}),
    };
    choose_file(self, _("Open file"), special_folder(G_USER_DIRECTORY_PICTURES), std::move(filters),
                [entry = corvane::retain(GTK_WIDGET(entry))](Self*, const char* path) {
                    std::string css = corvane::ui::preferences::titlebar_css_for_image(path);
                    gtk_editable_set_text(GTK_EDITABLE(entry.get()), css.c_str());
                });
}

// The common end of the switches, spin rows, entries and buttons. Widgets named "EDITOR" also make
// the editor group announce a change, so open editors follow at once; the rest waits for the
// window to close.
void corvane_interface_dialogs_preferences_dialog_widget_value_changed_handler(Self* self, GtkWidget* sender) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(sender != NULL);
    mark_changed(self);
    if (named(sender, "EDITOR") && priv(self)->setting) g_signal_emit_by_name(editor_group(self), "changed");
}

gboolean corvane_interface_dialogs_preferences_dialog_window_close_request_handler(Self* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    auto* p = priv(self);
    // However many edits were made, the settings announce them once. An untouched window announces
    // nothing.
    if (p->state == STATE_CHANGED && p->setting) g_signal_emit_by_name(p->setting.get(), "changed");
    // Lets the window close as usual.
    return FALSE;
}

// Can be called with or without a callback. The names are gathered on a worker thread and the rows
// made on the main loop, and the task completes after that.
void corvane_interface_dialogs_preferences_dialog_build_shortcut_page(Self* self, GAsyncReadyCallback callback,
                                                                      gpointer user_data) {
    g_return_if_fail(self != NULL);
    auto job = std::make_shared<ShortcutJob>();
    // The task holds a reference on the window for as long as the job lives, so the window object
    // outlasts the worker.
    job->task = corvane::adopt(g_task_new(self, nullptr, callback, user_data));
    g_task_set_source_tag(job->task.get(), reinterpret_cast<gpointer>(
                                               corvane_interface_dialogs_preferences_dialog_build_shortcut_page));
    auto* p = priv(self);
    // A later call completes with success right away; it does not wait for a first one that is
    // still running.
    if (p->shortcut_started || p->disposed) {
        g_task_return_boolean(job->task.get(), TRUE);
        return;
    }
    p->shortcut_started = true;
    attach_key_handler(self->action_row_example);
    set_cursor(self, "wait");
    // The job has its own reference on the registry, as the worker reads it while the main loop
    // goes on.
    job->manager = corvane::retain(corvane_interface_kapplication_get_action(application()));

    // The worker only reads the registry (fixed after start-up); rows and accelerators are dealt
    // with on the main loop when it resumes.
    auto* carried = new std::shared_ptr<ShortcutJob>(std::move(job));
    GThread* worker = g_thread_new(nullptr, +[](gpointer data) -> gpointer {
        // Takes over the holder made for the thread, so it is freed when the thread function ends.
        std::unique_ptr<std::shared_ptr<ShortcutJob>> job(static_cast<std::shared_ptr<ShortcutJob>*>(data));
        gather_groups(**job);
        // The job is moved on and not copied: the worker keeps no share in it, so the window and
        // the registry are released on the main loop and not on the worker.
        corvane::idle_once([job = std::move(*job)] {
            auto* self = CORVANE_INTERFACE_DIALOGS_PREFERENCES_DIALOG(g_task_get_source_object(job->task.get()));
            // The window may have been closed while the worker ran; its page is null then, and
            // just the task is completed.
            if (!priv(self)->disposed) {
                fill_shortcut_page(self, *job);
                set_cursor(self, "default");
            }
            g_task_return_boolean(job->task.get(), TRUE);
        }, G_PRIORITY_DEFAULT_IDLE);
        return nullptr;
    }, carried);
    // Gives back the handle without waiting; the thread runs on to its end.
    g_thread_unref(worker);
}

// The job completes with TRUE on each path, so there is neither a result to return nor an error to
// pass on.
void corvane_interface_dialogs_preferences_dialog_build_shortcut_page_finish(Self* self, GAsyncResult* result) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(g_task_is_valid(result, self));
    g_task_propagate_boolean(G_TASK(result), nullptr);
}

namespace corvane::ui::preferences {

std::string titlebar_css_for_image(const char* path) {
    // Null gives an empty path. Backslashes become slashes in the loop below, as a URL knows no
    // others.
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    // Letters, digits, "-._~", "/" and ":" stay; everything else (quotes, brackets, blanks, "%",
    // control characters, non-ASCII bytes) is percent-escaped, so the text cannot leave url('…').
    CString escaped(g_uri_escape_string(p.c_str(), "/:", FALSE));
    std::string url = escaped.get();
    return std::string("background: url('") + (url.rfind('/', 0) == 0 ? "file://" : "file:///") + url + "');";
}

}  // namespace corvane::ui::preferences
