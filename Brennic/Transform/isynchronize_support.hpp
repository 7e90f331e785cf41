// What the two synchronisers share (C++ only, internal to libbrennic): the options map they are built
// on, the connections of their own to the chosen databases, and the progress of a run.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <gee.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Contracts/thread_progress.hpp"
#include "Brennic/Transform/isynchronize.hpp"
#include "Brennic/Transform/itransform.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"

// The type prologue of a synchroniser: a final GObject type implementing ISynchronize and ITransform
// (the file defines isynchronize_iface_init and itransform_iface_init) whose instance data is
// TypeName##Private, made in init and destroyed in finalize; gives priv(self).
#define CORVANE_BRENNIC_TRANSFORM_DEFINE_SYNCHRONIZER(TypeName, type_name)                                                   \
    struct _##TypeName {                                                                                                   \
        GObject parent_instance;                                                                                           \
    };                                                                                                                     \
    static void isynchronize_iface_init(CorvaneBrennicTransformISynchronizeInterface* iface);                             \
    static void itransform_iface_init(CorvaneBrennicTransformITransformInterface* iface);                                 \
    G_DEFINE_FINAL_TYPE_WITH_CODE(TypeName, type_name, G_TYPE_OBJECT,                                                      \
                                  G_ADD_PRIVATE(TypeName)                                                                  \
                                      G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_TRANSFORM_TYPE_ISYNCHRONIZE, isynchronize_iface_init) \
                                          G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_TRANSFORM_TYPE_ITRANSFORM, itransform_iface_init))  \
    CORVANE_DEFINE_PRIVATE(TypeName, type_name)                                                                            \
    static void type_name##_finalize(GObject* obj) {                                                                       \
        corvane::priv_destroy(priv(G_TYPE_CHECK_INSTANCE_CAST(obj, type_name##_get_type(), TypeName)));                  \
        G_OBJECT_CLASS(type_name##_parent_class)->finalize(obj);                                                          \
    }                                                                                                                      \
    static void type_name##_class_init(TypeName##Class* klass) { G_OBJECT_CLASS(klass)->finalize = type_name##_finalize; } \
    static void type_name##_init(TypeName* self) { corvane::priv_construct(priv(self)); }

namespace corvane::brennic::transform {

// What every synchroniser keeps (its private struct derives from this): the options map it is built
// on (kept, so later keys are seen), the assistant's connections of the two sides and the progress
// of a run (kept).
struct SyncState {
    Ref<GeeHashMap> options;
    Ref<CorvaneBrennicContractsDatabaseIConnection> source, target;
    CorvaneBrennicContractsThreadProgress* progress = nullptr;
    // The script the user was shown (set_shown), as generate lists it; none: the run sends what it makes.
    std::optional<std::vector<std::string>> shown;
    // How generate lists the units: each in BEGIN; ... COMMIT; (the data synchroniser's script), or
    // one after another.
    bool listed_in_transactions = false;
    // Each statement of a unit changes exactly one row (the data synchroniser's): a statement that
    // changes none or more rolls its unit back, the target having changed since the comparison.
    bool one_row_each = false;

    SyncState() = default;
    SyncState(const SyncState&) = delete;
    SyncState& operator=(const SyncState&) = delete;
    ~SyncState();
    void set_progress(CorvaneBrennicContractsThreadProgress* given);
};

// The statements of a run as units, each run in one transaction, and a title for each.
using Units = std::vector<std::vector<std::string>>;
using UnitBuilder = std::function<bool(Units& units, std::vector<std::string>& titles, GError** error)>;

// The units as generate lists them (see SyncState::listed_in_transactions); empty units list nothing.
std::vector<std::string> listed(const Units& units, bool in_transactions);
// A GeeArrayList of the statements, for generate.
GeeArrayList* string_list(const std::vector<std::string>& statements);
// set_shown of both synchronisers.
void set_shown(SyncState& state, GeeArrayList* statements);

// handle's run: `build` writes the units (comparing first when it must), which run on a connection
// of the synchroniser's own to the target database ("OPTION|TARGET|DATABASE"). Blocking, for a
// worker thread; failures are reported only through the progress.
// A cancel of `cancellable` (may be NULL) closes that connection: the unit running is rolled back
// and no later unit runs.
void run_sync(SyncState& state, const UnitBuilder& build, GCancellable* cancellable = nullptr);

// The value of "OPTION|<side>|<field>" ("" when absent).
std::string side_option(GeeHashMap* options, const char* side, const char* field);

// A connection of the synchroniser's own to `database` on the profile of `given` (the assistant's
// connection of that side), so its reads and writes neither wait for nor disturb the windows'.
// Refused with an error when `given` is not set.
Ref<CorvaneBrennicContractsDatabaseIConnection> open_side(CorvaneBrennicContractsDatabaseIConnection* given, const std::string& database,
                                                          const char* side, GError** error);

// Runs units of statements on `connection`, each unit in one transaction, reporting into
// `progress` (may be NULL): the total is the number of statements, each unit that commits adds
// its statements to the processed count, a unit that fails adds them to the error count and
// offers its message; `titles[i]` names unit i in the messages. The record's finished flag is set
// at the end. Returns whether every unit committed.
// With `one_row_each`, a statement that changes no row or more than one rolls its unit back: the target
// changed since the comparison that wrote it.
bool run_units(CorvaneBrennicContractsDatabaseIConnection* connection, const std::vector<std::vector<std::string>>& units,
               const std::vector<std::string>& titles, CorvaneBrennicContractsThreadProgress* progress,
               GCancellable* cancellable = nullptr, bool one_row_each = false);

// Offers `message` and marks the run finished with one error (a run that could not start).
void fail_run(CorvaneBrennicContractsThreadProgress* progress, const char* message);

}  // namespace corvane::brennic::transform
