#pragma once

#include "Interface/Shell/app_constant_type.hpp"

G_BEGIN_DECLS

// Holder of named constants of the application; no instance is ever needed.
#define CORVANE_INTERFACE_TYPE_APP_MIME_EXTENSIONS (corvane_interface_app_mime_extensions_get_type())
CORVANE_DECLARE_APP_CONSTANT_TYPE(AppMimeExtensions, app_mime_extensions)

G_END_DECLS
