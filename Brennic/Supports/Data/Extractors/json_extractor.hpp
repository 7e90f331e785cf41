/*
 * Declares the JSON extractor as a final type, which cannot be subclassed, with a constructor that
 * hands back the exporter interface; to read a file, the caller casts that object to the importer.
 */
#pragma once

#include "Brennic/Supports/Data/Extractors/base_extractor.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_TYPE_JSON_EXTRACTOR (corvane_brennic_supports_data_extractors_json_extractor_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDataExtractorsJsonExtractor, corvane_brennic_supports_data_extractors_json_extractor, CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS, JSON_EXTRACTOR,
                     CorvaneBrennicSupportsDataExtractorsBaseExtractor)

// A new exporter and importer ("json").
CorvaneBrennicContractsDataIExporter* corvane_brennic_supports_data_extractors_json_extractor_new(const gchar* name);

G_END_DECLS
