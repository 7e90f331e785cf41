#include "Interface/Editor/snippet_provider.hpp"

#include <glib/gi18n-lib.h>
#include <string>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Editor/completion_mechanics.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"

using corvane::Ref;
using Self = CorvaneInterfaceEditorSnippetProvider;
namespace completion = corvane::editor::completion;

struct CorvaneInterfaceEditorSnippetProviderPrivate {
    Ref<GListStore> store;
    Ref<GListModel> snippets;
    // The lookup word the store's rows were found for.
    std::string rows_word;
    bool has_rows = false;
};

static void provider_iface_init(GtkSourceCompletionProviderInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceEditorSnippetProvider, corvane_interface_editor_snippet_provider, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneInterfaceEditorSnippetProvider)
                        G_IMPLEMENT_INTERFACE(GTK_SOURCE_TYPE_COMPLETION_PROVIDER, provider_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceEditorSnippetProvider, corvane_interface_editor_snippet_provider)

namespace {

Self* SELF(gpointer p) { return CORVANE_INTERFACE_EDITOR_SNIPPET_PROVIDER(p); }
CorvaneInterfaceEditorSnippetProviderClass* KLASS(gpointer p) { return CORVANE_INTERFACE_EDITOR_SNIPPET_PROVIDER_GET_CLASS(p); }

GtkTextBuffer* buffer_of(GtkSourceCompletionContext* context) {
    GtkSourceBuffer* buffer = gtk_source_completion_context_get_buffer(context);
    return buffer ? GTK_TEXT_BUFFER(buffer) : nullptr;
}

std::string lookup_word(GtkSourceCompletionContext* context) {
    GtkTextBuffer* buffer = buffer_of(context);
    return buffer ? completion::context_word(buffer) : std::string();
}

// A third of a page of snippets at most.
void fill(Self* self, GtkSourceCompletionContext* context, const std::string& word) {
    auto* p = priv(self);
    completion::fill_snippet_store(p->store.get(),
                                   completion::match_snippets(p->snippets.get(), word, completion::page_size(context) / 3));
    p->rows_word = word;
    p->has_rows = true;
}

gchar* real_get_title(Self*) { return g_strdup(_("User's code snippet")); }

gint real_get_priority(Self*, GtkSourceCompletionContext*) { return 1000; }

gboolean real_is_trigger(Self*, const GtkTextIter*, gunichar ch) { return completion::is_trigger(ch); }

// The snippet's code replaces the word, as one undo step. A snippet with placeholders goes in as a
// GtkSourceView snippet whose tab stops are the placeholders, the first one selected.
void real_activate(Self*, GtkSourceCompletionContext* context, GtkSourceCompletionProposal* proposal) {
    g_return_if_fail(context != NULL);
    g_return_if_fail(CORVANE_INTERFACE_EDITOR_IS_PROPOSAL(proposal));
    GtkTextBuffer* buffer = buffer_of(context);
    auto* unit = completion::proposal_code_unit(CORVANE_INTERFACE_EDITOR_PROPOSAL(proposal));
    if (!buffer || !unit) return;
    GtkSourceView* view = gtk_source_completion_context_get_view(context);
    auto snippet = view ? corvane::adopt(completion::expansion(unit)) : Ref<GtkSourceSnippet>();
    if (!snippet) {
        completion::replace_range(buffer, corvane_interface_intelli_sense_code_unit_get_text(unit));
        return;
    }
    GtkTextIter start, end;
    completion::proposal_range(buffer, &start, &end);
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_delete(buffer, &start, &end);
    gtk_source_view_push_snippet(view, snippet.get(), &start);
    gtk_text_buffer_end_user_action(buffer);
}

void real_display(Self*, GtkSourceCompletionContext* context, GtkSourceCompletionProposal* proposal,
                  GtkSourceCompletionCell* cell) {
    g_return_if_fail(context != NULL);
    g_return_if_fail(CORVANE_INTERFACE_EDITOR_IS_PROPOSAL(proposal));
    g_return_if_fail(cell != NULL);
    completion::display(CORVANE_INTERFACE_EDITOR_PROPOSAL(proposal), cell);
}

void real_populate_async(Self* self, GtkSourceCompletionContext* context, GCancellable*, GAsyncReadyCallback callback,
                         gpointer user_data) {
    auto* p = priv(self);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(real_populate_async));
    if (!p->snippets) {
        g_task_return_pointer(task, g_object_ref(p->store.get()), g_object_unref);
    } else {
        fill(self, context, lookup_word(context));
        std::string word = completion::toolkit_word(context);
        g_task_return_pointer(task, completion::filtered(p->store.get(), word.c_str()), g_object_unref);
    }
    g_object_unref(task);
}

GListModel* real_populate_finish(Self*, GAsyncResult* result, GError** error) {
    return static_cast<GListModel*>(g_task_propagate_pointer(G_TASK(result), error));
}

// As the database provider: at most a third of a page is offered per word, so a changed word is
// matched again instead of filtering the rows of the earlier one.
void real_refilter(Self* self, GtkSourceCompletionContext* context, GListModel* model) {
    auto* p = priv(self);
    if (p->snippets && GTK_IS_FILTER_LIST_MODEL(model) &&
        gtk_filter_list_model_get_model(GTK_FILTER_LIST_MODEL(model)) == G_LIST_MODEL(p->store.get())) {
        std::string word = lookup_word(context);
        if (!p->has_rows || word != p->rows_word) fill(self, context, word);
    }
    completion::refilter(context, model);
}

char* iface_get_title(GtkSourceCompletionProvider* p) { return KLASS(p)->get_title(SELF(p)); }
int iface_get_priority(GtkSourceCompletionProvider* p, GtkSourceCompletionContext* c) {
    return KLASS(p)->get_priority(SELF(p), c);
}
gboolean iface_is_trigger(GtkSourceCompletionProvider* p, const GtkTextIter* iter, gunichar ch) {
    return KLASS(p)->is_trigger(SELF(p), iter, ch);
}
void iface_activate(GtkSourceCompletionProvider* p, GtkSourceCompletionContext* c, GtkSourceCompletionProposal* proposal) {
    KLASS(p)->activate(SELF(p), c, proposal);
}
void iface_display(GtkSourceCompletionProvider* p, GtkSourceCompletionContext* c, GtkSourceCompletionProposal* proposal,
                   GtkSourceCompletionCell* cell) {
    KLASS(p)->display(SELF(p), c, proposal, cell);
}
void iface_populate_async(GtkSourceCompletionProvider* p, GtkSourceCompletionContext* c, GCancellable* cancellable,
                          GAsyncReadyCallback callback, gpointer user_data) {
    KLASS(p)->populate_async(SELF(p), c, cancellable, callback, user_data);
}
GListModel* iface_populate_finish(GtkSourceCompletionProvider* p, GAsyncResult* result, GError** error) {
    return KLASS(p)->populate_finish(SELF(p), result, error);
}
void iface_refilter(GtkSourceCompletionProvider* p, GtkSourceCompletionContext* c, GListModel* model) {
    KLASS(p)->refilter(SELF(p), c, model);
}

}  // namespace

static void provider_iface_init(GtkSourceCompletionProviderInterface* iface) {
    iface->get_title = iface_get_title;
    iface->get_priority = iface_get_priority;
    iface->is_trigger = iface_is_trigger;
    iface->activate = iface_activate;
    iface->display = iface_display;
    iface->populate_async = iface_populate_async;
    iface->populate_finish = iface_populate_finish;
    iface->refilter = iface_refilter;
}

static void dispose(GObject* obj) {
    priv(SELF(obj))->snippets.reset();
    G_OBJECT_CLASS(corvane_interface_editor_snippet_provider_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_editor_snippet_provider_parent_class)->finalize(obj);
}

static void corvane_interface_editor_snippet_provider_class_init(CorvaneInterfaceEditorSnippetProviderClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    klass->get_title = real_get_title;
    klass->get_priority = real_get_priority;
    klass->is_trigger = real_is_trigger;
    klass->activate = real_activate;
    klass->display = real_display;
    klass->populate_async = real_populate_async;
    klass->populate_finish = real_populate_finish;
    klass->refilter = real_refilter;
}

static void corvane_interface_editor_snippet_provider_init(Self* self) {
    auto* p = corvane::priv_construct(priv(self));
    p->store = corvane::adopt(g_list_store_new(CORVANE_INTERFACE_EDITOR_TYPE_PROPOSAL));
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
    for (const char* key : {uuid_conn, provider, "GLOBAL"})
        if ((list = corvane_interface_intelli_sense_data_host_manager_get_snippets(manager, key))) break;
    auto* p = priv(self);
    p->snippets = corvane::adopt(list);
    // The rows of the list held before are not offered for this one.
    g_list_store_remove_all(p->store.get());
    p->has_rows = false;
}

GListStore* corvane_interface_editor_snippet_provider_get_store(Self* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->store.get();
}

gchar* corvane_interface_editor_snippet_provider_get_context_word(Self* self, GtkSourceCompletionContext* context) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(context != NULL, nullptr);
    GtkTextBuffer* buffer = buffer_of(context);
    return g_strdup(buffer ? completion::context_word(buffer).c_str() : "");
}

void corvane_interface_editor_snippet_provider_get_proposal_range(Self* self, GtkSourceCompletionContext* context,
                                                                  GtkTextIter* start, GtkTextIter* end) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(context != NULL);
    g_return_if_fail(start != NULL && end != NULL);
    if (GtkTextBuffer* buffer = buffer_of(context)) completion::proposal_range(buffer, start, end);
}

GtkStringFilter* corvane_interface_editor_snippet_provider_create_filter(Self* self, const gchar* word) {
    g_return_val_if_fail(self != NULL, nullptr);
    return completion::create_filter(word);
}
