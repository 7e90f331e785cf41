#pragma once

#include "Interface/Shell/app_constant_type.hpp"

G_BEGIN_DECLS

// Holder of named constants of the application; no instance is ever needed.
#define CORVANE_INTERFACE_TYPE_APP_PATHS (corvane_interface_app_paths_get_type())
CORVANE_DECLARE_APP_CONSTANT_TYPE(AppPaths, app_paths)

G_END_DECLS
