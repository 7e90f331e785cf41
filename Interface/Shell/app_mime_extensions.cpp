/*
 * Generates the reference-counted AppMimeExtensions holder type from the shared macro.
 */
#include "Interface/Shell/app_mime_extensions.hpp"

CORVANE_DEFINE_APP_CONSTANT_TYPE(AppMimeExtensions, app_mime_extensions)
