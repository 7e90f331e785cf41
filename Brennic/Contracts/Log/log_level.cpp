/*
 * Registers the level enum with GObject and translates levels to colour text and GLib severities
 * to levels. The only state is the type id, set on first use.
 */
#include "Brennic/Contracts/Log/log_level.hpp"

GType corvane_brennic_contracts_log_log_level_get_type(void) {
    static gsize type_id = 0;
    // One thread registers the type while any others wait here; afterwards the id is simply read.
    if (g_once_init_enter(&type_id)) {
        // GObject keeps a pointer to this table, so it must be static; the zeroed entry ends it.
        static const GEnumValue values[] = {
            {CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_RISKY, "CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_RISKY", "risky"},
            {CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_PLAIN, "CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_PLAIN", "plain"},
            {CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_DEBUG, "CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_DEBUG", "debug"},
            {0, nullptr, nullptr},
        };
        GType t = g_enum_register_static("CorvaneBrennicContractsLogLogLevel", values);
        g_once_init_leave(&type_id, t);
    }
    return type_id;
}

gchar* corvane_brennic_contracts_log_log_level_to_color(gint level) {
    switch (level) {
    case CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_RISKY: return g_strdup("#E01B24");
    case CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_DEBUG: return g_strdup("#9A9996");
    default: return g_strdup("#3584E4");
    }
}

gint corvane_brennic_contracts_log_log_level_from_severity(GLogLevelFlags severity) {
    // Severity is a set of bits, so the gravest are tested first: WARNING | INFO gives RISKY.
    // Custom levels fall through to DEBUG.
    if (severity & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
        return CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_RISKY;
    if (severity & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) return CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_PLAIN;
    return CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_DEBUG;
}
