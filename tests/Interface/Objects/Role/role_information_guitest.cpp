// The role and user information pages alone: how they read the attribute texts of a loaded role and
// what they write back.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <map>
#include <string>
#include "Brennic/Meta/meta_store.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"
#include "Interface/Objects/User/PostgreSQL/user_information_postgre_sql.hpp"

using namespace corvane;
namespace meta = corvane::brennic::meta;

namespace {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Page = CorvaneInterfaceObjectsWorkPage;

struct Shown {
    Page* page;
    GType type;
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    explicit Shown(Page* p) : page(p), type(G_OBJECT_TYPE(p)) {
        gtk_window_set_child(window, GTK_WIDGET(page));
        gtk_window_present(window);
    }
    ~Shown() { gtk_window_destroy(window); }
    template <typename T> T* w(const char* name) const { return reinterpret_cast<T*>(gtk_widget_get_template_child(GTK_WIDGET(page), type, name)); }
    bool on(const char* name) const { return gtk_switch_get_active(w<GtkSwitch>(name)); }
    bool login() const { return adw_expander_row_get_enable_expansion(w<AdwExpanderRow>("expander_login_detail")); }
    void load(CorvaneBrennicMetaModelMetaObject* object) { corvane_interface_objects_work_page_load(page, object); }
    std::map<std::string, std::string> save(CorvaneBrennicMetaModelMetaObject* object) {
        corvane_interface_objects_work_page_save(page, object);
        std::map<std::string, std::string> out;
        GeeHashMap* a = corvane_brennic_meta_model_meta_object_get_attributes(object);
        for (const char* k : {"LOGIN", "SUPER_USER", "CREATE_ROLE", "CREATE_DATABASE", "INHERIT", "BYPASS", "REPLICATION", "CONNECTION_LIMIT",
                              "VALID_UNTIL", "COMMENT"})
            out[k] = meta::map_get(a, k);
        out["name"] = corvane_brennic_meta_model_meta_object_get_name(object);
        return out;
    }
};

Ref<CorvaneBrennicMetaModelMetaRole> role_with(const std::string& name, const std::map<std::string, std::string>& attrs) {
    auto r = adopt(corvane_brennic_meta_model_meta_role_new_with_names("d", "", name.c_str(), ""));
    for (auto& [k, v] : attrs) meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(r.get())), k.c_str(), v.c_str());
    return r;
}

}  // namespace

TEST(RoleInformation, ReadsFlagsAsTheRolePageDoes) {
    Shown s(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_role_information_postgre_sql_new()));
    // LOGIN is on only for "true" exactly; the switches take "true" in any case.
    s.load(MO(role_with("r", {{"LOGIN", "TRUE"}, {"SUPER_USER", "TRUE"}, {"INHERIT", "1"}}).get()));
    EXPECT_FALSE(s.login());
    EXPECT_TRUE(s.on("switch_role_super"));
    EXPECT_FALSE(s.on("switch_role_inherit"));
    EXPECT_EQ(std::string(gtk_editable_get_text(GTK_EDITABLE(s.w<GtkEntry>("entry_role_id")))), "0");
    EXPECT_EQ(std::string(gtk_editable_get_text(GTK_EDITABLE(s.w<GtkEntry>("entry_role_limit")))), "-1");
    EXPECT_FALSE(corvane_interface_objects_work_page_get_dirty(s.page));
    // A name typed with blanks is saved without them; a loaded expiry that does not parse is kept.
    gtk_editable_set_text(GTK_EDITABLE(s.w<GtkEntry>("entry_role_name")), "  spaced  ");
    EXPECT_TRUE(corvane_interface_objects_work_page_get_dirty(s.page));
    auto out = adopt(corvane_brennic_meta_model_meta_role_new());
    auto saved = s.save(MO(out.get()));
    EXPECT_EQ(saved["name"], "spaced");
    EXPECT_EQ(saved["LOGIN"], "false");
    EXPECT_EQ(saved["SUPER_USER"], "true");
    EXPECT_EQ(saved["CONNECTION_LIMIT"], "-1");
    s.load(MO(role_with("r", {{"VALID_UNTIL", "next year"}}).get()));
    EXPECT_EQ(s.save(MO(out.get()))["VALID_UNTIL"], "next year");
}

TEST(UserInformation, ReadsNumbersAsOnAndANewPageSavesItsDefaults) {
    Shown s(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_user_information_postgre_sql_new()));
    // Never loaded: logs in, every switch off, no limit.
    auto fresh = adopt(corvane_brennic_meta_model_meta_user_new());
    auto saved = s.save(MO(fresh.get()));
    EXPECT_EQ(saved["LOGIN"], "true");
    for (const char* k : {"SUPER_USER", "CREATE_ROLE", "CREATE_DATABASE", "INHERIT", "BYPASS", "REPLICATION"}) EXPECT_EQ(saved[k], "false") << k;
    EXPECT_EQ(saved["CONNECTION_LIMIT"], "");
    // A leading number above 0, or "true" exactly, is on; "t" and "TRUE" are off.
    auto user = adopt(corvane_brennic_meta_model_meta_user_new_with_names("d", "", "u", "login"));
    GeeHashMap* a = corvane_brennic_meta_model_meta_object_get_attributes(MO(user.get()));
    meta::map_set(a, "LOGIN", "0");
    meta::map_set(a, "SUPER_USER", "1");
    meta::map_set(a, "CREATE_ROLE", "t");
    meta::map_set(a, "CREATE_DATABASE", "TRUE");
    meta::map_set(a, "INHERIT", " 2x");
    s.load(MO(user.get()));
    EXPECT_FALSE(s.login());
    EXPECT_TRUE(s.on("switch_role_super"));
    EXPECT_FALSE(s.on("switch_role_create_role"));
    EXPECT_FALSE(s.on("switch_role_create_database"));
    EXPECT_TRUE(s.on("switch_role_inherit"));
    EXPECT_EQ(std::string(gtk_editable_get_text(GTK_EDITABLE(s.w<GtkEntry>("entry_role_id")))), "");
    // A differing confirmation marks both entries and is reported to the editor.
    s.load(MO(role_with("u", {{"LOGIN", "true"}}).get()));
    gtk_editable_set_text(GTK_EDITABLE(s.w<GtkEntry>("entry_role_password")), "a");
    gtk_editable_set_text(GTK_EDITABLE(s.w<GtkEntry>("entry_role_password2")), "b");
    EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(s.w<GtkEntry>("entry_role_password")), "error"));
    EXPECT_TRUE(corvane_interface_objects_information_page_passwords_differ(s.page));
    gtk_editable_set_text(GTK_EDITABLE(s.w<GtkEntry>("entry_role_password2")), "a");
    EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(s.w<GtkEntry>("entry_role_password2")), "success"));
    EXPECT_FALSE(corvane_interface_objects_information_page_passwords_differ(s.page));
}

// The password entries of both pages hide what is typed behind a bullet (GTK's own choice of
// bullet for the font), never behind a letter or a digit.
TEST(RoleInformation, PasswordsShowBullets) {
    for (Page* page : {CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_role_information_postgre_sql_new()),
                       CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_user_information_postgre_sql_new())}) {
        Shown s(page);
        SCOPED_TRACE(G_OBJECT_TYPE_NAME(page));
        for (const char* name : {"entry_role_password", "entry_role_password2"}) {
            GtkEntry* entry = s.w<GtkEntry>(name);
            EXPECT_FALSE(gtk_entry_get_visibility(entry)) << name;
            gunichar shown = gtk_entry_get_invisible_char(entry);
            EXPECT_FALSE(g_unichar_isalnum(shown)) << name << " hides with U+" << std::hex << shown;
            // One of the bullets GTK picks (black circle, bullet, heavy asterisk, ...) or, for a
            // font without any, the asterisk.
            EXPECT_TRUE(shown == 0x25CF || shown == 0x2022 || shown == 0x2731 || shown == 0x273A || shown == '*') << std::hex << shown;
        }
    }
}
