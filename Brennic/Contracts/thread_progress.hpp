#pragma once

#include <glib-object.h>
#include <gee.h>

G_BEGIN_DECLS

// The progress record a worker thread shares with the window that watches it. The worker changes the
// counts, the elapsed time, the queue and the flag only while it holds `lock`; the window holds it for
// each read (a 100 ms timer on the main loop). Reference counted; the last unref frees the queue and
// the lock.
typedef struct _CorvaneBrennicContractsThreadProgress {
    guint64 total_count;
    guint64 processed_count;
    guint64 error_count;
    GTimeSpan elapsed;       // microseconds since the run started
    GeeArrayQueue* messages; // texts the worker offers and the window polls (strings)
    gboolean finished;
    // Values the worker changed because the user asked it to (an import's values that their columns
    // cannot take, set to NULL), and texts naming them, polled as `messages` are.
    guint64 changed_count;
    GeeArrayQueue* changes;
    // How much of its input the worker has read, in bytes, of how much (0 when that is not known).
    guint64 processed_bytes;
    guint64 total_bytes;
    GRecMutex lock;
    /*< private >*/
    gint ref_count;
} CorvaneBrennicContractsThreadProgress;

#define CORVANE_BRENNIC_CONTRACTS_TYPE_THREAD_PROGRESS (corvane_brennic_contracts_thread_progress_get_type())
GType corvane_brennic_contracts_thread_progress_get_type(void) G_GNUC_CONST;

// A new record: zero counts and time, empty queues, not finished; one reference.
CorvaneBrennicContractsThreadProgress* corvane_brennic_contracts_thread_progress_new(void);
CorvaneBrennicContractsThreadProgress* corvane_brennic_contracts_thread_progress_ref(CorvaneBrennicContractsThreadProgress* self);
void corvane_brennic_contracts_thread_progress_unref(CorvaneBrennicContractsThreadProgress* self);
// Under the lock: zero counts and time, empty queues, not finished, for the next run.
void corvane_brennic_contracts_thread_progress_reset(CorvaneBrennicContractsThreadProgress* self);
void corvane_brennic_contracts_thread_progress_lock(CorvaneBrennicContractsThreadProgress* self);
void corvane_brennic_contracts_thread_progress_unlock(CorvaneBrennicContractsThreadProgress* self);
// Under the lock: adds a copy of `message` to the end of the queue.
void corvane_brennic_contracts_thread_progress_offer(CorvaneBrennicContractsThreadProgress* self, const gchar* message);
// Under the lock: the first message of the queue (a new string), or NULL when it is empty.
gchar* corvane_brennic_contracts_thread_progress_poll(CorvaneBrennicContractsThreadProgress* self);
// The same for the queue of changed values (`changes`).
void corvane_brennic_contracts_thread_progress_offer_change(CorvaneBrennicContractsThreadProgress* self, const gchar* message);
gchar* corvane_brennic_contracts_thread_progress_poll_change(CorvaneBrennicContractsThreadProgress* self);

G_DEFINE_AUTOPTR_CLEANUP_FUNC(CorvaneBrennicContractsThreadProgress, corvane_brennic_contracts_thread_progress_unref)

G_END_DECLS
