#pragma once

#include "Interface/Actions/actions_base.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_ACTIONS_TYPE_HOME_VIEW_ACTIONS (corvane_interface_actions_home_view_actions_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceActionsHomeViewActions, corvane_interface_actions_home_view_actions, CORVANE_INTERFACE_ACTIONS, HOME_VIEW_ACTIONS, CorvaneInterfaceActionsActionsBase)

// The "guide" action group ("User guide view"): documentation, the web site and the issue tracker,
// opened with the desktop's default application.
CorvaneInterfaceActionsHomeViewActions* corvane_interface_actions_home_view_actions_new(void);

G_END_DECLS

#ifdef __cplusplus
#include <string>
namespace corvane::guide {
// The address "website" opens for a version, an operating-system id and a message locale (cut at
// its first "."); each value is escaped for the query.
std::string website_url(const char* version, const char* os_id, const char* locale);
// The new-issue page for the user's languages: the second tracker when one starts with "zh_".
std::string issue_url(const char* const* languages);
// The web site's home page for the user's languages: its "/zh/" page when one starts with "zh_".
std::string website_home(const char* const* languages);
}  // namespace corvane::guide
#endif
