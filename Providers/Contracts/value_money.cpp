#include "Providers/Contracts/value_money.hpp"

#include "Common/private.hpp"
#include "Providers/Contracts/scalar_value.hpp"

#include <string>

struct CorvaneProvidersContractsValueMoneyPrivate {
    gdouble itsvalue = 0;
    std::string amount;  // the exact amount, while `exact`
    bool exact = false;  // false once the number changed
};

static void inumeric_init(CorvaneProvidersContractsINumericInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsValueMoney, corvane_providers_contracts_value_money,
                        CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsValueMoney)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_INUMERIC, inumeric_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueMoney, corvane_providers_contracts_value_money)

namespace {
struct Traits {
    using Content = gdouble;
    static constexpr const char* name = "money";
    static constexpr auto kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY;
    static Content& field(gpointer self) { return priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_MONEY(self))->itsvalue; }
    static gpointer construct(GType type, Content v) { return corvane_providers_contracts_value_money_construct(type, v); }
    static gchar* text(Content v) { return corvane::fixed_text(v); }
    static void to_value(Content v, GValue* r) {
        g_value_init(r, G_TYPE_DOUBLE);
        g_value_set_double(r, v);
    }
    static GParamSpec* spec(GParamFlags f) {
        // Infinities and NaN are contents like any other, so the property takes them too: the range is
        // unbounded, and lax validation lets NaN (which compares outside every range) through unchanged.
        return g_param_spec_double("itsvalue", "itsvalue", "itsvalue", -INFINITY, INFINITY, 0.0,
                                   GParamFlags(f | G_PARAM_LAX_VALIDATION));
    }
    static Content get(const GValue* v) { return g_value_get_double(v); }
    static void put(GValue* v, Content c) { g_value_set_double(v, c); }
};
using Scalar = corvane::ScalarValue<Traits>;
}  // namespace

static void inumeric_init(CorvaneProvidersContractsINumericInterface* iface) {
    iface->to_double = [](CorvaneProvidersContractsINumeric* s) -> gdouble { return gdouble(Traits::field(s)); };
}

#define PARENT_OBJECT_CLASS G_OBJECT_CLASS(corvane_providers_contracts_value_money_parent_class)

static void corvane_providers_contracts_value_money_class_init(CorvaneProvidersContractsValueMoneyClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    Scalar::class_init(vc);
    // An exact amount is its own text, and a copy keeps it.
    vc->to_string = [](CorvaneProvidersContractsValueObject* v) -> gchar* {
        auto* p = priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_MONEY(v));
        return p->exact ? g_strdup(p->amount.c_str()) : Traits::text(p->itsvalue);
    };
    vc->clone = [](CorvaneProvidersContractsValueObject* v) -> CorvaneProvidersContractsIValue* {
        auto* p = priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_MONEY(v));
        auto* copy = corvane_providers_contracts_value_money_construct(G_OBJECT_TYPE(v), p->itsvalue);
        priv(copy)->amount = p->amount;
        priv(copy)->exact = p->exact;
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(copy);
    };
    auto* oc = G_OBJECT_CLASS(klass);
    oc->notify = [](GObject* obj, GParamSpec* pspec) {
        if (pspec == Scalar::itsvalue) priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_MONEY(obj))->exact = false;
        if (PARENT_OBJECT_CLASS->notify) PARENT_OBJECT_CLASS->notify(obj, pspec);
    };
    oc->finalize = [](GObject* obj) {
        corvane::priv_destroy(priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_MONEY(obj)));
        PARENT_OBJECT_CLASS->finalize(obj);
    };
}

static void corvane_providers_contracts_value_money_init(CorvaneProvidersContractsValueMoney* self) {
    corvane::priv_construct(priv(self));
}

CorvaneProvidersContractsValueMoney* corvane_providers_contracts_value_money_construct(GType object_type, gdouble value) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_VALUE_MONEY(corvane_providers_contracts_value_object_construct(object_type));
    priv(self)->itsvalue = value;
    return self;
}

CorvaneProvidersContractsValueMoney* corvane_providers_contracts_value_money_new(gdouble value) {
    return corvane_providers_contracts_value_money_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_MONEY, value);
}

gdouble corvane_providers_contracts_value_money_get_itsvalue(CorvaneProvidersContractsValueMoney* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}

void corvane_providers_contracts_value_money_set_itsvalue(CorvaneProvidersContractsValueMoney* self, gdouble value) {
    g_return_if_fail(self != NULL);
    Scalar::set(self, value);
}

CorvaneProvidersContractsValueMoney* corvane_providers_contracts_value_money_new_amount(const gchar* amount) {
    g_return_val_if_fail(amount != NULL, nullptr);
    std::string exact = corvane::values::money_amount(amount);
    if (exact.empty()) exact.push_back('0');
    auto* self = corvane_providers_contracts_value_money_new(g_ascii_strtod(exact.c_str(), nullptr));
    priv(self)->amount = std::move(exact);
    priv(self)->exact = true;
    return self;
}

namespace corvane::values {

namespace {
bool is_mark(char c) { return c == '.' || c == ','; }
}  // namespace

std::string money_amount(std::string_view s) {
    const size_t n = s.size();
    // The marks between two digits; a point or comma elsewhere belongs to the currency ("kr.").
    auto between_digits = [&](size_t i) { return i > 0 && i + 1 < n && g_ascii_isdigit(s[i - 1]) && g_ascii_isdigit(s[i + 1]); };
    bool negative = false, points = false, commas = false;
    size_t last = std::string_view::npos, count = 0;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == '-' || s[i] == '(') negative = true;
        if (!is_mark(s[i]) || !between_digits(i)) continue;
        (s[i] == '.' ? points : commas) = true;
        last = i;
        ++count;
    }
    size_t after = 0;
    if (last != std::string_view::npos)
        for (size_t i = last + 1; i < n && g_ascii_isdigit(s[i]); ++i) ++after;
    const bool decimal = last != std::string_view::npos && ((points && commas) || (count == 1 && after != 3));
    std::string whole, fraction;
    for (size_t i = 0; i < n; ++i) {
        if (g_ascii_isdigit(s[i])) (decimal && i > last ? fraction : whole) += s[i];
    }
    if (whole.empty() && fraction.empty()) return {};
    std::string out;
    out.reserve(whole.size() + fraction.size() + 3);
    if (negative) out.push_back('-');
    if (whole.empty()) out.push_back('0');
    out.append(whole);
    if (!fraction.empty()) {
        out.push_back('.');
        out.append(fraction);
    }
    return out;
}

bool is_plain_amount(std::string_view text) {
    size_t i = 0, n = text.size();
    if (i < n && text[i] == '-') ++i;
    const size_t digits = i;
    while (i < n && g_ascii_isdigit(text[i])) ++i;
    if (i == digits) return false;
    if (i < n && text[i] == '.') {
        const size_t fraction = ++i;
        while (i < n && g_ascii_isdigit(text[i])) ++i;
        if (i == fraction) return false;
    }
    return i == n;
}

}  // namespace corvane::values
