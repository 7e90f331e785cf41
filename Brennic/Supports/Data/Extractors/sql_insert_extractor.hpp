/*
 * Declares the final type that exports rows as INSERT statements; the TABLENAME option must be set
 * before writing, because make_writer fails on an empty one, and read_file refuses to read this
 * format back.
 */
#pragma once

#include "Brennic/Supports/Data/Extractors/base_extractor.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS_TYPE_SQL_INSERT_EXTRACTOR (corvane_brennic_supports_data_extractors_sql_insert_extractor_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicSupportsDataExtractorsSqlInsertExtractor, corvane_brennic_supports_data_extractors_sql_insert_extractor, CORVANE_BRENNIC_SUPPORTS_DATA_EXTRACTORS, SQL_INSERT_EXTRACTOR,
                     CorvaneBrennicSupportsDataExtractorsBaseExtractor)

// A new exporter (INSERT statements into TABLENAME (in SCHEMA when given)).
CorvaneBrennicContractsDataIExporter* corvane_brennic_supports_data_extractors_sql_insert_extractor_new(void);

G_END_DECLS
