// Carrying the outcomes of a running batch from a connection's worker to the caller's main loop
// (C++ only).
//
// The worker reports outcomes as a StatementSink. Rows are copied into batches; a batch is handed
// over when it is full or has waited long enough, so the first rows reach the caller at once and
// later ones in growing batches. On the caller's context every event is dispatched in the order the
// worker made it: a table is announced as soon as it begins (its columns, no rows yet), its rows are
// appended to it batch by batch (table_model_append_raw, then one items-changed per batch through
// table_model_bulk_commit), and it is announced again once its last row is in. The dispatcher works
// at idle priority in slices of a few milliseconds, so drawing and input go first.
#pragma once

#include <functional>
#include <memory>
#include "Providers/Supports/PostgreSQL/postgre_sql_stream.hpp"

namespace corvane::brennic {

class ResultStream final : public corvane::dravon::StatementSink {
public:
    // `result` is a TableModel, a CommandOutcome (a ValueUInt64 of the affected rows, with the
    // server's command status) or a ServerNotice; `complete` is false
    // only for a table whose rows are still coming. Borrowed for the call.
    using Handler = std::function<void(GObject* result, bool complete)>;
    // Called once, last; `error` (NULL on success) is the callee's.
    using Done = std::function<void(GError* error)>;

    // Events are dispatched on `context` (the thread-default context when NULL).
    static std::shared_ptr<ResultStream> create(GMainContext* context, Handler handler, Done done);
    ~ResultStream() override;

    // Worker side.
    void table_begin(CorvaneProvidersContractsTableModel* model) override;
    void table_row(const corvane::dravon::CellSpan* cells, guint n) override;
    void table_end() override;
    void command(guint64 count, const char* status) override;
    void notice(const char* severity, const char* shown, const char* text) override;
    // The run is over (`error` taken, NULL on success); nothing may be reported after it.
    void finish(GError* error);

    // Rows a batch may hold before it is handed over: the first batch is small so that the first
    // rows show at once, and so are the batches that follow until the table holds kSmallBatchesUpTo
    // rows (a grid makes its row widgets for about that many rows as they come: in small batches
    // that work is cut in pieces the main loop can draw between); from there each batch is twice the
    // size of the one before, up to the largest.
    static constexpr guint kFirstBatch = 16;
    static constexpr guint kSmallBatchesUpTo = 256;
    static constexpr guint kLargestBatch = 16384;
    // A batch that has waited this long is handed over whatever its size.
    static constexpr gint64 kBatchWaitUs = 25000;
    // From this many rows on, the room for a table's rows is made ahead on the worker, in the
    // steps the table would grow by (RawRowBlock::reserve_rows).
    static constexpr guint kReserveFrom = 32768;

    struct Impl;

private:
    ResultStream() = default;
    std::shared_ptr<Impl> impl_;
};

}  // namespace corvane::brennic
