// The word list of an editor's text and the words that continue a beginning.
#include <gtest/gtest.h>
#include <gee.h>
#include <gtk/gtk.h>
#include <atomic>
#include <thread>

#include "Common/ref.hpp"
#include "Interface/Editor/intelli_sense_context.hpp"

using namespace corvane;

namespace {

using Context = CorvaneInterfaceEditorIntelliSenseContext;

// A new widget starts with a floating reference. Sinking it makes it a real one, which the
// returned Ref takes over, leaving the caller as the only owner. No window is involved.
Ref<GtkTextView> view_with(const std::string& text) {
    GtkWidget* view = gtk_text_view_new();
    g_object_ref_sink(view);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text.c_str(), -1);
    return adopt(GTK_TEXT_VIEW(view));
}

// Returns the words in the order of the tree set, which is sorted, so tests can compare whole
// lists. The set is handed back even when nothing was found, and both it and each string from the
// iterator are released here.
std::vector<std::string> words_for(Context* context, const char* beginning, bool* any = nullptr) {
    GeeTreeSet* set = nullptr;
    gboolean found = corvane_interface_editor_intelli_sense_context_get_for_word(context, beginning, &set);
    if (any) *any = found;
    std::vector<std::string> out;
    GeeIterator* it = gee_abstract_collection_iterator(GEE_ABSTRACT_COLLECTION(set));
    while (gee_iterator_next(it)) {
        CString word(static_cast<gchar*>(gee_iterator_get(it)));
        out.emplace_back(word.get());
    }
    g_object_unref(it);
    g_object_unref(set);
    return out;
}

// Distinct words of letters only (digits separate words).
std::string letters(int n) {
    // Writes n in base 26 with the lowest digit first: 0 gives "a", 25 gives "z", 26 gives "ab".
    // Different numbers give different words, so the number of words is known in advance.
    std::string s;
    do {
        s.push_back(char('a' + n % 26));
        n /= 26;
    } while (n);
    return s;
}

}  // namespace

TEST(IntelliSenseContext, DelimitersIncludeDigitsButNotCarriageReturnOrBackquote) {
    for (gunichar ch : std::u32string(U" .,09\\/\n\t'\"-|&"))
        EXPECT_TRUE(corvane_interface_editor_intelli_sense_context_is_delimiter(ch)) << ch;
    for (gunichar ch : std::u32string(U"\r`_a$\u00e9"))
        EXPECT_FALSE(corvane_interface_editor_intelli_sense_context_is_delimiter(ch)) << ch;
}

TEST(IntelliSenseContext, ParsesDistinctWordsAndFindsLongerOnes) {
    auto view = view_with("SELECT col1, col2 FROM t");
    auto context = adopt(corvane_interface_editor_intelli_sense_context_new(G_OBJECT(view.get())));
    corvane_interface_editor_intelli_sense_context_parse_text_view(context.get(), view.get());
    bool any = false;
    // The digits in col1 and col2 end the word, so both leave "col", which is kept once. Capitals
    // sort before small letters.
    EXPECT_EQ(words_for(context.get(), "", &any), (std::vector<std::string>{"FROM", "SELECT", "col", "t"}));
    EXPECT_EQ(words_for(context.get(), "SE", &any), (std::vector<std::string>{"SELECT"}));
    EXPECT_TRUE(any);
    // A word does not continue itself: only longer ones count, so the complete "SELECT" finds
    // nothing.
    EXPECT_TRUE(words_for(context.get(), "SELECT", &any).empty());
    EXPECT_FALSE(any);
    EXPECT_TRUE(words_for(context.get(), "se", &any).empty());

    // The beginning last asked for becomes a word of its own, once.
    words_for(context.get(), "ord");
    // The beginning is remembered from the lookup just made. Adding it twice leaves one entry,
    // since the words form a set.
    corvane_interface_editor_intelli_sense_context_add_last_word(context.get());
    corvane_interface_editor_intelli_sense_context_add_last_word(context.get());
    EXPECT_EQ(words_for(context.get(), "o"), (std::vector<std::string>{"ord"}));

    // A rebuild starts from the view's text alone.
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(view.get()), "UPDATE u", -1);
    corvane_interface_editor_intelli_sense_context_rebuild_word_list(context.get(), view.get());
    EXPECT_EQ(words_for(context.get(), ""), (std::vector<std::string>{"UPDATE", "u"}));
    auto empty = view_with("");
    // Parsing, unlike rebuilding, adds to the words already there, so an empty text leaves the
    // list as it was.
    corvane_interface_editor_intelli_sense_context_parse_text_view(context.get(), empty.get());
    EXPECT_EQ(words_for(context.get(), ""), (std::vector<std::string>{"UPDATE", "u"}));
}

TEST(IntelliSenseContext, CancellingStopsTheParseAndKeepsWhatItAdded) {
    std::string text;
    // Large enough for the parse to be still under way when the main thread sees the first words
    // and cancels.
    const int total = 400000;
    for (int i = 0; i < total; ++i) text += letters(i) + " ";
    auto view = view_with(text);
    auto context = adopt(corvane_interface_editor_intelli_sense_context_new(nullptr));
    // Ends the waiting loop if the parse finishes first; it is atomic because the two threads
    // share it.
    std::atomic<bool> done{false};
    std::thread parse([&] {
        corvane_interface_editor_intelli_sense_context_parse_text_view(context.get(), view.get());
        done = true;
    });
    while (!done && words_for(context.get(), "").empty()) g_usleep(100);
    corvane_interface_editor_intelli_sense_context_cancel_parsing(context.get());
    // The count is taken only after the thread has ended, so it can no longer grow.
    parse.join();
    auto kept = words_for(context.get(), "").size();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, size_t(total));
    // The next parse clears the flag and runs to the end.
    corvane_interface_editor_intelli_sense_context_rebuild_word_list(context.get(), view.get());
    // An empty beginning returns the full list, and the generated words are all distinct, so a
    // complete parse yields exactly `total`.
    EXPECT_EQ(words_for(context.get(), "").size(), size_t(total));
}

TEST(IntelliSenseContext, DoesNotKeepItsEditorAlive) {
    auto view = view_with("a");
    GObject* raw = G_OBJECT(view.get());
    auto context = adopt(corvane_interface_editor_intelli_sense_context_new(raw));
    // The single reference is the one held by `view`; the context was given the editor without
    // adding its own.
    EXPECT_EQ(raw->ref_count, 1u);
}
