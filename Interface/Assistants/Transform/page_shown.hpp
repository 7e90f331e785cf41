// What the synchronisation pages share about being shown again (C++ only).
#pragma once

#include <gee.h>
#include <gtk/gtk.h>
#include <string>

#include "Interface/Assistants/Transform/transform_assistant.hpp"

namespace corvane::ui::transform {

// Calls `shown(page)` each time the assistant's carousel comes to `page`, after the assistant's own
// handler (which initialises a page on its first show only). Set up once, at construction; it follows
// the page into the carousel and lasts as long as the page.
void when_shown(GtkWidget* page, void (*shown)(GtkWidget* page));

// A text that changes whenever the choices a page was made from change: the values of the options
// map (all of them, or only those whose key starts with `prefix`), in key order, and the assistant's
// two connections.
std::string choices_of(CorvaneInterfaceAssistantsTransformTransformAssistant* assistant, const char* prefix = nullptr);

}  // namespace corvane::ui::transform
