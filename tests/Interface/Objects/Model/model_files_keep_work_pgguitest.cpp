// Model files as a user opens and saves them: a file opened twice from the file pane is one page,
// a save over a file another writer saved meanwhile asks first, a damaged file (a picture that is no
// picture, an entry larger than a model holds) is refused with the node or entry named while the
// open model stays, and a model in a read-only folder opens.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <glib/gstdio.h>
#include <libpanel.h>
#include <sys/mount.h>

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Archives/model_archive.hpp"
#include "Interface/Business/connection_manager.hpp"
#include "Interface/Contracts/irepository.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Objects/Model/Exports/export.hpp"
#include "Interface/Objects/Model/Nodes/image.hpp"
#include "Interface/Objects/Model/model_view.hpp"
#include "Interface/Panes/file_pane.hpp"
#include "Interface/Shell/workspace.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/small_disk.hpp"

using namespace corvane;
using namespace corvane::test;
using View = CorvaneInterfaceObjectsModelView;

namespace {

// A node of `kind` named `name` at (x, y), added to the diagram.
CorvaneInterfaceModelNode* add_node(CorvaneInterfaceModelDiagram* diagram, CorvaneInterfaceModelNodeKind kind,
                                    const char* name, double x, double y) {
    auto node = adopt(corvane_interface_model_node_factory_model(kind));
    corvane_interface_model_node_initialize(node.get(), corvane_interface_model_diagram_get_canvas(diagram), x, y);
    corvane_interface_model_node_set_name(node.get(), name);
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_interface_model_diagram_get_nodes(diagram)), node.get());
    return node.get();  // the diagram holds it
}

std::vector<std::string> names_of(CorvaneInterfaceModelDiagram* diagram) {
    std::vector<std::string> out;
    GeeArrayList* nodes = corvane_interface_model_diagram_get_nodes(diagram);
    for (int i = 0; i < model::node_count(nodes); i++) out.emplace_back(str_or(corvane_interface_model_node_get_name(model::node_at(nodes, i))));
    return out;
}

// A model of notes named `names` written to `path` by a diagram of its own (another writer).
void write_notes(const std::string& path, const std::vector<const char*>& names) {
    auto* diagram = corvane_interface_model_diagram_new();
    g_object_ref_sink(diagram);
    double y = 40;
    for (const char* name : names) add_node(diagram, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, name, 40, y += 80);
    Error error;
    EXPECT_TRUE(model::diagram_save(diagram, path.c_str(), error.out())) << (error ? error->message : "");
    corvane_interface_model_diagram_close(diagram);
    g_object_unref(diagram);
}

// The names of the nodes the model file at `path` holds, read as a page reads it.
std::vector<std::string> names_in_file(const std::string& path) {
    auto* diagram = corvane_interface_model_diagram_new();
    g_object_ref_sink(diagram);
    std::string failure = "not read";
    bool done = false;
    model::diagram_load(diagram, path.c_str(), [&](const GError* error) {
        failure = error ? error->message : "";
        done = true;
    });
    EXPECT_TRUE(spin_until([&] { return done; }, 20000));
    EXPECT_EQ(failure, "");
    auto names = names_of(diagram);
    corvane_interface_model_diagram_close(diagram);
    g_object_unref(diagram);
    return names;
}

// The entries of the ZIP at `path`, by name.
std::vector<std::pair<std::string, std::string>> entries_of(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> out;
    struct archive* a = archive_read_new();
    archive_read_support_format_all(a);
    archive_read_support_filter_all(a);
    if (archive_read_open_filename(a, path.c_str(), 10240) == ARCHIVE_OK) {
        struct archive_entry* e;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            std::string data;
            char buffer[65536];
            la_ssize_t n;
            while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) data.append(buffer, size_t(n));
            out.emplace_back(archive_entry_pathname(e), data);
        }
    }
    archive_read_free(a);
    return out;
}

// A ZIP at `path` with the entries given; an entry may be followed by `zeros` bytes of zeros.
struct Entry {
    std::string name;
    std::string data;
    size_t zeros = 0;
};
void write_zip(const std::string& path, const std::vector<Entry>& entries) {
    struct archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    ASSERT_EQ(archive_write_open_filename(zip, path.c_str()), ARCHIVE_OK);
    const std::string block(1 << 20, '\0');
    for (const auto& e : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, la_int64_t(e.data.size() + e.zeros));
        archive_write_header(zip, entry);
        archive_write_data(zip, e.data.data(), e.data.size());
        for (size_t left = e.zeros; left > 0;) {
            const size_t n = std::min(left, block.size());
            archive_write_data(zip, block.data(), n);
            left -= n;
        }
        archive_entry_free(entry);
    }
    archive_write_close(zip);
    archive_write_free(zip);
}

// The headings and bodies of the notes on screen, which are then closed.
std::vector<std::string> take_notes() {
    std::vector<std::string> out;
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) {
        auto* dialog = ADW_MESSAGE_DIALOG(w);
        out.push_back(std::string(str_or(adw_message_dialog_get_heading(dialog))) + "\n" + str_or(adw_message_dialog_get_body(dialog)));
        gtk_window_destroy(w);
    }
    return out;
}

// Whether a work folder of the model file `name` is in `folder`.
bool work_folder_in(const std::string& folder, const std::string& name) {
    for (const auto& entry : files_in(folder))
        if (g_str_has_prefix(entry.c_str(), (".~lock.corvane." + name).c_str())) return true;
    return false;
}

// A workspace on a scratch database whose tree has selected its table, with the Model pane listing
// the profile's Models folder.
struct ModelTab {
    ScratchDb db{"modelfiles"};
    std::unique_ptr<Activated> app;
    Ref<CorvaneBrennicContractsDatabaseIConnection> conn;
    Ref<CorvaneInterfaceContractsIdeIWorkspace> workspace;
    std::string models;

    ModelTab() {
        db.exec("CREATE TABLE orders (id integer PRIMARY KEY)");
        app = std::make_unique<Activated>();
        gtk_window_set_default_size(GTK_WINDOW(app->window), 1100, 800);
        auto server = make_server("Model files");
        corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
        corvane_providers_contracts_server_set_port(server.get(), guint16(pg_server().port));
        corvane_providers_contracts_server_set_username(server.get(), "postgres");
        corvane_providers_contracts_server_set_initial(server.get(), db.name().c_str());
        Error error;
        conn = adopt(corvane_interface_business_connection_manager_open(corvane_interface_business_connection_manager_get_singleton(),
                                                                        server.get(), FALSE, error.out()));
        EXPECT_TRUE(conn) << (error ? error->message : "");
        workspace = adopt(corvane_interface_workbench_create_workspace(app->window));
        corvane_interface_contracts_ide_iworkspace_build_repository(workspace.get(), G_OBJECT(conn.get()));
        EXPECT_TRUE(spin_until([&] {
            auto* tree = corvane_interface_contracts_ide_iworkspace_get_repository(workspace.get());
            return tree && corvane_interface_contracts_ide_irepository_tree_list_selected(tree, nullptr);
        }, 30000));
        CString folder(corvane_interface_workspace_build_folder(corvane_interface_kapplication_get_document(app->app.get()),
                                                                corvane_brennic_contracts_database_iconnection_get_server(conn.get())));
        models = path_join(folder.get(), "Models");
        g_mkdir_with_parents(models.c_str(), 0700);
    }
    ~ModelTab() {
        app.reset();
        if (conn) corvane_brennic_contracts_database_iconnection_close(conn.get());
    }
    CorvaneInterfaceWorkspace* ws() const { return CORVANE_INTERFACE_WORKSPACE(workspace.get()); }
    std::vector<View*> model_pages() const {
        std::vector<View*> out;
        gint n = 0;
        auto** list = corvane_interface_contracts_ide_iworkspace_get_worksheets(workspace.get(), &n);
        for (gint i = 0; i < n; i++) {
            if (CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(list[i])) out.push_back(CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(list[i]));
            g_object_unref(list[i]);
        }
        g_free(list);
        return out;
    }
    View* in_front() const {
        auto* sheet = corvane_interface_contracts_ide_iworkspace_get_worksheet(workspace.get());
        return CORVANE_INTERFACE_OBJECTS_IS_MODEL_VIEW(sheet) ? CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(sheet) : nullptr;
    }
    // Opens `name` from the Model pane as the user does: its row selected, then Open.
    void open_from_pane(const std::string& name) {
        auto* pane = ws()->pane_model;
        corvane_interface_panes_file_pane_initialize(pane, models.c_str());
        panel_frame_set_visible_child(ws()->frame_left, PANEL_WIDGET(gtk_widget_get_ancestor(GTK_WIDGET(pane), PANEL_TYPE_WIDGET)));
        guint position = GTK_INVALID_LIST_POSITION;
        ASSERT_TRUE(spin_until([&] {
            GListModel* rows = G_LIST_MODEL(pane->selection);
            for (guint i = 0; i < g_list_model_get_n_items(rows); i++) {
                auto row = adopt(GTK_TREE_LIST_ROW(g_list_model_get_item(rows, i)));
                auto info = adopt(G_FILE_INFO(gtk_tree_list_row_get_item(row.get())));
                if (name == g_file_info_get_name(info.get())) position = i;
            }
            return position != GTK_INVALID_LIST_POSITION;
        }, 10000)) << name;
        gtk_single_selection_set_selected(pane->selection, position);
        ASSERT_TRUE(app->activate("repository.file-open"));
    }
};

// The page's save, to its end: true when it wrote the model, false (with `why`) when not.
struct Save {
    bool finished = false, saved = false;
    std::string why;
};
void start_save(View* page, Save& save) {
    corvane_interface_objects_model_view_save_model_async(page, [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* s = static_cast<Save*>(data);
        Error error;
        s->saved = corvane_interface_objects_model_view_save_model_finish(CORVANE_INTERFACE_OBJECTS_MODEL_VIEW(source), result, error.out());
        s->why = error ? error->message : "";
        s->finished = true;
    }, &save);
}

}  // namespace

// The Model pane's Open of a file a page shows already brings that page forward (from behind
// another page) instead of opening a second one. A page whose file another writer saved since it
// read it asks before its save writes over that: Cancel writes nothing, and the page keeps its
// changes; writing over it is the user's choice.
TEST(EditorAndModelKeepWork, AModelFileOpenedTwiceIsOnePageAndASaveOverAChangedFileAsksFirst) {
    ModelTab tab;
    const std::string shop = path_join(tab.models, "shop.cvn");
    write_notes(shop, {"orders"});
    tab.open_from_pane("shop.cvn");
    ASSERT_TRUE(spin_until([&] { return tab.model_pages().size() == 1; }, 10000));
    View* page = tab.model_pages()[0];
    ASSERT_TRUE(loaded(page->diagram));
    EXPECT_EQ(names_of(page->diagram), std::vector<std::string>{"orders"});

    // Another page in front, then the same file opened again.
    auto* other = corvane_interface_contracts_ide_iworkspace_build_page(tab.workspace.get(), CORVANE_INTERFACE_OBJECTS_TYPE_MODEL_VIEW,
                                                                        "Model", "corvane-file-model", "", "", "", "", FALSE);
    ASSERT_TRUE(other);
    g_object_unref(other);
    ASSERT_NE(tab.in_front(), page);
    tab.open_from_pane("shop.cvn");
    EXPECT_TRUE(spin_until([&] { return tab.in_front() == page; }));
    spin_for(300);
    EXPECT_EQ(tab.model_pages().size(), 2u);  // the shop page and the other one, no second shop page
    EXPECT_TRUE(take_notes().empty());

    // Another writer saves the file; the page, changed, saves: it asks.
    write_notes(shop, {"orders", "written elsewhere"});
    add_node(page->diagram, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, "the page's note", 300, 300);
    const std::string asked = "“shop.cvn” changed since this page opened it";
    Save first;
    start_save(page, first);
    ASSERT_TRUE(spin_until([&] { return tab.app->note(asked) != nullptr; }, 10000));
    EXPECT_FALSE(first.finished);
    tab.app->answer(asked, "0");
    ASSERT_TRUE(spin_until([&] { return first.finished; }));
    EXPECT_FALSE(first.saved);
    EXPECT_EQ(names_in_file(shop), (std::vector<std::string>{"orders", "written elsewhere"}));
    EXPECT_EQ(names_of(page->diagram), (std::vector<std::string>{"orders", "the page's note"}));

    Save second;
    start_save(page, second);
    ASSERT_TRUE(spin_until([&] { return tab.app->note(asked) != nullptr; }, 10000));
    tab.app->answer(asked, "2");
    ASSERT_TRUE(spin_until([&] { return second.finished; }));
    EXPECT_TRUE(second.saved) << second.why;
    EXPECT_EQ(names_in_file(shop), (std::vector<std::string>{"orders", "the page's note"}));
    // Written by the page itself: its next save asks nothing.
    add_node(page->diagram, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, "later", 300, 400);
    Save third;
    start_save(page, third);
    ASSERT_TRUE(spin_until([&] { return third.finished; }, 10000));
    EXPECT_TRUE(third.saved) << third.why;
    EXPECT_EQ(names_in_file(shop), (std::vector<std::string>{"orders", "the page's note", "later"}));
    EXPECT_TRUE(take_notes().empty());
}

// A model page showing a model is asked to open damaged files: a picture that is no picture, an
// entry larger than a model file holds (a picture file beside the document, or the document
// itself). Each is refused with a note naming the node or the entry; the page keeps its model, its
// file and its title, and no work folder of the damaged file is left.
TEST(EditorAndModelKeepWork, ADamagedModelIsRefusedWithWhatIsDamagedNamedAndTheOpenModelStays) {
    use_bundled_icons();
    TempDir dir;
    auto* page = corvane_interface_objects_model_view_new();
    GtkWindow* window = show_in_window(GTK_WIDGET(page), 900, 600);
    const std::string base = dir.file("base.cvn");
    write_notes(base, {"orders"});
    corvane_interface_objects_model_view_open_file(page, base.c_str());
    ASSERT_TRUE(loaded(page->diagram));
    ASSERT_EQ(names_of(page->diagram), std::vector<std::string>{"orders"});
    const std::string title = str_or(panel_widget_get_title(PANEL_WIDGET(page)));

    // A model with an image named "logo" as this program writes it, then its picture replaced by
    // bytes that are no picture.
    std::string with_logo;
    {
        auto* diagram = corvane_interface_model_diagram_new();
        g_object_ref_sink(diagram);
        auto* image = add_node(diagram, CORVANE_INTERFACE_MODEL_NODE_KIND_IMAGE, "logo", 40, 40);
        auto picture = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 20, 10));
        gdk_pixbuf_fill(picture.get(), 0x00ff00ff);
        corvane_interface_model_image_set_pixbuf(CORVANE_INTERFACE_MODEL_IMAGE(image), picture.get());
        Error error;
        ASSERT_TRUE(model::diagram_save(diagram, dir.file("logo.cvn").c_str(), error.out())) << (error ? error->message : "");
        corvane_interface_model_diagram_close(diagram);
        g_object_unref(diagram);
        for (const auto& [name, data] : entries_of(dir.file("logo.cvn")))
            if (name == "content.json") with_logo = data;
        ASSERT_NE(with_logo.find("\"picture\""), std::string::npos);
    }
    std::string no_picture = with_logo;
    {
        const size_t at = no_picture.find("\"picture\"");
        const size_t open = no_picture.find('"', at + 9);
        const size_t close = no_picture.find('"', open + 1);
        CString text(g_base64_encode(reinterpret_cast<const guchar*>("this is a text, not a picture"), 29));
        no_picture.replace(open + 1, close - open - 1, text.get());
    }
    const std::string document = entries_of(base)[0].second;
    struct Case {
        const char* what;
        const char* name;
        std::vector<Entry> entries;
        std::vector<std::string> said;  // parts of the note
    };
    const std::vector<Case> cases = {
        {"an image whose picture is no picture", "nopicture.cvn", {{"content.json", no_picture}}, {"logo", "picture"}},
        {"a picture file of 100 MiB beside the document", "hugepicture.cvn",
         {{"content.json", document}, {"Images/photo.png", "", size_t(100) << 20}}, {"Images/photo.png"}},
        {"a document of 100 MiB", "hugedocument.cvn", {{"content.json", document + std::string(size_t(100) << 20, ' ')}},
         {"content.json"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file(c.name);
        write_zip(path, c.entries);
        corvane_interface_objects_model_view_open_file(page, path.c_str());
        ASSERT_TRUE(loaded(page->diagram));
        ASSERT_TRUE(spin_until([] { return !visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); }));
        const auto notes = take_notes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_TRUE(g_str_has_prefix(notes[0].c_str(), "Failed to load model: ")) << notes[0];
        for (const auto& part : c.said) EXPECT_NE(notes[0].find(part), std::string::npos) << notes[0];
        EXPECT_EQ(names_of(page->diagram), std::vector<std::string>{"orders"});
        EXPECT_EQ(str_or(corvane_interface_objects_model_view_get_filename(page)), base);
        EXPECT_EQ(str_or(panel_widget_get_title(PANEL_WIDGET(page))), title);
        EXPECT_TRUE(spin_until([&] { return !work_folder_in(dir.path(), c.name); }, 10000));
    }
    // The model it kept is still its file's: a save writes it there.
    add_node(page->diagram, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, "kept", 200, 200);
    Save save;
    start_save(page, save);
    ASSERT_TRUE(spin_until([&] { return save.finished; }, 10000));
    EXPECT_TRUE(save.saved) << save.why;
    EXPECT_EQ(names_in_file(base), (std::vector<std::string>{"orders", "kept"}));
    gtk_window_destroy(window);
    spin_for(20);
}

// A model file in a folder that takes no writing (a read-only file system: root's rights do not
// reach past it) opens in a page, and nothing is made in that folder. Only a save needs the folder:
// it fails with the reason and leaves the file as it was; closing the page leaves nothing behind.
TEST(EditorAndModelKeepWork, AModelInAReadOnlyFolderOpens) {
    use_bundled_icons();
    SmallDisk disk(512);
    if (!disk.ready()) GTEST_SKIP() << "no right to mount a small file system here";
    const std::string path = disk.file("shop.cvn");
    write_notes(path, {"orders", "customers"});
    ASSERT_FALSE(work_folder_in(disk.path(), "shop.cvn"));
    if (mount("tmpfs", disk.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
        GTEST_SKIP() << "the small file system cannot be made read-only here";
    ASSERT_NE(g_mkdir(disk.file("probe").c_str(), 0700), 0);  // even for root
    const std::string before = read_file(path);

    auto* page = corvane_interface_objects_model_view_new();
    GtkWindow* window = show_in_window(GTK_WIDGET(page), 900, 600);
    corvane_interface_objects_model_view_open_file(page, path.c_str());
    ASSERT_TRUE(loaded(page->diagram));
    EXPECT_TRUE(take_notes().empty());
    EXPECT_EQ(names_of(page->diagram), (std::vector<std::string>{"orders", "customers"}));
    EXPECT_EQ(str_or(corvane_interface_objects_model_view_get_filename(page)), path);
    EXPECT_EQ(files_in(disk.path()), std::vector<std::string>{"shop.cvn"});

    add_node(page->diagram, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, "new", 200, 200);
    Save save;
    start_save(page, save);
    ASSERT_TRUE(spin_until([&] { return save.finished; }, 10000));
    EXPECT_FALSE(save.saved);
    const auto notes = take_notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(g_str_has_prefix(notes[0].c_str(), "Failed to save model: ")) << notes[0];
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(files_in(disk.path()), std::vector<std::string>{"shop.cvn"});

    // The page's work folder was made elsewhere; it goes with the page.
    auto* archive = CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(corvane_interface_model_diagram_get_archive(page->diagram));
    ASSERT_TRUE(archive);
    CString work(g_file_get_path(corvane_interface_archives_archive_base_get_unarchived_location(archive)));
    ASSERT_TRUE(g_file_test(work.get(), G_FILE_TEST_IS_DIR));
    const std::string work_folder = work.get();
    gtk_window_destroy(window);
    EXPECT_TRUE(spin_until([&] { return !g_file_test(work_folder.c_str(), G_FILE_TEST_EXISTS); }));
}

// A diagram wider than a PNG picture can be (two notes 40,000 pixels apart) exports as a PNG scaled
// to fit, written off the main loop, and the page says that it was scaled and to what size.
TEST(EditorAndModelKeepWork, AWideDiagramExportsAsAScaledPngAndSaysSo) {
    use_bundled_icons();
    TempDir dir;
    auto* page = corvane_interface_objects_model_view_new();
    GtkWindow* window = show_in_window(GTK_WIDGET(page), 900, 600);
    add_node(page->diagram, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, "west", 40, 40);
    add_node(page->diagram, CORVANE_INTERFACE_MODEL_NODE_KIND_NOTE, "east", 40040, 40);
    const std::string png = dir.file("wide.png");
    corvane_interface_model_diagram_export(page->diagram, png.c_str());
    ASSERT_TRUE(spin_until([&] { return !model::diagram_exporting(page->diagram); }, 60000));
    ASSERT_TRUE(spin_until([] { return !visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); }));
    const auto notes = take_notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(g_str_has_prefix(notes[0].c_str(), "The PNG picture is scaled to ")) << notes[0];
    Error error;
    auto picture = adopt(gdk_pixbuf_new_from_file(png.c_str(), error.out()));
    ASSERT_TRUE(picture) << (error ? error->message : "");
    EXPECT_LE(gdk_pixbuf_get_width(picture.get()), 32767);
    EXPECT_GT(gdk_pixbuf_get_width(picture.get()), 16000);
    EXPECT_NE(notes[0].find(std::to_string(gdk_pixbuf_get_width(picture.get())) + " × "), std::string::npos) << notes[0];
    gtk_window_destroy(window);
    spin_for(20);
}
