#pragma once

#include "Brennic/Supports/Data/Extractors/base_extractor.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_TYPE_DSV_EXTRACTOR (corvane_brennic_supports_data_extractors_dsv_extractor_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDataExtractorsDsvExtractor, corvane_brennic_supports_data_extractors_dsv_extractor, CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS, DSV_EXTRACTOR,
                     CorvaneBrennicSupportsDataExtractorsBaseExtractor)

// A new exporter and importer ("csv"; the separator comes from DELIMITER_COLUMN (csv, tsv and txt all use it)).
CorvaneBrennicContractsDataIExporter* corvane_brennic_supports_data_extractors_dsv_extractor_new(const gchar* name);

G_END_DECLS
