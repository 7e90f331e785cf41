#pragma once

#include <gtk/gtk.h>

#include "Interface/Objects/Model/canvas.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_MODEL_CLIPBOARD (corvane_interface_model_model_clipboard_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceModelModelClipboard, corvane_interface_model_model_clipboard, CORVANE_INTERFACE_MODEL,
                     MODEL_CLIPBOARD, GObject)

// The diagram's side of the system clipboard; all static. Node copies never leave the process:
// the clipboard carries the live list of the copied nodes, and the copies are made when pasting,
// so a paste shows the nodes as they are then.

// The canvas's focused nodes become the clipboard's content.
void corvane_interface_model_model_clipboard_copy_nodes(CorvaneInterfaceModelCanvas* canvas);
void corvane_interface_model_model_clipboard_copy_image(GdkPixbuf* pixbuf);
void corvane_interface_model_model_clipboard_copy_text(const gchar* text);
// TRUE when the clipboard offers nodes, an image or text.
gboolean corvane_interface_model_model_clipboard_node_pasteable(void);
// Reads the clipboard and pastes nodes, else an image, else text into the canvas.
void corvane_interface_model_model_clipboard_paste(CorvaneInterfaceModelCanvas* canvas);

G_END_DECLS
