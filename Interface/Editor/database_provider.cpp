/*
 * Offers rows from a connection's metadata host to GtkSourceView's completion popup. The shared
 * template Body does the interface and class plumbing, and DatabaseKind tells it where the rows
 * are kept, which word to look up and how to fill the store. A lookup runs from the word at the
 * cursor, through the host, into that store, and an accepted row is written back into the buffer.
 * The host arrives through the initialize call, so a new provider has none until then.
 */
#include "Interface/Editor/database_provider.hpp"

#include <glib/gi18n-lib.h>
#include <string>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Editor/completion_provider.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"

using corvane::Ref;
using Self = CorvaneInterfaceEditorDatabaseProvider;
namespace completion = corvane::editor::completion;

// GObject hands out this memory zero-filled and runs no C++ constructors, so init constructs the
// members in place and finalize destroys them.
struct CorvaneInterfaceEditorDatabaseProviderPrivate {
    completion::ProviderRows rows;
    // Empty before initialize and after dispose; fill then passes a null pointer to the lookup.
    Ref<CorvaneInterfaceIntelliSenseDataHost> host;
};

// Declared ahead because the type definition below names it, while its body needs Body, which is
// defined later.
static void provider_iface_init(GtkSourceCompletionProviderInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceEditorDatabaseProvider, corvane_interface_editor_database_provider, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneInterfaceEditorDatabaseProvider)
                        G_IMPLEMENT_INTERFACE(GTK_SOURCE_TYPE_COMPLETION_PROVIDER, provider_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceEditorDatabaseProvider, corvane_interface_editor_database_provider)

namespace {

struct DatabaseKind {
    using Instance = Self;
    using Class = CorvaneInterfaceEditorDatabaseProviderClass;
    static GType type() { return CORVANE_INTERFACE_EDITOR_TYPE_DATABASE_PROVIDER; }
    static completion::ProviderRows& rows(Self* self) { return priv(self)->rows; }
    // A provider without a host still looks up (and finds nothing).
    static bool has_source(Self*) { return true; }

    // The lookup word of the context: the dotted name around the cursor as written; its names are
    // looked up without their quotes, so that a name typed in quotes ("Sales Data".ord) is looked up
    // as it is stored.
    static std::string lookup_word(GtkSourceCompletionContext* context) {
        GtkTextBuffer* buffer = completion::buffer_of(context);
        // Without a buffer the lookup word is the empty string rather than an error.
        return buffer ? completion::context_word(buffer) : std::string();
    }

    // At most three host queries and page size x 7 members, however large the catalogue.
    static void fill(Self* self, GtkSourceCompletionContext* context, const std::string& word) {
        // The limit follows the popup's page size: 24 rows a page gives 24 x 7 = 168 members.
        auto members = completion::lookup_members(priv(self)->host.get(), word, completion::page_size(context) * 7);
        completion::fill_member_store(rows(self).store.get(), members.get());
    }
};
using Body = completion::ProviderBody<DatabaseKind>;

Self* SELF(gpointer p) { return CORVANE_INTERFACE_EDITOR_DATABASE_PROVIDER(p); }

// ---- own class methods ----

gchar* real_get_title(Self*) { return g_strdup(_("Database schema, keyword and functions")); }

void real_activate(Self*, GtkSourceCompletionContext* context, GtkSourceCompletionProposal* proposal) {
    g_return_if_fail(context != NULL);
    // The type check also turns away a null proposal, and the buffer is then left unedited.
    g_return_if_fail(CORVANE_INTERFACE_EDITOR_IS_PROPOSAL(proposal));
    GtkTextBuffer* buffer = completion::buffer_of(context);
    if (!buffer) return;
    // An object's name goes in as SQL reads it back: quoted when it needs to be ("Order Lines").
    auto* row = CORVANE_INTERFACE_EDITOR_PROPOSAL(proposal);
    completion::replace_name_part(buffer, completion::written_name(row).c_str());
}

}  // namespace

static void provider_iface_init(GtkSourceCompletionProviderInterface* iface) { Body::provider_iface_init(iface); }

// GObject may run dispose more than once; resetting an empty reference does nothing. The rows stay
// until finalize.
static void dispose(GObject* obj) {
    priv(SELF(obj))->host.reset();
    G_OBJECT_CLASS(corvane_interface_editor_database_provider_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_editor_database_provider_parent_class)->finalize(obj);
}

static void corvane_interface_editor_database_provider_class_init(CorvaneInterfaceEditorDatabaseProviderClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    // The shared setup runs first, so the title and activate slots set below it hold this
    // provider's own functions whatever it put there.
    Body::class_init(klass);
    klass->get_title = real_get_title;
    klass->activate = real_activate;
}

static void corvane_interface_editor_database_provider_init(Self* self) {
    // Must come before Body::init, as the rows are not yet live C++ objects until this has run.
    corvane::priv_construct(priv(self));
    Body::init(self);
}

Self* corvane_interface_editor_database_provider_new(void) {
    return SELF(g_object_new(CORVANE_INTERFACE_EDITOR_TYPE_DATABASE_PROVIDER, nullptr));
}

// The new host is in place before the old rows are forgotten, so rows found in the previous
// connection do not outlive the switch. A null uuid_conn returns early and keeps both the host and
// the rows.
void corvane_interface_editor_database_provider_initialize(Self* self, const gchar* uuid_conn) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(uuid_conn != NULL);
    auto* manager = corvane_interface_intelli_sense_data_host_manager_get_singleton();
    priv(self)->host = corvane::adopt(corvane_interface_intelli_sense_data_host_manager_get_datahost(manager, uuid_conn));
    Body::forget_rows(self);
}

GListStore* corvane_interface_editor_database_provider_get_store(Self* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return Body::store(self);
}

gchar* corvane_interface_editor_database_provider_get_context_word(Self* self, GtkSourceCompletionContext* context) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(context != NULL, nullptr);
    return Body::context_word(context);
}

// When a check fails, start and end are left as they were, so the caller cannot count on them
// being set.
void corvane_interface_editor_database_provider_get_proposal_range(Self* self, GtkSourceCompletionContext* context,
                                                                   GtkTextIter* start, GtkTextIter* end) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(context != NULL);
    g_return_if_fail(start != NULL && end != NULL);
    Body::proposal_range(context, start, end);
}

GtkStringFilter* corvane_interface_editor_database_provider_create_filter(Self* self, const gchar* word) {
    g_return_val_if_fail(self != NULL, nullptr);
    return completion::create_filter(word);
}
