/*
 * Generates the reference-counted AppCursors holder type from the shared macro.
 */
#include "Interface/Shell/app_cursors.hpp"

CORVANE_DEFINE_APP_CONSTANT_TYPE(AppCursors, app_cursors)
