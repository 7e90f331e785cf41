// The data-model canvas with 500 tables of 20 columns and 500 relations, on a real display (Xvfb
// when none is set), next to a bare GtkDrawingArea that draws the same tables as plain cairo boxes
// and Pango rows (the least any canvas has to do to show them) in the same run.
//
// Figures: a full frame in a 1600 x 1000 window (queue_draw to the frame clock's after-paint; both
// the canvas and the anchor paint what their scrolled window shows), the frame after a pointer
// motion that moves the hover from one table to another, all 1,000 nodes drawn into one cairo
// recording surface without GTK (the work of an export, or of a frame that shows everything)
// next to the anchor drawing all tables the same way, and 10,000 get_node_at_pointer calls at
// random points. Goals: a frame within 1.5x the bare one, a hit test under 0.1 ms.
//
// First layout: an import of 300 and of 1,000 tables in three schemas (foreign keys to a few hub
// tables, chains, some to themselves, some across schemas) into a shown diagram, timed until the
// tables have landed, with a 1 ms main-loop timer measuring the longest the window waited
// meanwhile; anchor: the same layout search called on the main loop, whose stall is its whole time.
// Then the diagram's PNG export as the user starts it (scaled to fit when a PNG cannot hold it at
// full size), timed until written, with the longest stall; anchor: the same export written on the
// main loop.
//
// Model files: the same 1,000 nodes saved as a ".cvn" (content document written, work folder
// packed as ZIP) and opened again into a new diagram, next to bsdtar packing the same work folder
// as ZIP and unpacking it, in the same run. Goal: within 2x of bsdtar. The open is the page's: the
// file unpacked on a worker thread, waited for, and the nodes made; the run fails when it does not
// read back every node saved. The page faults of the
// open are printed too: they are most of its cost on a loaded machine, and load does not change them. The content document alone
// is also read by json-glib's parser and GObject deserializer, as it was before the document reader.
//
//   bench_diagram [--frames N] [--layout | --files]
//   (--layout: the first layouts only; --files: the model files only)
#include <adwaita.h>
#include <gtk/gtk.h>
#include <glib/gstdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Objects/Model/Exports/export.hpp"
#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/Nodes/table.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Interface/Objects/Model/first_layout.hpp"
#include "Interface/Archives/model_archive.hpp"
#include "Interface/Objects/Model/canvas.hpp"
#include "Interface/Objects/Model/diagram.hpp"
#include "Interface/Objects/Model/serialization.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTables = 500, kColumns = 20, kPerRow = 25;
constexpr double kStepX = 260, kStepY = 480;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Page faults of this process so far (each page written for the first time, or again after a
// spawned command shared it, costs one): a figure the machine's load does not change.
long minor_faults() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void spin_until(const std::function<bool()>& done, int timeout_ms = 60000) {
    auto start = Clock::now();
    while (!done() && ms_since(start) < timeout_ms) g_main_context_iteration(nullptr, TRUE);
}

// Runs `action` (which queues a draw) and waits for the window's next painted frame; milliseconds.
double frame(GtkWidget* widget, const std::function<void()>& action) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    bool painted = false;
    gulong id = g_signal_connect(clock, "after-paint",
                                 G_CALLBACK(+[](GdkFrameClock*, gpointer d) { *static_cast<bool*>(d) = true; }), &painted);
    auto start = Clock::now();
    action();
    spin_until([&] { return painted; });
    double ms = ms_since(start);
    g_signal_handler_disconnect(clock, id);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Table {
    std::string name;
    std::vector<std::pair<std::string, std::string>> columns;
    double x, y;
};

std::vector<Table> make_tables() {
    static const char* types[] = {"integer", "bigint", "text", "character varying", "timestamp with time zone",
                                  "numeric", "boolean", "uuid"};
    std::vector<Table> tables;
    for (int i = 0; i < kTables; i++) {
        Table t{"table_" + std::to_string(i), {}, 50 + (i % kPerRow) * kStepX, 50 + (i / kPerRow) * kStepY};
        for (int c = 0; c < kColumns; c++)
            t.columns.emplace_back((c == 0 ? "id" : "column_" + std::to_string(c)), types[(i + c) % 8]);
        tables.push_back(std::move(t));
    }
    return tables;
}

GtkWidget* window_with(GtkWidget* child) {
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), child);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 1600, 1000);
    gtk_window_set_child(GTK_WINDOW(window), scrolled);
    gtk_window_present(GTK_WINDOW(window));
    spin_until([&] { return gtk_widget_get_mapped(child) && gtk_widget_get_width(child) > 0; });
    return window;
}

// The anchor: boxes, header bands and two Pango texts per row, and the relations as polylines,
// for the tables within the clip. On screen it is a drawing area as large as the window, showing
// the same top-left part of the diagram as the canvas in its scrolled window.
struct Bare {
    const std::vector<Table>* tables;
    PangoLayout* layout = nullptr;
    double table_height = 0;
};

void bare_draw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer data) {
    auto* b = static_cast<Bare*>(data);
    if (!b->layout) {
        b->layout = gtk_widget_create_pango_layout(GTK_WIDGET(area), nullptr);
        PangoFontDescription* font = pango_font_description_from_string("Sans 11");
        pango_layout_set_font_description(b->layout, font);
        pango_font_description_free(font);
    }
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    const double row = 19;
    for (const Table& t : *b->tables) {
        if (t.x > x2 || t.x + 200 < x1 || t.y > y2 || t.y + b->table_height < y1) continue;
        cairo_set_source_rgb(cr, 55 / 255.0, 131 / 255.0, 192 / 255.0);
        cairo_rectangle(cr, t.x, t.y, 200, 24);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_set_line_width(cr, 2);
        cairo_rectangle(cr, t.x, t.y, 200, b->table_height);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        pango_layout_set_text(b->layout, t.name.c_str(), -1);
        cairo_move_to(cr, t.x + 60, t.y + 5);
        pango_cairo_show_layout(cr, b->layout);
        double y = t.y + 31;
        for (const auto& [name, type] : t.columns) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            pango_layout_set_text(b->layout, name.c_str(), -1);
            cairo_move_to(cr, t.x + 24, y);
            pango_cairo_show_layout(cr, b->layout);
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            pango_layout_set_text(b->layout, type.c_str(), -1);
            cairo_move_to(cr, t.x + 110, y);
            pango_cairo_show_layout(cr, b->layout);
            y += row;
        }
    }
    cairo_set_source_rgb(cr, 0, 0, 1);
    for (size_t i = 0; i + 1 < b->tables->size(); i++) {
        const Table& t = (*b->tables)[i];
        cairo_move_to(cr, t.x + 200, t.y + 40);
        cairo_line_to(cr, t.x + 230, t.y + 40);
        cairo_line_to(cr, t.x + 230, t.y + 60);
        cairo_line_to(cr, t.x + kStepX, t.y + 60);
        cairo_stroke(cr);
    }
}


// A database of `n` tables in three schemas, related as a real one is: most tables reference one
// of a few hub tables, many the table before them, some two others, some themselves, some a table
// of another schema.
Ref<CorvaneBrennicMetaModelMetaDatabase> related_tables(int n) {
    static const char* schemas[] = {"sales", "stock", "people"};
    auto database = adopt(corvane_brennic_meta_model_meta_database_new_with_name("bench"));
    std::mt19937 random(7);
    std::vector<std::pair<std::string, std::string>> made;
    for (int i = 0; i < n; i++) {
        const std::string schema = schemas[i % 3], name = "table_" + std::to_string(i);
        auto s = adopt(corvane_brennic_meta_model_meta_database_append(database.get(), schema.c_str()));
        auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("bench", schema.c_str(), name.c_str()));
        for (int c = 0; c < 8; c++) {
            auto column = adopt(corvane_brennic_meta_model_meta_column_new_with_type(
                (c == 0 ? std::string("id") : "column_" + std::to_string(c)).c_str(),
                CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "integer"));
            gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_columns(table.get())),
                                        column.get());
        }
        auto refer = [&](const std::pair<std::string, std::string>& to) {
            auto key = adopt(corvane_brennic_meta_model_meta_foreign_key_new());
            corvane_brennic_meta_model_meta_foreign_key_set_refer_schema(key.get(), to.first.c_str());
            corvane_brennic_meta_model_meta_foreign_key_set_refer_table(key.get(), to.second.c_str());
            gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_table_get_constraints(table.get())),
                                        key.get());
        };
        if (i > 0) {
            const int roll = int(random() % 10);
            if (roll < 4) refer(made[size_t(random() % std::min<size_t>(made.size(), 6))]);  // a hub
            else if (roll < 7) refer(made.back());                                           // a chain
            else if (roll < 9) {
                refer(made[size_t(random() % made.size())]);
                refer(made[size_t(random() % made.size())]);
            }
            if (random() % 12 == 0) refer({schema, name});  // itself
        }
        made.emplace_back(schema, name);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_brennic_meta_model_meta_schema_get_tables(s.get())), table.get());
    }
    return database;
}

// The longest the main loop waits between two turns while it runs (a 1 ms timer).
struct Beat {
    Clock::time_point last = Clock::now();
    double longest = 0;
    guint timer = 0;
    Beat() {
        timer = g_timeout_add(1, [](gpointer data) -> gboolean {
            auto* b = static_cast<Beat*>(data);
            const auto now = Clock::now();
            b->longest = std::max(b->longest, std::chrono::duration<double, std::milli>(now - b->last).count());
            b->last = now;
            return G_SOURCE_CONTINUE;
        }, this);
    }
    ~Beat() { g_source_remove(timer); }
    Beat(const Beat&) = delete;
    Beat& operator=(const Beat&) = delete;
    void restart() {
        last = Clock::now();
        longest = 0;
    }
};

// The PNG export of the diagram as the user starts it, to its end, next to the same export
// written on the main loop.
void png_export(CorvaneInterfaceModelDiagram* diagram, int n) {
    CString tmp(g_dir_make_tmp("corvane-bench-png-XXXXXX", nullptr));
    const std::string png = std::string(tmp.get()) + "/diagram.png";
    auto exporter = adopt(corvane_interface_model_export_new(corvane_interface_model_diagram_get_canvas(diagram)));
    const model::PngSize size = model::png_size(exporter.get());
    Beat beat;
    spin_until([] { return false; }, 50);
    beat.restart();
    auto start = Clock::now();
    corvane_interface_model_diagram_export(diagram, png.c_str());
    spin_until([&] { return !model::diagram_exporting(diagram); }, 600000);
    const double seconds = ms_since(start) / 1000;
    const double stall = beat.longest;
    struct stat written {};
    const bool ok = stat(png.c_str(), &written) == 0 && written.st_size > 0;
    g_remove(png.c_str());
    start = Clock::now();
    Error error;
    corvane_interface_model_export_to_png(exporter.get(), png.c_str(), TRUE, error.out());
    const double anchor = ms_since(start);
    std::printf("PNG export of %d tables: %d x %d px (%s %d x %d), %s in %.2f s, longest stall %.0f ms; the same export "
                "on the main loop stalls %.0f ms (ratio %.3f)\n",
                n, size.width, size.height, size.scale < 1 ? "scaled to fit from" : "full size", size.full_width,
                size.full_height, ok ? "written" : "NOT WRITTEN", seconds, stall, anchor, stall / std::max(anchor, 1.0));
    g_remove(png.c_str());
    g_rmdir(tmp.get());
}

// Imports `n` related tables into a new diagram in a shown window: seconds until they landed, and
// the longest the main loop waited meanwhile (ms).
std::pair<double, double> first_layout(int n, bool print = true) {
    auto* diagram = corvane_interface_model_diagram_new();
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(diagram));
    gtk_window_present(GTK_WINDOW(window));
    spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(diagram)); });
    auto database = related_tables(n);
    auto beat = std::make_unique<Beat>();
    const auto start = Clock::now();
    beat->restart();
    corvane_interface_model_diagram_import_from_model(diagram, database.get());
    spin_until([&] { return !model::diagram_importing(diagram); }, 600000);
    const double seconds = ms_since(start) / 1000;
    const double longest = beat->longest;
    beat.reset();
    if (model::node_count(corvane_interface_model_diagram_get_nodes(diagram)) != n)
        std::printf("the diagram holds %d tables\n", model::node_count(corvane_interface_model_diagram_get_nodes(diagram)));
    // The anchor: the same search on the main loop.
    std::vector<CorvaneInterfaceModelNode*> fresh;
    GeeArrayList* nodes = corvane_interface_model_diagram_get_nodes(diagram);
    for (int i = 0; i < model::node_count(nodes); i++) fresh.push_back(model::node_at(nodes, i));
    const auto problem = model::layout_problem(fresh);
    const auto t = Clock::now();
    model::solve_layout(problem, 50);
    const double anchor = ms_since(t);
    if (print)
        std::printf("first layout of %d tables: %.2f s, longest stall %.0f ms; the same search on the main loop stalls "
                "%.0f ms (ratio %.3f)\n",
                n, seconds, longest, anchor, longest / std::max(anchor, 1.0));
    if (print) png_export(diagram, n);
    corvane_interface_model_diagram_close(diagram);
    gtk_window_destroy(GTK_WINDOW(window));
    return {seconds, longest};
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 15;
    bool failed = false;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(3, std::atoi(argv[i + 1]));
    if (!g_getenv("DISPLAY") && !g_getenv("CORVANE_UNDER_XVFB")) {
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1600x1000x24")};
        for (int i = 0; i < argc; i++) args.push_back(argv[i]);
        args.push_back(nullptr);
        g_setenv("CORVANE_UNDER_XVFB", "1", TRUE);
        execvp("xvfb-run", args.data());
        perror("xvfb-run");
        return 1;
    }
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("GDK_BACKEND", "x11", TRUE);
    gtk_init();
    adw_init();
    gtk_icon_theme_add_resource_path(gtk_icon_theme_get_for_display(gdk_display_get_default()),
                                     "/org/gnome/Corvane/icons");

    bool files_only = false;
    for (int i = 1; i < argc; ++i) files_only = files_only || std::strcmp(argv[i], "--files") == 0;
    if (!files_only) {
        first_layout(20, false);  // what the first entities drawn in a process cost (fonts, icons) is no part of it
        for (int n : {300, 1000}) first_layout(n);
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], "--layout") == 0) return 0;
    }

    const auto tables = make_tables();
    const int canvas_w = int(50 + kPerRow * kStepX + 50), canvas_h = int(50 + (kTables / kPerRow) * kStepY + 50);

    // The designer's canvas with the same tables, each sized to fit, and a relation from each
    // table to the next.
    auto nodes = adopt(gee_array_list_new(CORVANE_INTERFACE_MODEL_TYPE_NODE, g_object_ref, g_object_unref, nullptr,
                                          nullptr, nullptr));
    auto* canvas = corvane_interface_model_canvas_new(nodes.get(), TRUE);
    gtk_widget_set_size_request(GTK_WIDGET(canvas), canvas_w, canvas_h);
    auto t0 = Clock::now();
    double table_height = 0;
    for (const Table& t : tables) {
        auto* table = corvane_interface_model_table_new();
        auto* node = CORVANE_INTERFACE_MODEL_NODE(table);
        corvane_interface_model_node_set_name(node, t.name.c_str());
        for (size_t c = 0; c < t.columns.size(); c++)
            corvane_interface_model_table_append_column(table, t.columns[c].first.c_str(), t.columns[c].second.c_str(),
                                                        c == 0, FALSE);
        corvane_interface_model_node_initialize(node, canvas, t.x, t.y);
        corvane_interface_model_entity_size_to_fit(CORVANE_INTERFACE_MODEL_ENTITY(table));
        corvane_interface_model_node_set_width(node, 200);
        table_height = corvane_interface_model_node_get_height(node);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(nodes.get()), node);
        g_object_unref(table);
    }
    for (int i = 0; i < kTables; i++) {
        const Table& t = tables[size_t(i)];
        auto* relation = corvane_interface_model_node_factory_model(CORVANE_INTERFACE_MODEL_NODE_KIND_RELATION);
        corvane_interface_model_node_initialize(relation, canvas, t.x + 200, t.y + 40);
        auto* line = CORVANE_INTERFACE_MODEL_LINE(relation);
        corvane_interface_model_line_append_point(line, t.x + 230, t.y + 40);
        corvane_interface_model_line_append_point(line, t.x + 230, t.y + 60);
        corvane_interface_model_line_append_point(line, t.x + kStepX, t.y + 60);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(nodes.get()), relation);
        g_object_unref(relation);
    }
    std::printf("diagram: %d tables x %d columns + %d relations built in %.0f ms (canvas %d x %d)\n", kTables,
                kColumns, kTables, ms_since(t0), canvas_w, canvas_h);

    Bare bare{&tables, nullptr, table_height};
    GtkWidget* anchor = gtk_drawing_area_new();
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(anchor), bare_draw, &bare, nullptr);

    GtkWidget *anchor_window = nullptr, *canvas_window = nullptr, *empty_window = nullptr;
    if (!files_only) {
        // Frames, the anchor and the canvas alternating so that both see the same machine load.
        anchor_window = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(anchor_window), 1600, 1000);
        gtk_window_set_child(GTK_WINDOW(anchor_window), anchor);
        gtk_window_present(GTK_WINDOW(anchor_window));
        spin_until([&] { return gtk_widget_get_mapped(anchor) && gtk_widget_get_width(anchor) > 0; });
        canvas_window = window_with(GTK_WIDGET(canvas));
        // What any frame of such a window costs here: a drawing area that paints nothing.
        GtkWidget* empty = gtk_drawing_area_new();
        empty_window = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(empty_window), 1600, 1000);
        gtk_window_set_child(GTK_WINDOW(empty_window), empty);
        gtk_window_present(GTK_WINDOW(empty_window));
        spin_until([&] { return gtk_widget_get_mapped(empty) && gtk_widget_get_width(empty) > 0; });
        std::vector<double> empty_frames;
        std::vector<double> canvas_frames, bare_frames, motion_frames;
        for (int i = 0; i < frames + 2; i++) {
            double e = frame(empty, [&] { gtk_widget_queue_draw(empty); });
            double b = frame(anchor, [&] { gtk_widget_queue_draw(anchor); });
            double c = frame(GTK_WIDGET(canvas), [&] { gtk_widget_queue_draw(GTK_WIDGET(canvas)); });
            // The pointer moves from one table to the next: the hover changes and the canvas redraws.
            const Table& t = tables[size_t(i % 2)];
            double m = frame(GTK_WIDGET(canvas), [&] {
                model::canvas_motion(canvas, t.x + 100, t.y + 100, GdkModifierType(0));
            });
            if (i < 2) continue;  // warm-up: fonts, glyph caches
            bare_frames.push_back(b);
            empty_frames.push_back(e);
            canvas_frames.push_back(c);
            motion_frames.push_back(m);
        }
        const double bare_ms = median(bare_frames), canvas_ms = median(canvas_frames), motion_ms = median(motion_frames);
        std::printf("frame (median of %d): canvas %.1f ms, after pointer motion %.1f ms; bare cairo+Pango %.1f ms; "
                    "ratio %.2f (motion %.2f)\n",
                    frames, canvas_ms, motion_ms, bare_ms, canvas_ms / bare_ms, motion_ms / bare_ms);
        std::printf("frame of an empty 1600 x 1000 drawing area (the display's own cost): %.1f ms\n", median(empty_frames));

        // The drawing alone, recorded as a frame records it, without GTK's rendering.
        auto record = [&](const std::function<void(cairo_t*)>& draw) {
            std::vector<double> times;
            for (int i = 0; i < frames; i++) {
                cairo_rectangle_t extents{0, 0, double(canvas_w), double(canvas_h)};
                cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
                cairo_t* cr = cairo_create(surface);
                auto start = Clock::now();
                draw(cr);
                times.push_back(ms_since(start));
                if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) std::printf("cairo error: %s\n", cairo_status_to_string(cairo_status(cr)));
                cairo_destroy(cr);
                cairo_surface_destroy(surface);
            }
            return median(times);
        };
        const double nodes_only = record([&](cairo_t* cr) { corvane_interface_model_canvas_draw_all(canvas, cr, 0, 0); });
        const double bare_only = record([&](cairo_t* cr) { bare_draw(GTK_DRAWING_AREA(anchor), cr, canvas_w, canvas_h, &bare); });
        std::printf("frame size: canvas %d x %d shown in its scrolled window, anchor %d x %d\n",
                    gtk_widget_get_width(GTK_WIDGET(canvas)), gtk_widget_get_height(GTK_WIDGET(canvas)),
                    gtk_widget_get_width(anchor), gtk_widget_get_height(anchor));
        std::printf("all nodes recorded (median): canvas %.1f ms, bare %.1f ms; ratio %.2f\n", nodes_only, bare_only,
                    nodes_only / bare_only);

        // Hit tests at random points of the canvas.
        std::mt19937 random(42);
        std::uniform_real_distribution<double> rx(0, canvas_w), ry(0, canvas_h);
        std::vector<std::pair<double, double>> points(10000);
        for (auto& p : points) p = {rx(random), ry(random)};
        int found = 0;
        auto start = Clock::now();
        for (const auto& [x, y] : points) {
            if (auto* node = corvane_interface_model_canvas_get_node_at_pointer(canvas, x, y)) {
                found++;
                g_object_unref(node);
            }
        }
        const double hit_ms = ms_since(start);
        std::printf("hit test: 10,000 get_node_at_pointer over %d nodes in %.1f ms: %.4f ms each (%d found a node); goal < 0.1 ms\n",
                    kTables * 2, hit_ms, hit_ms / 10000, found);
    }

    // Model files.
    {
        CString tmp(g_dir_make_tmp("corvane-bench-XXXXXX", nullptr));
        const std::string folder = tmp.get();
        const std::string path = folder + "/model.cvn";
        auto* diagram = corvane_interface_model_diagram_new();
        g_object_ref_sink(diagram);
        GeeArrayList* list = corvane_interface_model_diagram_get_nodes(diagram);
        for (int i = 0; i < model::node_count(nodes.get()); i++)
            gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), model::node_at(nodes.get(), i));
        auto run = [](const std::string& command) {
            int status = 0;
            if (!g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr) ||
                !g_spawn_check_wait_status(status, nullptr))
                std::printf("command failed: %s\n", command.c_str());
        };
        std::vector<double> open_faults;
        std::vector<double> save_ms, open_ms, unpack_ms, tar_pack_ms, tar_unpack_ms, write_ms, pack_ms, read_ms, read_glib_ms;
        const std::string work = folder + "/.~lock.corvane.model.cvn";
        const int rounds = std::max(3, frames / 3);
        const int saved_nodes = model::node_count(list);
        int opened_nodes = 0;
        long long content_bytes = 0;
        // The copy that is opened lives in a folder of its own, so its work folder is its own.
        const std::string copy = folder + "/open/model.cvn";
        g_mkdir((folder + "/open").c_str(), 0755);
        for (int i = 0; i < rounds; i++) {
            auto t = Clock::now();
            corvane_interface_model_diagram_save_to_file(diagram, path.c_str());
            save_ms.push_back(ms_since(t));
            // Its two steps on the open file: the content document, then the packing.
            auto* saved = corvane_interface_model_diagram_get_archive(diagram);
            t = Clock::now();
            corvane_interface_model_serialization_save(diagram, (work + "/content.json").c_str(), nullptr);
            write_ms.push_back(ms_since(t));
            t = Clock::now();
            corvane_interface_archives_archive_base_save_archive(CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(saved), nullptr);
            pack_ms.push_back(ms_since(t));
            if (i == 0) {
                struct stat content {};
                stat((work + "/content.json").c_str(), &content);
                content_bytes = (long long)content.st_size;
            }
            t = Clock::now();
            run("bsdtar --format zip -cf " + folder + "/anchor.zip -C " + work + " .");
            tar_pack_ms.push_back(ms_since(t));
            const std::string out = folder + "/unpacked-" + std::to_string(i);
            g_mkdir(out.c_str(), 0755);
            t = Clock::now();
            run("bsdtar -xf " + folder + "/anchor.zip -C " + out);
            tar_unpack_ms.push_back(ms_since(t));
            // Opening: extraction alone, then the whole load with the nodes made again.
            run("cp " + path + " " + copy);
            auto* other = corvane_interface_model_diagram_new();
            g_object_ref_sink(other);
            auto file = adopt(g_file_new_for_path(copy.c_str()));
            auto archive = adopt(corvane_interface_archives_model_archive_new(other, file.get()));
            auto* base = CORVANE_INTERFACE_ARCHIVES_ARCHIVE_BASE(archive.get());
            corvane_interface_archives_archive_base_prepare(base, nullptr);
            t = Clock::now();
            corvane_interface_archives_archive_base_open_archive(base, nullptr);
            unpack_ms.push_back(ms_since(t));
            const long faults = minor_faults();
            t = Clock::now();
            // As a page opens it: unpacked on a worker thread, the nodes made once it ends.
            bool opened = false;
            std::string failure;
            model::diagram_load(other, copy.c_str(), [&](const GError* error) {
                failure = error ? error->message : "";
                opened = true;
            });
            spin_until([&] { return opened; }, 600000);
            open_ms.push_back(ms_since(t));
            open_faults.push_back(double(minor_faults() - faults));
            opened_nodes = model::node_count(corvane_interface_model_diagram_get_nodes(other));
            if (!opened || !failure.empty() || opened_nodes != saved_nodes) {
                std::printf("FAILED: the model file of %d nodes opened %s with %d nodes%s%s\n", saved_nodes,
                            opened ? "" : "(not ended)", opened_nodes, failure.empty() ? "" : ": ", failure.c_str());
                failed = true;
            }
            // The content document alone read into nodes: by the document reader, and by json-glib's
            // parser and GObject deserializer (how it was read before), each into a new diagram.
            const std::string content = folder + "/open/.~lock.corvane.model.cvn/content.json";
            for (bool json_glib : {false, true}) {
                auto* into = corvane_interface_model_diagram_new();
                g_object_ref_sink(into);
                t = Clock::now();
                if (json_glib) {
                    auto parser = adopt(json_parser_new());
                    if (json_parser_load_from_file(parser.get(), content.c_str(), nullptr))
                        corvane_interface_model_serialization_load_json_nodes(
                            into, json_node_get_object(json_parser_get_root(parser.get())), 0, 0);
                } else {
                    corvane_interface_model_serialization_load(into, content.c_str(), nullptr);
                }
                (json_glib ? read_glib_ms : read_ms).push_back(ms_since(t));
                if (model::node_count(corvane_interface_model_diagram_get_nodes(into)) != opened_nodes)
                    std::printf("the content document read %d nodes\n",
                                model::node_count(corvane_interface_model_diagram_get_nodes(into)));
                g_object_unref(into);
            }
            corvane_interface_model_diagram_close(other);
            g_object_unref(other);
        }
        struct stat st {};
        stat(path.c_str(), &st);
        std::printf("model file: %lld bytes (content.json %lld bytes), %d nodes saved, %d read back\n", (long long)st.st_size,
                    content_bytes, saved_nodes, opened_nodes);
        const double save = median(save_ms), pack = median(tar_pack_ms);
        const double open = median(open_ms), unpack = median(unpack_ms), tar_unpack = median(tar_unpack_ms);
        std::printf("save .cvn (median of %d): %.1f ms; bsdtar pack as ZIP %.1f ms; ratio %.2f (goal <= 2)\n", rounds,
                    save, pack, save / pack);
        std::printf("  of which: content document written %.1f ms, work folder packed %.1f ms (ratio %.2f to bsdtar)\n",
                    median(write_ms), median(pack_ms), median(pack_ms) / pack);
        std::printf("open .cvn: extraction %.1f ms vs bsdtar unpack %.1f ms, ratio %.2f; whole open with "
                    "the %d nodes made again %.1f ms, ratio %.2f to bsdtar unpack (goal <= 2)\n",
                    unpack, tar_unpack, unpack / tar_unpack, opened_nodes, open, open / tar_unpack);
        std::printf("  page faults of the whole open (median): %.0f\n", median(open_faults));
        std::printf("  of which: content document read into nodes %.1f ms; by json-glib's parser and GObject "
                    "deserializer (the reader before) %.1f ms\n",
                    median(read_ms), median(read_glib_ms));
        corvane_interface_model_diagram_close(diagram);
        g_object_unref(diagram);
        run("rm -rf " + folder);
    }

    for (GtkWidget* window : {empty_window, canvas_window, anchor_window})
        if (window) gtk_window_destroy(GTK_WINDOW(window));
    if (bare.layout) g_object_unref(bare.layout);
    return failed ? 1 : 0;
}
