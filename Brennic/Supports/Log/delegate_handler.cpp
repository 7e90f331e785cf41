/*
 * Hands log records to a C callback on the thread that owns the default main context. On that
 * thread handle() empties the queue and then calls the callback directly; on other threads it
 * appends to the queue and makes sure an idle source will empty it. drain() moves the queue out
 * under the lock and calls deliver() with the lock released. The callback, its data and the target
 * are set once, before the handler is returned to its creator.
 */
#include "Brennic/Supports/Log/delegate_handler.hpp"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include "Brennic/Contracts/Log/log_level.hpp"
#include "Common/private.hpp"

struct _CorvaneBrennicSupportsLogDelegateHandler {
    GObject parent_instance;
};

struct CorvaneBrennicSupportsLogDelegateHandlerPrivate {
    CorvaneBrennicSupportsLogLogCallback callback = nullptr;
    gpointer user_data = nullptr;
    // Tells "no target was given" from "the target is gone", since the weak reference reads as
    // null in both cases.
    bool has_target = false;
    GWeakRef target;
    // Atomic because it is read and set without the lock; handle() itself does not test it.
    std::atomic<int> threshold{CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_PLAIN};
    std::mutex lock;
    std::deque<std::pair<int, std::string>> pending;
    // True from the first queued record until the next drain, so a burst attaches one source: of
    // three records, the first attaches it and the other two only join the queue.
    bool scheduled = false;
};

static void ilog_handler_iface_init(CorvaneBrennicContractsLogILogHandlerInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsLogDelegateHandler, corvane_brennic_supports_log_delegate_handler,
                        G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneBrennicSupportsLogDelegateHandler)
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_LOG_TYPE_ILOG_HANDLER, ilog_handler_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneBrennicSupportsLogDelegateHandler, corvane_brennic_supports_log_delegate_handler)

#define SELF(o) CORVANE_BRENNIC_SUPPORTS_LOG_DELEGATE_HANDLER(o)

static void deliver(CorvaneBrennicSupportsLogDelegateHandler* self, int level, const std::string& text) {
    auto* p = priv(self);
    if (!p->callback) return;
    GObject* target = nullptr;
    if (p->has_target) {
        // This yields a strong reference, which keeps the target alive until the callback has
        // returned.
        target = static_cast<GObject*>(g_weak_ref_get(&p->target));
        if (!target) return;
    }
    p->callback(target, level, text.c_str(), p->user_data);
    if (target) g_object_unref(target);
}

// Delivers everything queued so far, in order.
static void drain(CorvaneBrennicSupportsLogDelegateHandler* self) {
    std::deque<std::pair<int, std::string>> batch;
    {
        std::lock_guard guard(priv(self)->lock);
        // Swapping lets the callbacks run unlocked, so one that logs again does not block on this
        // lock. A source left over from an earlier drain finds an empty batch.
        batch.swap(priv(self)->pending);
        priv(self)->scheduled = false;
    }
    for (auto& [level, text] : batch) deliver(self, level, text);
}

static gboolean drain_cb(gpointer data) {
    drain(SELF(data));
    return G_SOURCE_REMOVE;
}

static void handle(CorvaneBrennicContractsLogILogHandler* iface, gint level, const gchar* text) {
    auto* self = SELF(iface);
    auto* p = priv(self);
    GMainContext* main_context = g_main_context_default();
    // Ownership of the context decides, not which thread this is: while nobody owns it, even the
    // main thread's records are queued.
    if (g_main_context_is_owner(main_context)) {
        // Already on the main loop: keep the order of anything queued from other threads.
        drain(self);
        deliver(self, level, text);
        return;
    }
    {
        std::lock_guard guard(p->lock);
        p->pending.emplace_back(level, text);
        if (p->scheduled) return;
        p->scheduled = true;
    }
    // An idle source on the default context, never g_main_context_invoke: that would run the
    // callback right here on a worker thread whenever the main loop is not running.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    // The source's own reference keeps the handler and its queue alive until the source is
    // removed.
    g_source_set_callback(source, drain_cb, g_object_ref(self), g_object_unref);
    g_source_attach(source, main_context);
    g_source_unref(source);
}

static void set_threshold(CorvaneBrennicContractsLogILogHandler* iface, gint threshold) {
    priv(SELF(iface))->threshold.store(threshold);
}

static gint get_threshold(CorvaneBrennicContractsLogILogHandler* iface) {
    return priv(SELF(iface))->threshold.load();
}

static void ilog_handler_iface_init(CorvaneBrennicContractsLogILogHandlerInterface* iface) {
    iface->handle = handle;
    iface->set_threshold = set_threshold;
    iface->get_threshold = get_threshold;
}

static void finalize(GObject* obj) {
    auto* p = priv(SELF(obj));
    // GLib keeps track of where a weak reference lives, so it is cleared before its memory goes.
    g_weak_ref_clear(&p->target);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_brennic_supports_log_delegate_handler_parent_class)->finalize(obj);
}

static void corvane_brennic_supports_log_delegate_handler_class_init(CorvaneBrennicSupportsLogDelegateHandlerClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_brennic_supports_log_delegate_handler_init(CorvaneBrennicSupportsLogDelegateHandler* self) {
    auto* p = corvane::priv_construct(priv(self));
    g_weak_ref_init(&p->target, nullptr);
}

CorvaneBrennicSupportsLogDelegateHandler* corvane_brennic_supports_log_delegate_handler_new(
    CorvaneBrennicSupportsLogLogCallback callback, gpointer user_data, gpointer target) {
    g_return_val_if_fail(callback != NULL, nullptr);
    g_return_val_if_fail(target == NULL || G_IS_OBJECT(target), nullptr);
    auto* self = SELF(g_object_new(CORVANE_BRENNIC_SUPPORTS_LOG_TYPE_DELEGATE_HANDLER, nullptr));
    auto* p = priv(self);
    p->callback = callback;
    p->user_data = user_data;
    p->has_target = target != nullptr;
    g_weak_ref_set(&p->target, target);
    return self;
}
