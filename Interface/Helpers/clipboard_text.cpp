#include "Interface/Helpers/clipboard_text.hpp"

#include <string>

#include "Common/ref.hpp"

namespace corvane::ui {

namespace {

constexpr const char* kUtf8Text = "text/plain;charset=utf-8";
constexpr const char* kPlainText = "text/plain";

GBytes* valid_bytes(std::string_view text) {
    if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return g_bytes_new(text.data(), text.size());
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    return g_bytes_new_take(valid, std::char_traits<char>::length(valid));
}

}  // namespace

GdkContentProvider* text_content(std::string_view text, GdkContentProvider* beside) {
    // No GType is offered: GTK would serve the formats of a string GValue that these two do not
    // cover (a locale's own charset) through its converter stream.
    GBytes* bytes = valid_bytes(text);
    GdkContentProvider* parts[] = {gdk_content_provider_new_for_bytes(kUtf8Text, bytes), gdk_content_provider_new_for_bytes(kPlainText, bytes),
                                   beside};
    g_bytes_unref(bytes);
    return gdk_content_provider_new_union(parts, beside ? 3 : 2);
}

void clipboard_set_text(GdkClipboard* clipboard, std::string_view text) {
    if (!clipboard) return;
    auto content = adopt(text_content(text));
    gdk_clipboard_set_content(clipboard, content.get());
}

}  // namespace corvane::ui
