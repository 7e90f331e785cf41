/*
 * Builds the list of constructors from which the built-in action groups are made. Each entry is a
 * small lambda that calls one group's constructor and casts the result to the common base class,
 * so a caller can create the groups in one loop without knowing their concrete types. Filling the
 * list creates no group: that happens when an entry is called, and calling it again runs the
 * constructor again.
 */
#include "Interface/Actions/builtin_groups.hpp"

#include "Interface/Actions/application_actions.hpp"
#include "Interface/Model/canvas_actions.hpp"
#include "Interface/Actions/content_actions.hpp"
#include "Interface/Actions/database_actions.hpp"
#include "Interface/Actions/data_grid_actions.hpp"
#include "Interface/Model/diagram_actions.hpp"
#include "Interface/Actions/explorer_actions.hpp"
#include "Interface/Actions/home_view_actions.hpp"
#include "Interface/Actions/history_actions.hpp"
#include "Interface/Actions/index_actions.hpp"
#include "Interface/Actions/query_actions.hpp"
#include "Interface/Actions/repository_actions.hpp"
#include "Interface/Actions/role_actions.hpp"
#include "Interface/Actions/routine_actions.hpp"
#include "Interface/Actions/schema_actions.hpp"
#include "Interface/Actions/search_actions.hpp"
#include "Interface/Actions/snippet_actions.hpp"
#include "Interface/Actions/sql_view_actions.hpp"
#include "Interface/Actions/starter_actions.hpp"
#include "Interface/Actions/table_actions.hpp"
#include "Interface/Actions/tool_actions.hpp"
#include "Interface/Actions/trigger_actions.hpp"
#include "Interface/Actions/user_actions.hpp"
#include "Interface/Actions/workbench_actions.hpp"
#include "Interface/Actions/workspace_actions.hpp"

namespace corvane::shell {
// Hands out a reference to the one list shared by the whole program, so callers neither copy nor
// free it. The const type keeps them from adding or reordering entries.
const std::vector<GroupConstructor>& builtin_group_constructors() {
    // Being a local static, the list is filled on the first call, once even with several threads,
    // and does not depend on the start-up order of other source files. The lambdas capture
    // nothing, which is what lets them convert to the plain function pointer GroupConstructor. The
    // cast is needed because the constructors return different pointer types. A new group needs
    // its header included above and a line here, and its position decides when it is created:
    // all[0]() gives the application group, all[24]() the workspace group.
    static const std::vector<GroupConstructor> all = {
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_application_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_model_canvas_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_content_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_database_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_data_grid_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_model_diagram_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_explorer_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_home_view_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_history_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_index_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_query_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_repository_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_role_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_routine_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_schema_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_search_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_snippet_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_sql_view_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_starter_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_table_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_tool_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_trigger_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_user_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_workbench_actions_new()); },
        []() { return CORVANE_INTERFACE_ACTIONS_ACTIONS_BASE(corvane_interface_actions_workspace_actions_new()); }
    };
    return all;
}
}  // namespace corvane::shell
