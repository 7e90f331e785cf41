/*
 * Picks the vendor's classes for the role editor and the user editor: one function per editor
 * makes the object that writes the SQL, another fills the notebook with the editor's pages. The
 * vendor name alone decides, and PostgreSQL is the only one known. Both factories are defined here
 * side by side and hold no state, so their functions take no instance and can be called in either
 * order.
 */
#include "Interface/Objects/Role/role_factory.hpp"

#include <glib/gi18n-lib.h>
#include <string>
#include "Interface/Objects/Role/PostgreSQL/role_actions_postgre_sql.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_privilege_postgre_sql.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_relation_postgre_sql.hpp"
#include "Interface/Objects/User/PostgreSQL/user_actions_postgre_sql.hpp"
#include "Interface/Objects/User/PostgreSQL/user_information_postgre_sql.hpp"
#include "Interface/Objects/User/PostgreSQL/user_privilege_postgre_sql.hpp"
#include "Interface/Objects/User/PostgreSQL/user_relation_postgre_sql.hpp"
#include "Interface/Objects/User/user_factory.hpp"
#include "Interface/Objects/editor_cycle.hpp"

// Only the parent, which must stay the first member because GObject casts between the two.
struct _CorvaneInterfaceObjectsRoleFactory {
    GObject parent_instance;
};
struct _CorvaneInterfaceObjectsUserFactory {
    GObject parent_instance;
};
// The macro declares the class_init and init functions below and refers to them, so they have to
// exist although they do nothing.
G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsRoleFactory, corvane_interface_objects_role_factory, G_TYPE_OBJECT)
G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsUserFactory, corvane_interface_objects_user_factory, G_TYPE_OBJECT)
static void corvane_interface_objects_role_factory_class_init(CorvaneInterfaceObjectsRoleFactoryClass*) {}
static void corvane_interface_objects_role_factory_init(CorvaneInterfaceObjectsRoleFactory*) {}
static void corvane_interface_objects_user_factory_class_init(CorvaneInterfaceObjectsUserFactoryClass*) {}
static void corvane_interface_objects_user_factory_init(CorvaneInterfaceObjectsUserFactory*) {}

// The NULL check must precede the comparison, since building a std::string from NULL is undefined.
// The match is exact and case-sensitive: "PostgreSQL" gives a maker, "postgresql" gives nullptr,
// with no warning logged, so callers must be ready for NULL.
CorvaneInterfaceObjectsIRoleActions* corvane_interface_objects_role_factory_build_action(const gchar* vendor) {
    g_return_val_if_fail(vendor != NULL, nullptr);
    if (std::string(vendor) != "PostgreSQL") return nullptr;
    return CORVANE_INTERFACE_OBJECTS_IROLE_ACTIONS(corvane_interface_objects_role_actions_postgre_sql_new());
}

void corvane_interface_objects_role_factory_build_pages(GtkNotebook* books, const gchar* vendor, const gchar* kind) {
    g_return_if_fail(books != NULL);
    g_return_if_fail(vendor != NULL);
    g_return_if_fail(kind != NULL);
    if (std::string(vendor) == "PostgreSQL") {
        // The positions 0, 1 and 2 follow the order of insertion, so a page added in between means
        // renumbering those after it. Titles go through gettext when the pages are built, using
        // the domain that GETTEXT_PACKAGE names, which gi18n-lib.h needs defined before it is
        // included.
        corvane::ui::editor::insert_page(books, GTK_WIDGET(corvane_interface_objects_role_information_postgre_sql_new()), 0, _("Role"),
                                         "corvane-object-user");
        corvane::ui::editor::insert_page(books, GTK_WIDGET(corvane_interface_objects_role_relation_postgre_sql_new()), 1, _("Relation"),
                                         "corvane-object-role");
        corvane::ui::editor::insert_page(books, GTK_WIDGET(corvane_interface_objects_role_privilege_postgre_sql_new()), 2, _("Privilege"),
                                         "corvane-object-privilege");
    }
    // Runs for an unknown vendor too, when no page was added above.
    corvane::ui::editor::show_first_tab(books);
}

// Same rule as for roles, but the result implements the user interface, so the two makers are not
// interchangeable for callers.
CorvaneInterfaceObjectsIUserActions* corvane_interface_objects_user_factory_build_action(const gchar* vendor) {
    g_return_val_if_fail(vendor != NULL, nullptr);
    if (std::string(vendor) != "PostgreSQL") return nullptr;
    return CORVANE_INTERFACE_OBJECTS_IUSER_ACTIONS(corvane_interface_objects_user_actions_postgre_sql_new());
}

// All three arguments must be non-NULL, otherwise the function returns before touching the
// notebook.
void corvane_interface_objects_user_factory_build_pages(GtkNotebook* books, const gchar* vendor, const gchar* kind) {
    g_return_if_fail(books != NULL);
    g_return_if_fail(vendor != NULL);
    g_return_if_fail(kind != NULL);
    if (std::string(vendor) == "PostgreSQL") {
        // These are the user editor's own page classes, not the role pages reused, so a change to
        // a role page's entry above does not carry over to this list. A vendor added to one editor
        // likewise has to be added to the other, and to the matching build_action.
        corvane::ui::editor::insert_page(books, GTK_WIDGET(corvane_interface_objects_user_information_postgre_sql_new()), 0, _("General"),
                                         "corvane-object-user");
        corvane::ui::editor::insert_page(books, GTK_WIDGET(corvane_interface_objects_user_relation_postgre_sql_new()), 1, _("Relation"),
                                         "system-users-symbolic");
        corvane::ui::editor::insert_page(books, GTK_WIDGET(corvane_interface_objects_user_privilege_postgre_sql_new()), 2, _("Privilege"),
                                         "corvane-object-privilege");
    }
    corvane::ui::editor::show_first_tab(books);
}
