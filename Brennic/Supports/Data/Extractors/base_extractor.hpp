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

G_END_DECLS
