#pragma once

#include "Interface/Shell/app_constant_type.hpp"

G_BEGIN_DECLS

// Holder of named constants of the application; no instance is ever needed.
#define CORVANE_INTERFACE_TYPE_APP_ICONS (corvane_interface_app_icons_get_type())
CORVANE_DECLARE_APP_CONSTANT_TYPE(AppIcons, app_icons)

// The icon name of each DBObject kind (0 to 45), indexed by the kind.
#define CORVANE_INTERFACE_APP_ICONS_DBOBJECTS_LENGTH 46
extern const gchar* const CORVANE_INTERFACE_APP_ICONS_DBOBJECTS[CORVANE_INTERFACE_APP_ICONS_DBOBJECTS_LENGTH];

G_END_DECLS
