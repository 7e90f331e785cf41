// The hand-over of streamed outcomes from a worker thread to the main loop: order, batches that
// start small and grow, rows intact, and the end reported last.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "Brennic/Supports/Database/result_stream.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/iinteger.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using corvane::brennic::ResultStream;

namespace {

// Makes an empty table with two string columns. The model is returned as a raw pointer, which the
// tests pass straight to table_begin, whereas the loop's reference to a column is dropped at the
// end of its turn.
CorvaneProvidersContractsTableModel* two_text_columns() {
    auto* model = corvane_providers_contracts_table_model_new();
    auto* columns = GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model));
    for (const char* name : {"n", "maybe"}) {
        auto column = adopt(corvane_providers_contracts_column_model_new_full(name, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING));
        gee_abstract_collection_add(columns, column.get());
    }
    return model;
}

// Reads a cell as text and keeps NULL apart from the empty text, which comes back as "". The
// result is copied into a string of its own because the text found may point into scratch, which
// ends with this call.
std::string text_at(CorvaneProvidersContractsTableModel* model, guint row, guint column) {
    std::string scratch;
    auto text = corvane::dravon::table_model_cell_text(model, row, column, scratch);
    return text ? std::string(*text) : "(NULL)";
}

}  // namespace

TEST(ResultStream, HandsOverInOrderInGrowingBatches) {
    std::vector<std::string> events;
    std::vector<guint> announced;  // sizes of the items-changed of the table
    Ref<CorvaneProvidersContractsTableModel> table;
    bool done = false;
    auto stream = ResultStream::create(
        nullptr,
        [&](GObject* result, bool complete) {
            if (CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(result)) {
                auto* model = CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(result);
                guint rows = g_list_model_get_n_items(G_LIST_MODEL(model));
                events.push_back(std::string(complete ? "table-end:" : "table-begin:") + std::to_string(rows));
                if (!complete) {
                    table = retain(model);
                    // Connected while the table is being announced, when it still has no rows, so
                    // the sizes of all its batches are recorded from the first on. Rows are only
                    // ever appended, hence removed must be 0.
                    on(model, "items-changed", [&](GListModel*, guint, guint removed, guint added) {
                        EXPECT_EQ(removed, 0u);
                        announced.push_back(added);
                    });
                }
            } else {
                auto n = corvane_providers_contracts_iinteger_to_integer(CORVANE_PROVIDERS_CONTRACTS_IINTEGER(result));
                // A row count has no beginning and end of its own and should arrive as complete;
                // the suffix would make a wrong flag show up in the comparison of events.
                events.push_back("count:" + std::to_string(n) + (complete ? "" : ":incomplete"));
            }
        },
        [&](GError* error) {
            EXPECT_EQ(error, nullptr);
            // The end handler receives the error as its own and has to free it.
            if (error) g_error_free(error);
            events.push_back("done");
            done = true;
        });

    const guint kRows = 1000;
    // The worker captures the stream by value and so holds its own reference while it runs.
    std::thread worker([stream, kRows] {
        stream->table_begin(two_text_columns());
        for (guint i = 0; i < kRows; i++) {
            std::string n = std::to_string(i);
            // A span with a null pointer stands for NULL, and one with a valid pointer and length
            // 0 for the empty text. Even rows get the empty text and odd rows NULL, which the
            // checks of rows 0 and 999 tell apart. The first span points into n, which lives for
            // this turn of the loop only.
            corvane::dravon::CellSpan cells[2] = {{n.c_str(), int(n.size())},
                                                  i % 2 ? corvane::dravon::CellSpan{nullptr, 0}
                                                        : corvane::dravon::CellSpan{"", 0}};
            stream->table_row(cells, 2);
        }
        stream->table_end();
        stream->command(5, "UPDATE 5");
        stream->finish(nullptr);
    });
    // The main loop does not run until the worker has finished, so everything is queued before the
    // first hand-over.
    worker.join();
    stream.reset();  // the dispatcher keeps what it still has to hand over
    ASSERT_TRUE(test::spin_until([&] { return done; }));

    EXPECT_EQ(events, (std::vector<std::string>{"table-begin:0", "table-end:1000", "count:5", "done"}));
    // The worker outran the clock here, so only the sizes decide: batches of 16 until the table holds
    // 256 rows, then 32, 64, ..., 256, and the rest.
    std::vector<guint> sizes(ResultStream::kSmallBatchesUpTo / ResultStream::kFirstBatch, ResultStream::kFirstBatch);
    for (guint size : {32u, 64u, 128u, 256u, 264u}) sizes.push_back(size);
    EXPECT_EQ(announced, sizes);
    ASSERT_TRUE(table);
    EXPECT_EQ(text_at(table.get(), 0, 0), "0");
    EXPECT_EQ(text_at(table.get(), 0, 1), "");
    EXPECT_EQ(text_at(table.get(), 999, 0), "999");
    EXPECT_EQ(text_at(table.get(), 999, 1), "(NULL)");
}

TEST(ResultStream, FailureAfterRowsKeepsThemAndEndsWithTheError) {
    std::vector<std::string> events;
    Ref<CorvaneProvidersContractsTableModel> table;
    std::string failure;
    // The table is never ended here, so the handler should be called once, with complete false.
    // The rows sent before the failure must still reach the table although no end is announced for
    // it.
    auto stream = ResultStream::create(
        nullptr,
        [&](GObject* result, bool complete) {
            table = retain(CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(result));
            events.push_back(complete ? "end" : "begin");
        },
        [&](GError* error) {
            // An end without an error is written as "none", so the wait below stops in that case
            // too and the comparison shows what went wrong instead of running into the timeout.
            // The second finish would leave this word if it were not ignored.
            failure = error ? error->message : "none";
            if (error) g_error_free(error);
        });
    std::thread worker([stream] {
        stream->table_begin(two_text_columns());
        corvane::dravon::CellSpan cells[2] = {{"a", 1}, {"b", 1}};
        for (int i = 0; i < 3; i++) stream->table_row(cells, 2);
        stream->finish(g_error_new_literal(g_quark_from_static_string("PostgreSQL"), -2, "division by zero"));
        // Anything after the end is ignored.
        stream->finish(nullptr);
    });
    worker.join();
    ASSERT_TRUE(test::spin_until([&] { return !failure.empty(); }));
    EXPECT_EQ(failure, "division by zero");
    EXPECT_EQ(events, std::vector<std::string>{"begin"});
    // All three rows are in the table, though far fewer than a full batch: the end of the stream
    // flushes what was still waiting.
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(table.get())), 3u);
}

// A table's first rows come in the same turn of the main loop as the table itself, even when
// taking the table used up the turn's time: its first frame shows them.
TEST(ResultStream, FirstRowsComeWithTheirTable) {
    Ref<CorvaneProvidersContractsTableModel> table;
    std::vector<guint> rows_seen;  // rows of the table at the next turns of the main loop
    bool done = false;
    auto stream = ResultStream::create(
        nullptr,
        [&](GObject* result, bool complete) {
            if (complete) return;
            table = retain(CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(result));
            // The sleep lasts 24 ms in the main loop's own thread, so no time is left in this turn
            // when the handler returns.
            g_usleep(3 * 8000);  // longer than a turn of the hand-over
            // The source is added while the handler is still running, so it can run only in a
            // later turn of the main loop. It notes the number of rows the table has by then and
            // removes itself after that single look.
            g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
                auto* seen = static_cast<std::pair<std::vector<guint>*, Ref<CorvaneProvidersContractsTableModel>*>*>(data);
                seen->first->push_back(g_list_model_get_n_items(G_LIST_MODEL(seen->second->get())));
                return G_SOURCE_REMOVE;
            }, new std::pair<std::vector<guint>*, Ref<CorvaneProvidersContractsTableModel>*>(&rows_seen, &table),
            [](gpointer data) { delete static_cast<std::pair<std::vector<guint>*, Ref<CorvaneProvidersContractsTableModel>*>*>(data); });
        },
        [&](GError* error) {
            if (error) g_error_free(error);
            done = true;
        });
    std::thread worker([stream] {
        stream->table_begin(two_text_columns());
        corvane::dravon::CellSpan cells[2] = {{"a", 1}, {"b", 1}};
        for (int i = 0; i < 100; i++) stream->table_row(cells, 2);
        stream->table_end();
        stream->finish(nullptr);
    });
    worker.join();
    ASSERT_TRUE(test::spin_until([&] { return done; }));
    ASSERT_EQ(rows_seen.size(), 1u);
    // Exactly one batch, 16 of the 100 rows: the first came along with the table, and the second
    // had to wait for another turn because the time was used up.
    EXPECT_EQ(rows_seen[0], ResultStream::kFirstBatch);
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(table.get())), 100u);
}

// A large table (its room made ahead on the worker) and a second table after it arrive whole.
TEST(ResultStream, LargeTablesArriveWhole) {
    std::vector<Ref<CorvaneProvidersContractsTableModel>> tables;
    bool done = false;
    auto stream = ResultStream::create(
        nullptr,
        [&](GObject* result, bool complete) {
            // Tables are kept only when they end, so their order here is the order of completion,
            // and a table whose end was not announced would be missing from the count below.
            if (complete) tables.push_back(retain(CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(result)));
        },
        [&](GError* error) {
            if (error) g_error_free(error);
            done = true;
        });
    const guint kRows[] = {150000, 70000};
    // kRows is captured by reference, which holds because the worker is joined before the array
    // leaves scope.
    std::thread worker([stream, &kRows] {
        for (guint rows : kRows) {
            stream->table_begin(two_text_columns());
            for (guint i = 0; i < rows; i++) {
                std::string n = std::to_string(i);
                // The number differs from row to row while the second text is the same in all of
                // them, so both changing and repeated cells pass through. The 15 is the length of
                // the text without its terminating zero.
                corvane::dravon::CellSpan cells[2] = {{n.c_str(), int(n.size())}, {"a repeated text", 15}};
                stream->table_row(cells, 2);
            }
            stream->table_end();
        }
        stream->finish(nullptr);
    });
    worker.join();
    ASSERT_TRUE(test::spin_until([&] { return done; }));
    ASSERT_EQ(tables.size(), 2u);
    for (size_t t = 0; t < 2; ++t) {
        ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(tables[t].get())), kRows[t]);
        // The first row, the last row and two in between, 65536 being the first row past a 16-bit
        // index. With 150000 and 70000 rows no row is skipped; the guard below matters only if a
        // table is made shorter than the fixed row numbers.
        for (guint row : {0u, 16383u, 65536u, kRows[t] - 1}) {
            if (row >= kRows[t]) continue;
            EXPECT_EQ(text_at(tables[t].get(), row, 0), std::to_string(row));
            EXPECT_EQ(text_at(tables[t].get(), row, 1), "a repeated text");
        }
    }
}

// No worker is started and finish is never called. Letting go of the last reference must end the
// stream by itself with an error, or whoever waits for the end would wait forever. The handler for
// outcomes can be null since none are sent.
TEST(ResultStream, DroppedWithoutFinishStillEnds) {
    std::string failure;
    auto stream = ResultStream::create(nullptr, nullptr, [&](GError* error) {
        failure = error ? error->message : "none";
        if (error) g_error_free(error);
    });
    stream.reset();
    ASSERT_TRUE(test::spin_until([&] { return !failure.empty(); }));
    EXPECT_EQ(failure, "The statements were not run.");
}
