/*
 * Declares the final type that exports rows as a Markdown table; it is for writing only, since
 * read_file refuses the format, and line ends inside cells do not survive the export.
 */
#pragma once

#include "Brennic/Supports/Data/Extractors/base_extractor.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_TYPE_MARKDOWN_EXTRACTOR (corvane_brennic_supports_data_extractors_markdown_extractor_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDataExtractorsMarkdownExtractor, corvane_brennic_supports_data_extractors_markdown_extractor, CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS, MARKDOWN_EXTRACTOR,
                     CorvaneBrennicSupportsDataExtractorsBaseExtractor)

// A new exporter ("md").
CorvaneBrennicContractsDataIExporter* corvane_brennic_supports_data_extractors_markdown_extractor_new(const gchar* name);

G_END_DECLS
