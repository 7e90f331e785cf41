#include "Interface/Objects/Database/database_view.hpp"

#include <glib/gi18n-lib.h>
#include <libpanel.h>
#include <functional>
#include <memory>
#include <string>
#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Database/database_advanced_postgre_sql.hpp"
#include "Interface/Objects/Database/database_general_my_sql.hpp"
#include "Interface/Objects/Database/database_general_postgre_sql.hpp"
#include "Interface/Objects/comment_page.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Widgets/toolbar.hpp"

struct CorvaneInterfaceObjectsDatabaseViewPrivate {
    CorvaneInterfaceWidgetsToolbar* toolbar = nullptr;           // template child
    corvane::Ref<CorvaneBrennicMetaModelMetaDatabase> loaded;  // the old side of alter_database; none for a new database
    corvane::Ref<CorvaneInterfaceObjectsWorkPage> general, advanced, comment;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsDatabaseView, corvane_interface_objects_database_view,
                                 CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsDatabaseView, corvane_interface_objects_database_view)

namespace {
using Self = CorvaneInterfaceObjectsDatabaseView;
using Sheet = CorvaneInterfaceObjectsWorksheet;
using Page = CorvaneInterfaceObjectsWorkPage;
using MetaDatabase = CorvaneBrennicMetaModelMetaDatabase;
using corvane::adopt;
using corvane::Ref;
using corvane::retain;
namespace editor = corvane::ui::editor;
using editor::object_of, editor::database_of, editor::schema_of, editor::connection_of;
namespace meta = corvane::brennic::meta;
#define SHEET(o) CORVANE_INTERFACE_OBJECTS_WORKSHEET(o)
#define MO(o) CORVANE_BRENNIC_META_MODEL_META_OBJECT(o)
#define PARENT CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(corvane_interface_objects_database_view_parent_class)


// The pages in tab order: General, Advanced, Comment (those that exist).
std::vector<Page*> pages_of(Self* self) {
    auto* p = priv(self);
    std::vector<Page*> out;
    for (Page* page : {p->general.get(), p->advanced.get(), p->comment.get()})
        if (page) out.push_back(page);
    return out;
}

// The edited database as a statement list, or NULL with the reason.
gchar** make_statements(Self* self, Ref<MetaDatabase>& edited, GError** error) {
    auto* p = priv(self);
    std::string object = object_of(self);
    if (!object.empty() && (!p->loaded || !g_object_get_data(G_OBJECT(p->loaded.get()), "FILLED"))) {
        g_set_error(error, g_quark_from_static_string("UI"), -1,
                    _("Database %s was not read from the server; reopen the editor to change it."), database_of(self).c_str());
        return nullptr;
    }
    edited = adopt(corvane_brennic_meta_model_meta_database_new());
    corvane_brennic_meta_model_meta_object_set_schema(MO(edited.get()), schema_of(self).c_str());
    corvane_brennic_meta_model_meta_object_set_name(MO(edited.get()), object.empty() ? "Untitled" : object.c_str());
    // Every page writes on every make: the preview and the save see the same edits.
    editor::save_pages(pages_of(self), MO(edited.get()));
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(connection_of(self)));
    if (object.empty()) {
        // CREATE EXTENSION acts in the database the connection is open on, never in a new one.
        if (!meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(edited.get())), "EXTENSION").empty()) {
            g_set_error_literal(error, g_quark_from_static_string("UI"), -1,
                                _("Extensions are added to an existing database: save the new database, connect to it, then tick them."));
            return nullptr;
        }
        return corvane_brennic_contracts_database_ibuildable_create_database(builder.get(), edited.get(), TRUE, error);
    }
    return corvane_brennic_contracts_database_ibuildable_alter_database(builder.get(), p->loaded.get(), edited.get(), error);
}

void book_main_switch_page_handler(GtkNotebook*, GtkWidget*, guint page_num, Self* self) { editor::switch_page(SHEET(self), page_num); }

// Reads the database of the worksheet's database name into a fresh object; on success it becomes the
// loaded one and, with `pages`, the pages show it. `done` runs after.
void read_loaded(Self* self, bool pages, std::function<void()> done) {
    auto fresh = adopt(corvane_brennic_meta_model_meta_database_new_with_name(database_of(self).c_str()));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection_of(self)));
    struct Read {
        Ref<Self> self;
        Ref<MetaDatabase> fresh;
        bool pages;
        std::function<void()> done;
    };
    auto* read = new Read{retain(self), fresh, pages, std::move(done)};
    corvane_brennic_contracts_database_iadaptable_fill_meta_database_async(adapter.get(), fresh.get(), FALSE,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Read> read(static_cast<Read*>(data));
            Self* self = read->self.get();
            corvane::Error error;
            if (!corvane_brennic_contracts_database_iadaptable_fill_meta_database_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                        result, error.out())) {
                corvane::CString text(g_strdup_printf(_("Failed to dump schema: %s"), error ? error->message : ""));
                corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
            } else {
                priv(self)->loaded = read->fresh;
                if (read->pages) {
                    editor::load_pages(pages_of(self), MO(read->fresh.get()));
                    panel_widget_set_modified(PANEL_WIDGET(self), FALSE);
                }
            }
            if (read->done) read->done();
        }, read);
}

// ---- Worksheet slots ------------------------------------------------------------------------------

void real_load(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = CORVANE_INTERFACE_OBJECTS_DATABASE_VIEW(sheet);
    if (object_of(self).empty()) {
        editor::complete(self, callback, user_data);
        return;
    }
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    read_loaded(self, true, [task] {
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
    });
}

void real_save(Sheet* sheet, GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = CORVANE_INTERFACE_OBJECTS_DATABASE_VIEW(sheet);
    corvane::Error error;
    Ref<MetaDatabase> edited;
    corvane::StrV list;
    bool started = editor::begin_save(sheet, false, error.out());
    if (started) list = corvane::StrV(make_statements(self, edited, error.out()));
    if (!started || !editor::planned(sheet, bool(list), error.get())) {
        editor::refuse_save(sheet, callback, user_data, error.get());
        return;
    }
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    std::string name = corvane_brennic_meta_model_meta_object_get_name(MO(edited.get()));
    // The first statement that changes what the database is called: CREATE, or the RENAME first.
    bool renames = object_of(self).empty() || name != database_of(self);
    editor::run_statements(GTK_WIDGET(self), connection_of(self), list.get(), false, [self, task, name, renames](const GError* error, int failed) {
        editor::end_save(SHEET(self));
        if (error) {
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), error->message,
                                                        failed > 0 ? _("The statements before it were applied.") : "");
            auto failure = corvane::Error(g_error_copy(error));
            if (failed <= 0) {
                editor::save_failed(task, failure.get());
                return;
            }
            // Some statements ran: the editor now edits the database as it is, the pages keep the edits.
            if (renames) editor::retarget(SHEET(self), name, name, name);
            auto held = std::make_shared<corvane::Error>(std::move(failure));
            read_loaded(self, false, [task, held] { editor::save_failed(task, held->get()); });
            return;
        }
        // From now on the editor edits the database it saved.
        editor::retarget(SHEET(self), name, name, name);
        read_loaded(self, true, [self, task] { editor::save_succeeded(SHEET(self), task); });
    });
}

void real_initialize(Sheet* sheet, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     const gchar* object, const gchar* extend) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    g_return_if_fail(object != NULL);
    g_return_if_fail(extend != NULL);
    PARENT->initialize(sheet, connection, database, schema, object, extend);
    auto* self = CORVANE_INTERFACE_OBJECTS_DATABASE_VIEW(sheet);
    auto* p = priv(self);
    std::string provider = editor::provider_of(connection);
    auto add = [self](Ref<Page>& slot, Page* page, int position, const char* title, const char* icon) {
        slot = retain(page);
        editor::insert_page(self->book_main, GTK_WIDGET(page), position, title, icon);
    };
    if (provider == "PostgreSQL") {
        add(p->general, CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_database_general_postgre_sql_new()), 0, _("General"),
            "emblem-system-symbolic");
        add(p->advanced, CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_database_advanced_postgre_sql_new()), 1,
            _("Advanced"), "emblem-system-symbolic");
        add(p->comment, CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_comment_page_new()), 2, _("Comment"),
            "preferences-desktop-accessibility-symbolic");
    } else if (provider == "MariaDB" || provider == "MySQL") {
        add(p->general, CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_database_general_my_sql_new()), 0, _("General"),
            "emblem-system-symbolic");
        if (provider == "MariaDB")
            add(p->comment, CORVANE_INTERFACE_OBJECTS_WORK_PAGE(corvane_interface_objects_comment_page_new()), 1, _("Comment"),
                "preferences-desktop-accessibility-symbolic");
    }
    editor::show_first_tab(self->book_main);
    // The comment page needs nothing from initialize; it is followed from the start.
    if (p->comment) editor::follow_pages(SHEET(self), {p->comment.get()});
    std::vector<Page*> pages;
    for (Page* page : {p->general.get(), p->advanced.get()})
        if (page) pages.push_back(page);
    editor::initialize_in_turn(G_OBJECT(self), pages, connection, database, schema,
        [self](Page* page) { editor::follow_pages(SHEET(self), {page}); },
        [self] { corvane_interface_objects_worksheet_load(SHEET(self), nullptr, nullptr); });
}
}  // namespace

static void dispose(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_OBJECTS_DATABASE_VIEW(obj));
    p->general.reset();
    p->advanced.reset();
    p->comment.reset();
    corvane::ui::editor::dispose_editor(obj, CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW,
                                        G_OBJECT_CLASS(corvane_interface_objects_database_view_parent_class));
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_OBJECTS_DATABASE_VIEW(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_database_view_parent_class)->finalize(obj);
}

static void corvane_interface_objects_database_view_class_init(CorvaneInterfaceObjectsDatabaseViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    auto* sc = CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass);
    sc->initialize = real_initialize;
    sc->load = real_load;
    sc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Database/database.ui");
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsDatabaseView, book_main);
    gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsDatabaseView, editor_preview);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsDatabaseView, toolbar);
    gtk_widget_class_bind_template_callback(wc, book_main_switch_page_handler);
}

static void corvane_interface_objects_database_view_init(Self* self) {
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_widgets_toolbar_apply_user_setting(priv(self)->toolbar, FALSE);
    editor::prepare_preview(self->editor_preview);
    editor::bind_preview(SHEET(self), self->book_main, GTK_WIDGET(self->editor_preview), [self] {
        corvane::CString text(corvane_interface_objects_database_view_make(self, nullptr));
        return std::string(corvane::str_or(text.get()));
    });
}

CorvaneInterfaceObjectsDatabaseView* corvane_interface_objects_database_view_new(void) {
    return CORVANE_INTERFACE_OBJECTS_DATABASE_VIEW(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW));
}

gchar* corvane_interface_objects_database_view_make(Self* self, CorvaneBrennicMetaModelMetaDatabase** database) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_DATABASE_VIEW(self), nullptr);
    if (database) *database = nullptr;
    Ref<MetaDatabase> edited;
    corvane::Error error;
    corvane::StrV list(make_statements(self, edited, error.out()));
    std::string text = editor::script_text(list.get(), error.get()) + "\n";
    if (database) *database = edited.release();
    return g_strdup(text.c_str());
}
