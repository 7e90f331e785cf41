#include "Interface/Objects/editor_cycle.hpp"

#include <memory>
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Contracts/Database/iinspectable.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Helpers/statement_list.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Actions/actions_base.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Helpers/tab_ui_helper.hpp"
#include "Interface/kapplication.hpp"
#include "Providers/Contracts/server.hpp"

namespace corvane::ui::editor {

std::string provider_of(Connection* connection) {
    auto* server = connection ? corvane_brennic_contracts_database_iconnection_get_server(connection) : nullptr;
    return str_or(server ? corvane_providers_contracts_server_get_provider(server) : nullptr);
}

void insert_page(GtkNotebook* book, GtkWidget* page, int position, const char* title, const char* icon) {
    gtk_notebook_insert_page(book, page, corvane_interface_helpers_tab_ui_helper_create_tab_widget(title, icon), position);
}

std::vector<Page*> work_pages(GtkNotebook* book) {
    std::vector<Page*> out;
    for (int i = 0, n = gtk_notebook_get_n_pages(book); i < n; i++) {
        GtkWidget* child = gtk_notebook_get_nth_page(book, i);
        if (CORVANE_INTERFACE_OBJECTS_IS_WORK_PAGE(child)) out.push_back(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(child));
    }
    return out;
}

namespace {

struct InTurn {
    Ref<GObject> owner;
    std::vector<Ref<Page>> pages;
    size_t next = 0;
    Connection* connection;
    std::string database, schema;
    std::function<void(Page*)> ready;
    std::function<void()> done;
};

void step(std::unique_ptr<InTurn> run) {
    if (run->next >= run->pages.size()) {
        if (run->done) run->done();
        return;
    }
    Page* page = run->pages[run->next].get();
    InTurn* raw = run.release();
    corvane_interface_objects_work_page_initialize(page, raw->connection, raw->database.c_str(), raw->schema.c_str(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<InTurn> run(static_cast<InTurn*>(data));
            auto* page = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(source);
            corvane_interface_objects_work_page_initialize_finish(page, result);
            if (run->ready) run->ready(page);
            run->next++;
            step(std::move(run));
        }, raw);
}

}  // namespace

void initialize_in_turn(GObject* owner, std::vector<Page*> pages, Connection* connection, const std::string& database,
                        const std::string& schema, std::function<void(Page*)> ready, std::function<void()> done) {
    auto run = std::make_unique<InTurn>();
    run->owner = retain(owner);
    for (Page* p : pages) run->pages.push_back(retain(p));
    run->connection = connection;
    run->database = database;
    run->schema = schema;
    run->ready = std::move(ready);
    run->done = std::move(done);
    step(std::move(run));
}

std::string inspector_sql(Connection* connection, guint code, guint index) {
    auto inspector = adopt(corvane_brennic_contracts_database_iconnection_inspector(connection));
    if (!inspector) return "";
    gint count = 0;
    StrV list(corvane_brennic_contracts_database_iinspectable_support(inspector.get(), code, &count));
    return list && int(index) < count && list.get()[index] ? list.get()[index] : "";
}

namespace {
struct Fills {
    Ref<Page> page;
    std::vector<std::pair<Ref<GtkComboBoxText>, std::string>> combos;
    size_t next = 0;
    std::function<void()> done;
};
void fill_step(std::unique_ptr<Fills> run) {
    if (run->next >= run->combos.size()) {
        if (run->done) run->done();
        return;
    }
    auto& [combo, sql] = run->combos[run->next];
    auto* loader = CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(run->page.get());
    GtkComboBoxText* target = combo.get();
    std::string statement = sql;
    Fills* raw = run.release();
    corvane_interface_contracts_imeta_loader_fill_combo_with_sql_async(loader, target, statement.c_str(), 0, TRUE,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Fills> run(static_cast<Fills*>(data));
            corvane_interface_contracts_imeta_loader_fill_combo_with_sql_finish(CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(source), result);
            run->next++;
            fill_step(std::move(run));
        }, raw);
}
}  // namespace

void fill_combos_in_turn(Page* page, std::vector<std::pair<GtkComboBoxText*, std::string>> combos, std::function<void()> done) {
    auto run = std::make_unique<Fills>();
    run->page = retain(page);
    for (auto& [combo, sql] : combos) run->combos.emplace_back(retain(combo), sql);
    run->done = std::move(done);
    fill_step(std::move(run));
}

void set_combo_id(GtkComboBoxText* combo, const std::string& id) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (!gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), id.c_str())) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), -1);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

std::string combo_id(GtkComboBoxText* combo) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return str_or(gtk_combo_box_get_active_id(GTK_COMBO_BOX(combo)));
    G_GNUC_END_IGNORE_DEPRECATIONS
}

void retarget(CorvaneInterfaceObjectsWorksheet* sheet, const std::string& database, const std::string& schema, const std::string& object) {
    corvane_interface_objects_worksheet_set_database(sheet, database.c_str());
    corvane_interface_objects_worksheet_set_schema(sheet, schema.c_str());
    corvane_interface_objects_worksheet_set_object(sheet, object.c_str());
    std::string message;
    if (!database.empty()) message += database + ".";
    if (!schema.empty() && schema != database) message += schema + ".";
    message += object;
    corvane_interface_objects_worksheet_set_message(sheet, message.c_str());
}

void load_pages(const std::vector<Page*>& pages, MetaObject* object) {
    for (Page* p : pages) corvane_interface_objects_work_page_load(p, object);
}

void save_pages(const std::vector<Page*>& pages, MetaObject* object) {
    for (Page* p : pages) corvane_interface_objects_work_page_save(p, object);
}

void prepare_preview(CorvaneInterfaceEditorCodeView* preview) {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    if (setting) corvane_interface_editor_code_view_initialize(preview, corvane_brennic_contracts_setting_user_setting_get_editor(setting.get()));
    gtk_text_view_set_editable(GTK_TEXT_VIEW(preview->editor), FALSE);
}

void show_first_tab(GtkNotebook* book) {
    if (gtk_widget_get_root(GTK_WIDGET(book))) {
        gtk_notebook_set_current_page(book, 0);
        return;
    }
    auto* id = new gulong(0);
    *id = g_signal_connect_data(book, "notify::root", G_CALLBACK(+[](GtkNotebook* b, GParamSpec*, gulong* handler) {
        if (!gtk_widget_get_root(GTK_WIDGET(b))) return;
        g_signal_handler_disconnect(b, *handler);  // frees `handler`
        gtk_notebook_set_current_page(b, 0);
    }), id, [](gpointer data, GClosure*) { delete static_cast<gulong*>(data); }, GConnectFlags(0));
}

bool is_last_tab(GtkNotebook* book, guint page_num) { return int(page_num) + 1 == gtk_notebook_get_n_pages(book); }

std::string script_text(const gchar* const* statements, const GError* error) {
    if (!statements) {
        // Each line of the reason as a comment, so the preview stays SQL.
        std::string out;
        StrV lines(g_strsplit(error ? error->message : "", "\n", -1));
        for (gchar** l = lines.get(); *l; l++) out += std::string("-- ") + *l + "\n";
        return out;
    }
    CString text(corvane_brennic_contracts_database_ibuildable_join_statements(statements));
    return text.get();
}

GObject* current_worksheet(CorvaneInterfaceActionsActionsBase* group) {
    auto* app = group ? corvane_interface_actions_actions_base_get_app(group) : nullptr;
    if (!app) app = corvane_interface_kapplication_get_singleton();
    GtkWidget* workbench = app ? GTK_WIDGET(corvane_interface_kapplication_get_workbench(app)) : nullptr;
    if (!workbench || !CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(workbench)) return nullptr;
    auto* workspace = corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(workbench));
    auto* sheet = workspace ? corvane_interface_contracts_ide_iworkspace_get_worksheet(workspace) : nullptr;
    return sheet ? G_OBJECT(sheet) : nullptr;
}

namespace {
struct Run {
    Ref<GtkWidget> sheet;
    std::function<void(const GError*, int)> done;
};
void set_cursor(GtkWidget* widget, const char* name) {
    if (auto* app = corvane_interface_kapplication_get_singleton()) corvane_interface_kapplication_update_cursor(app, widget, name);
}
}  // namespace

void run_statements(GtkWidget* sheet, Connection* connection, const gchar* const* statements, bool transaction,
                    std::function<void(const GError* error, int failed)> done) {
    set_cursor(sheet, "wait");
    auto* run = new Run{retain(sheet), std::move(done)};
    corvane_brennic_helpers_statement_list_run_async(connection, statements, transaction,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Run> run(static_cast<Run*>(data));
            gint failed = -1;
            Error error;
            corvane_brennic_helpers_statement_list_run_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result, &failed,
                                                              error.out());
            set_cursor(run->sheet.get(), "default");
            if (run->done) run->done(error.get(), failed);
        }, run);
}

}  // namespace corvane::ui::editor
