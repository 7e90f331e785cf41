/*
 * Keeps a decimal number in two forms: the inherited double for arithmetic and the source text for
 * display and copying. The constructor fills both, and a flag records that they agree. A change
 * notification for the number clears the flag, after which printing and cloning fall back to the
 * parent class.
 */
#include "Providers/Supports/PostgreSQL/postgre_sql_numeric.hpp"

#include "Common/private.hpp"

#include <string>

struct _CorvaneProvidersSupportsPostgreSQLNumeric {
    CorvaneProvidersContractsValueDouble parent_instance;
};

struct CorvaneProvidersSupportsPostgreSQLNumericPrivate {
    // Read only while `exact` is true; a later change of the number leaves the old text here,
    // unused.
    std::string text;
    bool exact = false;  // false once the number changed
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneProvidersSupportsPostgreSQLNumeric, corvane_providers_supports_postgre_sql_numeric,
                           CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DOUBLE)
CORVANE_DEFINE_PRIVATE(CorvaneProvidersSupportsPostgreSQLNumeric, corvane_providers_supports_postgre_sql_numeric)

#define SELF(p) CORVANE_PROVIDERS_SUPPORTS_POSTGRE_SQL_NUMERIC(p)
#define PARENT_VO_CLASS \
    CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(corvane_providers_supports_postgre_sql_numeric_parent_class)

static gchar* to_string(CorvaneProvidersContractsValueObject* v) {
    auto* p = priv(SELF(v));
    return p->exact ? g_strdup(p->text.c_str()) : PARENT_VO_CLASS->to_string(v);
}

static CorvaneProvidersContractsIValue* clone(CorvaneProvidersContractsValueObject* v) {
    auto* p = priv(SELF(v));
    // An exact value is cloned through its text, since going through the double would lose digits:
    // "1.10" stays "1.10".
    if (!p->exact) return PARENT_VO_CLASS->clone(v);
    return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane_providers_supports_postgre_sql_numeric_new(p->text.c_str()));
}

static void notify(GObject* obj, GParamSpec* pspec) {
    if (g_strcmp0(pspec->name, "itsvalue") == 0) priv(SELF(obj))->exact = false;
    if (G_OBJECT_CLASS(corvane_providers_supports_postgre_sql_numeric_parent_class)->notify)
        G_OBJECT_CLASS(corvane_providers_supports_postgre_sql_numeric_parent_class)->notify(obj, pspec);
}

static void finalize(GObject* obj) {
    // The string member needs its C++ destructor run, and this must come before the parent's
    // finalize, while the instance is still valid.
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_providers_supports_postgre_sql_numeric_parent_class)->finalize(obj);
}

static void corvane_providers_supports_postgre_sql_numeric_class_init(CorvaneProvidersSupportsPostgreSQLNumericClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    vc->to_string = to_string;
    vc->clone = clone;
    G_OBJECT_CLASS(klass)->notify = notify;
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_providers_supports_postgre_sql_numeric_init(CorvaneProvidersSupportsPostgreSQLNumeric* self) {
    corvane::priv_construct(priv(self));
}

CorvaneProvidersSupportsPostgreSQLNumeric* corvane_providers_supports_postgre_sql_numeric_new(const gchar* text) {
    g_return_val_if_fail(text != NULL, nullptr);
    // g_ascii_strtod expects a point as decimal mark whatever the locale.
    auto* self = SELF(corvane_providers_contracts_value_double_construct(
        CORVANE_PROVIDERS_SUPPORTS_TYPE_POSTGRE_SQL_NUMERIC, g_ascii_strtod(text, nullptr)));
    priv(self)->text = text;
    // Set only after construction, since a notification of "itsvalue" during it would clear the
    // flag again.
    priv(self)->exact = true;
    return self;
}
