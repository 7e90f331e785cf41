#pragma once

#include "Brennic/Supports/Data/Extractors/base_extractor.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_TYPE_XML_EXTRACTOR (corvane_brennic_supports_data_extractors_xml_extractor_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDataExtractorsXmlExtractor, corvane_brennic_supports_data_extractors_xml_extractor, CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS, XML_EXTRACTOR,
                     CorvaneBrennicSupportsDataExtractorsBaseExtractor)

// A new exporter and importer ("xml"; STORAGE "node" or "attribute"; reading takes either form).
CorvaneBrennicContractsDataIExporter* corvane_brennic_supports_data_extractors_xml_extractor_new(const gchar* name);

G_END_DECLS
