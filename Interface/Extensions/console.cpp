/*
 * Registers a stateless GObject type whose one signal hands a GApplication to the handlers
 * connected to it.
 */
#include "Interface/Extensions/console.hpp"

struct _CorvaneInterfaceExtensionsConsole {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceExtensionsConsole, corvane_interface_extensions_console, G_TYPE_OBJECT)

static void corvane_interface_extensions_console_class_init(CorvaneInterfaceExtensionsConsoleClass* klass) {
    // Class offset 0 means there is no default handler, so an emission runs just the connected
    // handlers.
    g_signal_new("hook-applicain", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                 G_TYPE_NONE, 1, G_TYPE_APPLICATION);
}

static void corvane_interface_extensions_console_init(CorvaneInterfaceExtensionsConsole*) {}

CorvaneInterfaceExtensionsConsole* corvane_interface_extensions_console_new(void) {
    return CORVANE_INTERFACE_EXTENSIONS_CONSOLE(g_object_new(CORVANE_INTERFACE_EXTENSIONS_TYPE_CONSOLE, nullptr));
}
