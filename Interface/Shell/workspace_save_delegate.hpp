#pragma once

#include <libpanel.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_TYPE_WORKSPACE_SAVE_DELEGATE (corvane_interface_workspace_save_delegate_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceWorkspaceSaveDelegate, corvane_interface_workspace_save_delegate,
                     CORVANE_INTERFACE, WORKSPACE_SAVE_DELEGATE, PanelSaveDelegate)

// The save delegate of a workspace page: saving it runs the page's own save (its file dialog and its
// name prompt included) and finishes with what became of it, so that a page closes only after a save
// that succeeded. A save the page refused (and said why) or whose dialog was cancelled ends as
// G_IO_ERROR_CANCELLED, which the toolkit's close question takes quietly. Property "widget" (PanelWidget, read-only): the page, not referenced. Title and
// icon name are the page's at construction.
PanelSaveDelegate* corvane_interface_workspace_save_delegate_new(PanelWidget* widget);
PanelWidget* corvane_interface_workspace_save_delegate_get_widget(CorvaneInterfaceWorkspaceSaveDelegate* self);

G_END_DECLS

#ifdef __cplusplus
#include <functional>
#include <vector>
#include "Common/ref.hpp"

namespace corvane::workspace {

// The one road of saving pages, for a page's close, a workspace's close and the program's quit.
// Saves `page` (a workspace page) and waits for its answer: `done` gets NULL when the page is saved,
// or the reason it is not (G_IO_ERROR_CANCELLED for a cancelled file dialog or name prompt, which
// needs no message; any other failure the page has shown already).
void save_page(GtkWidget* page, std::function<void(const GError*)> done);
// Saves the modified pages among `pages` one after another, in order, and stops at the first that is
// not saved: `done` gets true when every one of them is saved.
void save_pages(std::vector<Ref<GtkWidget>> pages, std::function<void(bool)> done);

}  // namespace corvane::workspace
#endif
