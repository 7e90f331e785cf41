#include "Brennic/Supports/Database/result_stream.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/command_outcome.hpp"
#include "Brennic/Contracts/Database/server_notice.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

namespace corvane::brennic {

namespace {

// Rows copied out of the driver, already in the table's stored form: the main loop hands the block
// to the table without copying or reading its bytes.
using Batch = corvane::dravon::RawRowBlock;

struct Event {
    enum Kind { Begin, Rows, End, Command, Notice, Done } kind;
    Ref<CorvaneProvidersContractsTableModel> model;  // Begin
    std::unique_ptr<Batch> batch;                    // Rows
    guint64 count = 0;                               // Command
    std::string status;                              // Command
    std::string severity, shown, text;               // Notice
    GError* error = nullptr;                         // Done
};

// How long one dispatch may run before it gives the main loop back.
constexpr gint64 kSliceUs = 8000;

}  // namespace

struct ResultStream::Impl : std::enable_shared_from_this<Impl> {
    GMainContext* context = nullptr;
    Handler handler;
    Done done;

    // Shared between the worker and the dispatcher.
    std::mutex mutex;
    std::deque<Event> events;
    bool scheduled = false;

    // Worker only.
    std::unique_ptr<Batch> batch;
    guint batch_limit = kFirstBatch;
    gint64 batch_started = 0;
    // Rows of the current table handed over, and the room made for them ahead.
    guint64 table_rows = 0;
    guint64 reserved = 0;
    bool finished = false;

    // Dispatcher only.
    Ref<CorvaneProvidersContractsTableModel> current;

    ~Impl() {
        for (auto& e : events)
            if (e.error) g_error_free(e.error);
        if (context) g_main_context_unref(context);
    }

    void post(Event event) {
        bool schedule = false;
        {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
            if (!scheduled) scheduled = schedule = true;
        }
        if (!schedule) return;
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT_IDLE);
        g_source_set_callback(source, &Impl::dispatch_cb, new std::shared_ptr<Impl>(shared_from_this()),
                              [](gpointer p) { delete static_cast<std::shared_ptr<Impl>*>(p); });
        g_source_attach(source, context);
        g_source_unref(source);
    }

    void flush() {
        if (!batch || batch->rows() == 0) return;
        table_rows += batch->rows();
        if (table_rows > reserved && table_rows >= kReserveFrom) {
            // As the table's own growth would: the least power of two that holds the rows.
            guint64 capacity = 1;
            while (capacity < table_rows) capacity <<= 1;
            batch->reserve_rows(guint(std::min<guint64>(capacity, G_MAXINT)));
            reserved = capacity;
        }
        Event e{Event::Rows};
        e.batch = std::move(batch);
        post(std::move(e));
        if (batch_limit < kLargestBatch && table_rows >= kSmallBatchesUpTo) batch_limit *= 2;
    }

    static gboolean dispatch_cb(gpointer data) {
        auto self = *static_cast<std::shared_ptr<Impl>*>(data);
        return self->dispatch() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

    // Runs events for one slice; true while more are waiting. The rows that follow a table's
    // beginning right away are run with it whatever the slice, so the table's first frame shows them
    // (a new page costs a whole frame; without its rows it would cost two before the first row shows).
    bool dispatch() {
        const gint64 until = g_get_monotonic_time() + kSliceUs;
        bool began = false;
        for (;;) {
            Event e;
            bool first_rows;
            {
                std::lock_guard lock(mutex);
                if (events.empty()) {
                    scheduled = false;
                    return false;
                }
                first_rows = began && events.front().kind == Event::Rows;
                if (!first_rows && g_get_monotonic_time() >= until) return true;
                e = std::move(events.front());
                events.pop_front();
            }
            began = e.kind == Event::Begin;
            run(e);
            // The main loop gets its turn once a table's first rows are in: the frame that shows
            // them is not kept waiting for the rest of the slice.
            if (first_rows) return true;
        }
    }

    void run(Event& e) {
        switch (e.kind) {
        case Event::Begin:
            current = std::move(e.model);
            if (handler) handler(G_OBJECT(current.get()), false);
            break;
        case Event::Rows: {
            if (!current) break;
            corvane::dravon::table_model_append_block(current.get(), *e.batch);
            corvane::dravon::table_model_bulk_commit(current.get());
            break;
        }
        case Event::End: {
            auto model = std::move(current);
            if (model && handler) handler(G_OBJECT(model.get()), true);
            break;
        }
        case Event::Command: {
            auto value = adopt(G_OBJECT(corvane_brennic_contracts_database_command_outcome_new(e.count, e.status.c_str())));
            if (handler) handler(value.get(), true);
            break;
        }
        case Event::Notice: {
            auto notice = adopt(G_OBJECT(corvane_brennic_contracts_database_server_notice_new(e.severity.c_str(), e.shown.c_str(),
                                                                                              e.text.c_str())));
            if (handler) handler(notice.get(), true);
            break;
        }
        case Event::Done: {
            GError* error = std::exchange(e.error, nullptr);
            // Nothing of the run is needed any more; the callbacks may hold the caller's objects.
            auto finish = std::move(done);
            handler = nullptr;
            current.reset();
            if (finish) finish(error);
            else if (error) g_error_free(error);
            break;
        }
        }
    }
};

std::shared_ptr<ResultStream> ResultStream::create(GMainContext* context, Handler handler, Done done) {
    std::shared_ptr<ResultStream> stream(new ResultStream());
    stream->impl_ = std::make_shared<Impl>();
    auto& impl = *stream->impl_;
    impl.context = context ? g_main_context_ref(context) : g_main_context_ref_thread_default();
    impl.handler = std::move(handler);
    impl.done = std::move(done);
    return stream;
}

ResultStream::~ResultStream() {
    // A run dropped without finish still ends for its caller.
    if (impl_ && !impl_->finished)
        finish(g_error_new_literal(g_quark_from_static_string("PostgreSQL"), -1, "The statements were not run."));
}

void ResultStream::table_begin(CorvaneProvidersContractsTableModel* model) {
    auto& impl = *impl_;
    impl.flush();
    impl.batch_limit = kFirstBatch;
    impl.table_rows = impl.reserved = 0;
    Event e{Event::Begin};
    e.model = adopt(model);
    impl.post(std::move(e));
}

void ResultStream::table_row(const corvane::dravon::CellSpan* cells, guint n) {
    auto& impl = *impl_;
    if (!impl.batch) {
        impl.batch = std::make_unique<Batch>();
        impl.batch_started = g_get_monotonic_time();
    }
    Batch& b = *impl.batch;
    b.append(cells, n);
    const guint rows = b.rows();
    // The clock is read every few rows only.
    if (rows >= impl.batch_limit || ((rows & 31) == 0 && g_get_monotonic_time() - impl.batch_started >= kBatchWaitUs))
        impl.flush();
}

void ResultStream::table_end() {
    auto& impl = *impl_;
    impl.flush();
    impl.post(Event{Event::End});
}

void ResultStream::command(guint64 count, const char* status) {
    auto& impl = *impl_;
    impl.flush();
    Event e{Event::Command};
    e.count = count;
    e.status = status ? status : "";
    impl.post(std::move(e));
}

void ResultStream::notice(const char* severity, const char* shown, const char* text) {
    auto& impl = *impl_;
    // After the rows that came before it, so that it shows where it came.
    impl.flush();
    Event e{Event::Notice};
    e.severity = severity ? severity : "";
    e.shown = shown ? shown : "";
    e.text = text ? text : "";
    impl.post(std::move(e));
}

void ResultStream::finish(GError* error) {
    auto& impl = *impl_;
    if (impl.finished) {
        if (error) g_error_free(error);
        return;
    }
    impl.finished = true;
    // A table cut off by a failure still shows the rows that came.
    impl.flush();
    Event e{Event::Done};
    e.error = error;
    impl.post(std::move(e));
}

}  // namespace corvane::brennic
