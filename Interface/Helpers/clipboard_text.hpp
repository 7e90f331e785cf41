// Text the program puts on a clipboard (internal to libquillet).
//
// GTK's own text content (gdk_clipboard_set_text) writes a text for another program through a
// charset converter stream; once the text is too long for one piece of the display's selection
// protocol (some 256 KiB under X11), that stream closes synchronously when it is let go, on the main
// thread, and waits there for the reader to take the remaining pieces, which only the main loop can
// hand over: the program stops answering for good. The content made here offers only formats whose
// bytes are ready: they are written as they are, asynchronously, into the stream the toolkit gives,
// with no converter and no waiting close, so any reader, in any format, however it goes away, leaves
// the program answering.
#pragma once

#include <gtk/gtk.h>

#include <string_view>

namespace corvane::ui {

// Content that offers `text` (made valid UTF-8) as "text/plain;charset=utf-8" and as "text/plain",
// both in UTF-8, with `beside` (may be null; taken over) offered along with it. A new reference.
GdkContentProvider* text_content(std::string_view text, GdkContentProvider* beside = nullptr);
// Puts `text` on `clipboard` (may be null: nothing happens) as text_content offers it.
void clipboard_set_text(GdkClipboard* clipboard, std::string_view text);

}  // namespace corvane::ui
