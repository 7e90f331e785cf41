// Closing a page that holds a user's edit, for every kind of page a workspace opens, in the running
// program: the tab's close asks, and the answer decides. "Save" runs the page's own save and waits
// for it (its file dialog and name prompt included): a save that fails on the server keeps the page,
// the edit and the mark, after one note; a cancelled dialog or prompt keeps them and says nothing;
// "Don't save" closes and writes nothing; a save that succeeds writes the edit and closes.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <libpanel.h>
#include <functional>
#include <string>
#include <vector>

#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Dialogs/input_dialog.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "Interface/Objects/Database/database_general_postgre_sql.hpp"
#include "Interface/Objects/Database/database_view.hpp"
#include "Interface/Objects/Index/index_view.hpp"
#include "Interface/Objects/Role/PostgreSQL/role_information_postgre_sql.hpp"
#include "Interface/Objects/Role/role_view.hpp"
#include "Interface/Objects/Routine/function_view.hpp"
#include "Interface/Objects/Routine/imockable.hpp"
#include "Interface/Objects/Schema/schema_view.hpp"
#include "Interface/Objects/Table/table_view.hpp"
#include "Interface/Objects/Trigger/trigger_view.hpp"
#include "Interface/Objects/User/PostgreSQL/user_information_postgre_sql.hpp"
#include "Interface/Objects/User/user_view.hpp"
#include "Interface/Objects/View/materialized_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"
#include "Interface/Objects/comment_page.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Objects/opened_workspace.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Ws = CorvaneInterfaceContractsIdeIWorkspace;

// ---- Reaching what a page shows ----------------------------------------------------------------

// The first widget of `type` below `root` (pages of a notebook included, shown or not).
GtkWidget* find_below(GtkWidget* root, GType type) {
    for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
        if (G_TYPE_CHECK_INSTANCE_TYPE(child, type)) return child;
        if (GtkWidget* found = find_below(child, type)) return found;
    }
    return nullptr;
}

std::string buffer_text(GtkTextBuffer* buffer) {
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    CString t(gtk_text_buffer_get_text(buffer, &a, &b, FALSE));
    return t.get();
}

// The text view a user types a comment into: the Comment tab, or the role and user General tab's.
GtkTextBuffer* comment_buffer(GtkWidget* page) {
    if (GtkWidget* comment = find_below(page, CORVANE_INTERFACE_OBJECTS_TYPE_COMMENT_PAGE))
        return GTK_TEXT_BUFFER(CORVANE_INTERFACE_OBJECTS_COMMENT_PAGE(comment)->editor_comment->buffer);
    for (GType type : {CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL, CORVANE_INTERFACE_OBJECTS_TYPE_USER_INFORMATION_POSTGRE_SQL})
        if (GtkWidget* info = find_below(page, type))
            return gtk_text_view_get_buffer(GTK_TEXT_VIEW(gtk_widget_get_template_child(info, type, "textview_comment")));
    return nullptr;
}

bool modified(GtkWidget* page) { return panel_widget_get_modified(PANEL_WIDGET(page)); }

// ---- The questions, notes, prompts and dialogs ---------------------------------------------------

template <typename T> T* shown(GType type) {
    auto windows = visible_windows(type);
    return windows.empty() ? nullptr : reinterpret_cast<T*>(windows.front());
}

// Answers the question the tab's close asks ("save", "discard" or "cancel").
bool answer_close(const char* response) {
    AdwMessageDialog* dialog = nullptr;
    if (!spin_until([&] { return (dialog = shown<AdwMessageDialog>(PANEL_TYPE_SAVE_DIALOG)) != nullptr; }, 10000)) return false;
    EXPECT_TRUE(adw_message_dialog_has_response(dialog, response)) << response;
    // The question goes once answered ("save" keeps it while the save runs, its prompt included).
    if (g_strcmp0(response, "save") == 0) {
        adw_message_dialog_response(dialog, response);
        return true;
    }
    GWeakRef gone;
    g_weak_ref_init(&gone, dialog);
    adw_message_dialog_response(dialog, response);
    bool went = spin_until([&] {
        auto still = adopt(static_cast<GtkWidget*>(g_weak_ref_get(&gone)));
        return !still || !gtk_widget_get_visible(still.get());
    }, 10000);
    g_weak_ref_clear(&gone);
    EXPECT_TRUE(went) << "the close question stays";
    return true;
}

// The headings of the notes shown now (the close question left out).
std::vector<std::string> notes() {
    std::vector<std::string> out;
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG))
        if (!PANEL_IS_SAVE_DIALOG(w)) out.push_back(str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w))));
    return out;
}
void close_notes() {
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
    spin_for(20);
}

// Cancels the name prompt of a new object's save, or the file dialog of a new worksheet's.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
bool cancel_prompt_or_file_dialog() {
    GtkWindow* prompt = nullptr;
    GtkWidget* chooser = nullptr;
    if (!spin_until([&] {
            prompt = shown<GtkWindow>(CORVANE_INTERFACE_DIALOGS_TYPE_INPUT_DIALOG);
            chooser = shown<GtkWidget>(GTK_TYPE_FILE_CHOOSER_DIALOG);
            return prompt || chooser;
        }, 10000))
        return false;
    // A dialog closed the moment it shows trips GTK 4.8: the user sees it first (the file chooser
    // is on screen and has read its folder, also in a slow sanitized build).
    spin_until([&] { return gtk_widget_get_mapped(prompt ? GTK_WIDGET(prompt) : chooser); }, 10000);
    spin_for(chooser ? 1000 : 200);
    if (prompt) gtk_window_close(prompt);
    else gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    return true;
}
G_GNUC_END_IGNORE_DEPRECATIONS

// ---- The kinds of page -------------------------------------------------------------------------------

struct World {
    OpenedWorkspace& w;
    std::string role;  // the role or user the role and user editors edit
    TempDir files;     // the worksheet's files
    std::string db() const { return w.db.name(); }
    std::string exec(const std::string& sql) { return w.db.exec(sql); }
};

struct Kind {
    const char* name;
    GType (*type)();
    const char* object;  // the object the page edits
    const char* extend;
    // What the page shows of the edit, and what the server holds of it ("" for nothing).
    std::function<void(World&, GtkWidget*, const std::string&)> edit;
    std::function<std::string(World&, GtkWidget*)> edited;
    std::function<std::string(World&)> on_server;
    // Makes the server refuse the next save of `page`.
    std::function<void(World&, GtkWidget*)> refuse;
    // Whether a new page of this kind asks for a name (or a file) when it is saved.
    bool prompts;
    // Whether the page has built what the edit goes into.
    std::function<bool(World&, GtkWidget*)> ready;

    // What a page on an existing object has besides (the worksheet: its file). May be empty.
    std::function<void(World&, GtkWidget*)> existing = {};
};

GType query_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_QUERY_VIEW; }
GType content_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW; }
GType table_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_TABLE_VIEW; }
GType view_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW; }
GType materialized_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_MATERIALIZED_VIEW; }
GType function_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW; }
GType index_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW; }
GType trigger_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_VIEW; }
GType schema_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW; }
GType database_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW; }
GType role_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW; }
GType user_type() { return CORVANE_INTERFACE_OBJECTS_TYPE_USER_VIEW; }

// An edit typed into the comment (its tab brought to the front first, as the user does), and the
// comment as the server keeps it.
void type_comment(World&, GtkWidget* page, const std::string& text) {
    GtkTextBuffer* buffer = comment_buffer(page);
    GtkWidget* tab = find_below(page, CORVANE_INTERFACE_OBJECTS_TYPE_COMMENT_PAGE);
    if (!tab) tab = find_below(page, CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_INFORMATION_POSTGRE_SQL);
    if (!tab) tab = find_below(page, CORVANE_INTERFACE_OBJECTS_TYPE_USER_INFORMATION_POSTGRE_SQL);
    if (GtkWidget* book = tab ? gtk_widget_get_ancestor(tab, GTK_TYPE_NOTEBOOK) : nullptr)
        gtk_notebook_set_current_page(GTK_NOTEBOOK(book), gtk_notebook_page_num(GTK_NOTEBOOK(book), tab));
    gtk_text_buffer_set_text(buffer, text.c_str(), -1);
}
std::string comment_of(World&, GtkWidget* page) {
    GtkTextBuffer* buffer = comment_buffer(page);
    return buffer ? buffer_text(buffer) : "<none>";
}
bool comment_ready(World&, GtkWidget* page) { return comment_buffer(page) != nullptr; }
std::function<std::string(World&)> server_comment(const std::string& sql) {
    return [sql](World& w) { return w.exec(sql); };
}
std::function<void(World&, GtkWidget*)> drop(const std::string& sql) {
    return [sql](World& w, GtkWidget*) { w.exec(sql); };
}

// The worksheet: its text, saved into its file; a file the system cannot write refuses the save.
std::string worksheet_file(World& w) { return w.files.file("sheet.sql"); }
CorvaneInterfaceEditorCodeView* worksheet_editor(GtkWidget* page) {
    return corvane_interface_contracts_iview_executable_get_view_editor(CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(page));
}

// The content browser: the name of row 1, edited in the grid and kept until the page is saved.
CorvaneInterfaceDataGridIStorable* storable_of(GtkWidget* page) {
    return CORVANE_INTERFACE_DATA_GRID_ISTORABLE(CORVANE_INTERFACE_OBJECTS_CONTENT_VIEW(page)->gridview);
}
Ref<CorvaneProvidersContractsRowModel> first_row(GtkWidget* page) {
    auto* model = corvane_interface_data_grid_istorable_get_model(storable_of(page));
    if (!model || g_list_model_get_n_items(G_LIST_MODEL(model)) == 0) return {};
    return adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(G_LIST_MODEL(model), 0)));
}
std::string cell_text(GtkWidget* page) {
    auto* model = corvane_interface_data_grid_istorable_get_model(storable_of(page));
    auto value = adopt(model ? corvane_providers_contracts_table_model_get_value_at(model, 1, 0) : nullptr);
    CString t(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
    return str_or(t.get());
}

// The function editor: its comment, and a body the server refuses.
void refuse_body(World&, GtkWidget* page) {
    auto* definition = corvane_interface_objects_function_view_get_definition(CORVANE_INTERFACE_OBJECTS_FUNCTION_VIEW(page));
    auto* body = corvane_interface_objects_imockable_get_editor(CORVANE_INTERFACE_OBJECTS_IMOCKABLE(definition));
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(body->buffer), "select no_such_column_anywhere", -1);
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> table = {
        {"worksheet", query_type, "", "",
         [](World&, GtkWidget* page, const std::string& text) {
             gtk_text_buffer_set_text(GTK_TEXT_BUFFER(worksheet_editor(page)->buffer), text.c_str(), -1);
         },
         [](World&, GtkWidget* page) { return buffer_text(GTK_TEXT_BUFFER(worksheet_editor(page)->buffer)); },
         [](World& w) { return exists(worksheet_file(w)) ? read_file(worksheet_file(w)) : std::string(); },
         [](World&, GtkWidget* page) {
             corvane_interface_objects_query_view_set_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page), "/nonexistent-corvane-folder/sheet.sql");
         },
         true, [](World&, GtkWidget*) { return true; },
         [](World& w, GtkWidget* page) {
             corvane_interface_objects_query_view_set_filename(CORVANE_INTERFACE_OBJECTS_QUERY_VIEW(page), worksheet_file(w).c_str());
         }},
        {"content-browser", content_type, "t", "",
         [](World&, GtkWidget* page, const std::string& text) {
             auto row = first_row(page);
             corvane_interface_data_grid_istorable_edit(storable_of(page), row.get());
             corvane_interface_data_grid_istorable_update(storable_of(page), row.get(), 1, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, text.c_str());
         },
         [](World&, GtkWidget* page) { return cell_text(page); },
         server_comment("SELECT name FROM t WHERE id = 1"), drop("DROP TABLE t CASCADE"), false,
         [](World&, GtkWidget* page) { return bool(first_row(page)); }},
        {"table-designer", table_type, "t", "", type_comment, comment_of,
         server_comment("SELECT coalesce(obj_description('t'::regclass, 'pg_class'), '')"), drop("DROP TABLE t CASCADE"), true,
         comment_ready},
        {"view", view_type, "v", "", type_comment, comment_of,
         server_comment("SELECT coalesce(obj_description('v'::regclass, 'pg_class'), '')"), drop("DROP VIEW v"), true, comment_ready},
        {"materialized-view", materialized_type, "mv", "", type_comment, comment_of,
         server_comment("SELECT coalesce(obj_description('mv'::regclass, 'pg_class'), '')"), drop("DROP MATERIALIZED VIEW mv"), true,
         comment_ready},
        {"function", function_type, "f", "", type_comment, comment_of,
         server_comment("SELECT coalesce(obj_description(oid, 'pg_proc'), '') FROM pg_proc WHERE proname = 'f'"), refuse_body, true,
         comment_ready},
        {"index", index_type, "t_name", "t", type_comment, comment_of,
         server_comment("SELECT coalesce(obj_description(oid, 'pg_class'), '') FROM pg_class WHERE relname = 't_name'"),
         drop("DROP TABLE t CASCADE"), true, comment_ready},
        {"trigger", trigger_type, "tr", "t", type_comment, comment_of,
         server_comment("SELECT coalesce(obj_description(oid, 'pg_trigger'), '') FROM pg_trigger WHERE tgname = 'tr'"),
         drop("DROP TABLE t CASCADE"), true, comment_ready},
        {"schema", schema_type, "s", "", type_comment, comment_of,
         server_comment("SELECT coalesce(obj_description(oid, 'pg_namespace'), '') FROM pg_namespace WHERE nspname = 's'"),
         drop("DROP SCHEMA s"), false, comment_ready},
        {"database", database_type, "", "", type_comment, comment_of,
         server_comment("SELECT coalesce(shobj_description(oid, 'pg_database'), '') FROM pg_database WHERE datname = current_database()"),
         [](World&, GtkWidget* page) {
             // A name another database has: the server refuses the rename.
             GtkWidget* general = find_below(page, CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_GENERAL_POSTGRE_SQL);
             gtk_editable_set_text(GTK_EDITABLE(gtk_widget_get_template_child(general, CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_GENERAL_POSTGRE_SQL,
                                                                              "entry_general_name")),
                                   "postgres");
         },
         false, comment_ready},
        {"role", role_type, "", "server", type_comment, comment_of,
         [](World& w) {
             return w.exec("SELECT coalesce(shobj_description(oid, 'pg_authid'), '') FROM pg_roles WHERE rolname = '" + w.role + "'");
         },
         [](World& w, GtkWidget*) { w.exec("DROP ROLE \"" + w.role + "\""); }, false, comment_ready},
        {"user", user_type, "", "database", type_comment, comment_of,
         [](World& w) {
             return w.exec("SELECT coalesce(shobj_description(oid, 'pg_authid'), '') FROM pg_roles WHERE rolname = '" + w.role + "'");
         },
         [](World& w, GtkWidget*) { w.exec("DROP ROLE \"" + w.role + "\""); }, false, comment_ready},
        // The model page takes the same road: its row goes here with a drag as the edit, a file it
        // cannot write as the refusal and its file dialog as the prompt.
    };
    return table;
}

const char* const kSetup[] = {
    "CREATE TABLE t (id int PRIMARY KEY, name text)",
    "INSERT INTO t VALUES (1, 'one')",
    "CREATE INDEX t_name ON t (name)",
    "CREATE FUNCTION f() RETURNS int LANGUAGE sql AS 'select 1'",
    "CREATE FUNCTION trg() RETURNS trigger LANGUAGE plpgsql AS 'begin return new; end'",
    "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW EXECUTE FUNCTION trg()",
    "CREATE VIEW v AS SELECT 1 AS a",
    "CREATE MATERIALIZED VIEW mv AS SELECT 1 AS a",
    "CREATE SCHEMA s",
    "COMMENT ON TABLE t IS 'orig'",
    "COMMENT ON VIEW v IS 'orig'",
    "COMMENT ON MATERIALIZED VIEW mv IS 'orig'",
    "COMMENT ON FUNCTION f() IS 'orig'",
    "COMMENT ON INDEX t_name IS 'orig'",
    "COMMENT ON TRIGGER tr ON t IS 'orig'",
    "COMMENT ON SCHEMA s IS 'orig'",
    "DO $$ BEGIN EXECUTE format('COMMENT ON DATABASE %I IS %L', current_database(), 'orig'); END $$",
};

class ClosingPages : public ::testing::TestWithParam<Kind> {};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

// Opens the page of `kind` as the explorer's edit and new commands do, and waits until it shows
// what it edits.
GtkWidget* open_page(World& w, const Kind& kind, bool fresh) {
    std::string object = fresh ? "" : kind.object;
    if (!fresh && (g_type_is_a(kind.type(), CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW) || g_type_is_a(kind.type(), CORVANE_INTERFACE_OBJECTS_TYPE_USER_VIEW)))
        object = w.role;
    if (!fresh && g_type_is_a(kind.type(), CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW)) object = w.db();
    std::string title = std::string(kind.name) + (fresh ? " new" : "");
    std::string schema = g_type_is_a(kind.type(), CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW) && !fresh ? "s" : "public";
    if (g_type_is_a(kind.type(), CORVANE_INTERFACE_OBJECTS_TYPE_DATABASE_VIEW) && !fresh) schema = w.db();
    auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(w.w.workspace(), kind.type(), title.c_str(), "", w.db().c_str(),
                                                                        schema.c_str(), object.c_str(), fresh ? "" : kind.extend, FALSE);
    if (!sheet) return nullptr;
    g_object_unref(sheet);  // the workspace keeps its pages
    GtkWidget* page = GTK_WIDGET(sheet);
    // The page shows what it edits (an existing object as the server has it) before the user's edit.
    if (!fresh && kind.existing) kind.existing(w, page);
    std::string shows = fresh ? "" : kind.on_server(w);
    EXPECT_TRUE(spin_until([&] { return kind.ready(w, page) && kind.edited(w, page) == shows; }, 20000))
        << kind.name << ": " << (kind.ready(w, page) ? kind.edited(w, page) : "not ready");
    spin_for(300);
    EXPECT_FALSE(modified(page)) << kind.name << ": the page is modified before any edit";
    return page;
}

// Closes the page as its tab's close does.
void close_page(World& w, GtkWidget* page) {
    panel_widget_raise(PANEL_WIDGET(page));
    corvane_interface_workspace_action_tab_close_this(CORVANE_INTERFACE_WORKSPACE(w.w.workspace()));
}

bool is_open(World& w, GtkWidget* page) {
    gint n = 0;
    auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(w.w.workspace(), &n);
    bool found = false;
    for (gint i = 0; i < n; i++) {
        found = found || GTK_WIDGET(list[i]) == page;
        g_object_unref(list[i]);
    }
    g_free(list);
    return found && gtk_widget_get_parent(page) != nullptr;
}

}  // namespace

TEST_P(ClosingPages, EveryAnswerKeepsOrWritesTheEdit) {
    const Kind& kind = GetParam();
    const std::string role = "closing " + std::string(kind.name) + " " + std::to_string(g_random_int_range(0, 100000000));
    std::vector<std::string> setup(std::begin(kSetup), std::end(kSetup));
    PGconn* admin = pg_connect();
    pg_exec(admin, "CREATE ROLE \"" + role + "\" NOLOGIN");
    pg_exec(admin, "COMMENT ON ROLE \"" + role + "\" IS 'orig'");
    {
        OpenedWorkspace opened(setup, "", "cl");
        World w{opened, role, {}};
        const std::string before = kind.on_server(w);

        // "Don't save": the page closes and nothing reaches the server or a file.
        {
            SCOPED_TRACE("don't save");
            GtkWidget* page = open_page(w, kind, false);
            ASSERT_TRUE(page);
            auto held = retain(page);
            kind.edit(w, page, "not kept");
            ASSERT_TRUE(modified(page)) << "an edit marks the page";
            close_page(w, page);
            ASSERT_TRUE(answer_close("discard"));
            EXPECT_TRUE(spin_until([&] { return !is_open(w, page); }, 10000));
            spin_for(200);
            EXPECT_EQ(kind.on_server(w), before);
            EXPECT_TRUE(notes().empty());
        }

        // A new object whose name prompt (or file dialog) is cancelled: nothing said, nothing lost.
        if (kind.prompts) {
            SCOPED_TRACE("prompt cancelled");
            GtkWidget* page = open_page(w, kind, true);
            ASSERT_TRUE(page);
            auto held = retain(page);
            kind.edit(w, page, "a new one");
            ASSERT_TRUE(modified(page));
            close_page(w, page);
            ASSERT_TRUE(answer_close("save"));
            ASSERT_TRUE(cancel_prompt_or_file_dialog());
            spin_for(300);
            EXPECT_TRUE(is_open(w, page));
            EXPECT_TRUE(modified(page));
            EXPECT_EQ(kind.edited(w, page), "a new one");
            EXPECT_TRUE(notes().empty()) << "a cancel says nothing";
            // It still closes when the user lets it go.
            close_page(w, page);
            ASSERT_TRUE(answer_close("discard"));
            EXPECT_TRUE(spin_until([&] { return !is_open(w, page); }, 10000));
        }

        // A save that succeeds: the edit reaches the server (or the file) and the page closes.
        {
            SCOPED_TRACE("saved");
            GtkWidget* page = open_page(w, kind, false);
            ASSERT_TRUE(page);
            auto held = retain(page);
            kind.edit(w, page, "kept");
            ASSERT_TRUE(modified(page));
            close_page(w, page);
            ASSERT_TRUE(answer_close("save"));
            EXPECT_TRUE(spin_until([&] { return !is_open(w, page); }, 20000)) << [&] {
                std::string all;
                for (const auto& n : notes()) all += n + "\n";
                return all;
            }();
            EXPECT_EQ(kind.on_server(w), "kept");
            EXPECT_TRUE(notes().empty());
        }

        // A save the server refuses: one note, and the page stays with its edit and its mark.
        {
            SCOPED_TRACE("refused");
            GtkWidget* page = open_page(w, kind, false);
            ASSERT_TRUE(page);
            auto held = retain(page);
            kind.edit(w, page, "refused");
            ASSERT_TRUE(modified(page));
            kind.refuse(w, page);
            close_page(w, page);
            ASSERT_TRUE(answer_close("save"));
            ASSERT_TRUE(spin_until([&] { return !notes().empty(); }, 20000)) << "the failure is shown";
            spin_for(300);
            EXPECT_EQ(notes().size(), 1u);
            close_notes();
            EXPECT_TRUE(is_open(w, page));
            EXPECT_TRUE(modified(page));
            EXPECT_EQ(kind.edited(w, page), "refused");
            // The page still closes when the user lets it go.
            close_page(w, page);
            ASSERT_TRUE(answer_close("discard"));
            EXPECT_TRUE(spin_until([&] { return !is_open(w, page); }, 10000));
        }
    }
    pg_exec(admin, "DROP ROLE IF EXISTS \"" + role + "\"");
    PQfinish(admin);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClosingPages, ::testing::ValuesIn(kinds()), [](const ::testing::TestParamInfo<Kind>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
});

// Leaving the program by its quit command writes the layout as closing the window does, and the
// next start brings the same tabs back: each object editor opens its own object again, read from the
// server (its comment shows), not an empty editor for a new one.
TEST(QuitAndRestart, TheSameEditorsComeBackOnTheirObjects) {
    ScratchDb db("rs");
    for (const char* sql : kSetup) db.exec(sql);
    const std::string role = "restart role " + std::to_string(g_random_int_range(0, 100000000));
    PGconn* admin = pg_connect();
    pg_exec(admin, "CREATE ROLE \"" + role + "\" NOLOGIN");
    pg_exec(admin, "COMMENT ON ROLE \"" + role + "\" IS 'role comment'");
    db.exec("COMMENT ON FUNCTION f() IS 'function comment'");
    db.exec("COMMENT ON INDEX t_name IS 'index comment'");
    db.exec("COMMENT ON TRIGGER tr ON t IS 'trigger comment'");
    db.exec("COMMENT ON SCHEMA s IS 'schema comment'");
    struct Page { GType type; std::string object, schema, extend, comment; };
    const std::vector<Page> pages = {
        {CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_VIEW, "f", "public", "", "function comment"},
        {CORVANE_INTERFACE_OBJECTS_TYPE_INDEX_VIEW, "t_name", "public", "t", "index comment"},
        {CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_VIEW, "tr", "public", "t", "trigger comment"},
        {CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_VIEW, "s", "s", "", "schema comment"},
        {CORVANE_INTERFACE_OBJECTS_TYPE_ROLE_VIEW, role, "public", "server", "role comment"},
        {CORVANE_INTERFACE_OBJECTS_TYPE_USER_VIEW, role, "public", "database", "role comment"},
    };
    auto profile = local_server(db.name());
    corvane_providers_contracts_server_set_title(profile.get(), "Restart");
    auto start = [&] {
        auto app = std::make_unique<Activated>([&](Setting* tree) { add(corvane_providers_contracts_server_setting_get_servers(tree), profile.get()); });
        EXPECT_TRUE(select_row(app->starter(), "Restart"));
        EXPECT_TRUE(app->activate("starter.open"));
        EXPECT_TRUE(spin_until([&] {
            auto* ws = corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench());
            return ws && corvane_interface_contracts_ide_iworkspace_get_is_work_view(ws);
        }, 15000));
        return app;
    };
    auto comment_shown = [](GtkWidget* page) {
        GtkTextBuffer* buffer = comment_buffer(page);
        return buffer ? buffer_text(buffer) : std::string();
    };
    {
        auto app = start();
        auto* ws = corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench());
        for (const auto& p : pages) {
            auto* sheet = corvane_interface_contracts_ide_iworkspace_build_page(ws, p.type, p.object.c_str(), "", db.name().c_str(),
                                                                                p.schema.c_str(), p.object.c_str(), p.extend.c_str(), FALSE);
            ASSERT_TRUE(sheet);
            g_object_unref(sheet);
            EXPECT_TRUE(spin_until([&] { return comment_shown(GTK_WIDGET(sheet)) == p.comment; }, 20000)) << g_type_name(p.type);
        }
        spin_for(300);
        // Ctrl+Q: nothing is unsaved, so nothing is asked; the program ends.
        EXPECT_TRUE(app->activate("app.exit"));
        EXPECT_TRUE(spin_until([&] { return gtk_application_get_windows(GTK_APPLICATION(app->app.get())) == nullptr; }, 15000));
        app->window = nullptr;

    }
    {
        auto app = start();
        auto* ws = corvane_interface_contracts_ide_iworkbench_get_workspace(app->bench());
        std::vector<GtkWidget*> restored;
        ASSERT_TRUE(spin_until([&] {
            gint n = 0;
            auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(ws, &n);
            restored.clear();
            for (gint i = 0; i < n; i++) {
                restored.push_back(GTK_WIDGET(list[i]));
                g_object_unref(list[i]);
            }
            g_free(list);
            return restored.size() == pages.size();
        }, 20000)) << restored.size();
        for (size_t i = 0; i < pages.size(); i++) {
            SCOPED_TRACE(g_type_name(pages[i].type));
            GtkWidget* page = restored[i];
            EXPECT_EQ(G_OBJECT_TYPE(page), pages[i].type);
            EXPECT_EQ(str_or(corvane_interface_contracts_ide_iworksheet_get_object(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(page))), pages[i].object);
            // Each restored editor reads its object: slow in a sanitized build on a shared machine.
            EXPECT_TRUE(spin_until([&] { return comment_shown(page) == pages[i].comment; }, 120000)) << comment_shown(page);
            EXPECT_FALSE(modified(page));
        }
    }
    corvane_interface_business_connection_manager_close(corvane_interface_business_connection_manager_get_singleton());
    pg_exec(admin, "DROP ROLE IF EXISTS \"" + role + "\"");
    PQfinish(admin);
}
