// The function signature of the call at the cursor and its marked-up form, shared by the call tip,
// the completion controller and the hover provider.
#pragma once

#include <gtk/gtk.h>
#include <string>

namespace corvane::editor::signature {

// The word before the nearest "(" before the cursor, back to a space or the start of the buffer
// (line breaks and punctuation stay in it). "" when no "(" precedes the cursor.
std::string callee_word(GtkTextBuffer* buffer);

// Where a callee word is looked up in the metadata host.
struct Key {
    std::string schema, table, member;
};
// "f" -> FUN..f; "a.b" -> a..b; "a.b.c[...]" -> a.b.c.
Key lookup_key(const std::string& callee);

// The signature of the call at the cursor, from the metadata host of the connection `uuid`; ""
// when there is no host or no such member.
std::string find(const char* uuid, GtkTextBuffer* buffer);

// The text typed since the nearest "(" before the cursor (or since the start of the buffer).
std::string typed_arguments(GtkTextBuffer* buffer);

// The signature as Pango markup with the parameter being typed marked red and underlined: the n-th
// parameter after n - 1 commas (the first one right after the "("); none when more commas than
// parameters were typed. The signature's text is escaped. "" for an empty signature.
std::string markup(const std::string& signature, const std::string& typed_arguments);

}  // namespace corvane::editor::signature
