// Lists, grids and tools that stay answering whatever they hold, against the test server: a grid
// opened on rows holding a text of megabytes on one line, and the schema documents' Generate on a
// database of hundreds of tables, and the transfer's field mapping of a table of hundreds of columns.
#include "tests/Interface/chooser_support.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"

#include <glib/gstdio.h>

#include "Brennic/Contracts/Database/iadaptable.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Interface/Assistants/Transform/field_mapping.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Dialogs/documents_dialog.hpp"
#include "Interface/DataGrid/grid_cell.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Objects/Content/content_view.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace pl = corvane::ui::assistant;

namespace {

using Cell = CorvaneInterfaceDataGridGridCell;

void collect_cells(GtkWidget* widget, std::vector<Cell*>& out) {
    if (CORVANE_INTERFACE_DATA_GRID_IS_GRID_CELL(widget)) out.push_back(CORVANE_INTERFACE_DATA_GRID_GRID_CELL(widget));
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) collect_cells(c, out);
}

GtkInscription* inscription_of(GtkWidget* cell) {
    for (GtkWidget* c = gtk_widget_get_first_child(cell); c; c = gtk_widget_get_next_sibling(c))
        if (GTK_IS_INSCRIPTION(c)) return GTK_INSCRIPTION(c);
    return nullptr;
}

// Pixels of the cell's picture that differ clearly from its first pixel (the background, clear where
// the row paints it): its ink.
size_t ink_of(GtkWidget* cell) {
    auto texture = render_widget(cell);
    if (!texture) return 0;
    auto pixels = pixels_of(texture.get());
    if (pixels.empty()) return 0;
    const Rgba8 ground = pixels.front();
    size_t n = 0;
    for (const Rgba8& px : pixels)
        if (std::abs(int(px.r) - ground.r) + std::abs(int(px.g) - ground.g) + std::abs(int(px.b) - ground.b) + std::abs(int(px.a) - ground.a) > 120) n++;
    return n;
}

}  // namespace

// A cell of 5 MB on one line shows its start and a mark that it goes on, drawn like any other text;
// the cell, the grid's rows and the server keep the whole text.
TEST(NoListStandsStill, AGridWithAFiveMegabyteCellShowsItsStart) {
    ScratchDb db{"g"};
    db.exec("CREATE TABLE big (id int PRIMARY KEY, body text);"
            "INSERT INTO big VALUES (1, 'Lorem ' || repeat('ipsum dolor ', 5 * 1024 * 1024 / 12)), (2, 'short');");
    auto conn = open_connection(db.name());
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    auto* view = corvane_interface_objects_content_view_new();
    gtk_window_set_default_size(window, 1000, 700);
    gtk_window_set_child(window, GTK_WIDGET(view));
    gtk_window_present(window);
    corvane_interface_contracts_ide_iworksheet_initialize(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKSHEET(view), G_OBJECT(conn.get()),
                                                        db.name().c_str(), "public", "big", "");
    auto* storable = CORVANE_INTERFACE_DATA_GRID_ISTORABLE(view->gridview);
    const size_t stored = size_t(std::stoul(db.exec("SELECT octet_length(body) FROM big WHERE id = 1")));
    ASSERT_GT(stored, 5000000u);

    // The long cell, once the grid has drawn its rows.
    Cell* big = nullptr;
    Cell* small = nullptr;
    ASSERT_TRUE(spin_until([&] {
        std::vector<Cell*> cells;
        collect_cells(GTK_WIDGET(view->gridview), cells);
        for (Cell* c : cells) {
            const char* text = corvane_interface_data_grid_grid_cell_get_text(c);
            if (strlen(text) == stored) big = c;
            if (g_str_equal(text, "short")) small = c;
        }
        return big && small && gtk_widget_get_mapped(GTK_WIDGET(big));
    }, 60000)) << "the grid shows the row of the long cell";

    const std::string shown = str_or(gtk_inscription_get_text(inscription_of(GTK_WIDGET(big))));
    EXPECT_TRUE(g_str_has_prefix(shown.c_str(), "Lorem ipsum dolor ipsum")) << shown.substr(0, 40);
    EXPECT_TRUE(g_str_has_suffix(shown.c_str(), "…")) << "a mark that the text goes on";
    EXPECT_LT(shown.size(), 10000u) << "the start of the text, not all of it";
    // Drawn, and with as much ink as a cell's width of text takes (a short text draws far less).
    const size_t ink = ink_of(GTK_WIDGET(big));
    EXPECT_GT(ink, 2 * ink_of(GTK_WIDGET(small))) << "the long cell is drawn, not blank";

    // The whole text stays the cell's, the row's and the server's.
    EXPECT_EQ(strlen(corvane_interface_data_grid_grid_cell_get_text(big)), stored);
    auto* model = corvane_interface_data_grid_istorable_get_model(storable);
    bool found = false;
    for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); ++i) {
        auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model, 1, gint(i)));
        CString text(value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr);
        if (text && strlen(text.get()) == stored) found = g_str_has_prefix(text.get(), "Lorem ipsum dolor ipsum");
    }
    EXPECT_TRUE(found) << "the row holds the whole text";
    EXPECT_EQ(db.exec("SELECT octet_length(body) FROM big WHERE id = 1"), std::to_string(stored));

    gtk_window_destroy(window);
    spin_for(50);
}

// Generate reads the catalogue and writes the file on a worker: the dialog answers meanwhile and
// shows how far it got; Stop ends it with no file written; a generation left to run writes the file
// and asks whether to open it.
TEST(NoListStandsStill, SchemaDocumentsGenerateOffTheMainThreadAndStopEndsIt) {
    ScratchDb db{"docs"};
    db.exec("DO $$ BEGIN FOR i IN 1..300 LOOP "
            "EXECUTE format('CREATE TABLE t%s (id int PRIMARY KEY, name text NOT NULL, at timestamptz DEFAULT now())', i); "
            "EXECUTE format('CREATE INDEX ON t%s (name)', i); END LOOP; END $$");
    auto conn = open_connection(db.name());
    TempDir dir;
    auto* dialog = corvane_interface_dialogs_documents_dialog_new();
    gtk_window_present(GTK_WINDOW(dialog));
    corvane_interface_dialogs_documents_dialog_initialize(dialog, conn.get());
    ASSERT_TRUE(spin_until([&] { return corvane_interface_dialogs_documents_dialog_get_loaded(dialog); }, 60000));
    auto* objects = corvane_interface_dialogs_documents_dialog_get_objects(dialog);
    ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(objects)), 300u);
    // "a" on the grid checks every object.
    GtkWidget* grid = find_widget(GTK_WIDGET(dialog), [](GtkWidget* w) { return GTK_IS_COLUMN_VIEW(w); });
    auto controllers = adopt(gtk_widget_observe_controllers(grid));
    for (guint i = 0; i < g_list_model_get_n_items(controllers.get()); i++) {
        auto c = adopt(static_cast<GObject*>(g_list_model_get_item(controllers.get(), i)));
        gboolean handled = FALSE;
        if (GTK_IS_EVENT_CONTROLLER_KEY(c.get())) g_signal_emit_by_name(c.get(), "key-pressed", guint(GDK_KEY_a), 0u, GdkModifierType(0), &handled);
    }
    for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(objects)); i++) ASSERT_TRUE(pl::bool_at(adopt(pl::row_at(objects, i)).get(), 0));
    const std::string path = dir.file("schema.html");
    GtkWidget* file_row = find_widget(GTK_WIDGET(dialog), [](GtkWidget* w) {
        return ADW_IS_ENTRY_ROW(w) && std::string(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(w))) == "File path";
    });
    ASSERT_TRUE(file_row);
    gtk_editable_set_text(GTK_EDITABLE(file_row), path.c_str());
    auto progress_text = [&] {
        GtkWidget* bar = find_widget(GTK_WIDGET(dialog), [](GtkWidget* w) { return GTK_IS_PROGRESS_BAR(w) && gtk_widget_get_visible(w); });
        return bar ? str_or(gtk_progress_bar_get_text(GTK_PROGRESS_BAR(bar))) : std::string();
    };

    // Generate returns at once, its button now Stop; Stop ends it and nothing is written.
    corvane_interface_dialogs_documents_dialog_generate(dialog);
    EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) << "the click returned only once the file was written";
    GtkWidget* stop = find_button(GTK_WIDGET(dialog), "Stop");
    ASSERT_TRUE(stop) << "a generation under way can be stopped";
    EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty());
    g_signal_emit_by_name(stop, "clicked");
    ASSERT_TRUE(spin_until([&] { return find_button(GTK_WIDGET(dialog), "Generate") != nullptr; }, 60000)) << "the stopped generation ends";
    spin_for(100);
    EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty()) << "a stop is no failure and asks nothing";
    EXPECT_NE(progress_text().find("Stopped"), std::string::npos) << progress_text();

    // Left to run, it shows its progress while the main loop turns, then writes the file and asks.
    corvane_interface_dialogs_documents_dialog_generate(dialog);
    bool progress_seen = false;
    ASSERT_TRUE(spin_until([&] {
        if (progress_text().find("of 300") != std::string::npos) progress_seen = true;
        return !visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty();
    }, 120000)) << "the generation ends with its question";
    EXPECT_TRUE(progress_seen) << "the dialog showed how far the generation got while it ran";
    auto* question = ADW_MESSAGE_DIALOG(visible_windows(ADW_TYPE_MESSAGE_DIALOG).front());
    EXPECT_STREQ(adw_message_dialog_get_heading(question), "do you want to open it?");
    g_signal_emit_by_name(find_button(GTK_WIDGET(question), "No"), "clicked");
    spin_until([] { return visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); });
    const std::string text = read_file(path);
    EXPECT_NE(text.find("t1"), std::string::npos);
    EXPECT_NE(text.find("t300"), std::string::npos);
    EXPECT_TRUE(find_button(GTK_WIDGET(dialog), "Generate"));

    // Closing the dialog while a generation runs stops it: no file, and no question over a window gone.
    g_remove(path.c_str());
    corvane_interface_dialogs_documents_dialog_generate(dialog);
    gtk_window_destroy(GTK_WINDOW(dialog));
    // Time for a generation that went on to end (the first one, stopped at once, ended well within it).
    spin_for(3000);
    EXPECT_TRUE(visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty());
    EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
}

// The field mapping the transfer's Advanced mode opens, over a table of 300 columns read from the
// server: every column is paired with its namesake, and a target or a source the user picks from a
// row's list is the one the mapping keeps, the other rows unchanged.
TEST(NoListStandsStill, TheFieldMappingOfThreeHundredColumnsPairsThemAllAndKeepsWhatIsPicked) {
    ScratchDb db{"wide"};
    std::string columns = "c1 int PRIMARY KEY";
    for (int i = 2; i <= 300; i++) columns += ", c" + std::to_string(i) + " text";
    db.exec("CREATE TABLE wide (" + columns + ")");
    auto conn = open_connection(db.name());
    auto read_table = [&] {
        auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names(db.name().c_str(), "public", "wide"));
        auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(conn.get()));
        Error error;
        EXPECT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), table.get(), FALSE, error.out()))
            << (error ? error->message : "");
        return table;
    };
    auto source = read_table();
    auto target = read_table();
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 600, 500);
    auto* mapping = corvane_interface_assistants_transform_field_mapping_new();
    gtk_window_set_child(window, GTK_WIDGET(mapping));
    gtk_window_present(window);
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(mapping)); }, 10000));
    corvane_interface_assistants_transform_field_mapping_initialize(mapping, source.get(), target.get(), FALSE);
    auto saved = [&] {
        CString text(corvane_interface_assistants_transform_field_mapping_save(mapping));
        return std::string(text.get());
    };
    std::string all;
    for (int i = 1; i <= 300; i++) all += (i > 1 ? ";c" : "c") + std::to_string(i) + "=c" + std::to_string(i);
    EXPECT_EQ(saved(), all);

    // The shown chooser of the row made as `row_text` (each cell carries its row as "LISTITEM"): its
    // target, which takes a typed name, or its source, a button.
    auto chooser_of = [&](const char* row_text, bool target) -> Chooser* {
        Chooser* found = nullptr;
        std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
            if (CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(w) && gtk_widget_get_mapped(w) &&
                bool(corvane_interface_widgets_name_chooser_get_has_entry(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(w))) == target) {
                auto* row = g_object_get_data(G_OBJECT(w), "LISTITEM");
                if (GTK_IS_STRING_OBJECT(row) && g_strcmp0(gtk_string_object_get_string(GTK_STRING_OBJECT(row)), row_text) == 0)
                    found = CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(w);
            }
            for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
        };
        walk(GTK_WIDGET(mapping));
        return found;
    };
    // The target chooser of the row of c7, once the editor shows it.
    Chooser* chooser = nullptr;
    ASSERT_TRUE(spin_until([&] { return (chooser = chooser_of("c7=c7", true)) != nullptr; }, 60000));
    GtkWidget* entry = GTK_WIDGET(corvane_interface_widgets_name_chooser_get_entry(chooser));
    ASSERT_TRUE(GTK_IS_EDITABLE(entry));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "c7");

    // The user goes to the chooser, opens its list and picks c250 there.
    gtk_widget_grab_focus(entry);
    EXPECT_EQ(entries(chooser), 300) << "the list offers every target column";
    ASSERT_TRUE(pick(chooser, "c250"));
    std::string picked = all;
    picked.replace(picked.find(";c7=c7;"), 7, ";c7=c250;");
    EXPECT_TRUE(spin_until([&] { return saved() == picked; }, 10000)) << "the other rows keep their targets: " << saved();
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "c250") << "the row shows the target picked";

    // The user goes to the source chooser of the row of c9: it shows c9, and nothing changes until a
    // field is picked there; its list offers every source column; c12 picked, the row pairs c12 with
    // its namesake, and the other rows keep theirs.
    Chooser* source_chooser = nullptr;
    ASSERT_TRUE(spin_until([&] { return (source_chooser = chooser_of("c9=c9", false)) != nullptr; }, 10000));
    gtk_widget_grab_focus(GTK_WIDGET(source_chooser));
    spin_for(50);
    EXPECT_EQ(active_id(source_chooser), "c9");
    EXPECT_EQ(saved(), picked);
    EXPECT_EQ(offered(source_chooser).size(), 300u) << "the chooser offers every source column";
    EXPECT_EQ(saved(), picked) << "looking at the list picks nothing";
    {
        // While the window keeps drawing slow frames (the search field's caret blinks for seconds
        // after the key; a busy machine draws slowly), the pick is taken all the same.
        test::SlowFrames slow(window);
        ASSERT_TRUE(pick(source_chooser, "c12"));
        picked.replace(picked.find(";c9=c9;"), 7, ";c12=c12;");
        EXPECT_TRUE(spin_until([&] { return saved() == picked; }, 10000)) << saved();
        // The row, made again, shows the field picked.
        EXPECT_TRUE(spin_until([&] { return chooser_of("c12=c12", false) && active_id(chooser_of("c12=c12", false)) == "c12"; }, 10000));
    }

    gtk_window_destroy(window);
    spin_for(50);
}
