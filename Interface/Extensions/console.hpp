#pragma once

#include <gio/gio.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_EXTENSIONS_TYPE_CONSOLE (corvane_interface_extensions_console_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceExtensionsConsole, corvane_interface_extensions_console,
                     CORVANE_INTERFACE_EXTENSIONS, CONSOLE, GObject)

// A hook object for applications without a window: signal "hook-applicain" (GApplication).
CorvaneInterfaceExtensionsConsole* corvane_interface_extensions_console_new(void);

G_END_DECLS
