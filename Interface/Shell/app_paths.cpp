/*
 * Generates the reference-counted AppPaths holder type from the shared macro.
 */
#include "Interface/Shell/app_paths.hpp"

CORVANE_DEFINE_APP_CONSTANT_TYPE(AppPaths, app_paths)
