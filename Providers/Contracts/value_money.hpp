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

// The amount of a money text the server wrote in a session whose currency has `scale` decimals (the
// scale of its lc_monetary; -1 when not known): the text's digits, the last `scale` of them after the
// point, whatever marks, symbol and sign the format puts around them ("1.234,56 €" and "$1,234.56"
// with scale 2 give "1234.56", "¥1,234" with scale 0 gives "1234"). A text that does not end in
// `scale` decimals after a mark, and any text when the scale is not known, is read by money_amount.
std::string money_amount(std::string_view shown, int scale);
// A server's money[] text ("{\"1.234,56 €\",\"0,01 €\"}", nested arrays and NULL too) with each element
// read by money_amount(element, scale): "{1234.56,0.01}".
std::string money_array_amounts(std::string_view shown, int scale);
// A plain amount ("-1234.56") as the money input of a session reads it whatever its lc_monetary: the
// point written as that session's decimal mark (`mark`), no group separators, no symbol.
std::string money_input(std::string_view amount, char mark);
// An array of plain amounts ("{1234.56,NULL}") as the money[] input of such a session reads it
// ("{\"1234,56\",NULL}" where the mark is a comma); a text that is no array of plain amounts stays
// as it is.
std::string money_array_input(std::string_view amounts, char mark);

// How a session writes amounts of money, as far as it said: the decimals of its currency (`scale`,
// -1 when not known) and the mark its money output puts between groups of three digits (`group`:
// ",", ".", a blank such as U+202F; "" when not known).
struct MoneyFormat {
    int scale = -1;
    std::string group;
};

// How a text a person wrote reads as an amount of money (typed into a cell, a filter, an element of
// an array): `amount` is the plain amount when it is one, `reason` says why when it is refused.
enum class TypedAmount { Amount, Server, Refused };
// A text with a single point and no comma is a decimal amount ("1.5", "-0.01"), refused when it has
// more decimals than the currency holds (`scale`; 2 when not known): "0.125" reads as 125 where the
// point groups thousands, so it is never guessed. A single comma before one or two digits is the
// decimal mark; before three it could be either, and is refused. Group separators count only where
// nothing else reads: both kinds of mark ("-1.234,56 €", "$1,234.56": the last one is the decimal
// mark), or one kind more than once ("1,234,567"), in groups of three digits. A currency symbol,
// blanks, a sign or parentheses around those are allowed. A text in the form of one locale that only
// the server can read (a symbol and a single mark, "1.234 €") is the server's (`Server`); anything
// else is refused.
// Blanks between the digits (a space, U+00A0 or U+202F) separate thousands where the session's money
// output groups digits with a blank (`format.group`): "1 234,50" reads as 1234.50 there, each group
// after the first of three digits; where it groups them with another mark such a text is refused;
// where the format is not known it is the server's.
TypedAmount typed_amount(std::string_view text, const MoneyFormat& format, std::string& amount, std::string& reason);
inline TypedAmount typed_amount(std::string_view text, int scale, std::string& amount, std::string& reason) {
    return typed_amount(text, MoneyFormat{scale, {}}, amount, reason);
}
// An array of amounts typed as an array literal ("{1234.56,0.01}", quoted elements, NULL, nested
// arrays): each element read as typed_amount reads a cell, or the whole text refused; `amounts` is
// the array of plain amounts.
bool typed_amount_array(std::string_view text, const MoneyFormat& format, std::string& amounts, std::string& reason);
inline bool typed_amount_array(std::string_view text, int scale, std::string& amounts, std::string& reason) {
    return typed_amount_array(text, MoneyFormat{scale, {}}, amounts, reason);
}

// The number of decimals the currency of an amount has, as the session that read it said (its
// lc_monetary's); -1 when not known. Copies keep it.
int money_scale(CorvaneProvidersContractsValueMoney* value);
void set_money_scale(CorvaneProvidersContractsValueMoney* value, int scale);
}  // namespace corvane::values
#endif
