#pragma once

#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_PREVIEW_PAGE (corvane_interface_objects_preview_page_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsPreviewPage, corvane_interface_objects_preview_page, CORVANE_INTERFACE_OBJECTS,
                     PREVIEW_PAGE, CorvaneInterfaceObjectsWorkPage)

// The editors' SQL preview tab: an SQL editor with the user's editor settings showing the statements
// an editor generated. Nothing typed there is read back, and it never makes the page dirty.
CorvaneInterfaceObjectsPreviewPage* corvane_interface_objects_preview_page_new(void);
// Replaces the whole text of the preview (not NULL).
void corvane_interface_objects_preview_page_update(CorvaneInterfaceObjectsPreviewPage* self, const gchar* text);

G_END_DECLS
