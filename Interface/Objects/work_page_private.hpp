// What the editor pages built on WorkPage share beyond its public calls (internal to libquillet).
#pragma once

#include "Interface/Objects/work_page.hpp"

namespace corvane::ui {

// Sets or clears the page's dirty flag without a signal (a page that finished loading or filling).
void work_page_set_dirty(CorvaneInterfaceObjectsWorkPage* page, bool dirty);
// Stores the connection (not referenced), the database and the schema as the base initialize does,
// for pages that complete their own initialization.
void work_page_store(CorvaneInterfaceObjectsWorkPage* page, CorvaneBrennicContractsDatabaseIConnection* connection,
                     const char* database, const char* schema);

}  // namespace corvane::ui
