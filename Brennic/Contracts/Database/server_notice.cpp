/*
 * Holds one server message as an object whose three strings are set in the constructor function
 * and only read afterwards. GObject manages the memory, while init and finalize run the C++
 * construction and destruction of the private part. The getters lend pointers into those strings,
 * so a caller who needs a text beyond the life of the notice must copy it.
 */
#include "Brennic/Contracts/Database/server_notice.hpp"

#include <string>
#include "Common/private.hpp"

struct _CorvaneBrennicContractsDatabaseServerNotice {
    GObject parent_instance;
};

// These are C++ objects, but GObject supplies only zeroed memory and runs no constructors, hence
// the explicit calls in init and finalize.
struct CorvaneBrennicContractsDatabaseServerNoticePrivate {
    std::string severity, shown, text;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneBrennicContractsDatabaseServerNotice, corvane_brennic_contracts_database_server_notice, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneBrennicContractsDatabaseServerNotice, corvane_brennic_contracts_database_server_notice)

static void server_notice_finalize(GObject* object) {
    // The strings must go before chaining up, since the instance memory is released once finalize
    // is done.
    corvane::priv_destroy(priv(CORVANE_BRENNIC_CONTRACTS_DATABASE_SERVER_NOTICE(object)));
    G_OBJECT_CLASS(corvane_brennic_contracts_database_server_notice_parent_class)->finalize(object);
}

static void corvane_brennic_contracts_database_server_notice_class_init(CorvaneBrennicContractsDatabaseServerNoticeClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = server_notice_finalize;
}

static void corvane_brennic_contracts_database_server_notice_init(CorvaneBrennicContractsDatabaseServerNotice* self) {
    // Runs inside g_object_new, so the strings exist before the constructor function assigns to
    // them.
    corvane::priv_construct(priv(self));
}

CorvaneBrennicContractsDatabaseServerNotice* corvane_brennic_contracts_database_server_notice_new(const gchar* severity, const gchar* shown,
                                                                                                 const gchar* text) {
    auto* self = CORVANE_BRENNIC_CONTRACTS_DATABASE_SERVER_NOTICE(g_object_new(CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_SERVER_NOTICE, nullptr));
    auto* p = priv(self);
    p->severity = severity ? severity : "";
    // Depends on severity being assigned just above. With severity "WARNING" and shown NULL or "",
    // shown becomes "WARNING"; if both are NULL, both end up empty.
    p->shown = shown && *shown ? shown : p->severity;
    p->text = text ? text : "";
    return self;
}

const gchar* corvane_brennic_contracts_database_server_notice_get_severity(CorvaneBrennicContractsDatabaseServerNotice* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_SERVER_NOTICE(self), "");
    return priv(self)->severity.c_str();
}

const gchar* corvane_brennic_contracts_database_server_notice_get_shown(CorvaneBrennicContractsDatabaseServerNotice* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_SERVER_NOTICE(self), "");
    return priv(self)->shown.c_str();
}

const gchar* corvane_brennic_contracts_database_server_notice_get_text(CorvaneBrennicContractsDatabaseServerNotice* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_SERVER_NOTICE(self), "");
    return priv(self)->text.c_str();
}

gboolean corvane_brennic_contracts_database_server_notice_is_warning(CorvaneBrennicContractsDatabaseServerNotice* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_SERVER_NOTICE(self), FALSE);
    // Compares the protocol word exactly and ignores shown, which may be worded differently:
    // "WARNING" matches, "warning" and "NOTICE" do not.
    return priv(self)->severity == "WARNING";
}
