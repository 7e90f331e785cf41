// The object tree's menus: the model picked per kind of object, and what each vendor's menus hold.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <cstring>
#include <initializer_list>
#include "Brennic/Meta/meta_classify.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_database.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Common/ref.hpp"
#include "Interface/Repository/repository_menu.hpp"

using namespace corvane;

namespace {

// Each concrete constructor result is cast to the common base type, so that databases, tables,
// columns and folders all fit the same case tables and the same `menu_for` parameter.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Menu = CorvaneInterfaceRepositoryRepositoryMenu;
using MetaObject = CorvaneBrennicMetaModelMetaObject;

// A menu as text: sections separated by " | ", items "label:action" joined by ", ", a submenu
// "label[...]" with its own sections.
std::string describe(GMenuModel* menu);

// Flattens one section into text and recurses through `describe` for submenus, which is why that
// function is declared ahead of this one. An item labelled "Open" with the action
// "repository.open" comes out as "Open:open".
std::string describe_section(GMenuModel* section) {
    std::string out;
    for (int i = 0; i < g_menu_model_get_n_items(section); i++) {
        if (!out.empty()) out += ", ";
        // Starts as null because the lookup leaves it untouched when the attribute is missing. A
        // string that is found belongs to the caller, hence the `g_free`, which accepts null as
        // well.
        gchar* label = nullptr;
        g_menu_model_get_item_attribute(section, i, G_MENU_ATTRIBUTE_LABEL, "s", &label);
        out += label ? label : "";
        g_free(label);
        // The link comes back as a new reference or null, and `adopt` takes that reference over.
        // An item with a submenu is finished here, so an action on it would not show in the text.
        if (auto sub = adopt(g_menu_model_get_item_link(section, i, G_MENU_LINK_SUBMENU))) {
            out += "[" + describe(sub.get()) + "]";
            continue;
        }
        gchar* action = nullptr;
        g_menu_model_get_item_attribute(section, i, G_MENU_ATTRIBUTE_ACTION, "s", &action);
        // Drops the eleven characters of "repository." without comparing them, so the action has
        // to carry that prefix. An item with neither submenu nor action ends in a bare colon.
        out += std::string(":") + (action ? action + strlen("repository.") : "");
        g_free(action);
    }
    return out;
}

// Expects the top level of a menu, and of a submenu, to consist of sections. Any other item is
// written as "?", which makes the comparison with the expected text fail visibly.
std::string describe(GMenuModel* menu) {
    std::string out;
    for (int i = 0; i < g_menu_model_get_n_items(menu); i++) {
        auto section = adopt(g_menu_model_get_item_link(menu, i, G_MENU_LINK_SECTION));
        if (!out.empty()) out += " | ";
        out += section ? describe_section(section.get()) : "?";
    }
    return out;
}

// The menu the holder gives the popover for `object`.
std::string menu_for(Menu* menu, CorvaneBrennicMetaModelMetaObject* object) {
    // A new widget has a floating reference and no parent here; sinking it makes this function the
    // owner until the unref below. It starts without a model, so "(none)" means that the update
    // left it without one.
    GtkWidget* popover = g_object_ref_sink(gtk_popover_menu_new_from_model(nullptr));
    corvane_interface_repository_repository_menu_update_menu_with_object(menu, GTK_POPOVER_MENU(popover), object);
    // The popover keeps ownership of the model, so the text has to be built before the popover is
    // released.
    GMenuModel* model = gtk_popover_menu_get_menu_model(GTK_POPOVER_MENU(popover));
    std::string out = model ? describe(model) : "(none)";
    g_object_unref(popover);
    return out;
}

// Builds a folder without children. Every kind gets the same name "F", so differing menus can only
// come from `kind`, not from the label.
Ref<CorvaneBrennicMetaModelMetaObject> folder(CorvaneProvidersContractsDBObject kind) {
    return adopt(MO(corvane_brennic_meta_model_meta_classify_new_with_array(kind, "d", "s", "F", nullptr, 0)));
}

// Joins the pieces of a menu text.
[[gnu::noinline]] std::string cat(std::initializer_list<const char*> parts) {
    std::string out;
    for (const char* part : parts) out.append(part);
    return out;
}

// In both submenus the two items sit inside one section. Placed directly in the submenu they would
// read as "? | ?".
const char* kDump = "Dump SQL file[Structure and Data:dump_all, Structure only:dump_structure]";
const char* kCopy = "Copy names[Short name:copy_short_name, Full name:copy_full_name]";

// The PostgreSQL menus, each as the user reads it.
const std::string kPgDatabase = cat({"Open:open, Query:query | New:append, Edit:edit, Rename:rename, View source:source | ",
                                     "Truncate:truncate, Delete:delete | ", kDump, ", Execute SQL file:executor | Refresh:refresh"});
const std::string kPgSchema = "Open:open, Query:query | New:append, Edit:edit, View source:source | Rename:rename, Delete:delete | "
                              "Execute SQL file:executor | Refresh:refresh";
// Unlike the database and schema menus, this one and the view's have no Refresh section at the
// end.
const std::string kPgTable = cat({"Open:open, Query:query | New:append, Edit:edit, View source:source | ",
                                  "Truncate:truncate, Delete:delete, Rename:rename | ", kCopy, ", ", kDump, ", Execute SQL file:executor"});
const std::string kPgView = cat({"Open:open, Query:query | New:append, Edit:edit, View source:source | Delete:delete, Rename:rename | ",
                                 kCopy, ", ", kDump});
// Expected for a folder of functions, a single function and a column alike, kinds that have no
// menu text of their own here.
const std::string kPgDefault = "New:append | Refresh:refresh";
const std::string kPgTables = "Query:query | New:append | Execute SQL file:executor | Refresh:refresh";
const std::string kPgViews = "Query:query | New:append | Refresh:refresh";

}  // namespace

// One menu object serves all cases in turn, so each pick must depend on the object passed in and
// not on the one before it. The vendor has to be set through initialize before the first lookup.
TEST(RepositoryMenu, EachKindGetsItsMenu) {
    auto menu = adopt(corvane_interface_repository_repository_menu_new());
    corvane_interface_repository_repository_menu_initialize(menu.get(), "postgresql");
    auto column = adopt(MO(corvane_brennic_meta_model_meta_column_new()));
    // The case holds a reference of its own, since most objects are created inside the table and
    // nothing else would keep them alive until the loop runs.
    struct Case {
        const char* what;
        Ref<MetaObject> object;
        std::string expected;
    };
    const Case cases[] = {
        {"database", adopt(MO(corvane_brennic_meta_model_meta_database_new_with_name("d"))), kPgDatabase},
        {"schema", adopt(MO(corvane_brennic_meta_model_meta_schema_new_with_names("d", "s"))), kPgSchema},
        {"table", adopt(MO(corvane_brennic_meta_model_meta_table_new_with_names("d", "s", "t"))), kPgTable},
        {"view", adopt(MO(corvane_brennic_meta_model_meta_view_new_with_names("d", "s", "v"))), kPgView},
        {"tables folder", folder(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE), kPgTables},
        {"views folder", folder(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW), kPgViews},
        {"functions folder", folder(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION), kPgDefault},
        {"function", adopt(MO(corvane_brennic_meta_model_meta_function_new_with_names("d", "s", "f"))), kPgDefault},
        {"column", column, kPgDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(menu_for(menu.get(), c.object.get()), c.expected);
    }
}

TEST(RepositoryMenu, VendorsDifferWhereTheirProductsDo) {
    auto db = adopt(MO(corvane_brennic_meta_model_meta_database_new_with_name("d")));
    auto schema = adopt(MO(corvane_brennic_meta_model_meta_schema_new_with_names("d", "s")));
    auto table = adopt(MO(corvane_brennic_meta_model_meta_table_new_with_names("d", "s", "t")));
    auto tables = folder(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE);
    auto views = folder(CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW);
    // Differs from `kPgViews` only in the label: "New view" instead of "New", with the same append
    // action behind both.
    const std::string new_view = "Query:query | New view:append | Refresh:refresh";
    // The object is a plain pointer here because several rows share it; the locals above own the
    // objects and outlive the table.
    struct Case {
        const char* vendor;
        MetaObject* object;
        std::string expected;
    };
    // Rows that reuse a PostgreSQL constant state that the vendor's menu is identical to it. The
    // others spell out the difference: the odbc table menu, for example, is `kPgTable` without
    // "Execute SQL file".
    const Case cases[] = {
        {"sqlserver", db.get(), kPgDatabase},
        {"sqlserver", views.get(), kPgViews},
        {"mysql", schema.get(), "Refresh:refresh"},
        {"mariadb", schema.get(), "Refresh:refresh"},
        {"mysql", views.get(), new_view},
        {"mariadb", table.get(), kPgTable},
        {"sqlite", db.get(), cat({"Open:open, Query:query | Attach database:attach | ", kDump, ", Execute SQL file:executor | Refresh:refresh"})},
        {"sqlite", schema.get(), "Open:open, Query:query | Detach database:detach, Execute SQL file:executor | Refresh:refresh"},
        {"sqlite", views.get(), new_view},
        {"odbc", db.get(), cat({"Open:open, Query:query | ", kDump, " | Refresh:refresh"})},
        {"odbc", schema.get(), "Open:open, Query:query | Refresh:refresh"},
        {"odbc", table.get(), cat({"Open:open, Query:query | New:append, Edit:edit, View source:source | ",
                                   "Truncate:truncate, Delete:delete, Rename:rename | ", kCopy, ", ", kDump})},
        {"odbc", tables.get(), "Query:query | New:append | Refresh:refresh"},
        {"odbc", views.get(), new_view},
    };
    for (const auto& c : cases) {
        // Both folders have the same type name, so for a vendor with two folder rows, such as
        // odbc, the expected text is what tells the failing one apart.
        SCOPED_TRACE(std::string(c.vendor) + " " + G_OBJECT_TYPE_NAME(c.object));
        // A fresh menu for each row keeps one vendor's models from reaching the next; initializing
        // the same object again is tested separately below.
        auto menu = adopt(corvane_interface_repository_repository_menu_new());
        corvane_interface_repository_repository_menu_initialize(menu.get(), c.vendor);
        EXPECT_EQ(menu_for(menu.get(), c.object), c.expected);
    }
}

// The schema is a good probe because its PostgreSQL and MySQL menus differ widely. The first check
// proves that the PostgreSQL models were in place, so the short text afterwards shows a
// replacement, with nothing left over or appended.
TEST(RepositoryMenu, ASecondInitializeReplacesTheMenus) {
    auto menu = adopt(corvane_interface_repository_repository_menu_new());
    auto schema = adopt(MO(corvane_brennic_meta_model_meta_schema_new_with_names("d", "s")));
    corvane_interface_repository_repository_menu_initialize(menu.get(), "postgresql");
    EXPECT_EQ(menu_for(menu.get(), schema.get()), kPgSchema);
    corvane_interface_repository_repository_menu_initialize(menu.get(), "mysql");
    EXPECT_EQ(menu_for(menu.get(), schema.get()), "Refresh:refresh");
}
