/*
 * Declares the final type that exports rows as an HTML page with one table; it is for writing
 * only, since read_file has no reader for HTML and returns an error.
 */
#pragma once

#include "Brennic/Supports/Data/Extractors/base_extractor.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_TYPE_HTML_EXTRACTOR (corvane_brennic_supports_data_extractors_html_extractor_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDataExtractorsHtmlExtractor, corvane_brennic_supports_data_extractors_html_extractor, CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS, HTML_EXTRACTOR,
                     CorvaneBrennicSupportsDataExtractorsBaseExtractor)

// A new exporter ("html").
CorvaneBrennicContractsDataIExporter* corvane_brennic_supports_data_extractors_html_extractor_new(const gchar* name);

G_END_DECLS
