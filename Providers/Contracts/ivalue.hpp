#pragma once

#include <glib-object.h>
#include "Providers/Contracts/data_type.hpp"

G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_IVALUE (corvane_providers_contracts_ivalue_get_type())
G_DECLARE_INTERFACE(CorvaneProvidersContractsIValue, corvane_providers_contracts_ivalue,
                    CORVANE_PROVIDERS_CONTRACTS, IVALUE, GObject)

// The contract of every cell value.
struct _CorvaneProvidersContractsIValueInterface {
    GTypeInterface parent_iface;
    // Initialises `result` (a zeroed GValue) with the content; the caller unsets it.
    void (*to_value)(CorvaneProvidersContractsIValue* self, GValue* result);
    gchar* (*to_string)(CorvaneProvidersContractsIValue* self);
    CorvaneProvidersContractsIValue* (*clone)(CorvaneProvidersContractsIValue* self);
    gchar* (*dump)(CorvaneProvidersContractsIValue* self);
    const gchar* (*get_name)(CorvaneProvidersContractsIValue* self);
    CorvaneProvidersContractsDataType (*get_data_type)(CorvaneProvidersContractsIValue* self);
    gboolean (*get_is_null)(CorvaneProvidersContractsIValue* self);
};

void corvane_providers_contracts_ivalue_to_value(CorvaneProvidersContractsIValue* self, GValue* result);
gchar* corvane_providers_contracts_ivalue_to_string(CorvaneProvidersContractsIValue* self);
CorvaneProvidersContractsIValue* corvane_providers_contracts_ivalue_clone(CorvaneProvidersContractsIValue* self);
gchar* corvane_providers_contracts_ivalue_dump(CorvaneProvidersContractsIValue* self);
const gchar* corvane_providers_contracts_ivalue_get_name(CorvaneProvidersContractsIValue* self);
CorvaneProvidersContractsDataType corvane_providers_contracts_ivalue_get_data_type(CorvaneProvidersContractsIValue* self);
gboolean corvane_providers_contracts_ivalue_get_is_null(CorvaneProvidersContractsIValue* self);

// A new value of `kind` read from `text` (may be null: the kind's default value). Never null; a text
// that cannot be read as the kind gives a ValueError saying why.
CorvaneProvidersContractsIValue* corvane_providers_contracts_ivalue_factory(CorvaneProvidersContractsDataType kind,
                                                                            const gchar* text);
// A new value of `kind` from a text a person typed into a cell of that kind, taken only when the
// kind reads all of it: whole numbers in the kind's range (decimal digits, nothing after them),
// floating and decimal numbers written with the point (kept as written, every digit), booleans in
// every form the server accepts (t, true, yes, on, 1 and their negatives, any case), an amount of
// money as corvane::values::typed_amount reads it (a single point is the decimal mark, "-1.234,56 €"
// reads as -1234.56, a text that could be two amounts is refused; the currency's decimals are those
// of the money value replaced, when the session said), dates and times that name a real moment and
// the server's own moments that no GLib date-time holds (infinity, -infinity, a date before the
// common era with "BC", a date after 9999 up to the type's last day, the time 24:00:00: held as their
// text, as the server's texts of them are read), binary data as the server reads a
// bytea literal ("\x00ff" is two bytes; "\\" and octal escapes such as "\377" in the escape form).
// Kinds the server judges better (uuid, json, intervals, network addresses, arrays, enums, unknown
// types) keep the text as it was typed. A date and time or a time of day typed without a zone is
// that wall-clock time in the zone of the session it is written to, as psql reads it
// (ValueDateTime's zone-named is false), whatever zone the value it replaces (`replaced`, may be
// null; no reading depends on it) was in. Any other text is refused: null, with `error` saying why
// in words for the user.
CorvaneProvidersContractsIValue* corvane_providers_contracts_ivalue_from_typed_text(CorvaneProvidersContractsDataType kind,
                                                                                    const gchar* text,
                                                                                    CorvaneProvidersContractsIValue* replaced,
                                                                                    GError** error);

G_END_DECLS

#ifdef __cplusplus
namespace corvane::values {
struct MoneyFormat;
// corvane_providers_contracts_ivalue_from_typed_text for a cell of a column whose session writes
// amounts of money in `money` (value_money.hpp): its group mark decides how blanks between digits
// read, and its scale, when known, the decimals an amount may have (else those of the value replaced).
CorvaneProvidersContractsIValue* from_typed_text(CorvaneProvidersContractsDataType kind, const gchar* text,
                                                 CorvaneProvidersContractsIValue* replaced, const MoneyFormat& money, GError** error);
}  // namespace corvane::values
#endif
