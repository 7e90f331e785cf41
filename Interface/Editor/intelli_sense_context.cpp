/*
 * Splits a text view's buffer into words at ASCII delimiters and answers prefix lookups over them.
 * A parse passes each piece to add_word, which drops empty pieces and repeats; a lookup scans the
 * list, copies the matches into a new sorted set and remembers the prefix, which can later be
 * added as a word itself. The word list, its duplicate index and the remembered prefix share one
 * lock, held for one word at a time while parsing, so a lookup during a parse sees the words added
 * so far.
 */
#include "Interface/Editor/intelli_sense_context.hpp"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"

struct _CorvaneInterfaceEditorIntelliSenseContext {
    GObject parent_instance;
};

struct CorvaneInterfaceEditorIntelliSenseContextPrivate {
    std::string text_to_find;
    // Atomic because cancel_parsing sets it without taking the lock, possibly while a parse is
    // running.
    std::atomic<bool> cancel{false};
    std::recursive_mutex lock;
    std::vector<std::string> words;
    // Holds the same strings as words, for a quick duplicate test while words keeps the order. The
    // two must be filled and emptied together.
    std::unordered_set<std::string> known;
    // The editor it was made for. Not a reference: the editor owns (through its completion
    // controller) this context, and a reference back would keep both alive for ever.
    GObject* view = nullptr;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceEditorIntelliSenseContext, corvane_interface_editor_intelli_sense_context,
                                 G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceEditorIntelliSenseContext, corvane_interface_editor_intelli_sense_context)

using Self = CorvaneInterfaceEditorIntelliSenseContext;

namespace {

constexpr std::string_view kDelimiters = " .,;:?{}[]()0123456789+-=&|-<>*\\/\n\t'\"";

void add_word(Self* self, std::string word) {
    if (word.empty()) return;
    auto* p = priv(self);
    std::lock_guard guard(p->lock);
    if (p->known.insert(word).second) p->words.push_back(std::move(word));
}

int compare_strings(gconstpointer a, gconstpointer b, gpointer) {
    return strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

}  // namespace

static void dispose(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_EDITOR_INTELLI_SENSE_CONTEXT(obj));
    // The weak pointer must go while the private data still exists, or GObject would write null
    // into freed memory when the view dies later. Dispose can run more than once, hence the test
    // and the clearing.
    if (p->view) g_object_remove_weak_pointer(p->view, reinterpret_cast<gpointer*>(&p->view));
    p->view = nullptr;
    G_OBJECT_CLASS(corvane_interface_editor_intelli_sense_context_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_EDITOR_INTELLI_SENSE_CONTEXT(obj)));
    G_OBJECT_CLASS(corvane_interface_editor_intelli_sense_context_parent_class)->finalize(obj);
}

static void corvane_interface_editor_intelli_sense_context_class_init(CorvaneInterfaceEditorIntelliSenseContextClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_editor_intelli_sense_context_init(Self* self) { corvane::priv_construct(priv(self)); }

Self* corvane_interface_editor_intelli_sense_context_new(GObject* view) {
    auto* self = CORVANE_INTERFACE_EDITOR_INTELLI_SENSE_CONTEXT(
        g_object_new(CORVANE_INTERFACE_EDITOR_TYPE_INTELLI_SENSE_CONTEXT, nullptr));
    if (view) {
        priv(self)->view = view;
        g_object_add_weak_pointer(view, reinterpret_cast<gpointer*>(&priv(self)->view));
    }
    return self;
}

gboolean corvane_interface_editor_intelli_sense_context_is_delimiter(gunichar ch) {
    // The range test has to come before the cast, which keeps only the low byte: U+0120 would turn
    // into 0x20, a space, and wrongly split a word.
    return ch < 0x80 && kDelimiters.find(char(ch)) != std::string_view::npos;
}

void corvane_interface_editor_intelli_sense_context_parse_text_view(Self* self, GtkTextView* view) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(view != NULL);
    corvane::CString text;
    g_object_get(gtk_text_view_get_buffer(view), "text", text.out(), nullptr);
    if (!text || !*text.get()) return;
    auto* p = priv(self);
    // Clears a cancel left over from an earlier parse, which would otherwise stop this one at its
    // first word.
    p->cancel = false;
    // Every delimiter is ASCII, so the text splits byte by byte without cutting a character.
    const char* s = text.get();
    const size_t length = strlen(s);
    size_t from = 0;
    // Runs one step past the last byte, so that the end of the text closes the final word as a
    // delimiter does.
    for (size_t i = 0; i <= length; ++i) {
        if (i < length && !corvane_interface_editor_intelli_sense_context_is_delimiter(static_cast<unsigned char>(s[i])))
            continue;
        if (p->cancel) {
            corvane_debug("Cancelling parse");
            return;
        }
        // For "id1 from" the pieces are "id", an empty one between the digit and the space, and
        // "from"; add_word ignores the empty one.
        add_word(self, std::string(s + from, i - from));
        from = i + 1;
    }
}

void corvane_interface_editor_intelli_sense_context_rebuild_word_list(Self* self, GtkTextView* view) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(view != NULL);
    {
        // A word left in known would be taken for a duplicate and never return to the list. The
        // lock is released before the parse, which takes it again for each word.
        std::lock_guard guard(priv(self)->lock);
        priv(self)->words.clear();
        priv(self)->known.clear();
    }
    corvane_interface_editor_intelli_sense_context_parse_text_view(self, view);
}

void corvane_interface_editor_intelli_sense_context_cancel_parsing(Self* self) {
    g_return_if_fail(self != NULL);
    priv(self)->cancel = true;
}

void corvane_interface_editor_intelli_sense_context_add_last_word(Self* self) {
    g_return_if_fail(self != NULL);
    std::string word;
    {
        std::lock_guard guard(priv(self)->lock);
        word = priv(self)->text_to_find;
    }
    // The prefix goes in whole, without being split at delimiters. Before the first lookup it is
    // empty and add_word drops it.
    add_word(self, std::move(word));
}

gboolean corvane_interface_editor_intelli_sense_context_get_for_word(Self* self, const gchar* text_to_find,
                                                                     GeeTreeSet** result) {
    if (result) *result = nullptr;
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(text_to_find != NULL, FALSE);
    auto* p = priv(self);
    // The set duplicates the strings it stores, so the matches stay valid after the lock is
    // released and the list changes.
    GeeTreeSet* set = gee_tree_set_new(G_TYPE_STRING, GBoxedCopyFunc(g_strdup), g_free, compare_strings, nullptr, nullptr);
    const std::string_view wanted(text_to_find);
    {
        std::lock_guard guard(p->lock);
        p->text_to_find = text_to_find;
        // With "sel", "select" matches but "sel" itself does not, being no longer than the prefix.
        // An empty prefix matches every word.
        for (const auto& word : p->words)
            if (word.size() > wanted.size() && word.compare(0, wanted.size(), wanted) == 0)
                gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(set), word.c_str());
    }
    gboolean any = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(set)) > 0;
    // The caller gets the set, and with it the reference to release, even when it is empty and the
    // return value is FALSE.
    if (result) *result = set;
    else g_object_unref(set);
    return any;
}
