/* The host program: gets the application singleton, tells it its home folder and runs it. */
#include <gio/gio.h>
#include "Interface/Shell/kapplication.hpp"

int main(int argc, char** argv) {
    /* The library keeps the application object for the whole process. */
    CorvaneInterfaceKApplication* app = corvane_interface_kapplication_get_singleton();
    gchar* exe = g_file_read_link("/proc/self/exe", NULL);
    gchar* home = exe ? g_path_get_dirname(exe) : g_get_current_dir();
    corvane_interface_kapplication_set_app_home(app, home);
    int status = g_application_run(G_APPLICATION(app), argc, argv);
    g_free(home);
    g_free(exe);
    return status;
}
