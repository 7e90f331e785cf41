#pragma once

#include <gtksourceview/gtksource.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_EDITOR_TYPE_SNIPPET_PROVIDER (corvane_interface_editor_snippet_provider_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceEditorSnippetProvider, corvane_interface_editor_snippet_provider,
                         CORVANE_INTERFACE_EDITOR, SNIPPET_PROVIDER, GObject)

// The editor's completion provider of the user's code snippets: a snippet whose trigger starts with
// the word at the cursor is offered, and accepting it puts the snippet's code in place of the word
// (its placeholders become tab stops). Each method of GtkSourceCompletionProvider calls the class
// method of the same name.
struct _CorvaneInterfaceEditorSnippetProviderClass {
    GObjectClass parent_class;
    gchar* (*get_title)(CorvaneInterfaceEditorSnippetProvider* self);
    gint (*get_priority)(CorvaneInterfaceEditorSnippetProvider* self, GtkSourceCompletionContext* context);
    gboolean (*is_trigger)(CorvaneInterfaceEditorSnippetProvider* self, const GtkTextIter* iter, gunichar ch);
    void (*activate)(CorvaneInterfaceEditorSnippetProvider* self, GtkSourceCompletionContext* context,
                     GtkSourceCompletionProposal* proposal);
    void (*display)(CorvaneInterfaceEditorSnippetProvider* self, GtkSourceCompletionContext* context,
                    GtkSourceCompletionProposal* proposal, GtkSourceCompletionCell* cell);
    void (*populate_async)(CorvaneInterfaceEditorSnippetProvider* self, GtkSourceCompletionContext* context,
                           GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data);
    GListModel* (*populate_finish)(CorvaneInterfaceEditorSnippetProvider* self, GAsyncResult* result, GError** error);
    void (*refilter)(CorvaneInterfaceEditorSnippetProvider* self, GtkSourceCompletionContext* context, GListModel* model);
    gpointer padding[4];
};

CorvaneInterfaceEditorSnippetProvider* corvane_interface_editor_snippet_provider_new(void);
// Binds the provider to the snippet list registered with the metadata host manager under
// `uuid_conn`, else under `provider`, else under "GLOBAL" (none when there is none), replacing the
// list held before. The list is the live one: snippets added, edited or removed count from the next
// population on.
void corvane_interface_editor_snippet_provider_initialize(CorvaneInterfaceEditorSnippetProvider* self,
                                                          const gchar* uuid_conn, const gchar* provider);
// The proposal store (GListStore of Proposal) that every population refills; owned by the provider.
GListStore* corvane_interface_editor_snippet_provider_get_store(CorvaneInterfaceEditorSnippetProvider* self);

// The lookup word at the cursor of the context's buffer (dotted names whole); a new string.
gchar* corvane_interface_editor_snippet_provider_get_context_word(CorvaneInterfaceEditorSnippetProvider* self,
                                                                  GtkSourceCompletionContext* context);
// The text an accepted row replaces: the selection, or the last dotted part around the cursor.
void corvane_interface_editor_snippet_provider_get_proposal_range(CorvaneInterfaceEditorSnippetProvider* self,
                                                                  GtkSourceCompletionContext* context,
                                                                  GtkTextIter* start, GtkTextIter* end);
// A prefix filter on the proposals' "name", case ignored (a new reference).
GtkStringFilter* corvane_interface_editor_snippet_provider_create_filter(CorvaneInterfaceEditorSnippetProvider* self,
                                                                         const gchar* word);

G_END_DECLS
