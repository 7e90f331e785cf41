// Choosing on the transform assistant's connection page as a user does: the row's list is filled
// when an earlier choice has been opened, so the wanted item is waited for.
#pragma once

#include <adwaita.h>
#include <string>
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/connection_page.hpp"
#include "Providers/Contracts/server.hpp"
#include "tests/support/test_support.hpp"

// Selects the item whose text (a profile's title, or a database or schema name) is `text` in the
// page's row `row`; false when the row never lists it.
inline bool choose_connection_item(CorvaneInterfaceAssistantsTransformConnectionPage* page, guint row, const std::string& text,
                                   int timeout = 10000) {
    AdwComboRow* combo = corvane_interface_assistants_transform_connection_page_get_row(page, row);
    return corvane::test::spin_until([&] {
        GListModel* model = adw_combo_row_get_model(combo);
        for (guint i = 0; model && i < g_list_model_get_n_items(model); i++) {
            auto item = corvane::adopt(static_cast<GObject*>(g_list_model_get_item(model, i)));
            std::string t = GTK_IS_STRING_OBJECT(item.get())
                                ? gtk_string_object_get_string(GTK_STRING_OBJECT(item.get()))
                                : corvane::str_or(corvane_providers_contracts_server_get_title(CORVANE_PROVIDERS_CONTRACTS_SERVER(item.get())));
            if (t != text) continue;
            if (adw_combo_row_get_selected(combo) != i) adw_combo_row_set_selected(combo, i);
            return true;
        }
        return false;
    }, timeout);
}
