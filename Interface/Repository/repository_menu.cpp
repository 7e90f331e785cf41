/*
 * Chooses the context menu for an object in the repository tree. The initialize call loads one UI
 * resource for a vendor and keeps its menu models in a fixed array; it has to come before
 * update_menu_with_object, which maps an object's kind to a slot and puts that model on the given
 * popover. An object and the folder that groups such objects can share a kind, so the mapping also
 * depends on whether the item is a folder.
 */
#include "Interface/Repository/repository_menu.hpp"

#include <array>
#include <string>
#include "Brennic/Meta/meta_classify.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Shell/shell_services.hpp"

namespace {
// The builder ids, in the order of the held menus.
enum Slot { DATABASE, SCHEMA, TABLE, VIEW, CONTAINER_DEFAULT, CONTAINER_TABLE, CONTAINER_VIEW, N_SLOTS };
// Slot values index this table and the menus array alike, so the ids must stay in the order of the
// enum. A new slot goes before N_SLOTS, with its id at the same position.
constexpr std::array<const char*, N_SLOTS> kIds = {"menu_database", "menu_schema", "menu_table", "menu_view",
                                                   "menu_container_default", "menu_container_table", "menu_container_view"};
}  // namespace

struct _CorvaneInterfaceRepositoryRepositoryMenu {
    GObject parent_instance;
};

struct CorvaneInterfaceRepositoryRepositoryMenuPrivate {
    // Each entry holds its own reference, or null when the resource has no menu under that id.
    std::array<corvane::Ref<GMenuModel>, N_SLOTS> menus;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceRepositoryRepositoryMenu, corvane_interface_repository_repository_menu, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceRepositoryRepositoryMenu, corvane_interface_repository_repository_menu)

static void finalize(GObject* obj) {
    // Destroying the private struct runs the array's destructor, which releases the held menus.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_REPOSITORY_REPOSITORY_MENU(obj)));
    G_OBJECT_CLASS(corvane_interface_repository_repository_menu_parent_class)->finalize(obj);
}

static void corvane_interface_repository_repository_menu_class_init(CorvaneInterfaceRepositoryRepositoryMenuClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_repository_repository_menu_init(CorvaneInterfaceRepositoryRepositoryMenu* self) {
    corvane::priv_construct(priv(self));
}

CorvaneInterfaceRepositoryRepositoryMenu* corvane_interface_repository_repository_menu_new(void) {
    return CORVANE_INTERFACE_REPOSITORY_REPOSITORY_MENU(g_object_new(CORVANE_INTERFACE_REPOSITORY_TYPE_REPOSITORY_MENU, nullptr));
}

void corvane_interface_repository_repository_menu_initialize(CorvaneInterfaceRepositoryRepositoryMenu* self, const gchar* vendor) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(vendor != NULL);
    // The vendor text goes into the path unchanged, so its spelling and case must match the
    // resource name: "abc" looks for menu_abc.ui.
    std::string path = std::string("/org/gnome/Corvane/gtk/Repository/menu_") + vendor + ".ui";
    auto builder = corvane::adopt(gtk_builder_new());
    GError* error = nullptr;
    // A resource that cannot be loaded ends the program: g_error aborts after logging, so the loop
    // below runs only with a loaded builder. The application's own log is written first for that
    // reason.
    if (!gtk_builder_add_from_resource(builder.get(), path.c_str(), &error)) {
        corvane::shell::log_error("%s:%d: Unable to load file: %s", CORVANE_FILE_NAME, __LINE__, error->message);
        g_error("%s:%d: Unable to load file: %s", CORVANE_FILE_NAME, __LINE__, error->message);
    }
    auto* p = priv(self);
    for (size_t i = 0; i < N_SLOTS; i++) {
        // The builder only lends the object, and it is released when this function returns, so
        // each menu is retained to outlive it. An id that is absent or names something other than
        // a menu model leaves its slot null.
        GObject* menu = gtk_builder_get_object(builder.get(), kIds[i]);
        p->menus[i] = corvane::retain(G_IS_MENU_MODEL(menu) ? G_MENU_MODEL(menu) : nullptr);
    }
}

void corvane_interface_repository_repository_menu_update_menu_with_object(CorvaneInterfaceRepositoryRepositoryMenu* self,
                                                                          GtkPopoverMenu* contextmenu,
                                                                          CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(contextmenu != NULL);
    g_return_if_fail(object != NULL);
    // A folder is classified by the kind it groups, any other object by its own character. A table
    // thus gets TABLE, and the folder of tables CONTAINER_TABLE.
    bool folder = CORVANE_BRENNIC_META_MODEL_IS_META_CLASSIFY(object);
    auto kind = folder ? corvane_brennic_meta_model_meta_classify_get_kind(CORVANE_BRENNIC_META_MODEL_META_CLASSIFY(object))
                       : corvane_brennic_meta_model_meta_object_character(object);
    // Kinds without a case below, such as functions and procedures, keep this slot, both for the
    // objects and for their folders.
    Slot slot = CONTAINER_DEFAULT;
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE: slot = DATABASE; break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA: slot = SCHEMA; break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE: slot = folder ? CONTAINER_TABLE : TABLE; break;
    case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW: slot = folder ? CONTAINER_VIEW : VIEW; break;
    default: break;
    }
    // The popover takes its own reference to the model. A null slot leaves the popover without a
    // model, so it has no entries to show.
    gtk_popover_menu_set_menu_model(contextmenu, priv(self)->menus[slot].get());
}
