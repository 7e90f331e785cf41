#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef enum {
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_ORIGINAL = 0,
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_INITIALIZED = 1,
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED = 2,
} CorvaneInterfaceAssistantsBasePagePageState;

#define CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_TYPE_PAGE_STATE (corvane_interface_assistants_base_page_page_state_get_type())
GType corvane_interface_assistants_base_page_page_state_get_type(void) G_GNUC_CONST;

#define CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE (corvane_interface_assistants_base_page_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceAssistantsBasePage, corvane_interface_assistants_base_page, CORVANE_INTERFACE_ASSISTANTS,
                         BASE_PAGE, GtkBox)

// One page of an assistant. `initialize` runs when the page is shown while its state is still
// ORIGINAL (it reads what earlier pages wrote); `completion` runs on Next once the page is COMPLETED
// and writes the page's keys into the assistant's options. A state never moves back. `refusal`
// (optional) is asked on Next before `completion`: a new text saying why the page cannot be left as
// it stands, or NULL when it can. `leave` (optional) runs when the assistant moves from the page to
// another (Next, after `completion`, or Back): work the page does for its own display stops there.
struct _CorvaneInterfaceAssistantsBasePageClass {
    GtkBoxClass parent_class;
    void (*initialize)(CorvaneInterfaceAssistantsBasePage* self);
    void (*completion)(CorvaneInterfaceAssistantsBasePage* self);
    gchar* (*refusal)(CorvaneInterfaceAssistantsBasePage* self);
    void (*leave)(CorvaneInterfaceAssistantsBasePage* self);
    gpointer padding[4];
};

void corvane_interface_assistants_base_page_initialize(CorvaneInterfaceAssistantsBasePage* self);
void corvane_interface_assistants_base_page_completion(CorvaneInterfaceAssistantsBasePage* self);
gchar* corvane_interface_assistants_base_page_refusal(CorvaneInterfaceAssistantsBasePage* self);
void corvane_interface_assistants_base_page_leave(CorvaneInterfaceAssistantsBasePage* self);
const gchar* corvane_interface_assistants_base_page_get_title(CorvaneInterfaceAssistantsBasePage* self);
gboolean corvane_interface_assistants_base_page_get_is_initialized(CorvaneInterfaceAssistantsBasePage* self);
gboolean corvane_interface_assistants_base_page_get_is_completed(CorvaneInterfaceAssistantsBasePage* self);

// For the pages themselves: the title (set once in the constructor) and the state.
void corvane_interface_assistants_base_page_set_title(CorvaneInterfaceAssistantsBasePage* self, const gchar* title);
CorvaneInterfaceAssistantsBasePagePageState corvane_interface_assistants_base_page_get_state(CorvaneInterfaceAssistantsBasePage* self);
// Moves the state forward; a state before the current one is ignored (states never move back).
void corvane_interface_assistants_base_page_set_state(CorvaneInterfaceAssistantsBasePage* self,
                                                      CorvaneInterfaceAssistantsBasePagePageState state);

G_END_DECLS
