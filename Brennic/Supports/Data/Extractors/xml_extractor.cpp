/*
 * Defines a GObject type that writes and reads XML by fixing the base extractor's format to "xml"
 * and letting the base fill the importer interface.
 */
#include "Brennic/Supports/Data/Extractors/xml_extractor.hpp"

struct _CorvaneBrennicSupportsDataExtractorsXmlExtractor {
    CorvaneBrennicSupportsDataExtractorsBaseExtractor parent_instance;
};

static void iimporter_iface_init(CorvaneBrennicContractsDataIImporterInterface* iface) {
    corvane_brennic_supports_data_extractors_base_extractor_importer_init(iface);
}

// The exporter interface is inherited from the base type, so only the importer is added here; the
// constructor's cast to the exporter depends on that parent.
G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsDataExtractorsXmlExtractor, corvane_brennic_supports_data_extractors_xml_extractor, CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_TYPE_BASE_EXTRACTOR,
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATA_TYPE_IIMPORTER, iimporter_iface_init))

static void corvane_brennic_supports_data_extractors_xml_extractor_class_init(CorvaneBrennicSupportsDataExtractorsXmlExtractorClass*) {}
static void corvane_brennic_supports_data_extractors_xml_extractor_init(CorvaneBrennicSupportsDataExtractorsXmlExtractor*) {}

CorvaneBrennicContractsDataIExporter* corvane_brennic_supports_data_extractors_xml_extractor_new(const gchar* name) {
    (void)name;
    // The cast adds no reference: the caller owns the one g_object_new made.
    return CORVANE_BRENNIC_CONTRACTS_DATA_IEXPORTER(g_object_new(CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_TYPE_XML_EXTRACTOR, "format", "xml", nullptr));
}
