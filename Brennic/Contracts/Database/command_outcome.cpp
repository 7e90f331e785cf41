/*
 * Extends the unsigned integer value with a status text, so the object still serves wherever the
 * plain count is expected. The count goes to the parent's constructor, the text into a C++ private
 * part that is built in init and torn down in finalize. Both are given when the object is made,
 * and the status has no setter.
 */
#include "Brennic/Contracts/Database/command_outcome.hpp"

#include <string>
#include "Common/private.hpp"

struct _CorvaneBrennicContractsDatabaseCommandOutcome {
    CorvaneProvidersContractsValueUInt64 parent_instance;
};

// A std::string cannot be used in the zeroed memory GObject hands out until its constructor has
// run, hence the paired calls in init and finalize.
struct CorvaneBrennicContractsDatabaseCommandOutcomePrivate {
    std::string status;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneBrennicContractsDatabaseCommandOutcome, corvane_brennic_contracts_database_command_outcome,
                                 CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UINT64)
CORVANE_DEFINE_PRIVATE(CorvaneBrennicContractsDatabaseCommandOutcome, corvane_brennic_contracts_database_command_outcome)

static void command_outcome_finalize(GObject* object) {
    corvane::priv_destroy(priv(CORVANE_BRENNIC_CONTRACTS_DATABASE_COMMAND_OUTCOME(object)));
    G_OBJECT_CLASS(corvane_brennic_contracts_database_command_outcome_parent_class)->finalize(object);
}

static void corvane_brennic_contracts_database_command_outcome_class_init(CorvaneBrennicContractsDatabaseCommandOutcomeClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = command_outcome_finalize;
}

static void corvane_brennic_contracts_database_command_outcome_init(CorvaneBrennicContractsDatabaseCommandOutcome* self) {
    corvane::priv_construct(priv(self));
}

CorvaneBrennicContractsDatabaseCommandOutcome* corvane_brennic_contracts_database_command_outcome_new(guint64 count, const gchar* status) {
    auto* self = CORVANE_BRENNIC_CONTRACTS_DATABASE_COMMAND_OUTCOME(
        corvane_providers_contracts_value_uint64_construct(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_COMMAND_OUTCOME, count));
    // Building a std::string from a null pointer is undefined, so NULL is stored as an empty text.
    priv(self)->status = status ? status : "";
    return self;
}

// The pointer belongs to the object and is valid only while the object lives; it is never NULL.
const gchar* corvane_brennic_contracts_database_command_outcome_get_status(CorvaneBrennicContractsDatabaseCommandOutcome* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_COMMAND_OUTCOME(self), "");
    return priv(self)->status.c_str();
}
