#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Log/ilog_manager.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_LOG_TYPE_LOG_MANAGER (corvane_brennic_supports_log_log_manager_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsLogLogManager, corvane_brennic_supports_log_log_manager,
                     CORVANE_BRENNIC_SUPPORTS_LOG, LOG_MANAGER, GObject)

// The file log manager: the main log goes to "<domain>.log" and each connection's log to the file
// of its profile ("<file>.log" as acquired, "<name>.log" for a log only opened) in the folder given
// to initialize (names reduced to one safe file name). Files are made with their first record; a
// connection's log and its file go when the last connection holding it let it go.
CorvaneBrennicSupportsLogLogManager* corvane_brennic_supports_log_log_manager_new(void);

G_END_DECLS
