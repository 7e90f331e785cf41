#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Log/ilog_handler.hpp"

G_BEGIN_DECLS

// Called on the main loop with the handler's target object, the record's level and its text.
typedef void (*CorvaneBrennicSupportsLogLogCallback)(GObject* target, gint level, const gchar* text,
                                                     gpointer user_data);

#define CORVANE_BRENNIC_SUPPORTS_LOG_TYPE_DELEGATE_HANDLER (corvane_brennic_supports_log_delegate_handler_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsLogDelegateHandler, corvane_brennic_supports_log_delegate_handler,
                     CORVANE_BRENNIC_SUPPORTS_LOG, DELEGATE_HANDLER, GObject)

// A log handler that passes each record it accepts to `callback`, always on the main loop
// (records logged on other threads are queued there in order). The target is held weakly: once it
// is finalized, records are dropped instead of reaching a dead object. The threshold starts at 1.
CorvaneBrennicSupportsLogDelegateHandler* corvane_brennic_supports_log_delegate_handler_new(
    CorvaneBrennicSupportsLogLogCallback callback, gpointer user_data, gpointer target);

G_END_DECLS
