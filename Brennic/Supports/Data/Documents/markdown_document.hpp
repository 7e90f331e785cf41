#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Data/idocument.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATA_DOCUMENTS_TYPE_MARKDOWN_DOCUMENT (corvane_brennic_supports_data_documents_markdown_document_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDataDocumentsMarkdownDocument, corvane_brennic_supports_data_documents_markdown_document,
                     CORVANE_BRENNIC_SUPPORTS_DATA_DOCUMENTS, MARKDOWN_DOCUMENT, GObject)

// A new producer of Markdown schema documents (IDocument); every text of the catalogue is escaped.
CorvaneBrennicContractsDataIDocument* corvane_brennic_supports_data_documents_markdown_document_new(void);

G_END_DECLS
