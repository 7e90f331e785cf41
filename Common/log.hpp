// Our own GLib log lines carry "file:line" in front of the message.
#pragma once

#include <glib.h>

#define CORVANE_FILE_NAME (__builtin_strrchr(__FILE__, '/') ? __builtin_strrchr(__FILE__, '/') + 1 : __FILE__)
#define corvane_debug(fmt, ...) g_debug("%s:%d: " fmt, CORVANE_FILE_NAME, __LINE__ __VA_OPT__(,) __VA_ARGS__)
#define corvane_warning(fmt, ...) g_warning("%s:%d: " fmt, CORVANE_FILE_NAME, __LINE__ __VA_OPT__(,) __VA_ARGS__)
// An error nobody handles: logged, and the operation ends.
#define corvane_uncaught(err) \
    g_warning("file %s: line %d: uncaught error: %s (%s, %d)", CORVANE_FILE_NAME, __LINE__, \
               (err)->message, g_quark_to_string((err)->domain), (err)->code)
