/*
 * Produces a Markdown document from a database's metadata, as a stateless GObject that implements
 * the IDocument interface. A call through the interface reaches produce, which passes its
 * arguments on to the shared write_schema_document with the Markdown kind; the document's content
 * is therefore decided there.
 */
#include "Brennic/Supports/Data/Documents/markdown_document.hpp"
#include "Brennic/Supports/Data/Documents/schema_document.hpp"

struct _CorvaneBrennicSupportsDataDocumentsMarkdownDocument {
    GObject parent_instance;
};

// The instance is left unnamed because nothing is read from it. The result and `error` come
// straight from the shared writer.
static gboolean produce(CorvaneBrennicContractsDataIDocument*, CorvaneBrennicMetaModelMetaDatabase* database, const gchar* path,
                        CorvaneBrennicContractsDataConfiguration* configuration, GCancellable* cancellable,
                        CorvaneBrennicContractsThreadProgress* progress, GError** error) {
    return corvane::brennic::data::write_schema_document(corvane::brennic::data::DocumentKind::Markdown, database, path, configuration,
                                                         cancellable, progress, error);
}

static void idocument_iface_init(CorvaneBrennicContractsDataIDocumentInterface* iface) { iface->produce = produce; }

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsDataDocumentsMarkdownDocument, corvane_brennic_supports_data_documents_markdown_document,
                        G_TYPE_OBJECT, G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATA_TYPE_IDOCUMENT, idocument_iface_init))

static void corvane_brennic_supports_data_documents_markdown_document_class_init(CorvaneBrennicSupportsDataDocumentsMarkdownDocumentClass*) {}
static void corvane_brennic_supports_data_documents_markdown_document_init(CorvaneBrennicSupportsDataDocumentsMarkdownDocument*) {}

// Returns the new object as its interface type; the caller owns the reference and drops it with
// g_object_unref.
CorvaneBrennicContractsDataIDocument* corvane_brennic_supports_data_documents_markdown_document_new(void) {
    return CORVANE_BRENNIC_CONTRACTS_DATA_IDOCUMENT(g_object_new(CORVANE_BRENNIC_SUPPORTS_DATA_DOCUMENTS_TYPE_MARKDOWN_DOCUMENT, nullptr));
}
