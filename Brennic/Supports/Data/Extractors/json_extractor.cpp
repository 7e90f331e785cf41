/*
 * Defines a GObject type that writes and reads JSON by fixing the base extractor's format to
 * "json" and letting the base fill the importer interface.
 */
#include "Brennic/Supports/Data/Extractors/json_extractor.hpp"

struct _CorvaneBrennicSupportsDataExtractorsJsonExtractor {
    CorvaneBrennicSupportsDataExtractorsBaseExtractor parent_instance;
};

// GObject calls this while setting up the interface for the type, before an instance exists, so
// the methods filled in are shared by all JSON extractors.
static void iimporter_iface_init(CorvaneBrennicContractsDataIImporterInterface* iface) {
    corvane_brennic_supports_data_extractors_base_extractor_importer_init(iface);
}

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsDataExtractorsJsonExtractor, corvane_brennic_supports_data_extractors_json_extractor, CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_TYPE_BASE_EXTRACTOR,
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATA_TYPE_IIMPORTER, iimporter_iface_init))

static void corvane_brennic_supports_data_extractors_json_extractor_class_init(CorvaneBrennicSupportsDataExtractorsJsonExtractorClass*) {}
static void corvane_brennic_supports_data_extractors_json_extractor_init(CorvaneBrennicSupportsDataExtractorsJsonExtractor*) {}

CorvaneBrennicContractsDataIExporter* corvane_brennic_supports_data_extractors_json_extractor_new(const gchar* name) {
    (void)name;
    // The format is set once, so it has to be passed here; the caller owns the returned reference.
    return CORVANE_BRENNIC_CONTRACTS_DATA_IEXPORTER(g_object_new(CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_TYPE_JSON_EXTRACTOR, "format", "json", nullptr));
}
