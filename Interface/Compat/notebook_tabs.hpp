#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// GTK 4.8's notebook keeps a reference to each tab label it is given and loses it when the page
// goes (taken out, or the notebook destroyed): the label, its children and their styles stay in
// memory for the life of the program. Every designer that is opened and closed left its row of tabs
// behind this way.
//
// Once this has run, the reference a notebook lost is given back as its page goes, in every
// notebook of the program. Whether the toolkit loses it is tried first, on a notebook of its own:
// with a toolkit that keeps count, nothing is changed. Call it from the main thread after GTK is
// initialised; calls after the first do nothing.
void corvane_interface_compat_release_notebook_tab_labels(void);

G_END_DECLS
