#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// Error domain of the dialog stand-ins; the codes match GTK's GtkDialogError (4.10).
#define CORVANE_INTERFACE_COMPAT_DIALOG_ERROR (corvane_interface_compat_dialog_error_quark())
GQuark corvane_interface_compat_dialog_error_quark(void);
typedef enum {
    CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_FAILED = 0,
    CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_CANCELLED = 1,
    CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_DISMISSED = 2,
} CorvaneInterfaceCompatDialogError;

// Whether `error` only tells that the user dismissed a dialog or that the program cancelled it
// (this domain's DISMISSED or CANCELLED, GIO's G_IO_ERROR_CANCELLED, or GTK's own dialog errors
// when built against GTK 4.10): no failure, so nothing is reported. FALSE for NULL.
gboolean corvane_interface_compat_dialog_error_is_cancel(const GError* error);

#define CORVANE_INTERFACE_COMPAT_TYPE_ALERT_DIALOG (corvane_interface_compat_alert_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceCompatAlertDialog, corvane_interface_compat_alert_dialog,
                     CORVANE_INTERFACE_COMPAT, ALERT_DIALOG, GObject)

// Stand-in for GtkAlertDialog (GTK 4.10): a message, a detail and buttons answered by index.
// `message` is shown as it stands (no format expansion), save for the status name that libpq puts
// before the server's message ("PGRES_FATAL_ERROR : ERROR: ..."), which is never shown: the text
// before it is the heading (what failed) and the server's message goes to the body, before the
// detail. A message too long for a heading keeps its first line there and goes whole to the body.
// The dialog never grows past the screen: a long text scrolls inside it, above its buttons.
CorvaneInterfaceCompatAlertDialog* corvane_interface_compat_alert_dialog_new(const gchar* message);
const gchar* corvane_interface_compat_alert_dialog_get_message(CorvaneInterfaceCompatAlertDialog* self);
void corvane_interface_compat_alert_dialog_set_message(CorvaneInterfaceCompatAlertDialog* self, const gchar* message);
const gchar* corvane_interface_compat_alert_dialog_get_detail(CorvaneInterfaceCompatAlertDialog* self);
void corvane_interface_compat_alert_dialog_set_detail(CorvaneInterfaceCompatAlertDialog* self, const gchar* detail);
// The labels are copied; NULL or an empty list gives one "Close" button when shown.
void corvane_interface_compat_alert_dialog_set_buttons(CorvaneInterfaceCompatAlertDialog* self,
                                                       const gchar* const* labels);
const gchar* const* corvane_interface_compat_alert_dialog_get_buttons(CorvaneInterfaceCompatAlertDialog* self);
// The index that Escape and closing the window answer; -1 (the default) makes them a dismissal.
void corvane_interface_compat_alert_dialog_set_cancel_button(CorvaneInterfaceCompatAlertDialog* self, gint button);
gint corvane_interface_compat_alert_dialog_get_cancel_button(CorvaneInterfaceCompatAlertDialog* self);
// The index that Enter answers; -1 for none.
void corvane_interface_compat_alert_dialog_set_default_button(CorvaneInterfaceCompatAlertDialog* self, gint button);
gint corvane_interface_compat_alert_dialog_get_default_button(CorvaneInterfaceCompatAlertDialog* self);
void corvane_interface_compat_alert_dialog_set_modal(CorvaneInterfaceCompatAlertDialog* self, gboolean modal);
gboolean corvane_interface_compat_alert_dialog_get_modal(CorvaneInterfaceCompatAlertDialog* self);

// Shows the alert and returns at once; nobody is told the answer.
void corvane_interface_compat_alert_dialog_show(CorvaneInterfaceCompatAlertDialog* self, GtkWindow* parent);
// Shows the alert; the callback runs on the main loop once it is answered. While it is shown, it
// follows later changes of the message, the detail and the buttons' labels (a question whose matter
// changed meanwhile says so; the number of buttons stays as shown).
void corvane_interface_compat_alert_dialog_choose(CorvaneInterfaceCompatAlertDialog* self, GtkWindow* parent,
                                                  GCancellable* cancellable, GAsyncReadyCallback callback,
                                                  gpointer user_data);
// The index of the chosen button; -1 with an error when dismissed without a cancel button,
// cancelled or failed.
gint corvane_interface_compat_alert_dialog_choose_finish(CorvaneInterfaceCompatAlertDialog* self,
                                                         GAsyncResult* result, GError** error);

// The message and the detail that the alert shown in `window` was given (its heading and body may
// show them otherwise); NULL for a window that shows no alert of ours.
const gchar* corvane_interface_compat_alert_dialog_window_message(GtkWindow* window);
const gchar* corvane_interface_compat_alert_dialog_window_detail(GtkWindow* window);

G_END_DECLS
