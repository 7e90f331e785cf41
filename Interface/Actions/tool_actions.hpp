#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_TOOL_ACTIONS (corvane_interface_actions_tool_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsToolActions, corvane_interface_actions_tool_actions, CORVANE_INTERFACE_ACTIONS, TOOL_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "tools" action group ("Tools view").
CorvaneInterfaceActionsToolActions* corvane_interface_actions_tool_actions_new(void);

G_END_DECLS

#ifdef __cplusplus
typedef struct _CorvaneInterfaceObjectsWorksheet CorvaneInterfaceObjectsWorksheet;
namespace corvane::tools {
// A tool started from a page (the tools page's tiles): while it lives, the "tools" actions work on
// the page's database instead of the one the object tree shows, through a session of their own on
// it (the object tree's selection still names the schema and table when it lies in that database).
// A page that names no database changes nothing. Main thread only.
class StartedFrom {
public:
    explicit StartedFrom(CorvaneInterfaceObjectsWorksheet* page);
    ~StartedFrom();
    StartedFrom(const StartedFrom&) = delete;
    StartedFrom& operator=(const StartedFrom&) = delete;

private:
    bool owner_ = false;
};
}  // namespace corvane::tools
#endif
