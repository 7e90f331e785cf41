// The run hosts of the executor, the dump tool and the transform output page: instances of
// reference-counted fundamental types whose last reference releases what they hold, and whose GValue
// table holds a reference and complains as GLib does.
#include <gtest/gtest.h>
#include <gobject/gvaluecollector.h>
#include <cstdarg>
#include <string>

#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Tools/dumper.hpp"
#include "Interface/Tools/executor.hpp"
#include "Interface/Shell/thread_run_host.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Checks ownership by reading reference counts directly: refs_of views a host through the common
// head and reads its count atomically, because a worker thread may be changing it. Hosts supplies
// the constructor arguments and builds either kind of host; the caller owns the one reference a
// new host starts with and gives it back with that type's own unref. The tests go from plain ref
// and unref, through storage in a GValue, to a worker that shares the host, and assert the count
// after the steps that should move it or leave it alone.
int refs_of(gpointer host) { return g_atomic_int_get(&static_cast<CorvaneInterfaceThreadRunHostHead*>(host)->ref_count); }

// What GLib's G_VALUE_LCOPY and G_VALUE_COLLECT_INIT do with the value table: the complaint, or NULL.
gchar* lcopy(const GValue* value, guint flags, ...) {
    va_list args;
    va_start(args, flags);
    gchar* complaint = nullptr;
    // The macro takes its location from a va_list, hence the variadic wrapper. A complaint is a
    // newly allocated string that the caller owns.
    G_VALUE_LCOPY(value, args, flags, &complaint);
    va_end(args);
    return complaint;
}
gchar* collect(GValue* value, GType type, ...) {
    va_list args;
    va_start(args, type);
    gchar* complaint = nullptr;
    // The macro sets the value's type itself, so the value must come in zero-filled, and it
    // carries the type even after a refusal.
    G_VALUE_COLLECT_INIT(value, type, args, 0, &complaint);
    va_end(args);
    return complaint;
}

struct Hosts {
    CorvaneBrennicContractsThreadProgress* progress = corvane_brennic_contracts_thread_progress_new();
    Ref<CorvaneProvidersContractsServer> profile = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    Ref<CorvaneBrennicContractsDatabaseIConnection> connection =
        adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new()));
    Ref<GeeArrayList> objects = adopt(gee_array_list_new(G_TYPE_OBJECT, reinterpret_cast<GBoxedCopyFunc>(g_object_ref), g_object_unref, nullptr,
                                                         nullptr, nullptr));
    TempDir dir;
    // Creating a GFile only names a path and does no I/O, so no script is written here; the worker
    // test relies on that.
    Ref<GFile> file = adopt(g_file_new_for_path(dir.file("script.sql").c_str()));

    // The progress is a plain pointer, not a Ref, so its reference is dropped by hand. Holding it
    // until here keeps progress->ref_count readable after a host is gone.
    ~Hosts() { corvane_brennic_contracts_thread_progress_unref(progress); }
    CorvaneInterfaceExecutorThreadRunHost* executor() {
        return corvane_interface_executor_thread_run_host_construct(CORVANE_INTERFACE_TYPE_EXECUTOR_THREAD_RUN_HOST, progress, profile.get(), "db",
                                                                    file.get(), "UTF-8", TRUE);
    }
    CorvaneInterfaceDumperThreadRunHost* dumper() {
        return corvane_interface_dumper_thread_run_host_construct(CORVANE_INTERFACE_TYPE_DUMPER_THREAD_RUN_HOST, progress, connection.get(),
                                                                  objects.get(), "PostgreSQL", file.get(), "TABLE");
    }
};

TEST(RunHost, TheLastReferenceReleasesWhatTheHostHolds) {
    Hosts h;
    GFile* file = h.file.get();
    // GObject sets this variable to NULL when the file is disposed of, so it can be checked later
    // without holding a reference.
    g_object_add_weak_pointer(G_OBJECT(file), reinterpret_cast<gpointer*>(&file));
    auto* host = h.dumper();
    ASSERT_TRUE(host);
    EXPECT_TRUE(G_TYPE_IS_FUNDAMENTAL(CORVANE_INTERFACE_TYPE_DUMPER_THREAD_RUN_HOST));
    EXPECT_FALSE(g_type_is_a(CORVANE_INTERFACE_TYPE_DUMPER_THREAD_RUN_HOST, G_TYPE_OBJECT));
    EXPECT_STREQ(g_type_name(G_TYPE_FROM_INSTANCE(host)), "CorvaneInterfaceDumperThreadRunHost");
    EXPECT_EQ(refs_of(host), 1);
    // One reference is the fixture's and one the host's.
    EXPECT_EQ(h.progress->ref_count, 2);
    EXPECT_EQ(corvane_interface_dumper_thread_run_host_ref(host), host);
    EXPECT_EQ(refs_of(host), 2);
    corvane_interface_dumper_thread_run_host_unref(host);
    EXPECT_EQ(refs_of(host), 1);
    EXPECT_EQ(h.progress->ref_count, 2);
    corvane_interface_dumper_thread_run_host_unref(host);
    // The drop from 2 to 1 shows that the host released its share; from here on the host must not
    // be touched.
    EXPECT_EQ(h.progress->ref_count, 1);
    // The host went first, so this is the last expected reference; one leaked by the host would
    // keep the weak pointer set.
    h.file = {};
    EXPECT_EQ(file, nullptr) << "the host let its file go";
}

TEST(RunHost, AValueHoldsAReferenceAndComplainsAsGLibDoes) {
    Hosts h;
    auto* host = h.dumper();
    GValue value = G_VALUE_INIT;
    g_value_init(&value, CORVANE_INTERFACE_TYPE_DUMPER_THREAD_RUN_HOST);
    EXPECT_EQ(g_value_peek_pointer(&value), nullptr);
    // The value takes its own reference beside the test's, so the count goes 1 to 2; the copy
    // below makes it 3, and unsetting the copy brings it back to 2.
    g_value_set_instance(&value, host);
    EXPECT_EQ(g_value_peek_pointer(&value), host);
    EXPECT_EQ(refs_of(host), 2);
    GValue copy = G_VALUE_INIT;
    g_value_init(&copy, CORVANE_INTERFACE_TYPE_DUMPER_THREAD_RUN_HOST);
    g_value_copy(&value, &copy);
    EXPECT_EQ(refs_of(host), 3);
    g_value_unset(&copy);
    EXPECT_EQ(refs_of(host), 2);

    // lcopy: a reference of the caller's own, or none with "no copy"; a NULL location is refused.
    gpointer out = nullptr;
    EXPECT_EQ(lcopy(&value, 0, &out), nullptr);
    EXPECT_EQ(out, host);
    EXPECT_EQ(refs_of(host), 3);
    corvane_interface_dumper_thread_run_host_unref(static_cast<CorvaneInterfaceDumperThreadRunHost*>(out));
    out = nullptr;
    // The pointer is only borrowed here: the count stays at 2 and out must not be unreferenced.
    EXPECT_EQ(lcopy(&value, G_VALUE_NOCOPY_CONTENTS, &out), nullptr);
    EXPECT_EQ(out, host);
    EXPECT_EQ(refs_of(host), 2);
    CString refused(lcopy(&value, 0, nullptr));
    EXPECT_STREQ(refused.get(), "value location for `CorvaneInterfaceDumperThreadRunHost' passed as NULL");
    g_value_unset(&value);
    EXPECT_EQ(refs_of(host), 1);

    // collect: NULL is a value; another kind of host and an unclassed pointer are refused.
    GValue collected = G_VALUE_INIT;
    EXPECT_EQ(collect(&collected, CORVANE_INTERFACE_TYPE_DUMPER_THREAD_RUN_HOST, nullptr), nullptr);
    EXPECT_EQ(g_value_peek_pointer(&collected), nullptr);
    g_value_unset(&collected);
    auto* other = h.executor();
    CString wrong(collect(&collected, CORVANE_INTERFACE_TYPE_DUMPER_THREAD_RUN_HOST, other));
    EXPECT_STREQ(wrong.get(), "invalid object type `CorvaneInterfaceExecutorThreadRunHost' for value type `CorvaneInterfaceDumperThreadRunHost'");
    // A refused collect must not leave a reference behind.
    EXPECT_EQ(refs_of(other), 1);
    g_value_unset(&collected);
    // A zero-filled head has no class pointer, so the collect must refuse it before looking up a
    // type name.
    CorvaneInterfaceThreadRunHostHead unclassed{};
    CString bare(collect(&collected, CORVANE_INTERFACE_TYPE_DUMPER_THREAD_RUN_HOST, &unclassed));
    EXPECT_STREQ(bare.get(), "invalid unclassed object pointer for value type `CorvaneInterfaceDumperThreadRunHost'");
    g_value_unset(&collected);
    EXPECT_EQ(collect(&collected, CORVANE_INTERFACE_TYPE_DUMPER_THREAD_RUN_HOST, host), nullptr);
    EXPECT_EQ(refs_of(host), 2);
    g_value_unset(&collected);
    corvane_interface_executor_thread_run_host_unref(other);
    corvane_interface_dumper_thread_run_host_unref(host);
}

TEST(RunHost, TheWorkerHoldsAReferenceUntilItEnds) {
    Hosts h;
    auto* host = h.executor();  // its script file does not exist: the worker ends at once
    corvane_interface_executor_thread_run_host_run(host);
    EXPECT_TRUE(static_cast<CorvaneInterfaceThreadRunHostHead*>(static_cast<gpointer>(host))->thread);
    // The test's own reference keeps the host valid while it polls; a count of 1 means the worker
    // has dropped its own.
    EXPECT_TRUE(spin_until([&] { return refs_of(host) == 1; }, 20000));
    // The progress is shared with the worker, so its fields are read under its lock.
    corvane_brennic_contracts_thread_progress_lock(h.progress);
    EXPECT_TRUE(h.progress->finished);
    corvane_brennic_contracts_thread_progress_unlock(h.progress);
    corvane_interface_executor_thread_run_host_unref(host);
}

}  // namespace
