// The choosers of the editors that list names read from the catalogue (the functions of a schema,
// the tables of a schema, a relation's columns): the query runs off the main thread, and the names
// go into the chooser a slice per turn of the main loop, so that neither a slow server nor a long
// list holds the window. Internal to libquillet; main thread only.
#pragma once

#include <gtk/gtk.h>
#include <functional>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/iconnection.hpp"

typedef struct _CorvaneInterfaceWidgetsNameChooser CorvaneInterfaceWidgetsNameChooser;

namespace corvane::ui::choices {

using Connection = CorvaneBrennicContractsDatabaseIConnection;

// What lists the names: the SQL text and the result column whose non-empty texts are the names.
struct Source {
    std::string sql;
    guint column = 0;
};

// Called once the names are in (`error` NULL), or with why they could not be read (the chooser then
// holds only its empty first entry, when it has one). A fill that a later fill of the same chooser
// replaced ends with NULL as well: the later one puts its names in.
using Done = std::function<void(const GError* error)>;

// Fills `combo` from `source` on `connection`. The combo is emptied at once (with an empty first
// entry when `empty`), so that it never offers what the previous choice listed. When the names
// arrive, the entry the combo shows then (one its page chose meanwhile, a stored value) stays shown,
// added to the list when the list lacks it. A fill started later for the same combo replaces this
// one.
void fill(GtkComboBoxText* combo, Connection* connection, const Source& source, bool empty, Done done);
// The same for the one-column store of a combo with an entry; the entry's text is left as it is.
void fill(GtkListStore* store, Connection* connection, const Source& source, bool empty, Done done);
// The same for a chooser (its own list of names): its value is emptied at once with the names, and
// what its page sets meanwhile stays when the names arrive.
void fill(CorvaneInterfaceWidgetsNameChooser* chooser, Connection* connection, const Source& source, bool empty, Done done);
// The same for a list of names that choosers share; their values stay as they are.
void fill(GtkStringList* names, Connection* connection, const Source& source, bool empty, Done done);
// Reads the names of `source` without putting them anywhere. A later read for the same `key`
// replaces this one: `done` then gets `replaced` TRUE (and no names).
void read(GObject* key, Connection* connection, const Source& source,
          std::function<void(std::vector<std::string> names, const GError* error, bool replaced)> done);

// Whether a fill is changing `target` (a combo or a store) right now: its "changed" signals are the
// program's, not an edit of the user's.
bool changing(gpointer target);
// Whether a fill or read of `target` has yet to end.
bool pending(gpointer target);
// Stops what a fill or read of `target` still has to do (its `done` never runs).
void forget(gpointer target);

}  // namespace corvane::ui::choices
