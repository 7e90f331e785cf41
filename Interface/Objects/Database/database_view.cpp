#include "Interface/Objects/Database/database_view.hpp"

#include <glib/gi18n-lib.h>
#include <libpanel.h>
#include <functional>
#include <memory>
#include <string>
#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Transform/object_changes.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/Database/database_advanced_postgre_sql.hpp"
#include "Interface/Objects/Database/database_general_my_sql.hpp"
#include "Interface/Objects/Database/database_general_postgre_sql.hpp"
#include "Interface/Objects/comment_page.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Objects/worksheet_session.hpp"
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
    // The builder only writes text: it is taken from the workspace's connection, so that making the
    // statements (the preview, the look for edits) never opens a session of the edited database, not
    // even while a rename runs, which needs that database without sessions.
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(corvane::ui::worksheet_workspace_connection(SHEET(self))));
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

// The database of the worksheet's database name as the server has it now, in a fresh object; `done`
// gets it, or NULL and the reason.
void read_database(Self* self, std::function<void(MetaDatabase*, const GError*)> done) {
    auto fresh = adopt(corvane_brennic_meta_model_meta_database_new_with_name(database_of(self).c_str()));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection_of(self)));
    struct Read {
        Ref<MetaDatabase> fresh;
        std::function<void(MetaDatabase*, const GError*)> done;
    };
    auto* read = new Read{fresh, std::move(done)};
    corvane_brennic_contracts_database_iadaptable_fill_meta_database_async(adapter.get(), fresh.get(), FALSE,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Read> read(static_cast<Read*>(data));
            corvane::Error error;
            if (corvane_brennic_contracts_database_iadaptable_fill_meta_database_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source),
                                                                                       result, error.out()))
                read->done(read->fresh.get(), nullptr);
            else
                read->done(nullptr, error.get());
        }, read);
}

// Reads the database of the worksheet's database name; on success it becomes the loaded one and,
// with `pages`, the pages show it. `done` runs after.
void read_loaded(Self* self, bool pages, std::function<void()> done) {
    auto held = retain(self);
    read_database(self, [held, pages, done = std::move(done)](MetaDatabase* fresh, const GError* error) {
        Self* self = held.get();
        if (!fresh) {
            corvane::CString text(g_strdup_printf(_("Failed to dump schema: %s"), error ? error->message : ""));
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
        } else {
            priv(self)->loaded = retain(fresh);
            if (pages) {
                editor::load_pages(pages_of(self), MO(fresh));
                panel_widget_set_modified(PANEL_WIDGET(self), FALSE);
            }
        }
        if (done) done();
    });
}

// Whether the pages hold the database as it was read: a save would send nothing.
bool as_read(Self* self) {
    if (object_of(self).empty()) return false;
    Ref<MetaDatabase> edited;
    corvane::Error error;
    corvane::StrV list(make_statements(self, edited, error.out()));
    return list && !list.get()[0];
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

void run_save(Self* self, GTask* task, gchar** list, const std::string& name);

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
    // The statements go once what they change is found unchanged on the server since it was read.
    std::vector<std::string> changed;
    if (!object_of(self).empty()) changed = corvane::brennic::transform::changed_items(MO(priv(self)->loaded.get()), MO(edited.get()));
    auto held = std::make_shared<corvane::StrV>(std::move(list));
    editor::go_unless_changed_on_server(SHEET(self), MO(priv(self)->loaded.get()), changed,
        [self](auto done) {
            read_database(self, [done = std::move(done)](MetaDatabase* current, const GError* error) { done(current ? MO(current) : nullptr, error); });
        },
        [self, task, name, held] { run_save(self, task, held->get(), name); },
        [task](const GError* error) { editor::save_failed(task, error); });
}

// Whether the server takes `statement` only from a session of another database than the one it
// changes: renaming the database, or moving it to another tablespace.
bool alters_database(const std::string& statement, const char* verb, const char* what) {
    const auto words = corvane::brennic::sql::leading_words(statement, 5);
    return words.size() == 5 && words[0] == "alter" && words[1] == "database" && words[3] == verb && words[4] == what;
}
bool renames_database(const std::string& statement) { return alters_database(statement, "rename", "to"); }
bool from_outside(const std::string& statement) {
    return renames_database(statement) || alters_database(statement, "set", "tablespace");
}

// Runs `statements` from `from` on, each on its own, where they belong: on the editor's session of
// its database, or, for those the server takes only from elsewhere, on a session of its own on the
// database the workspace's connection is on (the editor's sessions closed first, as they would keep
// the database in use). When the workspace's connection is on the edited database too, they run on
// the editor's session, and the server says why they cannot. After a rename the editor keeps the
// database under its new name `name`. `done` hears NULL, or the error and the failing statement's
// index (-1 when none ran).
void run_from(Self* self, std::shared_ptr<std::vector<std::string>> statements, size_t from, const std::string& name,
              std::function<void(const GError*, int)> done) {
    if (from >= statements->size()) {
        done(nullptr, -1);
        return;
    }
    const bool outside = from_outside((*statements)[from]);
    size_t to = from;
    while (to < statements->size() && from_outside((*statements)[to]) == outside) to++;
    std::vector<const gchar*> group;
    for (size_t i = from; i < to; i++) group.push_back((*statements)[i].c_str());
    group.push_back(nullptr);
    Ref<CorvaneBrennicContractsDatabaseIConnection> elsewhere;
    if (outside) {
        auto* tree = corvane::ui::worksheet_workspace_connection(SHEET(self));
        const std::string there = corvane::ui::connection_current_database(tree);
        const std::string kept = corvane::ui::worksheet_session_database(SHEET(self));
        if (!there.empty() && there != kept) {
            corvane::ui::worksheet_keep_database(SHEET(self), kept);
            elsewhere = adopt(corvane_interface_business_connection_manager_open_on_database(
                corvane_interface_business_connection_manager_get_singleton(), tree, there.c_str(), nullptr, nullptr));
        }
    }
    auto* connection = elsewhere ? elsewhere.get() : connection_of(self);
    editor::run_statements(GTK_WIDGET(self), connection, group.data(), false,
        [self, statements, from, to, name, outside, elsewhere, done = std::move(done)](const GError* error, int failed) mutable {
            if (elsewhere) corvane_brennic_contracts_database_iconnection_close(elsewhere.get());
            // A rename that ran: the database goes by its new name from now on.
            const size_t ran = error ? (failed > 0 ? size_t(failed) : 0) : to - from;
            if (outside)
                for (size_t i = from; i < from + ran; i++)
                    if (renames_database((*statements)[i])) corvane::ui::worksheet_keep_database(SHEET(self), name);
            if (error) {
                done(error, failed >= 0 ? int(from) + failed : (from > 0 ? int(from) : failed));
                return;
            }
            run_from(self, statements, to, name, std::move(done));
        });
}

void run_save(Self* self, GTask* task, gchar** list, const std::string& name) {
    // The first statement that changes what the database is called: CREATE, or the RENAME first.
    const bool created = object_of(self).empty();
    bool renames = created || name != database_of(self);
    auto statements = std::make_shared<std::vector<std::string>>();
    for (gchar** s = list; s && *s; s++) statements->emplace_back(*s);
    run_from(self, statements, 0, name, [self, task, name, renames, created](const GError* error, int failed) {
        editor::end_save(SHEET(self));
        // A database created here is the one the editor works on from now on.
        if (created && (!error || failed > 0)) corvane::ui::worksheet_keep_database(SHEET(self), name);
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
    // From here on, the session the editor works through on its database.
    connection = corvane_interface_objects_worksheet_get_connection(sheet);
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
    // It reads and writes the database it edits, wherever the object tree goes: only a session of
    // that database sees and changes its extensions.
    corvane::ui::worksheet_class_set_session(G_TYPE_FROM_CLASS(klass), corvane::ui::PageSession::Keeps);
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
    editor::measure_edits(SHEET(self), self->book_main, [self] { return as_read(self); });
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
