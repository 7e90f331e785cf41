/*
 * Finds which function call the cursor is in and renders that function's signature with the
 * current parameter marked. The text before the nearest "(" becomes a three-part key, which find
 * passes to the connection's metadata host; the text after it is what markup counts commas in. The
 * functions keep no state and read the buffer afresh on each call, so the caller passes the
 * results of find and typed_arguments on to markup.
 */
#include "Interface/Editor/call_signature.hpp"

#include "Common/ref.hpp"
#include "Interface/Editor/completion_mechanics.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"

namespace corvane::editor::signature {

namespace {

gboolean is_open_paren(gunichar ch, gpointer) { return ch == '('; }

// An iterator at the nearest "(" before the cursor; false (and the start of the buffer) without one.
bool open_paren_before_cursor(GtkTextBuffer* buffer, GtkTextIter* iter) {
    gtk_text_buffer_get_iter_at_mark(buffer, iter, gtk_text_buffer_get_insert(buffer));
    return gtk_text_iter_backward_find_char(iter, is_open_paren, nullptr, nullptr);
}

std::string text_between(GtkTextBuffer* buffer, const GtkTextIter* start, const GtkTextIter* end) {
    CString text(gtk_text_buffer_get_text(buffer, start, end, TRUE));
    return text.get();
}

}  // namespace

std::string callee_word(GtkTextBuffer* buffer) {
    GtkTextIter paren;
    if (!open_paren_before_cursor(buffer, &paren)) return {};
    GtkTextIter start = paren;
    // Walks back one character at a time and stops just after a space: for "SELECT a.f(" the
    // result is "a.f".
    while (!gtk_text_iter_is_start(&start)) {
        GtkTextIter before = start;
        gtk_text_iter_backward_char(&before);
        if (gtk_text_iter_get_char(&before) == ' ') break;
        start = before;
    }
    return text_between(buffer, &start, &paren);
}

Key lookup_key(const std::string& callee) {
    auto parts = completion::split(callee, '.');
    if (parts.size() == 1) return {"FUN", "", callee};
    if (parts.size() == 2) return {parts[0], "", parts[1]};
    // Pieces after the third are ignored, so "a.b.c.d" is looked up as a.b.c.
    return {parts[0], parts[1], parts[2]};
}

std::string find(const char* uuid, GtkTextBuffer* buffer) {
    if (!uuid || !*uuid) return {};
    auto* manager = corvane_interface_intelli_sense_data_host_manager_get_singleton();
    auto host = adopt(corvane_interface_intelli_sense_data_host_manager_get_datahost(manager, uuid));
    if (!host) return {};
    Key key = lookup_key(callee_word(buffer));
    gchar* found = nullptr;
    corvane_interface_intelli_sense_data_host_get_member_signature(host.get(), key.schema.c_str(), key.table.c_str(),
                                                                   key.member.c_str(), &found);
    // The host hands over the string through found, and CString frees it once it has been copied
    // into the result.
    CString signature(found);
    return str_or(signature.get());
}

std::string typed_arguments(GtkTextBuffer* buffer) {
    GtkTextIter cursor, from;
    gtk_text_buffer_get_iter_at_mark(buffer, &cursor, gtk_text_buffer_get_insert(buffer));
    // Steps over the "(" itself, so "f(1, 2" gives "1, 2". Without a "(" the iterator already
    // stands at the start of the buffer and must not move.
    if (open_paren_before_cursor(buffer, &from)) gtk_text_iter_forward_char(&from);
    return text_between(buffer, &from, &cursor);
}

std::string markup(const std::string& signature, const std::string& typed) {
    if (signature.empty()) return {};
    // The 1-based number of the parameter being typed: "1, 2" gives 2. Nothing typed gives 0,
    // which the loop treats as the first parameter.
    const size_t n = typed.empty() ? 0 : completion::split(typed, ',').size();
    const size_t paren = signature.find('(');
    // For "f(a int, b int) RETURNS int", open is 2 and close is 14, so the parameters are "a int,
    // b int" and the tail starts at the ")".
    const size_t open = paren == std::string::npos ? 0 : paren + 1;
    const size_t close = signature.find(')', open);
    // Without a ")", the parameters run up to the signature's last character, which ends the text.
    const char* last = g_utf8_find_prev_char(signature.c_str(), signature.c_str() + signature.size());
    const size_t tail = close != std::string::npos ? close : size_t(last - signature.c_str());
    std::string out = completion::escape(signature.substr(0, open).c_str());
    std::string parameters = tail > open ? signature.substr(open, tail - open) : std::string();
    if (!parameters.empty()) {
        auto pieces = completion::split(parameters, ',');
        for (size_t i = 0; i < pieces.size(); ++i) {
            // Each piece is escaped on its own, before the span is put around it, so that the
            // span's own tags remain markup.
            std::string piece = completion::escape(pieces[i].c_str());
            if (i + 1 == n || (n == 0 && i == 0))
                out += "<span foreground=\"red\" underline=\"single\">" + piece + "</span>, ";
            else
                out += piece + ", ";
        }
        // Removes the ", " added after the last parameter.
        out.resize(out.size() - 2);
    }
    // max matters for a signature that ends in its "(": for "f(" open is 2 and tail is 1, and
    // starting at tail would print the "(" twice.
    out += completion::escape(signature.substr(std::max(tail, open)).c_str());
    return out;
}

}  // namespace corvane::editor::signature
