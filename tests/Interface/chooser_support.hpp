// Drivers for the choosers of names (Interface/Widgets/name_chooser.hpp) as the user works them:
// the names a chooser offers, a name chosen from its list, a name looked for by typing into its
// search field and picked with Enter.
#pragma once

#include <gtk/gtk.h>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Widgets/name_chooser.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

using Chooser = CorvaneInterfaceWidgetsNameChooser;

inline std::vector<std::string> names_of(GListModel* names) {
    std::vector<std::string> out;
    for (guint i = 0; names && i < g_list_model_get_n_items(names); i++) {
        auto item = adopt(G_OBJECT(g_list_model_get_item(names, i)));
        out.emplace_back(GTK_IS_STRING_OBJECT(item.get()) ? str_or(gtk_string_object_get_string(GTK_STRING_OBJECT(item.get()))) : "");
    }
    return out;
}
// The names the chooser's list offers.
inline std::vector<std::string> names_of(Chooser* chooser) { return names_of(corvane_interface_widgets_name_chooser_get_names(chooser)); }
// Chooses a name its list offers (FALSE, and nothing chosen, for one it lacks).
inline bool select_id(Chooser* chooser, const std::string& id) {
    for (const auto& name : names_of(chooser))
        if (name == id) {
            corvane_interface_widgets_name_chooser_set_value(chooser, id.c_str());
            return true;
        }
    return false;
}
inline std::string active_id(Chooser* chooser) { return corvane_interface_widgets_name_chooser_get_value(chooser); }
inline int entries(Chooser* chooser) { return int(g_list_model_get_n_items(corvane_interface_widgets_name_chooser_get_names(chooser))); }

// Drops the list down, types `search` into its search field and presses Enter once the list shows
// the names holding it: the first of them is picked. FALSE when the list showed none.
inline bool pick(Chooser* chooser, const std::string& search) {
    corvane_interface_widgets_name_chooser_popup(chooser);
    GtkEditable* field = corvane_interface_widgets_name_chooser_get_search(chooser);
    if (!field) return false;
    gtk_editable_set_text(field, search.c_str());
    GListModel* shown = corvane_interface_widgets_name_chooser_get_shown(chooser);
    if (!spin_until([&] { return g_list_model_get_n_items(shown) > 0; }, 10000)) {
        corvane_interface_widgets_name_chooser_popdown(chooser);
        return false;
    }
    // Enter in the search field (its "activate", which every form of the Enter key emits).
    g_signal_emit_by_name(field, "activate");
    return !corvane_interface_widgets_name_chooser_is_open(chooser);
}

// The chooser's list dropped down and taken up again, as the user looks at it: the names it offers
// then (a chooser whose names depend on its row is given them as it drops down).
inline std::vector<std::string> offered(Chooser* chooser) {
    corvane_interface_widgets_name_chooser_popup(chooser);
    corvane_interface_widgets_name_chooser_popdown(chooser);
    return names_of(chooser);
}

}  // namespace corvane::test
