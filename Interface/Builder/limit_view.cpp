/*
 * Builds the LIMIT and OFFSET part of a query from two fixed entry rows. The create_empty_row hook
 * puts the rows in the list box, and each entry carries an identity by which the expression hook
 * later tells offset from count. Typing marks the view dirty, and the numbers are read when the
 * text is asked for. Both hooks are set in class_init and keep no state beyond the widgets.
 */
#include "Interface/Builder/limit_view.hpp"

#include <glib/gi18n-lib.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "Interface/Builder/builder_support.hpp"

namespace b = corvane::builder;

G_DEFINE_TYPE(CorvaneInterfaceBuilderLimitView, corvane_interface_builder_limit_view, CORVANE_INTERFACE_BUILDER_TYPE_EXPRESSION_VIEW)

namespace {

using View = CorvaneInterfaceBuilderExpressionView;
#define SELF(o) CORVANE_INTERFACE_BUILDER_LIMIT_VIEW(o)

// An entry's number: accepted when an integer in C notation (sign, decimal, 0x hexadecimal, 0
// octal) fills the whole text within 32 bits; its value is then the decimal reading of its leading
// digits. Empty text reads as 0.
bool read_number(const std::string& raw, gint& value) {
    gchar* stripped = g_strstrip(g_strdup(raw.c_str()));
    std::string text = stripped;
    g_free(stripped);
    // strtoll reports overflow through errno but does not clear it, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long long whole = std::strtoll(text.c_str(), &end, 0);
    // A stop before the end of the text means stray characters, as in "12a", and 3000000000 fails
    // the 32-bit range. On failure value is left untouched and the caller picks its own fallback.
    if (errno != 0 || !end || *end != '\0' || whole < INT_MIN || whole > INT_MAX) return false;
    long long decimal = std::strtoll(text.c_str(), nullptr, 10);
    value = gint(decimal);
    return true;
}

// "LIMIT <count>" and "OFFSET <offset>"; an empty Count writes no LIMIT line (no limit rather than
// none of the rows).
gchar* limit_expression(View* view) {
    gint count = 0, offset = 0;
    bool limited = false;
    for (GtkListBoxRow* row : b::all_rows(view)) {
        GtkBox* box = b::row_box(row);
        if (!box) continue;
        for (GtkWidget* child : b::children_of(GTK_WIDGET(box))) {
            if (!GTK_IS_EDITABLE(child)) continue;
            const std::string text = b::text_of(child);
            gint value = 0;
            bool ok = read_number(text, value);
            // The row order does not matter, as each entry is known by its identity. With 20 in
            // Offset and 50 in Count the result is "LIMIT 50", a line break and "OFFSET 20".
            if (b::identity_of(child) == "OFFSET") {
                offset = ok ? value : 0;
            } else {
                gchar* stripped = g_strstrip(g_strdup(text.c_str()));
                limited = *stripped != '\0';
                g_free(stripped);
                // Count text that is not a number still makes a limit: "abc" gives LIMIT 1000,
                // while the same text in Offset gives 0.
                count = ok ? value : 1000;
            }
        }
    }
    std::string out = limited ? "LIMIT " + std::to_string(count) + "\n" : std::string();
    out += "OFFSET " + std::to_string(offset);
    return g_strdup(out.c_str());
}

void add_entry_row(View* view, const char* title, const char* identity) {
    GtkBox* box = nullptr;
    GtkListBoxRow* row = b::new_row(0, &box);
    // Nothing to select or delete here: the two rows are the clause.
    gtk_list_box_row_set_selectable(row, FALSE);
    GtkWidget* label = gtk_label_new(title);
    gtk_label_set_xalign(GTK_LABEL(label), 1.0f);
    gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_RIGHT);
    gtk_widget_set_size_request(label, 80, -1);
    gtk_widget_add_css_class(label, "list-expression-button");
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry), title);
    g_object_set(entry, "show-emoji-icon", FALSE, nullptr);
    gtk_widget_add_css_class(entry, "list-entry");
    // limit_expression compares this untranslated identity, so it must stay "OFFSET" for the
    // offset entry whatever language the title is in.
    b::set_data_string(entry, b::kIdentity, identity);
    // Tying the handler to the view disconnects it once the view is finalized, so data cannot
    // dangle.
    g_signal_connect_object(entry, "changed", G_CALLBACK(+[](GtkEditable*, gpointer data) {
                                corvane_interface_builder_expression_view_make_dirty(CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW(data));
                            }),
                            view, GConnectFlags(0));
    gtk_box_append(box, label);
    gtk_box_append(box, entry);
    gtk_list_box_append(corvane_interface_builder_expression_view_get_listbox(view), GTK_WIDGET(row));
}

void limit_create_empty_row(View* view) {
    add_entry_row(view, _("Offset"), "OFFSET");
    add_entry_row(view, _("Count"), "COUNT");
}

}  // namespace

static void corvane_interface_builder_limit_view_class_init(CorvaneInterfaceBuilderLimitViewClass* klass) {
    auto* vc = CORVANE_INTERFACE_BUILDER_EXPRESSION_VIEW_CLASS(klass);
    vc->create_empty_row = limit_create_empty_row;
    vc->expression = limit_expression;
}

static void corvane_interface_builder_limit_view_init(CorvaneInterfaceBuilderLimitView*) {}

CorvaneInterfaceBuilderLimitView* corvane_interface_builder_limit_view_new(void) {
    return corvane_interface_builder_limit_view_construct(CORVANE_INTERFACE_BUILDER_TYPE_LIMIT_VIEW);
}

CorvaneInterfaceBuilderLimitView* corvane_interface_builder_limit_view_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_BUILDER_TYPE_LIMIT_VIEW), nullptr);
    return SELF(g_object_new(object_type, nullptr));
}
