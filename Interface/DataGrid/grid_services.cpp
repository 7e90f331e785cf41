/*
 * Puts copied text and rows on the clipboard, reads rows back from it, and shows errors. A copy
 * made with rows is also remembered in a static record, so that its plain text alone can later
 * lead back to them. Reading is asynchronous: a heap-allocated RowsRead passes from
 * clipboard_read_rows to rows_stream_opened and then from one rows_piece_read to the next, until
 * done is called once with the whole text or with nothing.
 */
#include "Interface/DataGrid/grid_services.hpp"

#include <memory>

#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Interface/DataGrid/exact_rows.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/clipboard_text.hpp"
#include "Interface/Helpers/main_window.hpp"

namespace corvane::quillet::grid {

GdkClipboard* main_clipboard() {
    if (GtkWindow* window = corvane::ui::main_window()) return gtk_widget_get_clipboard(GTK_WIDGET(window));
    GdkDisplay* display = gdk_display_get_default();
    return display ? gdk_display_get_clipboard(display) : nullptr;
}

void clipboard_set_text(const std::string& text) { ui::clipboard_set_text(main_clipboard(), text); }

namespace {
// The last copy of rows: its plain text and its rows in the grid's own format.
struct CopiedRows {
    std::string text, rows;
};
CopiedRows& copied_rows() {
    // Allocated once and never deleted, so no destructor runs on it at program exit.
    static CopiedRows* copied = new CopiedRows;
    return *copied;
}
}  // namespace

std::optional<std::string> rows_copied_with(const std::string& text) {
    const CopiedRows& copied = copied_rows();
    // The whole text must be equal; empty rows mean the last copy had no grid format.
    if (copied.rows.empty() || copied.text != text) return std::nullopt;
    return copied.rows;
}

void clipboard_set_rows(const std::string& text, const std::string& rows) {
    GdkClipboard* clipboard = main_clipboard();
    if (!clipboard) return;
    // Set even when rows is empty, which drops the rows of an earlier copy with the same text.
    copied_rows() = {text, rows};
    if (rows.empty()) {
        clipboard_set_text(text);
        return;
    }
    // The text in the text formats; the rows beside it.
    GBytes* bytes = g_bytes_new(rows.data(), rows.size());
    auto content = adopt(ui::text_content(text, gdk_content_provider_new_for_bytes(exact::kMimeType, bytes)));
    // The provider holds its own reference to the bytes.
    g_bytes_unref(bytes);
    gdk_clipboard_set_content(clipboard, content.get());
}

namespace {

struct RowsRead {
    Ref<GInputStream> stream;
    std::string text;
    std::function<void(std::optional<std::string>)> done;
};

// Takes back ownership of the state on entry: an early return frees it, and only a further read
// releases it onward.
void rows_piece_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RowsRead> read(static_cast<RowsRead*>(data));
    Bytes bytes(g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, nullptr));
    gsize size = 0;
    const auto* piece = bytes ? static_cast<const char*>(g_bytes_get_data(bytes.get(), &size)) : nullptr;
    // A null result is a failed read. The sum is checked before appending, so the text never grows
    // past the limit; what was gathered so far is dropped.
    if (!bytes || read->text.size() + size > exact::kMaxBytes) {
        g_input_stream_close_async(read->stream.get(), G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
        read->done(std::nullopt);
        return;
    }
    // A piece of zero bytes marks the end of the stream.
    if (size == 0) {
        g_input_stream_close_async(read->stream.get(), G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
        read->done(std::move(read->text));
        return;
    }
    read->text.append(piece, size);
    // Taken out first: arguments are evaluated in no fixed order, so release() could empty read
    // before read->stream was looked at.
    GInputStream* stream = read->stream.get();
    g_input_stream_read_bytes_async(stream, 64 * 1024, G_PRIORITY_DEFAULT, nullptr, rows_piece_read, read.release());
}

void rows_stream_opened(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RowsRead> read(static_cast<RowsRead*>(data));
    read->stream = adopt(gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, nullptr, nullptr));
    if (!read->stream) {
        read->done(std::nullopt);
        return;
    }
    GInputStream* stream = read->stream.get();
    g_input_stream_read_bytes_async(stream, 64 * 1024, G_PRIORITY_DEFAULT, nullptr, rows_piece_read, read.release());
}

}  // namespace

void clipboard_read_rows(GdkClipboard* clipboard, std::function<void(std::optional<std::string>)> done) {
    // Here done runs before this function returns; otherwise it runs later, from the main loop.
    if (!clipboard || !gdk_content_formats_contain_mime_type(gdk_clipboard_get_formats(clipboard), exact::kMimeType)) {
        done(std::nullopt);
        return;
    }
    static const char* types[] = {exact::kMimeType, nullptr};
    auto* read = new RowsRead{{}, {}, std::move(done)};
    gdk_clipboard_read_async(clipboard, types, G_PRIORITY_DEFAULT, nullptr, rows_stream_opened, read);
}

void show_error(GtkWidget* widget, const char* text, const char* detail) {
    // Nothing to anchor a note to: the main window, or the log when there is none.
    if (!widget) widget = GTK_WIDGET(corvane::ui::main_window());
    if (!widget) {
        corvane_warning("%s %s", text, str_or(detail));
        return;
    }
    corvane_interface_dialogs_message_box_error(widget, text, str_or(detail));
}

}  // namespace corvane::quillet::grid
