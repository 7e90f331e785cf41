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

G_END_DECLS
