#pragma once

#include "Interface/Editor/code_view.hpp"
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_COMMENT_PAGE (corvane_interface_objects_comment_page_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsCommentPage, corvane_interface_objects_comment_page, CORVANE_INTERFACE_OBJECTS,
                     COMMENT_PAGE, CorvaneInterfaceObjectsWorkPage)

// The editors' comment tab: an SQL editor holding the meta object's comment. Every edit makes the
// page dirty and emits "changed"; save stores the text without leading and trailing white space.
struct _CorvaneInterfaceObjectsCommentPage {
    CorvaneInterfaceObjectsWorkPage parent_instance;
    CorvaneInterfaceEditorCodeView* editor_comment;  // template child
};

CorvaneInterfaceObjectsCommentPage* corvane_interface_objects_comment_page_new(void);

G_END_DECLS
