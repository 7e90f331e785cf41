#pragma once

#include <gtk/gtk.h>
#include "Interface/Editor/code_view.hpp"

G_BEGIN_DECLS

// A search and replace bar for a CodeView that a host places in its own layout: its own search
// context (wrap-around on), the same search, smart case, stepping, replacing and keys as the editor's
// floating bar, and its options in a popover. It watches the editor without holding it; once the
// editor is gone the bar does nothing.
#define CORVANE_INTERFACE_EDITOR_TYPE_CODE_SEARCH (corvane_interface_editor_code_search_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceEditorCodeSearch, corvane_interface_editor_code_search,
                         CORVANE_INTERFACE_EDITOR, CODE_SEARCH, GtkBox)

struct _CorvaneInterfaceEditorCodeSearchClass {
    GtkBoxClass parent_class;
};

CorvaneInterfaceEditorCodeSearch* corvane_interface_editor_code_search_new(CorvaneInterfaceEditorCodeView* code_view,
                                                                          gboolean replace_mode);
CorvaneInterfaceEditorCodeSearch* corvane_interface_editor_code_search_construct(GType object_type,
                                                                                CorvaneInterfaceEditorCodeView* code_view,
                                                                                gboolean replace_mode);
// Shows the replace row in replace mode, hides it otherwise, and focuses the matching entry.
void corvane_interface_editor_code_search_update_layout(CorvaneInterfaceEditorCodeSearch* self, gboolean replace_mode);
// Highlights matches, sets the search text (searching when it differs) and greys the replace buttons.
void corvane_interface_editor_code_search_set_search_string(CorvaneInterfaceEditorCodeSearch* self, const gchar* to_search);
void corvane_interface_editor_code_search_highlight_none(CorvaneInterfaceEditorCodeSearch* self);
gboolean corvane_interface_editor_code_search_search(CorvaneInterfaceEditorCodeSearch* self);
void corvane_interface_editor_code_search_search_next(CorvaneInterfaceEditorCodeSearch* self);
void corvane_interface_editor_code_search_search_previous(CorvaneInterfaceEditorCodeSearch* self);

G_END_DECLS
