/*
 * Registers a GObject type for delimited text that exports through the base extractor it derives
 * from and gains reading by letting the base fill its importer interface.
 */
#include "Brennic/Supports/Data/Extractors/dsv_extractor.hpp"

struct _CorvaneBrennicSupportsDataExtractorsDsvExtractor {
    // Must stay the first field, because GObject casts a pointer to this struct to its parent
    // type.
    CorvaneBrennicSupportsDataExtractorsBaseExtractor parent_instance;
};

static void iimporter_iface_init(CorvaneBrennicContractsDataIImporterInterface* iface) {
    corvane_brennic_supports_data_extractors_base_extractor_importer_init(iface);
}

G_DEFINE_TYPE_WITH_CODE(CorvaneBrennicSupportsDataExtractorsDsvExtractor, corvane_brennic_supports_data_extractors_dsv_extractor, CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_TYPE_BASE_EXTRACTOR,
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_DATA_TYPE_IIMPORTER, iimporter_iface_init))

static void corvane_brennic_supports_data_extractors_dsv_extractor_class_init(CorvaneBrennicSupportsDataExtractorsDsvExtractorClass*) {}
static void corvane_brennic_supports_data_extractors_dsv_extractor_init(CorvaneBrennicSupportsDataExtractorsDsvExtractor*) {}

CorvaneBrennicContractsDataIExporter* corvane_brennic_supports_data_extractors_dsv_extractor_new(const gchar* name) {
    // Only "tsv" and "txt" pass through as given; NULL or another name such as "xls" becomes
    // "csv", and the null test must come before the comparisons.
    return CORVANE_BRENNIC_CONTRACTS_DATA_IEXPORTER(g_object_new(CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_TYPE_DSV_EXTRACTOR, "format", name && (g_str_equal(name, "tsv") || g_str_equal(name, "txt")) ? name : "csv", nullptr));
}
