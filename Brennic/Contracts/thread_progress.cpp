/*
 * Creates, shares and empties a reference-counted progress record whose two string queues carry
 * texts from one thread to another. Offering puts a copy at the tail of a queue and polling takes
 * the head, so texts come out in the order they went in. Each of these calls takes the record's
 * lock itself. The lock is recursive, so a caller already holding it can still offer, poll or
 * reset, and so change counts and queue a text as one step.
 */
#include "Brennic/Contracts/thread_progress.hpp"

// Copying the boxed value takes a reference, so every copy is the same live record, not a
// snapshot.
G_DEFINE_BOXED_TYPE(CorvaneBrennicContractsThreadProgress, corvane_brennic_contracts_thread_progress,
                    corvane_brennic_contracts_thread_progress_ref, corvane_brennic_contracts_thread_progress_unref)

CorvaneBrennicContractsThreadProgress* corvane_brennic_contracts_thread_progress_new(void) {
    auto* self = g_new0(CorvaneBrennicContractsThreadProgress, 1);
    // The queue duplicates strings on the way in and frees with g_free those it still holds when
    // cleared or destroyed.
    self->messages = gee_array_queue_new(G_TYPE_STRING, reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free, nullptr,
                                         nullptr, nullptr);
    self->changes = gee_array_queue_new(G_TYPE_STRING, reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free, nullptr,
                                        nullptr, nullptr);
    g_rec_mutex_init(&self->lock);
    self->ref_count = 1;
    return self;
}

CorvaneBrennicContractsThreadProgress* corvane_brennic_contracts_thread_progress_ref(CorvaneBrennicContractsThreadProgress* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_atomic_int_inc(&self->ref_count);
    return self;
}

void corvane_brennic_contracts_thread_progress_unref(CorvaneBrennicContractsThreadProgress* self) {
    g_return_if_fail(self != NULL);
    // Only the caller that brings the count from 1 to 0 goes on to free; it must not hold the
    // lock, which is cleared below.
    if (!g_atomic_int_dec_and_test(&self->ref_count)) return;
    g_object_unref(self->messages);
    g_object_unref(self->changes);
    g_rec_mutex_clear(&self->lock);
    g_free(self);
}

void corvane_brennic_contracts_thread_progress_lock(CorvaneBrennicContractsThreadProgress* self) {
    g_return_if_fail(self != NULL);
    g_rec_mutex_lock(&self->lock);
}

void corvane_brennic_contracts_thread_progress_unlock(CorvaneBrennicContractsThreadProgress* self) {
    g_return_if_fail(self != NULL);
    // Needed once for each lock call, from the same thread: after two locks, one unlock still
    // keeps other threads out.
    g_rec_mutex_unlock(&self->lock);
}

void corvane_brennic_contracts_thread_progress_reset(CorvaneBrennicContractsThreadProgress* self) {
    g_return_if_fail(self != NULL);
    g_rec_mutex_lock(&self->lock);
    // The reference count is left alone, so existing holders keep a valid record.
    self->total_count = self->processed_count = self->error_count = 0;
    self->changed_count = self->processed_bytes = self->total_bytes = 0;
    self->elapsed = 0;
    self->finished = FALSE;
    gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(self->messages));
    gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(self->changes));
    g_rec_mutex_unlock(&self->lock);
}

void corvane_brennic_contracts_thread_progress_offer(CorvaneBrennicContractsThreadProgress* self, const gchar* message) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(message != NULL);
    g_rec_mutex_lock(&self->lock);
    gee_queue_offer(GEE_QUEUE(self->messages), message);
    g_rec_mutex_unlock(&self->lock);
}

gchar* corvane_brennic_contracts_thread_progress_poll(CorvaneBrennicContractsThreadProgress* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_rec_mutex_lock(&self->lock);
    // The queue gives up its copy: the caller frees the text with g_free.
    auto* text = static_cast<gchar*>(gee_queue_poll(GEE_QUEUE(self->messages)));
    g_rec_mutex_unlock(&self->lock);
    return text;
}

void corvane_brennic_contracts_thread_progress_offer_change(CorvaneBrennicContractsThreadProgress* self, const gchar* message) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(message != NULL);
    g_rec_mutex_lock(&self->lock);
    gee_queue_offer(GEE_QUEUE(self->changes), message);
    g_rec_mutex_unlock(&self->lock);
}

gchar* corvane_brennic_contracts_thread_progress_poll_change(CorvaneBrennicContractsThreadProgress* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_rec_mutex_lock(&self->lock);
    auto* text = static_cast<gchar*>(gee_queue_poll(GEE_QUEUE(self->changes)));
    g_rec_mutex_unlock(&self->lock);
    return text;
}
