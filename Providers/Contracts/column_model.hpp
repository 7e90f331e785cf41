#pragma once

#include <glib-object.h>
#include "Providers/Contracts/data_type.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_COLUMN_MODEL (corvane_providers_contracts_column_model_get_type())
G_DECLARE_FINAL_TYPE(CorvaneProvidersContractsColumnModel, corvane_providers_contracts_column_model,
                     CORVANE_PROVIDERS_CONTRACTS, COLUMN_MODEL, GObject)

// One column of a result: name, display title, kind of its values and the size the database reports.
CorvaneProvidersContractsColumnModel* corvane_providers_contracts_column_model_new(void);
CorvaneProvidersContractsColumnModel* corvane_providers_contracts_column_model_new_with_type(
    CorvaneProvidersContractsDataType data_type);
CorvaneProvidersContractsColumnModel* corvane_providers_contracts_column_model_new_full(
    const gchar* column_name, CorvaneProvidersContractsDataType data_type);
CorvaneProvidersContractsColumnModel* corvane_providers_contracts_column_model_new_full_size(
    const gchar* column_name, CorvaneProvidersContractsDataType data_type, gulong data_size);

// Text getters return the field itself; the caller does not free it.
const gchar* corvane_providers_contracts_column_model_get_name(CorvaneProvidersContractsColumnModel* self);
void corvane_providers_contracts_column_model_set_name(CorvaneProvidersContractsColumnModel* self, const gchar* value);
const gchar* corvane_providers_contracts_column_model_get_title(CorvaneProvidersContractsColumnModel* self);
void corvane_providers_contracts_column_model_set_title(CorvaneProvidersContractsColumnModel* self, const gchar* value);
CorvaneProvidersContractsDataType corvane_providers_contracts_column_model_get_data_type(
    CorvaneProvidersContractsColumnModel* self);
void corvane_providers_contracts_column_model_set_data_type(CorvaneProvidersContractsColumnModel* self,
                                                            CorvaneProvidersContractsDataType value);
gulong corvane_providers_contracts_column_model_get_data_size(CorvaneProvidersContractsColumnModel* self);
void corvane_providers_contracts_column_model_set_data_size(CorvaneProvidersContractsColumnModel* self, gulong value);

G_END_DECLS

#ifdef __cplusplus
#include <string>
#include <vector>
namespace corvane::values {
// The server's own type of a result column (its type OID), as the provider that read it names it;
// 0 when not known. A copy of a column does not carry it.
guint32 column_type_oid(CorvaneProvidersContractsColumnModel* column);
void set_column_type_oid(CorvaneProvidersContractsColumnModel* column, guint32 oid);
// Whether a column holds arrays of amounts of money (money[]): their elements are read and written
// as a money cell's are, each amount through numeric.
bool column_money_array(CorvaneProvidersContractsColumnModel* column);
// How the session that read a money or money[] column writes amounts (its currency's decimals and
// the mark between groups of digits), as the provider knew it when it read the result: a typed amount
// is read by it. Not known (MoneyFormat{}) for other columns and when the provider did not say.
void set_column_money_format(CorvaneProvidersContractsColumnModel* column, int scale, std::string group);
void column_money_format(CorvaneProvidersContractsColumnModel* column, int& scale, std::string& group);
// The labels of an enum column in its type's order, as the provider that read it found them (set
// once, possibly from the thread that read the result); null when none were given.
void set_column_enum_labels(CorvaneProvidersContractsColumnModel* column, std::vector<std::string> labels);
const std::vector<std::string>* column_enum_labels(CorvaneProvidersContractsColumnModel* column);
}  // namespace corvane::values
#endif
