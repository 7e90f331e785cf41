/*
 * Small widgets and shared state for the pages of the transform window. The option helpers read
 * and write string entries of a map passed in, and the label and busy-row helpers turn such state
 * into text on screen. The rest hangs results on the assistant as GObject data, so that separate
 * pages can find them and they go away with the window: the engine of the last comparison, the
 * script last shown, and counters that let a page notice that something newer exists. Kept results
 * are handed back only while the choices they were made from still match the present ones.
 */
#include "Interface/Assistants/Transform/transform_widgets.hpp"

#include <map>

#include <glib/gi18n-lib.h>

#include "Common/ref.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Providers/Contracts/server.hpp"

namespace corvane::ui::transform {

GtkWidget* tool_button(const char* icon, const char* label, const char* tooltip) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_append(GTK_BOX(box), gtk_image_new_from_icon_name(icon));
    gtk_box_append(GTK_BOX(box), gtk_label_new(label));
    GtkWidget* button = gtk_button_new();
    gtk_button_set_child(GTK_BUTTON(button), box);
    gtk_button_set_has_frame(GTK_BUTTON(button), FALSE);
    gtk_widget_set_tooltip_text(button, tooltip);
    return button;
}

GtkWidget* toolbar() {
    GtkWidget* bar = corvane_interface_widgets_toolbar_new();
    gtk_box_set_spacing(GTK_BOX(bar), 5);
    gtk_widget_set_halign(bar, GTK_ALIGN_END);
    gtk_widget_add_css_class(bar, "toolbar");
    return bar;
}

// A missing key and an empty value both come back as ""; use has() where the two must be told
// apart. The map hands out a copy of the string, which is freed here.
std::string get(GeeHashMap* options, const std::string& key) {
    auto* v = static_cast<gchar*>(gee_abstract_map_get(GEE_ABSTRACT_MAP(options), key.c_str()));
    std::string out = v ? v : "";
    g_free(v);
    return out;
}

bool has(GeeHashMap* options, const std::string& key) { return gee_abstract_map_has_key(GEE_ABSTRACT_MAP(options), key.c_str()); }

void put(GeeHashMap* options, const std::string& key, const std::string& value) {
    gee_abstract_map_set(GEE_ABSTRACT_MAP(options), key.c_str(), value.c_str());
}

void unset(GeeHashMap* options, const std::string& key) { gee_abstract_map_unset(GEE_ABSTRACT_MAP(options), key.c_str(), nullptr); }

// Looks for the marker anywhere in a key, not just at its start, and stops at the first match.
// Each key from the iterator is an owned copy, hence the g_free on every turn.
bool has_results(GeeHashMap* options) {
    bool found = false;
    GeeSet* keys = gee_abstract_map_get_keys(GEE_ABSTRACT_MAP(options));
    GeeIterator* it = gee_iterable_iterator(GEE_ITERABLE(keys));
    while (!found && gee_iterator_next(it)) {
        auto* key = static_cast<gchar*>(gee_iterator_get(it));
        found = key && strstr(key, "OPTION|RESULT|");
        g_free(key);
    }
    g_object_unref(it);
    g_object_unref(keys);
    return found;
}

// Builds a text fingerprint of the options whose keys start with `prefix` (all of them when it is
// NULL) plus the two connections. Two results are meant to be compared for equality, not parsed or
// shown.
std::string choices_of(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, const char* prefix) {
    if (!assistant) return "";
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant));
    // A hash map promises no iteration order, so the entries are sorted first; otherwise equal
    // choices could give different strings.
    std::map<std::string, std::string> sorted;
    GeeMapIterator* it = gee_abstract_map_map_iterator(GEE_ABSTRACT_MAP(options));
    while (gee_map_iterator_next(it)) {
        CString key(static_cast<gchar*>(gee_map_iterator_get_key(it)));
        CString value(static_cast<gchar*>(gee_map_iterator_get_value(it)));
        if (!key || (prefix && !g_str_has_prefix(key.get(), prefix))) continue;
        sorted[key.get()] = value ? value.get() : "";
    }
    g_object_unref(it);
    std::string out;
    // The separators keep key and value apart: without them, "ab" with "c" and "a" with "bc" would
    // both read "abc".
    for (const auto& [key, value] : sorted) out += key + '\x1f' + value + '\x1e';
    // Connections enter by address, so replacing one with another object changes the fingerprint
    // even when every option stays the same.
    CString connections(g_strdup_printf("%p %p", static_cast<void*>(corvane_interface_assistants_transform_transform_assistant_get_server_source(assistant)),
                                        static_cast<void*>(corvane_interface_assistants_transform_transform_assistant_get_server_target(assistant))));
    return out + connections.get();
}

// The database chosen in the options wins; without one, the initial database of that side's server
// is used. Gives "" when there is no assistant, or neither a choice nor a connection with a
// server.
std::string side_database(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, bool target) {
    if (!assistant) return "";
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant));
    std::string chosen = get(options, target ? "OPTION|TARGET|DATABASE" : "OPTION|SOURCE|DATABASE");
    if (!chosen.empty()) return chosen;
    auto* connection = target ? corvane_interface_assistants_transform_transform_assistant_get_server_target(assistant)
                              : corvane_interface_assistants_transform_transform_assistant_get_server_source(assistant);
    auto* server = connection ? corvane_brennic_contracts_database_iconnection_get_server(connection) : nullptr;
    return server ? str_or(corvane_providers_contracts_server_get_initial(server)) : "";
}

GtkWidget* sides_label() {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_selectable(GTK_LABEL(label), TRUE);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_widget_add_css_class(label, "heading");
    gtk_widget_set_margin_start(label, 5);
    gtk_widget_set_margin_end(label, 5);
    return label;
}

// Database "shop" with schema "public" reads "shop.public", and a side with neither shows "(none
// chosen)". The tooltip repeats the whole text because the label cuts long names in the middle.
void show_sides(GtkWidget* label, CorvaneInterfaceAssistantsTransformTransformAssistant* assistant) {
    if (!GTK_IS_LABEL(label) || !assistant) return;
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant));
    auto side = [&](bool target) {
        std::string text = side_database(assistant, target);
        const std::string schema = get(options, target ? "OPTION|TARGET|SCHEMA" : "OPTION|SOURCE|SCHEMA");
        if (!schema.empty()) text += "." + schema;
        return text.empty() ? std::string(_("(none chosen)")) : text;
    };
    CString text(g_strdup_printf(_("Source: %s → Target: %s"), side(false).c_str(), side(true).c_str()));
    gtk_label_set_text(GTK_LABEL(label), text.get());
    gtk_widget_set_tooltip_text(label, text.get());
}

// Tells whether a page still sits in this live window. The destruction test comes before the root
// comparison, as a window being torn down may still be the page's root.
bool in_window(GtkWidget* page, CorvaneInterfaceAssistantsTransformTransformAssistant* assistant) {
    return assistant && !gtk_widget_in_destruction(GTK_WIDGET(assistant)) && gtk_widget_get_root(page) == GTK_ROOT(assistant);
}

// Starts hidden. show_busy() finds the spinner as the first child and the label as the last, so
// keep that order when adding widgets.
GtkWidget* busy_row() {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_margin_start(row, 5);
    gtk_widget_set_margin_end(row, 5);
    GtkWidget* spinner = gtk_spinner_new();
    gtk_box_append(GTK_BOX(row), spinner);
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_widget_add_css_class(label, "dim-label");
    gtk_box_append(GTK_BOX(row), label);
    gtk_widget_set_visible(row, FALSE);
    return row;
}

// A NULL text stops the spinner and hides the row; any other text, even an empty one, shows it
// spinning.
void show_busy(GtkWidget* row, const char* text) {
    if (!GTK_IS_BOX(row)) return;
    GtkWidget* spinner = gtk_widget_get_first_child(row);
    gtk_label_set_text(GTK_LABEL(gtk_widget_get_last_child(row)), str_or(text));
    gtk_spinner_set_spinning(GTK_SPINNER(spinner), text != nullptr);
    gtk_widget_set_visible(row, text != nullptr);
}

namespace {

// What both sides of a comparison are: the connections and the databases and schemas chosen.
std::string sides_now(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant) {
    return choices_of(assistant, "OPTION|SOURCE|") + '\x1d' + choices_of(assistant, "OPTION|TARGET|");
}

constexpr const char* kCompared = "corvane-compared-engine";

}  // namespace

// Gives the engine an options map of its own instead of the window's live one. The engine keeps
// that map and reads it whenever it works, so Engine holds both together, and refresh() can fill
// the map after the engine was built. `sides` records what was chosen at this moment, for
// compared_engine() to check later.
EngineRef new_engine(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant) {
    if (!assistant) return nullptr;
    // Both type arguments carry g_strdup and g_free, so the map owns copies of its keys and
    // values.
    auto options = adopt(gee_hash_map_new(G_TYPE_STRING, reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free, G_TYPE_STRING,
                                          reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr));
    auto engine = adopt(corvane_interface_assistants_transform_transform_assistant_engine_on(assistant, options.get()));
    if (!engine) return nullptr;
    auto made = std::make_shared<Engine>();
    made->engine = std::move(engine);
    made->options = std::move(options);
    made->sides = sides_now(assistant);
    refresh(assistant, *made);
    return made;
}

// Changes the map in place, since the engine holds on to that same object. A busy engine is left
// alone: its run goes on with the options it started with.
void refresh(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, Engine& engine) {
    if (!assistant || engine.busy) return;
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant));
    // Cleared first, because copying alone would leave behind keys that have since been unset in
    // the window.
    gee_abstract_map_clear(GEE_ABSTRACT_MAP(engine.options.get()));
    gee_map_set_all(GEE_MAP(engine.options.get()), GEE_MAP(options));
}

namespace {
constexpr const char* kComparisons = "corvane-comparisons";
}  // namespace

// The window holds a heap-allocated shared reference. Replacing it drops only that reference, so
// an engine still held elsewhere lives on. The counter rises with each call, letting a page
// compare it with the number it saw last.
void keep_compared(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, const EngineRef& engine) {
    if (!assistant) return;
    g_object_set_data_full(G_OBJECT(assistant), kCompared, new EngineRef(engine), [](gpointer data) { delete static_cast<EngineRef*>(data); });
    g_object_set_data(G_OBJECT(assistant), kComparisons, GUINT_TO_POINTER(comparisons(assistant) + 1));
}

guint comparisons(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant) {
    return assistant ? GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(assistant), kComparisons)) : 0;
}

// Returns NULL unless a kept engine is idle and was made for the present sides. Choosing another
// source database after comparing, for example, changes sides_now() and so makes the kept engine
// unavailable; options outside the source and target prefixes have no such effect.
EngineRef compared_engine(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant) {
    auto* kept = assistant ? static_cast<EngineRef*>(g_object_get_data(G_OBJECT(assistant), kCompared)) : nullptr;
    if (!kept || !*kept || (*kept)->busy || (*kept)->sides != sides_now(assistant)) return nullptr;
    return *kept;
}

namespace {
// The statements together with the choices_of() style text they belong to, and a serial that grows
// with each script kept.
struct ShownScript {
    std::vector<std::string> statements;
    std::string choices;
    guint serial = 0;
};
constexpr const char* kShownScript = "corvane-shown-script";
constexpr const char* kDatabasesChanged = "corvane-databases-changed";
}  // namespace

void keep_shown_script(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, std::vector<std::string> statements,
                       std::string choices) {
    if (!assistant) return;
    // Read before the new data is set, because setting it deletes the old ShownScript that holds
    // the last serial. The first script gets 1, so 0 means none was kept.
    const guint serial = shown_script_serial(assistant) + 1;
    g_object_set_data_full(G_OBJECT(assistant), kShownScript, new ShownScript{std::move(statements), std::move(choices), serial},
                           [](gpointer data) { delete static_cast<ShownScript*>(data); });
}

guint shown_script_serial(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant) {
    auto* kept = assistant ? static_cast<ShownScript*>(g_object_get_data(G_OBJECT(assistant), kShownScript)) : nullptr;
    return kept ? kept->serial : 0;
}

// Setting the data to NULL also runs its delete function, which lets go of the compared engine.
// The comparison counter and the shown script stay as they are.
void note_databases_changed(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant) {
    if (!assistant) return;
    g_object_set_data(G_OBJECT(assistant), kCompared, nullptr);
    g_object_set_data(G_OBJECT(assistant), kDatabasesChanged, GUINT_TO_POINTER(databases_changed(assistant) + 1));
}

guint databases_changed(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant) {
    return assistant ? GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(assistant), kDatabasesChanged)) : 0;
}

// The text must match exactly the one given to keep_shown_script(), otherwise NULL. The vector
// belongs to the window: the pointer is good only until the next script is kept or the window is
// finalized, so copy it for longer use.
const std::vector<std::string>* shown_script(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, const std::string& choices) {
    auto* kept = assistant ? static_cast<ShownScript*>(g_object_get_data(G_OBJECT(assistant), kShownScript)) : nullptr;
    return kept && kept->choices == choices ? &kept->statements : nullptr;
}

}  // namespace corvane::ui::transform
