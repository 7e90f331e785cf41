// What the assistants' pages share about being shown again (C++ only).
#pragma once

#include <gtk/gtk.h>

namespace corvane::ui::assistant {

// Calls `shown(page)` each time the assistant's carousel comes to `page`, after the assistant's own
// handler (which initialises a page on its first show only): a page whose inputs changed since it
// was made builds itself again there. Set up once, at construction; it follows the page into the
// carousel and lasts as long as the page.
void when_shown(GtkWidget* page, void (*shown)(GtkWidget* page));

}  // namespace corvane::ui::assistant
