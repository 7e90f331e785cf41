#pragma once

#include <adwaita.h>
#include <gee.h>
#include "Interface/Assistants/base_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ASSISTANTS_TYPE_ASSISTANT (corvane_interface_assistants_assistant_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsAssistant, corvane_interface_assistants_assistant, CORVANE_INTERFACE_ASSISTANTS,
                         ASSISTANT, AdwWindow)

// A window that shows one BasePage at a time, with Back and Next in its header bar. Every page
// writes its choices into the options map (text to text) that the window owns; the last pages hand
// it to an engine. Next leaves a page only when it is completed (calling its completion first); the
// page shown for the first time is initialized. The window title is "<page title> - <assistant title>".
struct _CorvaneInterfaceAssistantsAssistantClass {
    AdwWindowClass parent_class;
    gpointer padding[4];
};

// The options map (borrowed).
GeeHashMap* corvane_interface_assistants_assistant_get_options(CorvaneInterfaceAssistantsAssistant* self);

// For subclasses: the right half of the window title, and the pages of the carousel.
void corvane_interface_assistants_assistant_set_assistant_title(CorvaneInterfaceAssistantsAssistant* self, const gchar* title);
const gchar* corvane_interface_assistants_assistant_get_assistant_title(CorvaneInterfaceAssistantsAssistant* self);
void corvane_interface_assistants_assistant_append_page(CorvaneInterfaceAssistantsAssistant* self, CorvaneInterfaceAssistantsBasePage* page);
void corvane_interface_assistants_assistant_insert_page(CorvaneInterfaceAssistantsAssistant* self, CorvaneInterfaceAssistantsBasePage* page,
                                                        gint position);
void corvane_interface_assistants_assistant_remove_page(CorvaneInterfaceAssistantsAssistant* self, CorvaneInterfaceAssistantsBasePage* page);
guint corvane_interface_assistants_assistant_get_n_pages(CorvaneInterfaceAssistantsAssistant* self);
// The page at `index` (borrowed), or NULL.
CorvaneInterfaceAssistantsBasePage* corvane_interface_assistants_assistant_get_page(CorvaneInterfaceAssistantsAssistant* self, guint index);
// The index of the page shown (the carousel's position truncated).
guint corvane_interface_assistants_assistant_get_index(CorvaneInterfaceAssistantsAssistant* self);
// Sets the window title from the page title and the assistant title.
void corvane_interface_assistants_assistant_update_title(CorvaneInterfaceAssistantsAssistant* self, CorvaneInterfaceAssistantsBasePage* page);
// What the Next and Back buttons do.
void corvane_interface_assistants_assistant_next(CorvaneInterfaceAssistantsAssistant* self);
void corvane_interface_assistants_assistant_back(CorvaneInterfaceAssistantsAssistant* self);
GtkWidget* corvane_interface_assistants_assistant_get_button_next(CorvaneInterfaceAssistantsAssistant* self);
GtkWidget* corvane_interface_assistants_assistant_get_button_back(CorvaneInterfaceAssistantsAssistant* self);
// The jobs of the window (an export, an import, a transfer, a comparison). A job runs from begin_job
// until end_job and stops when its `cancellable` is cancelled. While one runs, closing the window
// (its close button, Escape) asks first: the job's `question` with its `detail`, "Cancel" keeps the
// window, "Stop and close" cancels every job and closes it. The question follows the jobs while it
// waits for its answer: once the last job has ended it says so with the job's `finished` text
// ("The export has finished. Close the window?") and offers "Cancel" and "Close". A window destroyed
// without asking (the application ending) cancels its jobs too; a job that goes on after its window
// touches nothing of it.
void corvane_interface_assistants_assistant_begin_job(CorvaneInterfaceAssistantsAssistant* self, GCancellable* cancellable,
                                                      const gchar* question, const gchar* detail, const gchar* finished);
void corvane_interface_assistants_assistant_end_job(CorvaneInterfaceAssistantsAssistant* self, GCancellable* cancellable);
gboolean corvane_interface_assistants_assistant_get_job_running(CorvaneInterfaceAssistantsAssistant* self);
// The close question: TRUE while a job runs, when the question has been asked (or is open already)
// and the window stays for now; FALSE when nothing runs and the window may close. The window's
// close-request handlers call it first.
gboolean corvane_interface_assistants_assistant_ask_before_close(CorvaneInterfaceAssistantsAssistant* self);

// The text of the toast shown last ("" when none was shown).
const gchar* corvane_interface_assistants_assistant_get_last_toast(CorvaneInterfaceAssistantsAssistant* self);

G_END_DECLS
