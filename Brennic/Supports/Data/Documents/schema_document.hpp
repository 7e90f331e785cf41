// The schema document both producers write (C++ only): the document information, then per schema
// its tables (columns with type, null rule, default, key and comment; constraints; indexes) and views
// (columns and query).
#pragma once

#include <gio/gio.h>
#include "Brennic/Contracts/Data/idocument.hpp"

namespace corvane::brennic::data {

enum class DocumentKind { Html, Markdown };

bool write_schema_document(DocumentKind kind, CorvaneBrennicMetaModelMetaDatabase* database, const char* path,
                           const CorvaneBrennicContractsDataConfiguration* configuration, GCancellable* cancellable,
                           CorvaneBrennicContractsThreadProgress* progress, GError** error);

}  // namespace corvane::brennic::data
