#pragma once

#include "Providers/Contracts/value_object.hpp"
#include "Providers/Contracts/inumeric.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_MONEY (corvane_providers_contracts_value_money_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneProvidersContractsValueMoney, corvane_providers_contracts_value_money,
                         CORVANE_PROVIDERS_CONTRACTS, VALUE_MONEY, CorvaneProvidersContractsValueObject)

struct _CorvaneProvidersContractsValueMoneyClass {
    CorvaneProvidersContractsValueObjectClass parent_class;
    gpointer padding[4];
};

// A money amount held as a double: name "money", kind money, GValue G_TYPE_DOUBLE.
// Text in fixed notation with the point as separator, at least six decimals and every digit
// needed to read the same number back ("1.500000", "-0.0000001").
CorvaneProvidersContractsValueMoney* corvane_providers_contracts_value_money_new(gdouble value);
CorvaneProvidersContractsValueMoney* corvane_providers_contracts_value_money_construct(GType object_type, gdouble value);
// An amount of money as the server gave it or a person wrote it, kept to the last digit: `amount` is
// a plain amount ("-1234.56", "92233720368547758.07") or an amount as a monetary format shows it
// ("-$1,234.56", "1.234,56 €", "($5.00)"), read as corvane::values::money_amount reads it. The text
// form is the plain amount (sign, digits, the point), and a copy keeps it; the double is the nearest
// to it (for sorting and INumeric). Once the number is changed through "itsvalue", the text follows
// the number again. A text without a digit gives the amount 0.
CorvaneProvidersContractsValueMoney* corvane_providers_contracts_value_money_new_amount(const gchar* amount);
gdouble corvane_providers_contracts_value_money_get_itsvalue(CorvaneProvidersContractsValueMoney* self);
// Stores the content and always notifies "itsvalue", also when the content is the same.
void corvane_providers_contracts_value_money_set_itsvalue(CorvaneProvidersContractsValueMoney* self, gdouble value);

G_END_DECLS

#ifdef __cplusplus
#include <string>
#include <string_view>
namespace corvane::values {
// The amount of a money text as a plain decimal number: an optional "-", the digits, and a point
// before the digits after the decimal mark ("-$1,234.56" and "($1,234.56)" give "-1234.56",
// "1.234,56 €" gives "1234.56", "92233720368547758.07" stays as it is). The text may be the server's
// monetary output in any lc_monetary: a currency symbol, group separators, the minus sign or
// parentheses around a negative amount. Only a point or comma between two digits is a mark; the
// decimal mark is the last one when both kinds occur, or the only one of its kind when it is not
// followed by exactly three digits (else it separates groups). "" when the text holds no digit.
std::string money_amount(std::string_view shown);
// Whether `text` is a plain amount as money_amount writes one: an optional "-", digits, and
// optionally a point followed by digits.
bool is_plain_amount(std::string_view text);
}  // namespace corvane::values
#endif
