#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

// Levels of log records and of thresholds: a record of level L reaches a log or handler whose
// level/threshold T when L <= T. Warnings and errors are RISKY, information PLAIN.
typedef enum {
    CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_RISKY = 0,
    CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_PLAIN = 1,
    CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_DEBUG = 2,
} CorvaneBrennicContractsLogLogLevel;

#define CORVANE_BRENNIC_CONTRACTS_LOG_TYPE_LOG_LEVEL (corvane_brennic_contracts_log_log_level_get_type())
GType corvane_brennic_contracts_log_log_level_get_type(void) G_GNUC_CONST;

// The colour of a level's lines as colour text ("#RRGGBB"), a new string; readable on light and
// dark backgrounds. A level outside 0..2 takes the colour of PLAIN.
gchar* corvane_brennic_contracts_log_log_level_to_color(gint level);

// The level that a GLib severity is logged at (errors, criticals and warnings are RISKY).
gint corvane_brennic_contracts_log_log_level_from_severity(GLogLevelFlags severity);

G_END_DECLS
