#include "Interface/Actions/snippet_actions.hpp"

#include <glib/gi18n-lib.h>
#include "Interface/shell_services.hpp"

// Stand-in until the views of this group exist: the group is registered under its name with its
// title and description, so menus and shortcuts resolve.
struct _CorvaneInterfaceActionsSnippetActions {
    CorvaneInterfaceActionsActionsBase parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceActionsSnippetActions, corvane_interface_actions_snippet_actions, CORVANE_INTERFACE_ACTIONS_TYPE_ACTIONS_BASE)

namespace {
// The actions of this group that other parts of the program already name (menus, the shortcut
// seed). They stay disabled until the views they drive exist.
const GActionEntry entries[] = {
    {"append", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"update", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"delete", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}}
};
}  // namespace

static void corvane_interface_actions_snippet_actions_class_init(CorvaneInterfaceActionsSnippetActionsClass*) {}

static void corvane_interface_actions_snippet_actions_init(CorvaneInterfaceActionsSnippetActions* self) {
    auto* base = CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(self);
    corvane_interface_actions_actions_base_setup(base, "snippet", _("Snippet pane"), _("Snippet pane actions"), entries, G_N_ELEMENTS(entries));
    corvane::shell::disable_all_actions(base);
}

CorvaneInterfaceActionsSnippetActions* corvane_interface_actions_snippet_actions_new(void) {
    return CORVANE_INTERFACE_ACTIONS_SNIPPET_ACTIONS(corvane_interface_actions_actions_base_construct(CORVANE_INTERFACE_ACTIONS_TYPE_SNIPPET_ACTIONS));
}
