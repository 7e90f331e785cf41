/*
 * Carries the life of an object editor: its pages are started one after another, its lists filled,
 * the object read, edits followed, and saves checked, run and ended. Asynchronous work is written
 * as small heap records that travel through callbacks and hold the widgets they need until the
 * last step. State that belongs to one editor, such as its preview, its comparison with what was
 * read and its saving mark, hangs on the worksheet as object data under private keys. A save is
 * opened with begin_save, which bars a second one until end_save lifts the mark. The preview is by
 * convention the last tab and its text is made only while that tab is shown or being opened.
 */
#include "Interface/Objects/editor_cycle.hpp"

#include <glib/gi18n-lib.h>
#include <libpanel.h>
#include <memory>
#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Contracts/Database/iinspectable.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Helpers/string_helper.hpp"
#include "Brennic/Helpers/statement_list.hpp"
#include "Brennic/Transform/object_changes.hpp"
#include "Common/main_loop.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Actions/actions_base.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/input_dialog.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Helpers/tab_ui_helper.hpp"
#include "Interface/Objects/catalog_choices.hpp"
#include "Interface/Objects/preview_page.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Interface/Repository/repository_pane.hpp"
#include "Interface/Shell/kapplication.hpp"
#include "Interface/Shell/workspace.hpp"
#include "Interface/Widgets/name_chooser.hpp"
#include "Providers/Contracts/server.hpp"

namespace corvane::ui::editor {

namespace {
CorvaneInterfaceObjectsWorksheet* as_sheet(gpointer sheet) { return CORVANE_INTERFACE_OBJECTS_WORKSHEET(sheet); }
}  // namespace

// These getters take an untyped pointer so that callbacks can pass their data straight in;
// as_sheet does the checked cast. A null string from the worksheet comes back as an empty one.
std::string object_of(gpointer sheet) { return corvane::str_or(corvane_interface_objects_worksheet_get_object(as_sheet(sheet))); }
std::string database_of(gpointer sheet) { return corvane::str_or(corvane_interface_objects_worksheet_get_database(as_sheet(sheet))); }
std::string schema_of(gpointer sheet) { return corvane::str_or(corvane_interface_objects_worksheet_get_schema(as_sheet(sheet))); }
std::string extend_of(gpointer sheet) { return corvane::str_or(corvane_interface_objects_worksheet_get_extend(as_sheet(sheet))); }
Connection* connection_of(gpointer sheet) { return corvane_interface_objects_worksheet_get_connection(as_sheet(sheet)); }

// Strips semicolons and white space from the end in whatever mix they come: "SELECT 1; ;\n"
// becomes "SELECT 1". Semicolons inside the text stay, and a text made only of such characters
// becomes empty.
std::string without_semicolon(std::string text) {
    while (!text.empty() && (text.back() == ';' || g_ascii_isspace(text.back()))) text.pop_back();
    return text;
}

// Takes the list over and frees it after copying the strings, so the caller must not use or free
// it afterwards. A null list gives an empty vector.
std::vector<std::string> to_vector(gchar** list) {
    std::vector<std::string> out;
    for (gchar** s = list; s && *s; s++) out.emplace_back(*s);
    g_strfreev(list);
    return out;
}

// A missing connection, a missing server and a null provider name all give an empty string, so
// callers can compare the result without checks of their own.
std::string provider_of(Connection* connection) {
    auto* server = connection ? corvane_brennic_contracts_database_iconnection_get_server(connection) : nullptr;
    return str_or(server ? corvane_providers_contracts_server_get_provider(server) : nullptr);
}

void insert_page(GtkNotebook* book, GtkWidget* page, int position, const char* title, const char* icon) {
    gtk_notebook_insert_page(book, page, corvane_interface_helpers_tab_ui_helper_create_tab_widget(title, icon), position);
}

// Gives the work pages in tab order and skips children of other types. The pointers are borrowed
// from the notebook; whoever keeps them across a callback has to retain them, as
// initialize_in_turn does.
std::vector<Page*> work_pages(GtkNotebook* book) {
    std::vector<Page*> out;
    for (int i = 0, n = gtk_notebook_get_n_pages(book); i < n; i++) {
        GtkWidget* child = gtk_notebook_get_nth_page(book, i);
        if (CORVANE_INTERFACE_OBJECTS_IS_WORK_PAGE(child)) out.push_back(CORVANE_INTERFACE_OBJECTS_WORK_PAGE(child));
    }
    return out;
}

namespace {

// One run over a list of pages. Owner and pages are held until the run ends, but the connection is
// a plain pointer that must outlive the run. `next` is the index of the page being started.
struct InTurn {
    Ref<GObject> owner;
    std::vector<Ref<Page>> pages;
    size_t next = 0;
    Connection* connection;
    std::string database, schema;
    std::function<void(Page*)> ready;
    std::function<void()> done;
};

// Starts one page and comes back from its callback for the next, so two pages never start at the
// same time. Once `next` reaches the number of pages, `done` is called and the run is freed with
// everything it holds.
void step(std::unique_ptr<InTurn> run) {
    if (run->next >= run->pages.size()) {
        if (run->done) run->done();
        return;
    }
    Page* page = run->pages[run->next].get();
    // Ownership goes to the callback through its user data. `run` is empty from here on, which is
    // why the arguments below are read through `raw`.
    InTurn* raw = run.release();
    corvane_interface_objects_work_page_initialize(page, raw->connection, raw->database.c_str(), raw->schema.c_str(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<InTurn> run(static_cast<InTurn*>(data));
            auto* page = CORVANE_INTERFACE_OBJECTS_WORK_PAGE(source);
            // No outcome is taken from the finish call, so `ready` is called and the next page
            // started however this one ended.
            corvane_interface_objects_work_page_initialize_finish(page, result);
            if (run->ready) run->ready(page);
            run->next++;
            step(std::move(run));
        }, raw);
}

}  // namespace

// Holds the owner and the pages for the length of the run, then calls `ready` after each page and
// `done` once at the end. With an empty list `done` is called before this function returns, so the
// caller must have its own state set up by then.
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

// Picks one statement out of those the inspector offers for `code`. An empty string stands for no
// inspector, no list, a null entry or an index past the end: with a count of 2, index 1 is the
// last that can give a statement.
std::string inspector_sql(Connection* connection, guint code, guint index) {
    auto inspector = adopt(corvane_brennic_contracts_database_iconnection_inspector(connection));
    if (!inspector) return "";
    gint count = 0;
    StrV list(corvane_brennic_contracts_database_iinspectable_support(inspector.get(), code, &count));
    return list && int(index) < count && list.get()[index] ? list.get()[index] : "";
}

namespace {
// One run over a list of combos, built like InTurn. The page is held because it does the loading,
// and `empty` is handed unchanged to each fill.
struct Fills {
    Ref<Page> page;
    std::vector<std::pair<Ref<GtkWidget>, ComboFill>> combos;  // each list held while it is filled
    size_t next = 0;
    std::function<void()> done;
    bool empty = true;
};
// Fills one list and returns here from its callback for the next one. Name choosers and plain
// combo boxes have different fill calls, but both branches move the run into the callback, so the
// order of the list is kept whichever kinds are mixed in it.
void fill_step(std::unique_ptr<Fills> run) {
    if (run->next >= run->combos.size()) {
        if (run->done) run->done();
        return;
    }
    const auto& [combo, fill] = run->combos[run->next];
    auto* loader = CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(run->page.get());
    GtkWidget* target = combo.get();
    // These values are copied out because the run is given away below, before the fill call that
    // still needs them.
    std::string statement = fill.sql;
    const guint column = fill.column;
    const bool empty = run->empty;
    if (CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(target)) {
        auto* connection = corvane_interface_objects_work_page_get_connection(run->page.get());
        // The run goes on once, when the fill ends (a fill replaced by a later one ends too).
        auto held = std::make_shared<std::unique_ptr<Fills>>(std::move(run));
        // The callback is kept in a form that must be copyable, which a unique pointer is not, so
        // the run sits in a shared holder. The target is retained on its own because the run, and
        // with it the held combos, may be gone when a late call comes.
        choices::fill(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(target), connection, {statement, column}, empty,
                      [held, target = retain(target)](const GError* error) {
            // A chooser that is no longer in a window has nowhere to show a message, so its error
            // is dropped. The run still goes on to the next list.
            if (error && gtk_widget_get_root(target.get())) {
                CString sentence(corvane_brennic_helpers_string_helper_sentence(error->message));
                CString text(g_strdup_printf(_("Failed to fill combobox data: %d -> %s"), error->code, sentence.get()));
                corvane_interface_dialogs_message_box_error(target.get(), text.get(), "");
            }
            if (!*held) return;
            // Moving the run out leaves the holder empty, which is what makes a second call stop
            // at the check above.
            std::unique_ptr<Fills> next = std::move(*held);
            next->next++;
            fill_step(std::move(next));
        });
        return;
    }
    Fills* raw = run.release();
    corvane_interface_contracts_imeta_loader_fill_combo_with_sql_async(loader, GTK_COMBO_BOX_TEXT(target), statement.c_str(), column, empty,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Fills> run(static_cast<Fills*>(data));
            corvane_interface_contracts_imeta_loader_fill_combo_with_sql_finish(CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(source), result);
            run->next++;
            fill_step(std::move(run));
        }, raw);
}
}  // namespace

// Retains every combo before the first fill starts, so a widget late in the list is still alive
// when its turn comes. An empty list calls `done` at once, before this function returns.
void fill_combos_in_turn(Page* page, std::vector<ComboFill> combos, std::function<void()> done, bool empty) {
    auto run = std::make_unique<Fills>();
    run->page = retain(page);
    for (auto& fill : combos) run->combos.emplace_back(retain(fill.combo), fill);
    run->done = std::move(done);
    run->empty = empty;
    fill_step(std::move(run));
}

// Selects the row with this id. When no row has it, the selection is cleared with index -1, since
// GTK would otherwise leave the earlier row active and the old value would be taken for the new
// one.
void set_combo_id(GtkComboBoxText* combo, const std::string& id) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (!gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), id.c_str())) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), -1);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Shows a value even when the list lacks it. With the rows "a" and "b", the id "c" is first not
// found, then appended as a third row and selected. An empty id never adds a row.
void show_combo_id(GtkComboBoxText* combo, const std::string& id) {
    set_combo_id(combo, id);
    if (id.empty() || combo_id(combo) == id) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_combo_box_text_append(combo, id.c_str(), id.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
    set_combo_id(combo, id);
}

std::string combo_id(GtkComboBoxText* combo) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return str_or(gtk_combo_box_get_active_id(GTK_COMBO_BOX(combo)));
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// The name chooser's counterpart: a chooser can hold free text, so the id is looked up in its
// names first and the value emptied when it is not among them. An empty id skips the search and
// clears the value.
void set_combo_id(CorvaneInterfaceWidgetsNameChooser* chooser, const std::string& id) {
    GListModel* names = corvane_interface_widgets_name_chooser_get_names(chooser);
    bool listed = false;
    const guint n = g_list_model_get_n_items(names);
    for (guint i = 0; i < n && !listed && !id.empty(); i++) {
        // The list model hands out a new reference for each item, which adopt releases at the end
        // of the turn.
        auto item = adopt(G_OBJECT(g_list_model_get_item(names, i)));
        listed = GTK_IS_STRING_OBJECT(item.get()) && id == str_or(gtk_string_object_get_string(GTK_STRING_OBJECT(item.get())));
    }
    corvane_interface_widgets_name_chooser_set_value(chooser, listed ? id.c_str() : "");
}

// Unlike set_combo_id, this sets the value without looking at the names, so one that is not listed
// is shown as well. Nothing has to be added to the list for that.
void show_combo_id(CorvaneInterfaceWidgetsNameChooser* chooser, const std::string& id) {
    corvane_interface_widgets_name_chooser_set_value(chooser, id.c_str());
}

std::string combo_id(CorvaneInterfaceWidgetsNameChooser* chooser) { return corvane_interface_widgets_name_chooser_get_value(chooser); }

// Points the worksheet at another object and rebuilds its message from the non-empty parts.
// "shop", "public" and "orders" give "shop.public.orders"; when schema and database are both
// "shop", the name is written once and the message is "shop.orders".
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

// Applies the user's editor settings when the setting service is there, and makes the text
// read-only in either case.
void prepare_preview(CorvaneInterfaceEditorCodeView* preview) {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    if (setting) corvane_interface_editor_code_view_initialize(preview, corvane_brennic_contracts_setting_user_setting_get_editor(setting.get()));
    gtk_text_view_set_editable(GTK_TEXT_VIEW(preview->editor), FALSE);
}

// Selects the first tab now if the notebook is already in a window, otherwise once it gets there.
// The wait is a single one: the handler ignores changes that leave the notebook without a root and
// disconnects itself at the first that gives it one.
void show_first_tab(GtkNotebook* book) {
    if (gtk_widget_get_root(GTK_WIDGET(book))) {
        gtk_notebook_set_current_page(book, 0);
        return;
    }
    // The handler needs its own id to disconnect, and that id is known only after connecting, so
    // it lives on the heap. The closure's destroy function frees it, also when the notebook goes
    // away without ever being shown.
    auto* id = new gulong(0);
    *id = g_signal_connect_data(book, "notify::root", G_CALLBACK(+[](GtkNotebook* b, GParamSpec*, gulong* handler) {
        if (!gtk_widget_get_root(GTK_WIDGET(b))) return;
        g_signal_handler_disconnect(b, *handler);  // frees `handler`
        gtk_notebook_set_current_page(b, 0);
    }), id, [](gpointer data, GClosure*) { delete static_cast<gulong*>(data); }, GConnectFlags(0));
}

// Tab numbers start at 0, so with three tabs the last one is number 2. The preview functions below
// take the last tab for the preview.
bool is_last_tab(GtkNotebook* book, guint page_num) { return int(page_num) + 1 == gtk_notebook_get_n_pages(book); }

// Joins the statements into one script. A null list means they could not be made: an error reading
// "no key\nno name" then gives the two lines "-- no key" and "-- no name", and without an error
// the text is empty.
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

// Follows the chain from application to workbench, workspace and worksheet, and gives null as soon
// as a link is missing. A group without an application falls back to the singleton. The result is
// borrowed, so a caller that keeps it must retain it.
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

// Shows the wait cursor while the statements run and puts the default one back before `done` is
// called, so a message box opened from there does not appear under a busy editor. The sheet is
// held until then, even if it is closed meanwhile.
void run_statements(GtkWidget* sheet, Connection* connection, const gchar* const* statements, bool transaction,
                    std::function<void(const GError* error, int failed)> done) {
    set_cursor(sheet, "wait");
    auto* run = new Run{retain(sheet), std::move(done)};
    corvane_brennic_helpers_statement_list_run_async(connection, statements, transaction,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Run> run(static_cast<Run*>(data));
            // Stays -1 unless the finish call writes another value, so `done` can tell that no
            // statement was named as the failing one.
            gint failed = -1;
            Error error;
            corvane_brennic_helpers_statement_list_run_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source), result, &failed,
                                                              error.out());
            set_cursor(run->sheet.get(), "default");
            if (run->done) run->done(error.get(), failed);
        }, run);
}

// ---- Edits and saves -------------------------------------------------------------------------------

namespace {

// Adapts a page's "changed" signal, which passes the page first, to edited, which wants the
// worksheet.
void page_changed(Page*, CorvaneInterfaceObjectsWorksheet* sheet) { edited(sheet); }

constexpr const char* kAsReadKey = "corvane-editor-as-read";

struct AsRead {
    GtkNotebook* book = nullptr;  // the editor's own child
    std::function<bool()> test;
    bool pending = false;  // a look is due
};

// Whether the pages hold what the editor read; the pages' dirty flags stay as they were. Not while
// a number is being typed: reading a spin button takes its text as the value, which would change
// the text under the typing.
bool holds_as_read(CorvaneInterfaceObjectsWorksheet* sheet, AsRead* as_read) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(sheet));
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    // The focus lies on the text widget inside a spin button and not on the button itself, so the
    // ancestors are searched as well. Answering false leaves the page modified; a later edit
    // brings the next look.
    if (focus && gtk_widget_get_ancestor(focus, GTK_TYPE_SPIN_BUTTON)) return false;
    std::vector<std::pair<Page*, bool>> flags;
    if (G_IS_OBJECT(as_read->book))
        for (Page* page : work_pages(as_read->book)) flags.emplace_back(page, corvane_interface_objects_work_page_get_dirty(page));
    const bool same = as_read->test();
    for (const auto& [page, dirty] : flags) corvane::ui::work_page_set_dirty(page, dirty);
    return same;
}

constexpr const char* kPreviewKey = "corvane-editor-preview";

struct Preview {
    GtkNotebook* book = nullptr;  // the editor's own child
    GtkWidget* view = nullptr;    // a CodeView or a PreviewPage, in `book`
    std::function<std::string()> make;
};

Preview* preview_of(CorvaneInterfaceObjectsWorksheet* sheet) {
    return static_cast<Preview*>(g_object_get_data(G_OBJECT(sheet), kPreviewKey));
}

// Makes the text anew each time and hands it to whichever kind of view was bound. Without a `make`
// function the view is emptied.
void show_preview(Preview* preview) {
    std::string text = preview->make ? preview->make() : "";
    if (CORVANE_INTERFACE_OBJECTS_IS_PREVIEW_PAGE(preview->view)) {
        corvane_interface_objects_preview_page_update(CORVANE_INTERFACE_OBJECTS_PREVIEW_PAGE(preview->view), text.c_str());
    } else if (CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(preview->view)) {
        corvane_interface_editor_code_view_set_text(CORVANE_INTERFACE_EDITOR_CODE_VIEW(preview->view), text.c_str());
        // A text that wraps changes the view's height while the tab is first laid out, which GTK 4.8
        // leaves half done (the view is drawn empty until the tab is shown again): once the tab is
        // on screen it is laid out once more.
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, [](gpointer view) -> gboolean {
            // The idle source holds its own reference to the view, so the pointer is good even if
            // the editor was closed. A view already taken out of its parent has nothing to lay
            // out.
            if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view))) gtk_widget_queue_resize(parent);
            return G_SOURCE_REMOVE;
        }, g_object_ref(preview->view), g_object_unref);
    }
}

// The task takes ownership of the error it is given, so the caller's is copied. Without an error
// the task still has to fail, and a general message is used.
void return_error(GTask* task, const GError* error) {
    if (error) g_task_return_error(task, g_error_copy(error));
    else g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "%s", _("The page was not saved"));
}

}  // namespace

// Marks the sheet changed at once, then, if measure_edits was called for it, plans one comparison
// with what was read. Typing a letter and deleting it again therefore ends with the sheet
// unmodified. The `pending` flag makes ten edits in a row cost one comparison and not ten.
void edited(CorvaneInterfaceObjectsWorksheet* sheet) {
    corvane_interface_objects_worksheet_mark_changed(sheet);
    auto* as_read = static_cast<AsRead*>(g_object_get_data(G_OBJECT(sheet), kAsReadKey));
    if (!as_read || as_read->pending) return;
    // One look once the edits of a burst are in (a load fills every widget, each an edit).
    as_read->pending = true;
    corvane::idle_once([held = retain(sheet)] {
        auto* sheet = held.get();
        // Looked up again and not captured: forget_edits or a new measure_edits may have freed the
        // earlier record before this idle call ran.
        auto* as_read = static_cast<AsRead*>(g_object_get_data(G_OBJECT(sheet), kAsReadKey));
        if (!as_read) return;
        // Cleared before the checks below, so that an edit coming after an early return can still
        // plan a new look.
        as_read->pending = false;
        // A page closed meanwhile compares nothing: its statements would be made on a connection
        // that may be gone.
        if (corvane_interface_objects_worksheet_get_closed(sheet)) return;
        if (panel_widget_get_modified(PANEL_WIDGET(sheet)) && holds_as_read(sheet, as_read)) {
            panel_widget_set_modified(PANEL_WIDGET(sheet), FALSE);
            g_signal_emit_by_name(sheet, "changed");
        }
    });
}

// Starts the comparison for a sheet. A second call replaces the earlier record, which object data
// then frees. The notebook is only borrowed, and forget_edits has to run before what `as_read`
// uses is torn down.
void measure_edits(CorvaneInterfaceObjectsWorksheet* sheet, GtkNotebook* book, std::function<bool()> as_read) {
    auto* record = new AsRead{book, std::move(as_read), false};
    g_object_set_data_full(G_OBJECT(sheet), kAsReadKey, record, [](gpointer data) { delete static_cast<AsRead*>(data); });
}

void forget_edits(GObject* sheet) { g_object_set_data(sheet, kAsReadKey, nullptr); }

// Connects so that the handlers go away with the sheet, even if a page lives longer.
void follow_pages(CorvaneInterfaceObjectsWorksheet* sheet, const std::vector<Page*>& pages) {
    for (Page* page : pages) {
        g_signal_connect_object(page, "changed", G_CALLBACK(page_changed), sheet, GConnectFlags(0));
        // A page ends its start clean: one that is changed already was changed by the user between
        // its start and now (its end is told on a later turn of the main loop).
        if (corvane_interface_objects_work_page_get_dirty(page)) edited(sheet);
    }
}

// Ties notebook, view and text maker to the sheet, replacing and freeing an earlier binding. Both
// widgets are plain pointers, valid only as long as the sheet's children are, which is why
// dispose_editor drops the record first.
void bind_preview(CorvaneInterfaceObjectsWorksheet* sheet, GtkNotebook* book, GtkWidget* preview, std::function<std::string()> make) {
    auto* record = new Preview{book, preview, std::move(make)};
    g_object_set_data_full(G_OBJECT(sheet), kPreviewKey, record, [](gpointer data) { delete static_cast<Preview*>(data); });
}

// Makes the preview when its tab is being opened. The caller passes the number of the new page,
// because the notebook's current page may still be the old one while the switch is being told.
// Without a connection no statements are made.
void switch_page(CorvaneInterfaceObjectsWorksheet* sheet, guint page_num) {
    Preview* preview = preview_of(sheet);
    if (!preview || !is_last_tab(preview->book, page_num) || !corvane_interface_objects_worksheet_get_connection(sheet)) return;
    show_preview(preview);
}

// Renews the preview only if its tab is on show; on another tab the next switch makes the text
// anyway. An empty notebook reports -1 as its current page and is left alone.
void refresh_preview(CorvaneInterfaceObjectsWorksheet* sheet) {
    Preview* preview = preview_of(sheet);
    if (!preview || !corvane_interface_objects_worksheet_get_connection(sheet)) return;
    int current = gtk_notebook_get_current_page(preview->book);
    if (current >= 0 && is_last_tab(preview->book, guint(current))) show_preview(preview);
}

// Drops the records before the template children go, since they hold plain pointers to those
// children and functions that read them. The parent's dispose comes last, when this class has let
// go of its own parts.
void dispose_editor(GObject* sheet, GType type, GObjectClass* parent) {
    // Tearing the notebook down switches its pages: no preview is made from a half-gone editor.
    if (Preview* preview = preview_of(CORVANE_INTERFACE_OBJECTS_WORKSHEET(sheet)); preview && G_IS_OBJECT(preview->book))
        g_signal_handlers_disconnect_by_data(preview->book, sheet);
    g_object_set_data(sheet, kPreviewKey, nullptr);
    forget_edits(sheet);
    gtk_widget_dispose_template(GTK_WIDGET(sheet), type);
    parent->dispose(sheet);
}

namespace {
constexpr const char* kNotReadKey = "corvane-editor-not-read";
}  // namespace

// Only a failed read leaves a mark. A sheet that was never loaded, such as one for a new object,
// has none and counts as readable, and a later good read removes the mark.
void load_ended(CorvaneInterfaceObjectsWorksheet* sheet, bool read) {
    g_object_set_data(G_OBJECT(sheet), kNotReadKey, read ? nullptr : GINT_TO_POINTER(1));
}

// Guards against saving over an object whose present state is unknown. On false the error names
// the object, so the caller can pass it straight on.
bool readable(CorvaneInterfaceObjectsWorksheet* sheet, const char* kind, GError** error) {
    if (!g_object_get_data(G_OBJECT(sheet), kNotReadKey)) return true;
    set_not_read_error(error, kind, object_of(sheet));
    return false;
}

void set_not_read_error(GError** error, const char* kind, const std::string& name) {
    g_set_error(error, g_quark_from_static_string("UI"), -1, _("The %s “%s” could not be read, so it is not changed from here."), kind,
                name.c_str());
}

// Reads the object through the connection's adapter and, if that works, lets `take` put it into
// the editor. A failure is shown to the user and remembered by load_ended. The task ends with TRUE
// in every case, so the callback learns that the load is over, not that it succeeded.
void load_object(CorvaneInterfaceObjectsWorksheet* sheet, FillStart start, FillFinish finish, std::function<void()> take,
                 GAsyncReadyCallback callback, gpointer user_data) {
    struct Load {
        GTask* task;  // the worksheet's load, holding the sheet
        FillFinish finish;
        std::function<void()> take;
    };
    auto* load = new Load{g_task_new(sheet, nullptr, callback, user_data), finish, std::move(take)};
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection_of(sheet)));
    start(adapter.get(), [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Load> load(static_cast<Load*>(data));
        auto* sheet = as_sheet(g_task_get_source_object(load->task));
        corvane::Error error;
        const bool read = load->finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_IADAPTABLE(source), result, error.out());
        // A page closed (or torn down) meanwhile shows nothing more and tells nothing.
        if (!corvane_interface_objects_worksheet_get_closed(sheet)) {
            load_ended(sheet, read);
            if (!read) {
                CString text(g_strdup_printf(_("Failed to dump schema: %s"), error ? error->message : ""));
                corvane_interface_dialogs_message_box_error(GTK_WIDGET(sheet), text.get(), "");
            } else {
                load->take();
                // Filling the widgets counts as editing and leaves the sheet modified, so the flag
                // is cleared after `take`. The look that edited planned meanwhile then finds the
                // sheet unmodified and compares nothing.
                panel_widget_set_modified(PANEL_WIDGET(sheet), FALSE);
            }
        }
        complete_task(load->task);
    }, load);
}

// Clears the modified flag before "changed" is emitted, so that listeners already see a clean
// sheet. The preview then shows what a next save would send, and the object lists are read again.
void saved(CorvaneInterfaceObjectsWorksheet* sheet) {
    panel_widget_set_modified(PANEL_WIDGET(sheet), FALSE);
    g_signal_emit_by_name(sheet, "changed");
    refresh_preview(sheet);
    refresh_objects(GTK_WIDGET(sheet));
}

void save_succeeded(CorvaneInterfaceObjectsWorksheet* sheet, GTask* task) {
    saved(sheet);
    complete_task(task);
}

// Takes over the caller's reference and drops it after returning the result, so the task must not
// be touched afterwards. save_failed follows the same rule, and a task may go to only one of the
// two.
void complete_task(GTask* task) {
    auto done = adopt(task);
    g_task_return_boolean(done.get(), TRUE);
}

void save_failed(GTask* task, const GError* error) {
    auto done = adopt(task);
    return_error(done.get(), error);
}

namespace {
constexpr const char* kSavingKey = "corvane-editor-saving";
}  // namespace

// Opens a save. `named` asks for an object name too, and is false for editors that can save
// without one. After true the caller must see to it that end_save is reached on every way out, or
// later saves are refused as busy; after false there is nothing to end.
bool begin_save(CorvaneInterfaceObjectsWorksheet* sheet, bool named, GError** error) {
    if (!corvane_interface_objects_worksheet_get_connection(sheet) ||
        (named && !*str_or(corvane_interface_objects_worksheet_get_object(sheet)))) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, _("The object has no name"));
        return false;
    }
    if (g_object_get_data(G_OBJECT(sheet), kSavingKey)) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_BUSY, _("The object is being saved already"));
        return false;
    }
    g_object_set_data(G_OBJECT(sheet), kSavingKey, GINT_TO_POINTER(1));
    return true;
}

void end_save(CorvaneInterfaceObjectsWorksheet* sheet) { g_object_set_data(G_OBJECT(sheet), kSavingKey, nullptr); }

// Lets a save go on when its statements could be made. Otherwise it ends the save and shows the
// reason, so the caller only has to return.
bool planned(CorvaneInterfaceObjectsWorksheet* sheet, bool made, const GError* error) {
    if (made) return true;
    end_save(sheet);
    corvane_interface_dialogs_message_box_error(GTK_WIDGET(sheet), error ? error->message : "", "");
    return false;
}

// No items means no conflict and the save goes on. With "id" and "name" the message lists "id,
// name", the save is ended and false comes back at once, while the question to the user is still
// open. The sheet is held until it is answered.
bool unchanged_on_server(CorvaneInterfaceObjectsWorksheet* sheet, const std::string& what, const std::vector<std::string>& items,
                         GError** error) {
    if (items.empty()) return true;
    end_save(sheet);
    std::string listed;
    for (const auto& item : items) listed += (listed.empty() ? "" : ", ") + item;
    CString text(g_strdup_printf(_("%s changed on the server since this editor read it (%s). Saving would undo that, so nothing was saved."),
                                 what.c_str(), listed.c_str()));
    g_set_error_literal(error, g_quark_from_static_string("UI"), -1, text.get());
    auto held = retain(G_OBJECT(sheet));
    corvane::ui::ask_confirm(GTK_WIDGET(sheet), text.get(), _("Read it again to edit it as it is now; the changes made here are then lost."),
                             {_("Keep Editing"), _("Read Again")}, [held](int answer) {
        // The answers are numbered from 0 in the order of the buttons, so 1 is "Read Again".
        // Whatever else comes back leaves the user's changes as they are.
        if (answer != 1) return;
        // The SQL Preview on show then says what a save would send of the object as read again.
        corvane_interface_objects_worksheet_load(CORVANE_INTERFACE_OBJECTS_WORKSHEET(held.get()), [](GObject* source, GAsyncResult* result, gpointer) {
            corvane_interface_objects_worksheet_load_finish(CORVANE_INTERFACE_OBJECTS_WORKSHEET(source), result);
            refresh_preview(CORVANE_INTERFACE_OBJECTS_WORKSHEET(source));
        }, nullptr);
    });
    return false;
}

// Reads the object again before a save and compares it with what the editor loaded, for the items
// the user touched. Either `go` is called with the saving mark still set, or `stop` with the mark
// already lifted, so `stop` need not end the save itself.
void go_unless_changed_on_server(CorvaneInterfaceObjectsWorksheet* sheet, MetaObject* loaded, const std::vector<std::string>& user_items,
                                 ReadAgain read, std::function<void()> go, std::function<void(const GError*)> stop) {
    // With nothing of the user's to compare, the second read is skipped and `go` is called before
    // this function returns.
    if (user_items.empty()) {
        go();
        return;
    }
    auto held = retain(sheet);
    auto as_read = retain(loaded);
    read([held, as_read, user_items, go = std::move(go), stop = std::move(stop)](MetaObject* current, const GError* error) {
        auto* sheet = held.get();
        if (!current) {
            // Without the object as it is now there is nothing to compare with: nothing is sent.
            end_save(sheet);
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(sheet), error ? error->message : "", "");
            stop(error);
            return;
        }
        auto conflicts = corvane::brennic::transform::conflicting_items(as_read.get(), current, user_items);
        Error conflict;
        if (!unchanged_on_server(sheet, str_or(panel_widget_get_title(PANEL_WIDGET(sheet))), conflicts, conflict.out())) {
            stop(conflict.get());
            return;
        }
        go();
    });
}

// Answers a save that never started. The callback still has to be told, so a task is made just to
// carry the error.
void refuse_save(CorvaneInterfaceObjectsWorksheet* sheet, GAsyncReadyCallback callback, gpointer user_data, const GError* error) {
    GTask* task = g_task_new(sheet, nullptr, callback, user_data);
    save_failed(task, error);
}

void complete(gpointer source, GAsyncReadyCallback callback, gpointer user_data) {
    GTask* task = g_task_new(source, nullptr, callback, user_data);
    g_task_return_boolean(task, TRUE);
    g_object_unref(task);
}

// Prefers the registered group and makes a new one if the name is unknown or belongs to a group of
// another type. The reference is the caller's own in both cases.
Ref<GObject> action_group(const char* name, GType type) {
    GActionGroup* registered = corvane_interface_helpers_action_helper_lookup_group(name);
    if (registered && G_TYPE_CHECK_INSTANCE_TYPE(registered, type)) return retain(G_OBJECT(registered));
    return adopt(G_OBJECT(corvane_interface_actions_actions_base_construct(type)));
}

GError* cancelled_error() { return g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, _("Cancelled by the user")); }

// Asks for a name and calls either `named` or `cancelled`, never both. The answers live in one
// record that both signal handlers share and that is freed with the "destroy" handler, the last
// one to need it.
void ask_name(GtkWidget* sheet, const char* label, const char* placeholder, std::function<void(const std::string&)> named,
              std::function<void()> cancelled, const char* entry_default) {
    struct Asking {
        std::function<void(const std::string&)> named;
        std::function<void()> cancelled;
        bool answered = false;
    };
    auto* asking = new Asking{std::move(named), std::move(cancelled), false};
    auto* dialog = corvane_interface_dialogs_input_dialog_new();
    corvane_interface_dialogs_input_dialog_initialize(dialog, label, placeholder, entry_default ? entry_default : "");
    gtk_window_set_title(GTK_WINDOW(dialog), _("Corvane"));
    GtkRoot* root = gtk_widget_get_root(sheet);
    gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](CorvaneInterfaceDialogsInputDialog*, const gchar* text, Asking* asking) {
        // OK with an empty text names nothing: the prompt ends as cancelled when it closes.
        if (!text || !*text || asking->answered) return;
        // Set before the callback runs: the dialog is destroyed after the response, and its
        // "destroy" handler would otherwise report a cancel on top of the name.
        asking->answered = true;
        asking->named(text);
    }), asking);
    // The prompt always closes: by OK (after "response"), by Cancel or by its window.
    g_signal_connect_data(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, Asking* asking) {
        if (asking->answered) return;
        asking->answered = true;
        if (asking->cancelled) asking->cancelled();
    }), asking, [](gpointer data, GClosure*) { delete static_cast<Asking*>(data); }, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

// Runs `step` at once when the object has a name, otherwise after asking for one. `step` takes
// over the task and must end it with save_succeeded, complete_task or save_failed. A name given
// here is set on the sheet before the step and stays there if the save then fails.
void save_named(CorvaneInterfaceObjectsWorksheet* sheet, GAsyncReadyCallback callback, gpointer user_data, const char* label,
                const char* placeholder, std::function<void(GTask*)> step) {
    GTask* task = g_task_new(sheet, nullptr, callback, user_data);
    if (*str_or(corvane_interface_objects_worksheet_get_object(sheet))) {
        step(task);
        return;
    }
    auto keep = retain(sheet);
    ask_name(GTK_WIDGET(sheet), label, placeholder,
        [keep, step, task](const std::string& name) {
            corvane_interface_objects_worksheet_set_object(keep.get(), name.c_str());
            step(task);
        },
        [task] {
            // A closed prompt still ends the task, with the cancelled code, so the caller can tell
            // it from a real failure.
            Error cancelled(cancelled_error());
            save_failed(task, cancelled.get());
        });
}

namespace {
// The workspace that shows `sheet`, or the current one.
CorvaneInterfaceWorkspace* workspace_of(GtkWidget* sheet) {
    // A sheet that sits in no workspace, for example because it was taken out of its window, falls
    // back to the main window's. The result can still be null, and both callers below then do
    // nothing.
    GtkWidget* ancestor = sheet ? gtk_widget_get_ancestor(sheet, CORVANE_INTERFACE_TYPE_WORKSPACE) : nullptr;
    if (!ancestor) {
        GtkWindow* main = corvane::ui::main_window();
        if (main && CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(main)) {
            auto* workspace = corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(main));
            if (CORVANE_INTERFACE_IS_WORKSPACE(workspace)) ancestor = GTK_WIDGET(workspace);
        }
    }
    return ancestor ? CORVANE_INTERFACE_WORKSPACE(ancestor) : nullptr;
}
}  // namespace

void refresh_objects(GtkWidget* sheet) {
    if (auto* workspace = workspace_of(sheet)) corvane_interface_workspace_refresh_objects(workspace);
}

// Passes both names on, so that the repository pane can match the entry it knows under the old
// name with the new one.
void schema_saved(GtkWidget* sheet, const std::string& database, const std::string& old_name, const std::string& name) {
    auto* workspace = workspace_of(sheet);
    if (workspace && CORVANE_INTERFACE_REPOSITORY_IS_REPOSITORY_PANE(workspace->pane_repository))
        corvane::repository::schema_saved(CORVANE_INTERFACE_REPOSITORY_REPOSITORY_PANE(workspace->pane_repository), database, old_name, name);
}

}  // namespace corvane::ui::editor
