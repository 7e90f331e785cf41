#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_DIALOGS_TYPE_MESSAGE_BOX (corvane_interface_dialogs_message_box_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceDialogsMessageBox, corvane_interface_dialogs_message_box,
                     CORVANE_INTERFACE_DIALOGS, MESSAGE_BOX, GObject)

// The one channel for notes and questions to the user. The dialog is anchored to the window of
// `widget` (the widget itself when it is a window, else its root when that is a window).
CorvaneInterfaceDialogsMessageBox* corvane_interface_dialogs_message_box_new(void);

// Notes: shown at once, the call returns without waiting. `text` is shown as it stands. A note the
// same as one on screen and not yet closed is not shown twice.
void corvane_interface_dialogs_message_box_error(GtkWidget* widget, const gchar* text, const gchar* detail);
void corvane_interface_dialogs_message_box_warning(GtkWidget* widget, const gchar* text, const gchar* detail);
void corvane_interface_dialogs_message_box_information(GtkWidget* widget, const gchar* text, const gchar* detail);

// A question with `buttons_length1` buttons labelled in order; the answer (by the finish) is the
// index of the chosen label. Index 0 answers Enter, Escape and closing the window; -1 means the
// alert failed. The labels are copied before the call returns.
void corvane_interface_dialogs_message_box_ask_confirm(GtkWidget* widget, const gchar* text, const gchar* text_markup,
                                                       const gchar* const* buttons, gint buttons_length1,
                                                       GAsyncReadyCallback callback, gpointer user_data);
gint32 corvane_interface_dialogs_message_box_ask_confirm_finish(GAsyncResult* result);
// Two buttons: 0 `buttonCancel` (also Escape and close), 1 `buttonOK`; -1 when the alert failed.
void corvane_interface_dialogs_message_box_ask_proceed(GtkWidget* widget, const gchar* text,
                                                       const gchar* buttonCancel, const gchar* buttonOK,
                                                       GAsyncReadyCallback callback, gpointer user_data);
gint32 corvane_interface_dialogs_message_box_ask_proceed_finish(GAsyncResult* result);

G_END_DECLS

#ifdef __cplusplus
#include <functional>
#include <string>
#include <vector>
#include "Common/ref.hpp"
#include "Interface/Compat/alert_dialog.hpp"

namespace corvane::ui {

// Where the notes (error, warning, information) about a widget go when the widget tells them in a
// place of its own (a page whose database could not be opened says so on itself, and what fails on
// it for that reason is not told again): a note about `widget` or anything inside it goes to `sink`
// first, and no dialog is shown when it returns TRUE. An empty sink removes it.
using NoteSink = std::function<bool(const char* text, const char* detail)>;
void set_note_sink(GtkWidget* widget, NoteSink sink);
// Whether a note whose heading starts with `heading_start` is on screen, not yet closed.
bool note_on_screen(const std::string& heading_start);

// The question of ask_confirm for C++ callers: `done` receives, once and from the main loop, the
// chosen index, 0 for Escape or a closed window, -1 when the question failed or its window went
// away unanswered. Without `widget` the question has no parent window. Returns the question shown:
// changing its message, detail or buttons' labels changes the question on screen (a question whose
// matter changed while it waited says so).
Ref<CorvaneInterfaceCompatAlertDialog> ask_confirm(GtkWidget* widget, const char* text, const char* detail,
                                                   const std::vector<std::string>& buttons, std::function<void(int)> done);

}  // namespace corvane::ui
#endif
