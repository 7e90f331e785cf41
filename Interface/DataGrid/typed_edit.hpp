// A text typed into one cell of a grid or of its record form, on its way into the row (C++ only,
// internal).
//
// What the user types reaches the row only when the edit ends (Enter, Tab, leaving the cell, or a save
// that takes the edit in first) and only when it is not the text the edit started from: an edit that
// ends with Escape or unchanged marks nothing. The text is read strictly by its column's kind
// (IValue's from_typed_text); a text the kind cannot take whole is refused at the cell, with the reason
// shown beside it, and the row stays as it was. While the text differs from where it started the view
// counts as changed, so that closing its page asks first.
#pragma once

#include <functional>
#include <string>

#include <gtk/gtk.h>

#include "Interface/DataGrid/istorable.hpp"

namespace corvane::quillet::grid::typed {

using Storable = CorvaneInterfaceDataGridIStorable;
using Row = CorvaneProvidersContractsRowModel;
using Kind = CorvaneProvidersContractsDataType;

// Starts the edit of (row, column) in `editor` (a cell's editable label or a form field), whose text
// was `started` before the user typed. An edit still open elsewhere is taken in first. `reshow` shows
// the cell's stored value again once the edit ended.
void begin(Storable* storable, GtkEditable* editor, Row* row, gint column, Kind kind, const std::string& started,
           std::function<void()> reshow);
// Whether `editor` holds the edit in progress.
bool editing(Storable* storable, GtkEditable* editor);
// The editor's text changed.
void changed(Storable* storable, GtkEditable* editor);
// Takes the text of the edit in progress into its row (`editor` NULL: whichever editor holds it).
// `finish` ends the edit; otherwise it goes on from the text taken. Returns false when the text was
// refused.
bool commit(Storable* storable, GtkEditable* editor, bool finish);
// Ends the edit in progress without taking its text (the rows it was made for are gone, say).
void drop(Storable* storable);
// The user took back the edit in `editor` (Escape): it ends without taking its text, the view's
// changed mark goes with it, and the editor shows the cell's stored value again. Returns whether
// `editor` held the edit.
bool cancel(Storable* storable, GtkEditable* editor);
// Whether `editor` holds an edit whose text differs from the text it started from (or was last
// taken at): typing the user has not finished.
bool unfinished(Storable* storable, GtkEditable* editor);
// Ends an edit of `editor` that holds nothing unfinished, without showing anything again, so that
// the editor can show the value its row holds now.
void settle(Storable* storable, GtkEditable* editor);
// A value picked rather than typed (a switch, a list, a date picker), given as text: taken into the
// row as a finished edit would take it, or refused at `anchor`. The pick stays pending until the next
// edit, a move to another row or a save (whatever takes in the edit in progress): until then
// `take_back` undoes it, and `reshow` shows the cell's value again then.
bool apply(Storable* storable, Row* row, gint column, Kind kind, const char* text, GtkWidget* anchor,
           std::function<void()> reshow = nullptr);
// The user took back the pending pick (Escape): the cell holds its value from before it again, and
// the row's changed mark and the view's go with it when the pick made them. Returns whether a pick was
// pending.
bool take_back(Storable* storable);
// The reason shown for the text refused last while it still shows, else "".
std::string refusal(Storable* storable);
// Puts away the note beside a refused cell (the user pressed Escape or clicked elsewhere, or saved
// or discarded).
void dismiss(Storable* storable);
// Closes what the edit shows; the view calls it when it is disposed.
void dispose(Storable* storable);

}  // namespace corvane::quillet::grid::typed
