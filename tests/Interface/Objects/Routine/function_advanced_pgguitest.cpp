// The routine editor's Advanced page on the test server: its lists, and the owner, language and
// security it loads and saves, including values its lists lack.
#include "tests/Interface/Objects/editor_support.hpp"

#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Interface/Objects/Routine/function_advanced_postgresql.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Shorthand for the checked GObject cast to the meta object type, which the attribute calls and
// the page's load and save take.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Advanced = CorvaneInterfaceObjectsFunctionAdvancedPostgreSQL;
using Page = CorvaneInterfaceObjectsWorkPage;

// Members are built in declaration order, so the scratch database exists before the connection
// opens on it. Teardown runs the other way: the window goes in the destructor body, then the
// connection is released, then the database.
struct AdvancedPage {
    ScratchDb db{"adv"};
    Ref<Conn> conn = open_connection(db.name());
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    Advanced* page = corvane_interface_objects_function_advanced_postgre_sql_new();
    int changes = 0;

    AdvancedPage() {
        gtk_window_set_child(window, GTK_WIDGET(page));
        gtk_window_present(window);
        // Connected before initialisation, so signals sent while the lists fill are counted too; a
        // test must compare against a count it took itself. The unary plus turns the lambda into a
        // plain function pointer, which G_CALLBACK needs.
        g_signal_connect(page, "changed", G_CALLBACK(+[](Page*, gpointer d) { ++*static_cast<int*>(d); }), &changes);
        bool done = false;
        corvane_interface_objects_work_page_initialize(
            CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page), conn.get(), db.name().c_str(), "public",
            [](GObject* source, GAsyncResult* result, gpointer d) {
                corvane_interface_objects_work_page_initialize_finish(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(source), result);
                *static_cast<bool*>(d) = true;
            },
            &done);
        // The callback arrives through the main loop, so the loop has to turn here before the page
        // can be used. A constructor cannot hold a fatal ASSERT, so a timeout is recorded and the
        // test carries on.
        EXPECT_TRUE(spin_until([&] { return done; }, 30000));
    }
    ~AdvancedPage() {
        // The page is the window's child and goes with it, so it needs no unref of its own. The
        // counter the signal handler points to is still alive at this moment.
        gtk_window_destroy(window);
        spin_for(10);
    }
    // The cast is unchecked: the name must be that of a text combo box bound in the page's
    // template.
    GtkComboBoxText* combo(const char* name) const {
        return reinterpret_cast<GtkComboBoxText*>(
            gtk_widget_get_template_child(GTK_WIDGET(page), CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_ADVANCED_POSTGRE_SQL, name));
    }
    Chooser* owner() const {
        return CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(
            gtk_widget_get_template_child(GTK_WIDGET(page), CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_ADVANCED_POSTGRE_SQL, "combo_advanced_owner"));
    }
    bool dirty() const { return corvane_interface_objects_work_page_get_dirty(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(page)); }
};

std::string attr(gpointer obj, const char* key) {
    return brennic::meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(obj)), key);
}
// Asks whether the key is present at all, whatever its value, which is how a test tells that a
// save wrote nothing.
bool has(gpointer obj, const char* key) {
    return brennic::meta::map_has(corvane_brennic_meta_model_meta_object_get_attributes(MO(obj)), key);
}

}  // namespace

TEST(FunctionAdvanced, ListsBeginEmptyAndTheFreshPageIsClean) {
    AdvancedPage p;
    EXPECT_GT(entries(p.owner()), 1);
    EXPECT_EQ(active_id(p.owner()), "");
    for (const char* name : {"combo_advanced_language", "combo_advanced_security"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(entries(p.combo(name)), 1);
        EXPECT_EQ(active_id(p.combo(name)), "");
    }
    EXPECT_FALSE(p.dirty());
    int before = p.changes;
    EXPECT_TRUE(select_id(p.owner(), "postgres"));
    EXPECT_TRUE(select_id(p.combo("combo_advanced_security"), "DEFINER"));
    EXPECT_TRUE(select_id(p.combo("combo_advanced_language"), "plpgsql"));
    EXPECT_TRUE(p.dirty());
    // Each of the three selections must signal exactly once: starting from a count of 2, say, it
    // ends at 5.
    EXPECT_EQ(p.changes - before, 3);
}

TEST(FunctionAdvanced, LoadsAndSavesEvenWhatItsListsLack) {
    AdvancedPage p;
    auto loaded = adopt(corvane_brennic_meta_model_meta_function_new_with_names(p.db.name().c_str(), "public", "f"));
    brennic::meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(loaded.get())), "OWNER", "postgres");
    // PostgreSQL offers this language only in a database where its extension was created, so the
    // page has to show and keep a value it did not list.
    brennic::meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(loaded.get())), "LANGUAGE", "plpython3u");
    brennic::meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(loaded.get())), "EXTERNAL SECURITY", "DEFINER");
    corvane_interface_objects_work_page_load(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(p.page), MO(loaded.get()));
    // Filling the widgets from a loaded object must not count as an edit.
    EXPECT_FALSE(p.dirty());
    EXPECT_EQ(active_id(p.combo("combo_advanced_language")), "plpython3u");

    // A second, fresh object receives the save, so the values found in it can only have come from
    // the page.
    auto saved = adopt(corvane_brennic_meta_model_meta_function_new_with_names(p.db.name().c_str(), "public", "f"));
    corvane_interface_objects_work_page_save(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(p.page), MO(saved.get()));
    EXPECT_EQ(attr(saved.get(), "OWNER"), "postgres");
    EXPECT_EQ(attr(saved.get(), "LANGUAGE"), "plpython3u");
    EXPECT_EQ(attr(saved.get(), "EXTERNAL SECURITY"), "DEFINER");

    // The empty entry writes nothing for its key.
    select_id(p.combo("combo_advanced_security"), "");
    EXPECT_TRUE(p.dirty());
    auto cleared = adopt(corvane_brennic_meta_model_meta_function_new_with_names(p.db.name().c_str(), "public", "f"));
    corvane_interface_objects_work_page_save(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(p.page), MO(cleared.get()));
    EXPECT_FALSE(has(cleared.get(), "EXTERNAL SECURITY"));
    // Saving clears the mark that the last selection set.
    EXPECT_FALSE(p.dirty());
}
