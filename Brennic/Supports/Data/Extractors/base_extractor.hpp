#pragma once

#include <glib-object.h>
#include "Brennic/Contracts/Data/iexporter.hpp"
#include "Brennic/Contracts/Data/iimporter.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_TYPE_BASE_EXTRACTOR (corvane_brennic_supports_data_extractors_base_extractor_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneBrennicSupportsDataExtractorsBaseExtractor, corvane_brennic_supports_data_extractors_base_extractor,
                         CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS, BASE_EXTRACTOR, GObject)

struct _CorvaneBrennicSupportsDataExtractorsBaseExtractorClass {
    GObjectClass parent_class;
};

// The common part of the exporters: the option map and the writing of files, texts and query
// results in the format named by "format" ("csv", "json", "xml", "sql", "html" or "md"; set once, at
// construction). Subclasses that also read their format implement IImporter through
// corvane_brennic_supports_data_extractors_base_extractor_importer_init.
const gchar* corvane_brennic_supports_data_extractors_base_extractor_get_format(CorvaneBrennicSupportsDataExtractorsBaseExtractor* self);
void corvane_brennic_supports_data_extractors_base_extractor_importer_init(CorvaneBrennicContractsDataIImporterInterface* iface);

// A preview of the file an importer reads: load_from_file, but each value keeps at most its first
// `value_bytes` bytes (cut at the end of a character). A delimited-text file is read over the rest of
// a longer value without holding it, so one huge value costs no more memory than a short one. An
// importer of another kind gives load_from_file's rows.
CorvaneProvidersContractsTableModel* corvane_brennic_supports_data_extractors_base_extractor_load_preview(
    CorvaneBrennicContractsDataIImporter* importer, guint64 limit, gsize value_bytes, GCancellable* cancellable, GError** error);

// Of a model that load_preview or load_from_file gave: how many of the file's rows it read could not
// be read (each is one the import refuses, or skips under "Continue on error"), and in `messages`
// (borrowed from the model, NULL-ended) why, for the first of them.
guint64 corvane_brennic_supports_data_extractors_base_extractor_preview_unread(CorvaneProvidersContractsTableModel* model,
                                                                               const gchar* const** messages);
// Of such a model read from a JSON file: whether its NULL at (row, column) is a member the file writes
// as null (which a json column takes as the JSON value null) rather than one the row lacks.
gboolean corvane_brennic_supports_data_extractors_base_extractor_preview_json_null(CorvaneProvidersContractsTableModel* model, guint row,
                                                                                  guint column);

// What the file (or text) the exporter wrote last could not keep of its rows, in the user's words, for
// the export's summary ("Markdown holds no line break in a table cell: ..."); "" when it kept them all
// or when the writing failed. Read once the export has finished.
gchar* corvane_brennic_supports_data_extractors_base_extractor_get_not_kept(CorvaneBrennicContractsDataIExporter* exporter);

G_END_DECLS
