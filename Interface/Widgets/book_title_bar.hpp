#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// The tab header of a notebook page: an icon, a label and a close button that removes the page.
// When the page is a worksheet the header follows its unsaved state ("document-dirty" /
// "document-normal" style classes).
#define CORVANE_INTERFACE_WIDGETS_TYPE_BOOK_TITLE_BAR (corvane_interface_widgets_book_title_bar_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWidgetsBookTitleBar, corvane_interface_widgets_book_title_bar,
                     CORVANE_INTERFACE_WIDGETS, BOOK_TITLE_BAR, GtkBox)

CorvaneInterfaceWidgetsBookTitleBar* corvane_interface_widgets_book_title_bar_new(GtkNotebook* book, GtkWidget* view,
                                                                                  const gchar* icon,
                                                                                  const gchar* text);

const gchar* corvane_interface_widgets_book_title_bar_get_text(CorvaneInterfaceWidgetsBookTitleBar* self);
void corvane_interface_widgets_book_title_bar_set_text(CorvaneInterfaceWidgetsBookTitleBar* self, const gchar* value);
gboolean corvane_interface_widgets_book_title_bar_get_can_close(CorvaneInterfaceWidgetsBookTitleBar* self);
void corvane_interface_widgets_book_title_bar_set_can_close(CorvaneInterfaceWidgetsBookTitleBar* self, gboolean value);

G_END_DECLS
