// Bulk filling and reading of a TableModel, against a plain std::vector<std::string> of the same cells.
//
// A 1,000,000-row x 3-column result (int8, text of 32 characters, timestamptz, as PostgreSQL prints
// them) is appended through the bulk path the PostgreSQL provider uses, then every cell's text is read
// back through peek. Each variant runs in a fresh child process, so its peak memory is its own; the
// source cells (standing in for libpq's result) are made before the measurement starts and are not
// counted. Making RowModel/value objects for rows is measured separately, on fewer rows: it is the
// path a grid takes for the rows on screen, not for a whole result.
//
//   bench_table_model [--rows N]
#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

// new_table spells out its columns by hand and make_source writes a row's cells in the same order,
// so changing this count means changing both of them too.
constexpr int kColumns = 3;

// The cells, back to back, as a result buffer would hold them.
struct Source {
    std::string bytes;
    std::vector<size_t> offsets;  // kColumns per row, plus one at the end
    size_t rows = 0;
    // Offsets run row by row: row 2, column 1 is entry 2 * 3 + 1 = 7, and its text ends where
    // entry 8 begins. There is no bounds check, and the view borrows from bytes, so it holds only
    // while the Source is alive and unchanged.
    std::string_view cell(size_t row, int col) const {
        size_t i = row * kColumns + size_t(col);
        return {bytes.data() + offsets[i], offsets[i + 1] - offsets[i]};
    }
};

// Builds the same cells for the same row count on every call, with no random or clock input. The
// parent's payload size therefore matches what each child builds for itself.
Source make_source(size_t rows) {
    Source s;
    s.rows = rows;
    // The label takes 32 bytes and the timestamp 29, which leaves 11 of the 72 for the id. At a
    // million rows the id needs at most 7 digits, so the buffer does not regrow.
    s.bytes.reserve(rows * 72);
    s.offsets.reserve(rows * kColumns + 1);
    guint64 seed = 0x9e3779b97f4a7c15ull;
    const time_t base = 1700000000;
    char buf[64];
    for (size_t i = 0; i < rows; ++i) {
        // An offset is pushed before each cell is written, so the start of one cell also serves as
        // the end of the one before it.
        s.offsets.push_back(s.bytes.size());
        s.bytes += std::to_string(i + 1);
        s.offsets.push_back(s.bytes.size());
        // Two passes of 16 hex digits make the 32-character label.
        for (int k = 0; k < 2; ++k) {
            // Unsigned arithmetic wraps modulo 2^64, so the sequence is well defined and the same
            // in every process.
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            std::snprintf(buf, sizeof buf, "%016llx", (unsigned long long)(seed >> 0));
            // The format pads with zeros to 16 digits, so the fixed length is right even for a
            // small value, and the terminating NUL stays out.
            s.bytes.append(buf, 16);
        }
        s.offsets.push_back(s.bytes.size());
        time_t t = base + time_t(i) * 37;
        struct tm tm;
        gmtime_r(&t, &tm);
        // The fraction varies by row: row 0 gives 000000, row 1 gives 007919, and row 127 gives
        // 1005713 % 1000000, printed as 005713.
        int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%06u+00", tm.tm_year + 1900, tm.tm_mon + 1,
                              tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, unsigned(i * 7919 % 1000000));
        s.bytes.append(buf, size_t(n));
    }
    // Closes the last cell. Without this entry, cell() would read past the offsets for the final
    // column of the final row.
    s.offsets.push_back(s.bytes.size());
    return s;
}

// Finds the line that starts with key, colon included, and reads the number after it. strtol skips
// the padding and stops at the unit, so the result is in kB. Gives -1 when the file cannot be read
// or has no such line.
long status_kb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key) + 1, nullptr, 10);
    return -1;
}

// Starts a peak measurement: the peak resident size is reset to the current one where the kernel allows.
long start_peak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        // Writing 5 sets VmHWM back to the current resident size. The text may sit in the stdio
        // buffer until fclose, so the file is closed before VmRSS is read.
        std::fputs("5", f);
        std::fclose(f);
    }
    return status_kb("VmRSS:");
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The caller owns the returned table through the Ref. The order of the columns must follow the
// order of the cells in a Source row.
Ref<CorvaneProvidersContractsTableModel> new_table() {
    auto table = adopt(corvane_providers_contracts_table_model_new());
    auto* columns = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(table.get()));
    struct { const char* name; CorvaneProvidersContractsDataType kind; gulong size; } cols[] = {
        {"id", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64, 8},
        {"label", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, gulong(-1)},
        {"at", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP, 8},
    };
    for (auto& c : cols) {
        auto column = adopt(corvane_providers_contracts_column_model_new_full_size(c.name, c.kind, c.size));
        gee_abstract_collection_add(columns, column.get());
    }
    return table;
}

// Hands over each row as pointers into the bytes of src, with no string made on the way, so the
// timing holds the model's work and little else. The one span array is refilled for each row.
void fill(CorvaneProvidersContractsTableModel* table, const Source& src) {
    dravon::CellSpan cells[kColumns];
    for (size_t r = 0; r < src.rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            auto v = src.cell(r, c);
            cells[c] = {v.data(), int(v.size())};
        }
        dravon::table_model_append_raw(table, cells, kColumns);
    }
    // Runs once, after the last append and before any caller counts or reads rows. It falls inside
    // the timed fill.
    dravon::table_model_bulk_commit(table);
}

// One measurement, in its own process: prints key=value lines.
int child(const std::string& variant, size_t rows) {
    // Built before start_peak, so its memory is part of the baseline, and kept alive until the
    // peak is read, so the baseline does not shrink underneath.
    Source src = make_source(rows);
    auto table_type = corvane_providers_contracts_table_model_get_type();  // type registration is not measured
    (void)table_type;
    long rss0 = start_peak();
    // The sums end up here and are printed, which keeps the compiler from dropping the read loops
    // as unused work.
    volatile size_t sink = 0;
    double fill_s = 0, read_s = 0;
    if (variant == "table") {
        auto t0 = Clock::now();
        auto table = new_table();
        fill(table.get(), src);
        fill_s = seconds_since(t0);
        auto t1 = Clock::now();
        size_t sum = 0;
        dravon::CellSpan cell;
        guint n = g_list_model_get_n_items(G_LIST_MODEL(table.get()));
        // Adds each cell's length and first byte, so the text itself is touched. The id "1" adds 1
        // + 49 = 50. The vector variant uses the same formula, so equal cells give equal sinks.
        for (guint r = 0; r < n; ++r)
            for (guint c = 0; c < kColumns; ++c)
                if (dravon::table_model_peek_raw(table.get(), r, c, &cell) && cell.data) sum += size_t(cell.len) + guchar(cell.data[0]);
        read_s = seconds_since(t1);
        sink = sum;
    } else if (variant == "vector") {
        auto t0 = Clock::now();
        // Not reserved ahead, so the regrowth of the vector counts in both its time and its peak.
        std::vector<std::string> cells;
        for (size_t r = 0; r < src.rows; ++r)
            for (int c = 0; c < kColumns; ++c) cells.emplace_back(src.cell(r, c));
        fill_s = seconds_since(t0);
        auto t1 = Clock::now();
        size_t sum = 0;
        for (auto& s : cells) sum += s.size() + guchar(s[0]);
        read_s = seconds_since(t1);
        sink = sum;
    } else if (variant == "objects") {
        // Rows made into RowModel and values (the default factory reads each cell's text).
        auto table = new_table();
        fill(table.get(), src);
        // The baseline is taken again once the table is filled. The raw cells then belong to it,
        // and the peak shows what the row objects add.
        rss0 = start_peak();
        auto t1 = Clock::now();
        size_t sum = 0;
        guint n = g_list_model_get_n_items(G_LIST_MODEL(table.get()));
        for (guint r = 0; r < n; ++r) {
            // g_list_model_get_item returns a new reference. adopt takes it over and drops it at
            // the end of each pass.
            auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(G_LIST_MODEL(table.get()), r)));
            sum += g_list_model_get_n_items(G_LIST_MODEL(row.get()));
        }
        read_s = seconds_since(t1);
        sink = sum;
    } else {
        // Leaves before anything is printed. The nonzero status makes run_child report the variant
        // as failed.
        return 2;
    }
    // The table or vector is already freed here, but VmHWM is a high-water mark and still holds
    // the peak.
    long peak = status_kb("VmHWM:");
    std::printf("fill_s=%.6f\nread_s=%.6f\npeak_kb=%ld\nrss0_kb=%ld\nsink=%zu\n", fill_s, read_s, peak - rss0, rss0, size_t(sink));
    return 0;
}

// Runs this program again with --child and turns its key=value lines into a map. An empty map
// means that the child could not start, ended by a signal or returned nonzero.
std::map<std::string, double> run_child(const std::string& self, const std::string& variant, size_t rows) {
    std::string n = std::to_string(rows);
    const char* argv[] = {self.c_str(), "--child", variant.c_str(), "--rows", n.c_str(), nullptr};
    gchar* out = nullptr;
    gint status = 0;
    GError* error = nullptr;
    std::map<std::string, double> result;
    // The child's stdout is captured for parsing, while its stderr goes straight to the parent's.
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, nullptr, &status,
                      &error) ||
        !g_spawn_check_wait_status(status, &error)) {
        std::fprintf(stderr, "%s: %s\n", variant.c_str(), error ? error->message : "failed");
        g_clear_error(&error);
        g_free(out);
        return result;
    }
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // "fill_s=0.250000" becomes result["fill_s"] = 0.25; a line without an equals sign is
        // skipped.
        auto eq = line.find('=');
        if (eq != std::string::npos) result[line.substr(0, eq)] = std::strtod(line.c_str() + eq + 1, nullptr);
    }
    g_free(out);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    size_t rows = 1000000;
    std::string variant;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rows") && i + 1 < argc) rows = size_t(std::strtoull(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--child") && i + 1 < argc) variant = argv[++i];
    }
    if (!variant.empty()) return child(variant, rows);

    // The link names the running binary whatever argv[0] or the working directory says, so the
    // children run the same build.
    gchar* self = g_file_read_link("/proc/self/exe", nullptr);
    Source src = make_source(rows);
    double payload_mb = double(src.bytes.size()) / 1e6;
    // Frees the cells, since the parent needed just their total size.
    src = Source();

    auto table = run_child(self, "table", rows);
    auto vec = run_child(self, "vector", rows);
    size_t object_rows = rows < 100000 ? rows : 100000;
    auto objects = run_child(self, "objects", object_rows);
    g_free(self);
    // The objects run is left out of this check: if it fails, its line is missing from the report
    // and the rest still prints.
    if (table.empty() || vec.empty()) return 1;

    // Converts kB of 1024 bytes to MB of 10^6, the unit of payload_mb: 1000 kB is 1.024 MB.
    auto mb = [](double kb) { return kb * 1024.0 / 1e6; };
    std::printf("rows: %zu x %d columns (int8, text(32), timestamptz); raw text payload %.1f MB\n", rows, kColumns, payload_mb);
    std::printf("%-28s %10s %10s %10s %12s %14s\n", "", "append s", "read s", "total s", "peak MB", "peak/payload");
    auto line = [&](const char* name, std::map<std::string, double>& m) {
        std::printf("%-28s %10.3f %10.3f %10.3f %12.1f %14.2f\n", name, m["fill_s"], m["read_s"], m["fill_s"] + m["read_s"],
                    mb(m["peak_kb"]), mb(m["peak_kb"]) / payload_mb);
    };
    line("TableModel bulk + peek", table);
    line("std::vector<std::string>", vec);
    std::printf("ratio TableModel/vector: time %.2f, peak memory %.2f\n",
                (table["fill_s"] + table["read_s"]) / (vec["fill_s"] + vec["read_s"]), table["peak_kb"] / vec["peak_kb"]);
    // The payload counts text bytes alone, so the model's own bookkeeping has to fit within the
    // second half of the allowance. A missed goal is printed but does not change the exit status.
    bool memory_ok = mb(table["peak_kb"]) < 2 * payload_mb, time_ok = table["fill_s"] + table["read_s"] < 1.0;
    std::printf("goals: peak < 2x payload: %s; append + read < 1 s: %s\n", memory_ok ? "met" : "MISSED", time_ok ? "met" : "MISSED");
    // 0.05 s over 100,000 rows would print as 0.50 us/row, and 20,000 kB as 205 bytes/row.
    if (!objects.empty())
        std::printf("making RowModel + values for every row (%zu rows): %.3f s, %.2f us/row, %.0f bytes/row on top of the raw cells\n",
                    object_rows, objects["read_s"], objects["read_s"] * 1e6 / double(object_rows),
                    objects["peak_kb"] * 1024.0 / double(object_rows));
    return 0;
}
