/*
 * Declares a GObject type that carries the settings of a file dialog and runs it asynchronously to
 * open a file, save one or pick a folder. A caller creates the object, sets what it needs, then
 * starts one operation with a callback. When the callback runs, it passes the GAsyncResult to the
 * finish function of that same operation, which yields a GFile or an error.
 */
#pragma once

#include <gtk/gtk.h>

// Gives the functions C linkage, so a C++ source that defines them must include this header or its
// mangled names will not link.
G_BEGIN_DECLS

#define CORVANE_INTERFACE_COMPAT_TYPE_FILE_DIALOG (corvane_interface_compat_file_dialog_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceCompatFileDialog, corvane_interface_compat_file_dialog,
                     CORVANE_INTERFACE_COMPAT, FILE_DIALOG, GObject)

// Stand-in for GtkFileDialog (GTK 4.10) over GtkFileChooserNative. A dismissal by the user
// finishes with CORVANE_INTERFACE_COMPAT_DIALOG_ERROR_DISMISSED, any other fault with _FAILED.
CorvaneInterfaceCompatFileDialog* corvane_interface_compat_file_dialog_new(void);
// The const result is not the caller's to free or change.
const gchar* corvane_interface_compat_file_dialog_get_title(CorvaneInterfaceCompatFileDialog* self);
void corvane_interface_compat_file_dialog_set_title(CorvaneInterfaceCompatFileDialog* self, const gchar* title);
const gchar* corvane_interface_compat_file_dialog_get_accept_label(CorvaneInterfaceCompatFileDialog* self);
void corvane_interface_compat_file_dialog_set_accept_label(CorvaneInterfaceCompatFileDialog* self, const gchar* label);
gboolean corvane_interface_compat_file_dialog_get_modal(CorvaneInterfaceCompatFileDialog* self);
void corvane_interface_compat_file_dialog_set_modal(CorvaneInterfaceCompatFileDialog* self, gboolean modal);
// A GFile only names a location, so getting one here does not prove that the folder exists.
GFile* corvane_interface_compat_file_dialog_get_initial_folder(CorvaneInterfaceCompatFileDialog* self);
void corvane_interface_compat_file_dialog_set_initial_folder(CorvaneInterfaceCompatFileDialog* self, GFile* folder);
const gchar* corvane_interface_compat_file_dialog_get_initial_name(CorvaneInterfaceCompatFileDialog* self);
void corvane_interface_compat_file_dialog_set_initial_name(CorvaneInterfaceCompatFileDialog* self, const gchar* name);
// A list model of GtkFileFilter.
GListModel* corvane_interface_compat_file_dialog_get_filters(CorvaneInterfaceCompatFileDialog* self);
// The compiler accepts a list model of any item type here; a GListStore created for
// GTK_TYPE_FILE_FILTER fits.
void corvane_interface_compat_file_dialog_set_filters(CorvaneInterfaceCompatFileDialog* self, GListModel* filters);
GtkFileFilter* corvane_interface_compat_file_dialog_get_default_filter(CorvaneInterfaceCompatFileDialog* self);
void corvane_interface_compat_file_dialog_set_default_filter(CorvaneInterfaceCompatFileDialog* self,
                                                             GtkFileFilter* filter);

// One existing file; the finish returns a new GFile or NULL with an error.
void corvane_interface_compat_file_dialog_open(CorvaneInterfaceCompatFileDialog* self, GtkWindow* parent,
                                               GCancellable* cancellable, GAsyncReadyCallback callback,
                                               gpointer user_data);
// The caller owns the returned GFile and releases it with g_object_unref. Closing the dialog also
// gives NULL with an error, so check for the dismissed code before reporting a failure.
GFile* corvane_interface_compat_file_dialog_open_finish(CorvaneInterfaceCompatFileDialog* self, GAsyncResult* result,
                                                        GError** error);
// A file to write (existing or new).
void corvane_interface_compat_file_dialog_save(CorvaneInterfaceCompatFileDialog* self, GtkWindow* parent,
                                               GCancellable* cancellable, GAsyncReadyCallback callback,
                                               gpointer user_data);
// The result may name a file that does not exist yet; g_file_replace handles both cases.
GFile* corvane_interface_compat_file_dialog_save_finish(CorvaneInterfaceCompatFileDialog* self, GAsyncResult* result,
                                                        GError** error);
// An existing folder.
void corvane_interface_compat_file_dialog_select_folder(CorvaneInterfaceCompatFileDialog* self, GtkWindow* parent,
                                                        GCancellable* cancellable, GAsyncReadyCallback callback,
                                                        gpointer user_data);
// The three finish functions share one signature, so the compiler cannot catch a result handed to
// the wrong one.
GFile* corvane_interface_compat_file_dialog_select_folder_finish(CorvaneInterfaceCompatFileDialog* self,
                                                                 GAsyncResult* result, GError** error);

// New declarations belong above this line to keep C linkage.
G_END_DECLS
