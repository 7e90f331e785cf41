// What the materialized-view editor shares of the view editor (internal to libquillet).
#pragma once

#include "Interface/Objects/View/standard_view.hpp"

namespace corvane::ui::view_editor {

// After the Worksheet initialize: the editor menu, completion, the Advanced and Comment tabs (the
// materialized view's whatever the provider, the view's for PostgreSQL), the Advanced page's
// initialize, then the load.
void setup(CorvaneInterfaceObjectsStandardView* self, bool materialized);

}  // namespace corvane::ui::view_editor
