#include "Providers/Contracts/value_money.hpp"

#include <glib/gi18n-lib.h>

#include "Common/private.hpp"
#include "Providers/Contracts/scalar_value.hpp"

#include <algorithm>
#include <string>
#include <vector>

struct CorvaneProvidersContractsValueMoneyPrivate {
    gdouble itsvalue = 0;
    std::string amount;  // the exact amount, while `exact`
    bool exact = false;  // false once the number changed
    int scale = -1;      // the currency's decimals, when the session said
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
        priv(copy)->scale = p->scale;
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
    // A plain amount is its own amount: its point is the decimal mark, whatever digits follow it.
    std::string exact = corvane::values::is_plain_amount(amount) ? std::string(amount) : corvane::values::money_amount(amount);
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

std::string money_amount(std::string_view s, int scale) {
    if (scale < 0) return money_amount(s);
    // The last run of digits, and the mark before it.
    size_t end = s.size();
    while (end > 0 && !g_ascii_isdigit(s[end - 1])) --end;
    size_t start = end;
    while (start > 0 && g_ascii_isdigit(s[start - 1])) --start;
    const bool fraction = scale > 0 && end - start == size_t(scale) && start >= 2 && !g_ascii_isdigit(s[start - 1]) &&
                          g_ascii_isdigit(s[start - 2]);
    if (scale > 0 && !fraction) return money_amount(s);
    bool negative = false;
    std::string whole;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '-' || s[i] == '(') negative = true;
        if (g_ascii_isdigit(s[i]) && (scale == 0 || i < start)) whole += s[i];
    }
    if (whole.empty() && scale == 0) return {};
    std::string out = negative ? "-" : "";
    out += whole.empty() ? "0" : whole;
    if (scale > 0) out.append(".").append(s.substr(start, end - start));
    return out;
}

namespace {

// The elements of an array literal as the server writes one: braces, elements separated by commas,
// an element in double quotes with backslash escapes, NULL unquoted. `each` gets each element (and
// whether it was NULL) and gives its new text; false when the text is no array literal or `each`
// refused an element.
template <typename Each> bool map_array(std::string_view s, std::string& out, Each each) {
    size_t i = 0;
    const size_t n = s.size();
    auto blanks = [&] {
        while (i < n && g_ascii_isspace(s[i])) ++i;
    };
    blanks();
    // A dimension decoration ("[1:2]={...}") is kept as it is.
    if (i < n && s[i] == '[') {
        const size_t eq = s.find('=', i);
        if (eq == std::string_view::npos) return false;
        out.append(s.substr(i, eq + 1 - i));
        i = eq + 1;
        blanks();
    }
    if (i >= n || s[i] != '{') return false;
    int depth = 0;
    while (i < n) {
        blanks();
        if (i >= n) break;
        const char c = s[i];
        if (c == '{') {
            ++depth;
            out += '{';
            ++i;
            continue;
        }
        if (c == '}') {
            if (depth == 0) return false;
            --depth;
            out += '}';
            ++i;
            if (depth == 0) break;
            continue;
        }
        if (c == ',') {
            out += ',';
            ++i;
            continue;
        }
        if (depth == 0) return false;
        std::string element;
        bool quoted = false;
        if (c == '"') {
            quoted = true;
            for (++i; i < n && s[i] != '"'; ++i) {
                if (s[i] == '\\' && i + 1 < n) ++i;
                element += s[i];
            }
            if (i >= n) return false;
            ++i;
        } else {
            while (i < n && s[i] != ',' && s[i] != '}' && s[i] != '{') element += s[i++];
            while (!element.empty() && g_ascii_isspace(element.back())) element.pop_back();
        }
        const bool null = !quoted && g_ascii_strcasecmp(element.c_str(), "NULL") == 0;
        std::string written;
        if (!each(element, null, written)) return false;
        out += written;
    }
    blanks();
    return depth == 0 && i == n;
}

}  // namespace

std::string money_array_amounts(std::string_view shown, int scale) {
    std::string out;
    const bool ok = map_array(shown, out, [&](const std::string& element, bool null, std::string& written) {
        if (null) {
            written = "NULL";
            return true;
        }
        written = money_amount(element, scale);
        if (written.empty()) written = "0";
        return true;
    });
    return ok ? out : std::string(shown);
}

std::string money_input(std::string_view amount, char mark) {
    std::string out(amount);
    if (mark != '.')
        for (char& c : out)
            if (c == '.') c = mark;
    return out;
}

std::string money_array_input(std::string_view amounts, char mark) {
    if (mark == '.') return std::string(amounts);
    std::string out;
    const bool ok = map_array(amounts, out, [&](const std::string& element, bool null, std::string& written) {
        if (null) {
            written = "NULL";
            return true;
        }
        if (!is_plain_amount(element)) return false;
        written = "\"" + money_input(element, mark) + "\"";
        return true;
    });
    return ok ? out : std::string(amounts);
}

namespace {

// The digits of `part` when it is digits only (maybe none).
bool all_digits(std::string_view part) {
    for (char c : part)
        if (!g_ascii_isdigit(c)) return false;
    return true;
}

// Groups of thousands after the first group: three digits each.
bool thousands(const std::vector<std::string_view>& groups) {
    if (groups.empty() || groups[0].empty() || groups[0].size() > 3) return false;
    for (size_t i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3) return false;
    return true;
}

std::vector<std::string_view> split_at(std::string_view s, char mark) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(mark, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

template <typename... A> std::string say(const char* format, A... args) {
    gchar* text = g_strdup_printf(format, args...);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

std::string quoted(std::string_view text) {
    std::string shown;
    for (char c : text) shown += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    return shown;
}

// The length of the blank at `at` that can separate groups of digits: a space, a no-break space
// (U+00A0) or a narrow no-break space (U+202F); 0 for anything else.
size_t blank_at(std::string_view s, size_t at) {
    if (at < s.size() && s[at] == ' ') return 1;
    if (s.substr(at, 2) == "\xC2\xA0") return 2;
    if (s.substr(at, 3) == "\xE2\x80\xAF") return 3;
    return 0;
}

bool blank_group(std::string_view group) { return !group.empty() && blank_at(group, 0) == group.size(); }

// `number` (from its first digit to its last) with the blanks that separate its groups of thousands
// taken out: each blank stands alone between digits, the digits before the first are one to three,
// and every group after a blank has three before the next blank, mark or the end. False when its
// blanks do not separate thousands.
bool without_blank_groups(std::string_view number, std::string& out) {
    out.clear();
    size_t digits = 0;  // of the group being read
    bool grouped = false, marked = false;
    for (size_t i = 0; i < number.size();) {
        if (const size_t blank = blank_at(number, i)) {
            if (marked || digits == 0 || (grouped ? digits != 3 : digits > 3)) return false;
            grouped = true;
            digits = 0;
            i += blank;
            continue;
        }
        const char c = number[i++];
        if (g_ascii_isdigit(c)) {
            ++digits;
        } else if (!marked) {
            // The decimal mark (or another kind of grouping, judged by the usual rules) ends the
            // digits grouped by blanks.
            if (grouped && digits != 3) return false;
            marked = true;
        }
        out += c;
    }
    return !grouped || marked || digits == 3;
}

}  // namespace

TypedAmount typed_amount(std::string_view text, const MoneyFormat& format, std::string& amount, std::string& reason) {
    int scale = format.scale;
    if (scale < 0) scale = 2;
    amount.clear();
    reason.clear();
    std::string_view s = text;
    while (!s.empty() && g_ascii_isspace(s.front())) s.remove_prefix(1);
    while (!s.empty() && g_ascii_isspace(s.back())) s.remove_suffix(1);
    // The number itself: the run from the first digit or mark to the last digit; around it a sign,
    // parentheses, a currency symbol and blanks.
    size_t first = s.find_first_of("0123456789"), last = std::string_view::npos;
    // A mark right before the first digit belongs to the number (".5"), unless it ends a word ("kr.").
    if (first != std::string_view::npos && first > 0 && (s[first - 1] == '.' || s[first - 1] == ',') &&
        (first == 1 || !g_ascii_isalpha(s[first - 2])))
        --first;
    for (size_t i = s.size(); i > 0; --i)
        if (g_ascii_isdigit(s[i - 1])) {
            last = i - 1;
            break;
        }
    if (first == std::string_view::npos || last == std::string_view::npos || first > last) {
        reason = say(_("“%s” is not an amount of money (write it as 1234.56)"), quoted(text).c_str());
        return TypedAmount::Refused;
    }
    std::string_view number = s.substr(first, last + 1 - first);
    const std::string_view before = s.substr(0, first), after = s.substr(last + 1);
    bool negative = false, symbol = false;
    for (std::string_view around : {before, after})
        for (char c : around) {
            if (c == '-' || c == '(') negative = true;
            else if (c != '+' && c != ')' && !g_ascii_isspace(c)) symbol = true;
        }
    // Blanks between the digits: groups of thousands where the session writes them so.
    std::string unblanked;
    bool blanks = false;
    for (size_t i = 0; i < number.size() && !blanks; ++i) blanks = blank_at(number, i) > 0;
    if (blanks && !format.group.empty()) {
        if (!blank_group(format.group)) {
            reason = say(_("“%s” is not an amount of money: this database does not separate thousands with blanks (write it as "
                           "1234.56)"),
                         quoted(text).c_str());
            return TypedAmount::Refused;
        }
        if (!without_blank_groups(number, unblanked)) {
            reason = say(_("“%s” is not an amount of money: its blanks do not separate thousands"), quoted(text).c_str());
            return TypedAmount::Refused;
        }
        number = unblanked;
    }
    const size_t points = size_t(std::count(number.begin(), number.end(), '.'));
    const size_t commas = size_t(std::count(number.begin(), number.end(), ','));
    for (char c : number)
        if (!g_ascii_isdigit(c) && c != '.' && c != ',') {
            // Blanks or other characters among the digits ("1 234,56"): a locale's own form.
            if (symbol || !g_ascii_isspace(c)) {
                reason = say(_("“%s” is not an amount of money (write it as 1234.56)"), quoted(text).c_str());
                return TypedAmount::Refused;
            }
            return TypedAmount::Server;
        }
    std::string whole, fraction;
    auto too_many = [&](size_t decimals) {
        reason = decimals == 3 ? say(_("“%s” has more decimals than the currency holds (%d): where the point separates "
                                                   "thousands it reads as a thousand times the amount, so write it with at most %d "
                                                   "decimals, as in 1234.56"),
                                                 quoted(text).c_str(), scale, scale)
                               : say(_("“%s” has more decimals than the currency holds (%d): write it with at most %d "
                                                   "decimals, as in 1234.56"),
                                                 quoted(text).c_str(), scale, scale);
        return TypedAmount::Refused;
    };
    auto grouped = [&](char mark, std::string_view part, std::string& digits) {
        auto groups = split_at(part, mark);
        if (!thousands(groups)) return false;
        for (auto g : groups) digits.append(g);
        return true;
    };
    if (points + commas == 0) {
        whole = std::string(number);
    } else if ((points == 0) != (commas == 0) && points + commas == 1) {
        // One mark alone: the decimal mark, unless three digits follow a comma (either reading).
        const char mark = points ? '.' : ',';
        const size_t at = number.find(mark);
        whole = std::string(number.substr(0, at));
        fraction = std::string(number.substr(at + 1));
        if (symbol && (fraction.size() == 3 || (mark == '.' && fraction.size() > size_t(scale)))) return TypedAmount::Server;
        if (mark == ',' && fraction.size() == 3) {
            reason = say(_("“%s” can be read as a decimal amount or as thousands: write it with a point before the "
                                       "decimals, as in 1234.56"),
                                     quoted(text).c_str());
            return TypedAmount::Refused;
        }
        if (fraction.size() > size_t(scale)) return too_many(fraction.size());
    } else if (points && commas) {
        // Both kinds: the last mark is the decimal mark, the other kind separates thousands.
        const size_t at = number.find_last_of(".,");
        const char mark = number[at], group = mark == '.' ? ',' : '.';
        const std::string_view head = number.substr(0, at);
        fraction = std::string(number.substr(at + 1));
        if (head.find(mark) != std::string_view::npos || !grouped(group, head, whole)) {
            reason = say(_("“%s” is not an amount of money: its marks do not separate thousands and decimals"),
                                     quoted(text).c_str());
            return TypedAmount::Refused;
        }
        if (fraction.size() > size_t(scale)) return too_many(fraction.size());
    } else {
        // One kind of mark more than once: it separates thousands.
        if (!grouped(points ? '.' : ',', number, whole)) {
            reason = say(_("“%s” is not an amount of money: its marks do not separate thousands"), quoted(text).c_str());
            return TypedAmount::Refused;
        }
    }
    if (!all_digits(whole) || !all_digits(fraction) || (whole.empty() && fraction.empty())) {
        reason = say(_("“%s” is not an amount of money (write it as 1234.56)"), quoted(text).c_str());
        return TypedAmount::Refused;
    }
    amount = negative ? "-" : "";
    amount += whole.empty() ? "0" : whole;
    if (!fraction.empty()) amount.append(".").append(fraction);
    return TypedAmount::Amount;
}

bool typed_amount_array(std::string_view text, const MoneyFormat& format, std::string& amounts, std::string& reason) {
    amounts.clear();
    reason.clear();
    const bool ok = map_array(text, amounts, [&](const std::string& element, bool null, std::string& written) {
        if (null) {
            written = "NULL";
            return true;
        }
        if (typed_amount(element, format, written, reason) == TypedAmount::Amount) return true;
        if (reason.empty())
            reason = say(_("“%s” is not an amount of money this array can hold (write it as 1234.56)"), quoted(element).c_str());
        return false;
    });
    if (ok) return true;
    if (reason.empty())
        reason = say(_("“%s” is not an array of amounts (write it as {1234.56,0.01})"), quoted(text).c_str());
    amounts.clear();
    return false;
}

int money_scale(CorvaneProvidersContractsValueMoney* value) { return value ? priv(value)->scale : -1; }
void set_money_scale(CorvaneProvidersContractsValueMoney* value, int scale) {
    if (value) priv(value)->scale = scale;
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
