/*
 * Offers a list of stored snippets as completion proposals in a GtkSourceView editor and inserts
 * the chosen one. The GObject type is a thin shell: SnippetKind tells the shared ProviderBody
 * template where the rows, the source list and the word come from, and the interface setup is
 * handed to that template. A new provider holds no snippets until initialize picks a list, which
 * the fill step then matches against the word. Activation either replaces the word with plain text
 * or pushes an expandable snippet in its place.
 */
#include "Interface/Editor/snippet_provider.hpp"

#include <glib/gi18n-lib.h>
#include <string>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Editor/completion_provider.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"

using corvane::Ref;
using Self = CorvaneInterfaceEditorSnippetProvider;
namespace completion = corvane::editor::completion;

struct CorvaneInterfaceEditorSnippetProviderPrivate {
    completion::ProviderRows rows;
    Ref<GListModel> snippets;
};

// Declared ahead because the type definition below names it, while its body needs Body, which is
// defined only later.
static void provider_iface_init(GtkSourceCompletionProviderInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceEditorSnippetProvider, corvane_interface_editor_snippet_provider, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneInterfaceEditorSnippetProvider)
                        G_IMPLEMENT_INTERFACE(GTK_SOURCE_TYPE_COMPLETION_PROVIDER, provider_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceEditorSnippetProvider, corvane_interface_editor_snippet_provider)

namespace {

struct SnippetKind {
    using Instance = Self;
    using Class = CorvaneInterfaceEditorSnippetProviderClass;
    static GType type() { return CORVANE_INTERFACE_EDITOR_TYPE_SNIPPET_PROVIDER; }
    static completion::ProviderRows& rows(Self* self) { return priv(self)->rows; }
    // Without a snippet list the (empty) store is offered as it is.
    static bool has_source(Self* self) { return bool(priv(self)->snippets); }

    static std::string lookup_word(GtkSourceCompletionContext* context) {
        // A context without a buffer gives an empty word instead of an error.
        GtkTextBuffer* buffer = completion::buffer_of(context);
        return buffer ? completion::context_word(buffer) : std::string();
    }

    // A third of a page of snippets at most.
    static void fill(Self* self, GtkSourceCompletionContext* context, const std::string& word) {
        // The division is between integers and rounds down: a page size of 10 gives a limit of 3.
        completion::fill_snippet_store(
            rows(self).store.get(),
            completion::match_snippets(priv(self)->snippets.get(), word, completion::page_size(context) / 3));
    }
};
using Body = completion::ProviderBody<SnippetKind>;

Self* SELF(gpointer p) { return CORVANE_INTERFACE_EDITOR_SNIPPET_PROVIDER(p); }

// ---- own class methods ----

gchar* real_get_title(Self*) { return g_strdup(_("User's code snippet")); }

// The snippet's code replaces the word, as one undo step. A snippet with placeholders goes in as a
// GtkSourceView snippet whose tab stops are the placeholders, the first one selected.
void real_activate(Self*, GtkSourceCompletionContext* context, GtkSourceCompletionProposal* proposal) {
    g_return_if_fail(context != NULL);
    // Checked before the cast below, so a proposal of another type is refused with a critical
    // warning.
    g_return_if_fail(CORVANE_INTERFACE_EDITOR_IS_PROPOSAL(proposal));
    GtkTextBuffer* buffer = completion::buffer_of(context);
    auto* unit = completion::proposal_code_unit(CORVANE_INTERFACE_EDITOR_PROPOSAL(proposal));
    if (!buffer || !unit) return;
    GtkSourceView* view = gtk_source_completion_context_get_view(context);
    // The expansion is owned here and released on return. It stays empty when there is no view to
    // push it into, or when the unit yields none; both cases take the plain text path.
    auto snippet = view ? corvane::adopt(completion::expansion(unit)) : Ref<GtkSourceSnippet>();
    if (!snippet) {
        completion::replace_range(buffer, corvane_interface_intelli_sense_code_unit_get_text(unit));
        return;
    }
    GtkTextIter start, end;
    completion::proposal_range(buffer, &start, &end);
    gtk_text_buffer_begin_user_action(buffer);
    // The deletion invalidates other iterators but resets start and end to the place where the
    // text was, so start is still valid for the push below.
    gtk_text_buffer_delete(buffer, &start, &end);
    gtk_source_view_push_snippet(view, snippet.get(), &start);
    gtk_text_buffer_end_user_action(buffer);
}

}  // namespace

static void provider_iface_init(GtkSourceCompletionProviderInterface* iface) { Body::provider_iface_init(iface); }

static void dispose(GObject* obj) {
    // Dispose can run more than once; after the first run the reference is empty and resetting it
    // again does nothing.
    priv(SELF(obj))->snippets.reset();
    G_OBJECT_CLASS(corvane_interface_editor_snippet_provider_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    // The private part holds C++ members, so they are destroyed by hand, before the parent's
    // finalize.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_editor_snippet_provider_parent_class)->finalize(obj);
}

static void corvane_interface_editor_snippet_provider_class_init(CorvaneInterfaceEditorSnippetProviderClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    Body::class_init(klass);
    // Set after Body::class_init, so these two stand whatever it put in the same slots.
    klass->get_title = real_get_title;
    klass->activate = real_activate;
}

static void corvane_interface_editor_snippet_provider_init(Self* self) {
    // GObject hands over zeroed memory without running C++ constructors, so the members are
    // constructed before Body::init uses the instance.
    corvane::priv_construct(priv(self));
    Body::init(self);
}

Self* corvane_interface_editor_snippet_provider_new(void) {
    return SELF(g_object_new(CORVANE_INTERFACE_EDITOR_TYPE_SNIPPET_PROVIDER, nullptr));
}

void corvane_interface_editor_snippet_provider_initialize(Self* self, const gchar* uuid_conn, const gchar* provider) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(uuid_conn != NULL);
    g_return_if_fail(provider != NULL);
    auto* manager = corvane_interface_intelli_sense_data_host_manager_get_singleton();
    GListModel* list = nullptr;
    // The most specific key comes first: the connection, then the provider, then the global list.
    // The first non-null list wins and the lists are not merged, so even an empty list for the
    // connection hides the other two.
    for (const char* key : {uuid_conn, provider, "GLOBAL"})
        if ((list = corvane_interface_intelli_sense_data_host_manager_get_snippets(manager, key))) break;
    // Replaces the list from an earlier call. If no key gave one, the member becomes empty and
    // has_source reports false.
    priv(self)->snippets = corvane::adopt(list);
    // The rows of the list held before are not offered for this one.
    g_list_store_remove_all(Body::store(self));
    Body::forget_rows(self);
}

GListStore* corvane_interface_editor_snippet_provider_get_store(Self* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return Body::store(self);
}

gchar* corvane_interface_editor_snippet_provider_get_context_word(Self* self, GtkSourceCompletionContext* context) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(context != NULL, nullptr);
    return Body::context_word(context);
}

void corvane_interface_editor_snippet_provider_get_proposal_range(Self* self, GtkSourceCompletionContext* context,
                                                                  GtkTextIter* start, GtkTextIter* end) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(context != NULL);
    g_return_if_fail(start != NULL && end != NULL);
    Body::proposal_range(context, start, end);
}

GtkStringFilter* corvane_interface_editor_snippet_provider_create_filter(Self* self, const gchar* word) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The filter is made from the word alone, which is passed on unchecked, null included; self
    // only has to be non-null.
    return completion::create_filter(word);
}
