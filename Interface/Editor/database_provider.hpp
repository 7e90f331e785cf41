#pragma once

#include <gtksourceview/gtksource.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_EDITOR_TYPE_DATABASE_PROVIDER (corvane_interface_editor_database_provider_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceEditorDatabaseProvider, corvane_interface_editor_database_provider,
                         CORVANE_INTERFACE_EDITOR, DATABASE_PROVIDER, GObject)

// The editor's completion provider of the databases, schemas, tables, views, columns, key words and
// functions of its connection, looked up in the connection's metadata host. Each method of
// GtkSourceCompletionProvider calls the class method of the same name.
struct _CorvaneInterfaceEditorDatabaseProviderClass {
    GObjectClass parent_class;
    gchar* (*get_title)(CorvaneInterfaceEditorDatabaseProvider* self);
    gint (*get_priority)(CorvaneInterfaceEditorDatabaseProvider* self, GtkSourceCompletionContext* context);
    gboolean (*is_trigger)(CorvaneInterfaceEditorDatabaseProvider* self, const GtkTextIter* iter, gunichar ch);
    void (*activate)(CorvaneInterfaceEditorDatabaseProvider* self, GtkSourceCompletionContext* context,
                     GtkSourceCompletionProposal* proposal);
    void (*display)(CorvaneInterfaceEditorDatabaseProvider* self, GtkSourceCompletionContext* context,
                    GtkSourceCompletionProposal* proposal, GtkSourceCompletionCell* cell);
    void (*populate_async)(CorvaneInterfaceEditorDatabaseProvider* self, GtkSourceCompletionContext* context,
                           GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data);
    GListModel* (*populate_finish)(CorvaneInterfaceEditorDatabaseProvider* self, GAsyncResult* result, GError** error);
    void (*refilter)(CorvaneInterfaceEditorDatabaseProvider* self, GtkSourceCompletionContext* context, GListModel* model);
    gpointer padding[4];
};

CorvaneInterfaceEditorDatabaseProvider* corvane_interface_editor_database_provider_new(void);
// Binds the provider to the metadata host registered for the connection `uuid_conn` (none when no
// host is registered), replacing the host held before.
void corvane_interface_editor_database_provider_initialize(CorvaneInterfaceEditorDatabaseProvider* self,
                                                           const gchar* uuid_conn);
// The proposal store (GListStore of Proposal) that every population refills; owned by the provider.
GListStore* corvane_interface_editor_database_provider_get_store(CorvaneInterfaceEditorDatabaseProvider* self);

// The lookup word at the cursor of the context's buffer (dotted names whole); a new string.
gchar* corvane_interface_editor_database_provider_get_context_word(CorvaneInterfaceEditorDatabaseProvider* self,
                                                                   GtkSourceCompletionContext* context);
// The text an accepted row replaces: the selection, or the last dotted part around the cursor.
void corvane_interface_editor_database_provider_get_proposal_range(CorvaneInterfaceEditorDatabaseProvider* self,
                                                                   GtkSourceCompletionContext* context,
                                                                   GtkTextIter* start, GtkTextIter* end);
// A prefix filter on the proposals' "name", case ignored (a new reference).
GtkStringFilter* corvane_interface_editor_database_provider_create_filter(CorvaneInterfaceEditorDatabaseProvider* self,
                                                                          const gchar* word);

G_END_DECLS
