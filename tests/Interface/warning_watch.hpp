// The warnings GLib, GTK and the program log while a watch lives. GTK 4 logs through GLib's
// structured logging, which a domain's log handler does not see: the watch listens at the writer,
// which a process sets once, and passes every message on to GLib's own writer.
#pragma once

#include <glib.h>
#include <mutex>
#include <string>
#include <vector>

namespace corvane::test {

class WarningWatch {
public:
    WarningWatch() {
        install();
        std::lock_guard<std::mutex> lock(state().mutex);
        state().watching = true;
        state().seen.clear();
    }
    ~WarningWatch() {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().watching = false;
    }
    WarningWatch(const WarningWatch&) = delete;
    WarningWatch& operator=(const WarningWatch&) = delete;

    // The warnings and critical messages seen so far, one "domain: message" each.
    std::vector<std::string> seen() const {
        std::lock_guard<std::mutex> lock(state().mutex);
        return state().seen;
    }

private:
    struct State {
        std::mutex mutex;
        bool watching = false;
        std::vector<std::string> seen;
    };
    static State& state() {
        static State s;
        return s;
    }
    static GLogWriterOutput write(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer data) {
        if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) {
            std::string domain, message;
            for (gsize i = 0; i < n; i++) {
                const char* value = static_cast<const char*>(fields[i].value);
                if (!value) continue;
                std::string text = fields[i].length < 0 ? std::string(value) : std::string(value, size_t(fields[i].length));
                if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0) domain = text;
                if (g_strcmp0(fields[i].key, "MESSAGE") == 0) message = text;
            }
            std::lock_guard<std::mutex> lock(state().mutex);
            if (state().watching) state().seen.push_back(domain + ": " + message);
        }
        return g_log_writer_default(level, fields, n, data);
    }
    static void install() {
        static std::once_flag once;
        std::call_once(once, [] { g_log_set_writer_func(write, nullptr, nullptr); });
    }
};

}  // namespace corvane::test
