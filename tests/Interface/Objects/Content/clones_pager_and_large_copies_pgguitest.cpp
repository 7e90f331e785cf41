// What the table-content browser shows, clones and serves is what the server stores, as a new user
// tries it: a clone of a row whose key has a default saves as a new row; a clone of moments without
// a zone keeps their wall-clock time under any local zone; another program reading the clipboard's
// text of a large copy, and going away while it reads, leaves the program answering; the pager counts
// the rows a save added to an empty table; an enum column sorts in its type's order.
#include "tests/Interface/Objects/Content/typed_content_support.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "Interface/DataGrid/exact_rows.hpp"
#include "Interface/DataGrid/grid_services.hpp"
#include "tests/Interface/DataGrid/grid_test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// The texts the grid shows in row `r`, columns from..to.
std::vector<std::string> shown_row(Typed& f, guint r, gint from, gint to) {
    std::vector<std::string> out;
    for (gint c = from; c <= to; ++c) out.push_back(f.cell_text(r, c));
    return out;
}

// The grid's texts of column `column` in the order shown.
std::vector<std::string> shown_column(Typed& f, gint column) {
    GtkMultiSelection* selection = nullptr;
    g_object_get(f.view->gridview, "selection", &selection, nullptr);
    std::vector<std::string> out;
    for (guint i = 0, n = selection ? g_list_model_get_n_items(G_LIST_MODEL(selection)) : 0; i < n; ++i) {
        auto row = adopt(static_cast<Row*>(g_list_model_get_item(G_LIST_MODEL(selection), i)));
        auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), column));
        CString text(value && !corvane_providers_contracts_value_object_get_is_null(value.get())
                         ? corvane_providers_contracts_value_object_to_string(value.get())
                         : g_strdup("NULL"));
        out.push_back(text.get());
    }
    if (selection) g_object_unref(selection);
    return out;
}

// The pager's page number button: its label ("1 / 3") and tooltip ("0-1000 of 3 rows").
std::pair<std::string, std::string> pager(Typed& f) {
    GtkWidget* number = find_widget(GTK_WIDGET(f.view->gridview), [](GtkWidget* w) {
        const char* tip = gtk_widget_get_tooltip_text(w);
        return GTK_IS_MENU_BUTTON(w) && tip && g_str_has_suffix(tip, " rows");
    });
    if (!number) return {"<no pager>", ""};
    return {str_or(gtk_menu_button_get_label(GTK_MENU_BUTTON(number))), str_or(gtk_widget_get_tooltip_text(number))};
}

// Another program on the display asking for the clipboard (tests/support/selection_reader.cpp):
// what it printed and its exit status.
struct ReaderRun {
    std::string printed;
    int status = -1;
};

std::string reader_path() {
    CString exe(g_file_read_link("/proc/self/exe", nullptr));
    CString dir(g_path_get_dirname(str_or(exe.get())));
    CString path(g_build_filename(dir.get(), "selection_reader", nullptr));
    return path.get();
}

// Runs the reader while the main loop runs (the program serves the clipboard there).
ReaderRun read_selection(const char* target, const char* mode) {
    ReaderRun run;
    const std::string path = reader_path();
    const char* argv[] = {path.c_str(), target, mode, nullptr};
    Error error;
    auto process = adopt(g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE, error.out()));
    if (!process) {
        run.printed = error ? error->message : "the reader did not start";
        return run;
    }
    bool done = false;
    struct Out {
        ReaderRun* run;
        bool* done;
    };
    g_subprocess_communicate_utf8_async(
        process.get(), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* out = static_cast<Out*>(data);
            gchar* printed = nullptr;
            if (g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &printed, nullptr, nullptr)) {
                out->run->printed = g_strstrip(printed ? printed : g_strdup(""));
                g_free(printed);
                out->run->status = g_subprocess_get_if_exited(G_SUBPROCESS(source)) ? g_subprocess_get_exit_status(G_SUBPROCESS(source)) : -1;
            }
            *out->done = true;
            delete out;
        },
        new Out{&run, &done});
    spin_until([&] { return done; }, 120000);
    return run;
}

// Watches the main loop while it lives: a timer on the loop beats, and a thread of its own ends the
// test run when the beats stop for a minute (the program has stopped answering: it would otherwise
// hold the test until ctest gives up on it).
class MainLoopWatch {
public:
    MainLoopWatch() {
        source_ = g_timeout_add(50, [](gpointer data) -> gboolean {
            ++static_cast<MainLoopWatch*>(data)->beats_;
            return G_SOURCE_CONTINUE;
        }, this);
        thread_ = std::thread([this] { watch(); });
    }
    ~MainLoopWatch() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
        g_source_remove(source_);
    }
    guint64 beats() const { return beats_.load(); }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        guint64 seen = beats_.load();
        auto since = std::chrono::steady_clock::now();
        while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; })) {
            const auto now = std::chrono::steady_clock::now();
            if (beats_.load() != seen) {
                seen = beats_.load();
                since = now;
            } else if (now - since > std::chrono::minutes(1)) {
                std::fprintf(stderr, "FAILED: the program's main loop has not answered for a minute\n");
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }
    std::atomic<guint64> beats_{0};
    guint source_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

// A clone of a row of a table whose key the server fills by a default that draws from no sequence
// (gen_random_uuid(), any expression) leaves the key to the server, so Save stores a new row with
// the copied values and a key of its own, and the grid shows that key.
TEST(ValuesLandAsStored, ACloneOfARowWhoseKeyHasADefaultSavesAsANewRow) {
    const char* const setups[] = {
        "CREATE TABLE %t (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), v text);"
        "INSERT INTO %t (v) VALUES ('first'), ('second');",
        "CREATE TABLE %t (id text PRIMARY KEY DEFAULT md5(random()::text || clock_timestamp()::text), v text);"
        "INSERT INTO %t (v) VALUES ('first'), ('second');",
    };
    for (const char* setup : setups) {
        SCOPED_TRACE(setup);
        Typed f(setup, "cache");
        f.reload();
        ASSERT_EQ(f.rows(), 2u);
        const std::string source_key = f.cell_text(0, 0), source_value = f.cell_text(0, 1);
        f.select_only({0});
        f.run("clone_row");
        ASSERT_EQ(f.rows(), 3u);
        EXPECT_EQ(f.cell_text(0, 1), source_value);
        auto* key = f.cell(0, 0);
        ASSERT_TRUE(key);
        EXPECT_TRUE(corvane_interface_data_grid_grid_cell_get_placeholder(key)) << "the key is left to the server";
        ASSERT_TRUE(f.save());
        ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
        EXPECT_TRUE(f.notes().empty()) << f.wait_note();
        EXPECT_EQ(f.db.exec("SELECT count(*) FROM " + f.table), "3") << f.writes();
        EXPECT_EQ(f.db.exec("SELECT count(*) FROM " + f.table + " WHERE v = '" + source_value + "'"), "2");
        const std::string clone_key = f.cell_text(0, 0);
        EXPECT_NE(clone_key, source_key);
        EXPECT_EQ(f.db.exec("SELECT v FROM " + f.table + " WHERE id::text = '" + clone_key + "'"), source_value)
            << "the clone shows the key the server gave it";
    }
}

// Under a local zone that is not UTC, a clone of a row holding a timestamp and a time without zone
// (and a timestamptz and a date) shows and stores exactly the source's values.
TEST(ValuesLandAsStored, ACloneEqualsItsSourceUnderAnyLocalZone) {
    for (const char* zone : {"Europe/Berlin", "Asia/Kolkata", "America/New_York", "UTC"}) {
        SCOPED_TRACE(zone);
        ScopedTz tz(zone);
        Typed f("CREATE TABLE %t (id serial PRIMARY KEY, ts timestamp, t time, tz timestamptz, d date);"
                "INSERT INTO %t (ts, t, tz, d) VALUES"
                " ('2024-02-29 13:14:15.123456', '23:59:59.999999', '2024-02-29 13:14:15.123456+00', '2024-02-29');",
                "cache");
        f.reload();
        ASSERT_EQ(f.rows(), 1u);
        const auto source = shown_row(f, 0, 1, 4);
        EXPECT_EQ(source[0], "2024-02-29 13:14:15.123456");
        EXPECT_EQ(source[1], "23:59:59.999999");
        f.select_only({0});
        f.run("clone_row");
        ASSERT_EQ(f.rows(), 2u);
        EXPECT_EQ(shown_row(f, 0, 1, 4), source) << "the clone as shown";
        ASSERT_TRUE(f.save());
        ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
        EXPECT_TRUE(f.notes().empty()) << f.wait_note();
        EXPECT_EQ(f.db.exec("SELECT count(*) FROM " + f.table), "2") << f.writes();
        EXPECT_EQ(f.db.exec("SELECT count(DISTINCT (ts, t, tz, d)) FROM " + f.table), "1") << f.writes();
        EXPECT_EQ(f.db.exec("SELECT ts::text || ' ' || t::text FROM " + f.table + " WHERE id = 2"), "2024-02-29 13:14:15.123456 23:59:59.999999");
        EXPECT_EQ(shown_row(f, 0, 1, 4), source) << "the clone as stored";
    }
}

// A row whose text cell holds 330,003 characters, copied: another program asks for the clipboard's
// text in each target the program offers (and one it does not) and goes away at once, after the
// first piece, or after taking it all. The program's main loop keeps answering all along, and the
// next reader gets the whole text.
TEST(ValuesLandAsStored, TheClipboardsTextOfALargeCopyLeavesTheProgramAnsweringWhateverItsReaderDoes) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, t text);"
            "INSERT INTO %t VALUES (1, repeat('ab', 165001) || 'c');",
            "cache");
    f.reload();
    ASSERT_EQ(f.rows(), 1u);
    f.select_only({0});
    f.run("copy_rows");
    const std::string copied = "1\t" + std::string(330003, 'a');  // the length matters, not the letters
    ASSERT_EQ(f.clipboard_text().size(), copied.size());

    MainLoopWatch watch;
    const std::string whole = std::to_string(copied.size());
    const char* const targets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT", "COMPOUND_TEXT",
                                   quillet::grid::exact::kMimeType};
    for (const char* target : targets) {
        for (const char* mode : {"leave", "piece", "all"}) {
            SCOPED_TRACE(std::string(target) + " " + mode);
            const guint64 before = watch.beats();
            ReaderRun run = read_selection(target, mode);
            EXPECT_EQ(run.status, 0) << run.printed;
            if (std::string(mode) != "leave" && (std::string(target) == "UTF8_STRING" || g_str_has_prefix(target, "text/plain"))) {
                EXPECT_EQ(run.printed, whole);
            }
            ASSERT_TRUE(spin_until([&] { return watch.beats() > before + 2; }, 10000)) << "the main loop answers";
            ReaderRun next = read_selection("UTF8_STRING", "all");
            EXPECT_EQ(next.status, 0) << next.printed;
            EXPECT_EQ(next.printed, whole) << "the next reader gets the whole text";
        }
    }
    // A target the program does not offer is refused at once.
    ReaderRun other = read_selection("image/png", "all");
    EXPECT_EQ(other.status, 2) << other.printed;
    // The page still answers the user: the grid pastes its own copy back unchanged.
    ASSERT_TRUE(f.paste());
    EXPECT_FALSE(f.dirty());
}

// An empty table shows the pager "1 / 1", one empty page. Rows pasted and saved are counted: one page of three rows;
// a row deleted and saved leaves two.
TEST(ValuesLandAsStored, ThePagerCountsTheRowsASaveAddedOrRemoved) {
    Typed f("CREATE TABLE %t (id int PRIMARY KEY, v text);", "cache");
    EXPECT_EQ(pager(f).first, "1 / 1");
    quillet::grid::clipboard_set_text("1\ta\n2\tb\n3\tc");
    ASSERT_TRUE(f.paste());
    ASSERT_EQ(f.rows(), 3u);
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM " + f.table), "3");
    EXPECT_EQ(pager(f), std::make_pair(std::string("1 / 1"), std::string("0-1000 of 3 rows")));

    f.select_only({1});
    corvane_interface_data_grid_data_grid_view_rows_delete_clicked_handler(f.view->gridview);
    ASSERT_EQ(f.rows(), 2u);
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note();
    EXPECT_EQ(f.db.exec("SELECT count(*) FROM " + f.table), "2");
    EXPECT_EQ(pager(f), std::make_pair(std::string("1 / 1"), std::string("0-1000 of 2 rows")));
}

// Sorted by its header, an enum column (and a column of a domain over that enum) orders its labels
// as the type does, which is the order the server's ORDER BY gives, NULLs together at one end.
TEST(ValuesLandAsStored, AnEnumColumnSortsInItsTypesOrder) {
    Typed f("CREATE TYPE %t_mood AS ENUM ('sad', 'ok', 'happy', 'angry');"
            "CREATE DOMAIN %t_kept AS %t_mood;"
            "CREATE TABLE %t (id int PRIMARY KEY, m %t_mood, k %t_kept);"
            "INSERT INTO %t VALUES (1, 'happy', 'ok'), (2, 'sad', 'angry'), (3, NULL, NULL), (4, 'ok', 'sad'), (5, 'sad', 'happy'),"
            " (6, 'angry', 'ok');",
            "cache");
    ASSERT_EQ(f.rows(), 6u);
    GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(f.view->gridview));
    for (gint column : {1, 2}) {
        const std::string name = column == 1 ? "m" : "k";
        for (GtkSortType direction : {GTK_SORT_ASCENDING, GTK_SORT_DESCENDING}) {
            SCOPED_TRACE(name + (direction == GTK_SORT_ASCENDING ? " ascending" : " descending"));
            auto header = adopt(static_cast<GtkColumnViewColumn*>(g_list_model_get_item(gtk_column_view_get_columns(grid), guint(column))));
            gtk_column_view_sort_by_column(grid, header.get(), direction);
            const std::string order = direction == GTK_SORT_ASCENDING ? " NULLS FIRST" : " DESC NULLS LAST";
            const std::string server =
                f.db.exec("SELECT string_agg(coalesce(" + name + "::text, 'NULL'), ',' ORDER BY " + name + order + ") FROM " + f.table);
            std::string shown;
            ASSERT_TRUE(spin_until([&] {
                shown.clear();
                for (const auto& text : shown_column(f, column)) shown += (shown.empty() ? "" : ",") + text;
                return shown == server;
            }, 5000)) << shown << " where the server gives " << server;
        }
    }
}
