// The SQL of the role and user makers (C++ only, internal to libquillet): one implementation that
// RoleActionsPostgreSQL and UserActionsPostgreSQL share. Every statement comes without its ";"
// (a statement list); names are quoted identifiers, texts are literals, a password is a verifier.
#pragma once

#include <glib.h>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Brennic/Meta/meta_role.hpp"

namespace corvane::ui::roles {

using Statements = std::vector<std::string>;
using Role = CorvaneBrennicMetaModelMetaRole;

// The ACL letters and the privileges they stand for, in the order the makers write them.
struct AclLetter { const char* letter; const char* privilege; };
extern const AclLetter kPrivilegeSimple[12];

// The role's own statements: for a role not yet loaded (empty old name) the builder's CREATE ROLE
// (`user`: CREATE for a user), otherwise RENAME (first), ALTER ROLE … WITH only the flags, the
// connection limit and the expiry that changed, and the comment when it changed (a cleared one is
// NULL). A new password (non-empty, differing from the old, and the role logs in) follows as
// ALTER ROLE … PASSWORD with the verifier made over `connection`; with `masked` it is shown as
// '********' and nothing is computed. False with the error when the edit cannot be written.
bool info_statements(CorvaneBrennicContractsDatabaseIConnection* connection, Role* old_role, Role* new_role, bool user, bool masked,
                     Statements& out, GError** error);

// GRANT and REVOKE of memberships between the two relation maps (keys "group=member", values the
// admin option); the old keys follow a rename. A kept membership whose admin option changed gets
// GRANT … WITH ADMIN OPTION or REVOKE ADMIN OPTION FOR.
bool relation_statements(Role* old_role, Role* new_role, Statements& out, GError** error);

// GRANT and REVOKE of object privileges between the two privilege maps: removed keys are revoked,
// added ones granted, kept ones updated (an emptied one revoked).
bool privilege_statements(Role* old_role, Role* new_role, Statements& out, GError** error);

// The three privilege makers for one object ("TYPE=title") and a privilege list
// ("PRIV=true|false,…"). False with the error for an unknown object type or privilege, or a title
// that cannot name its object.
bool grant_privileges(const std::string& role, const std::string& type_with_name, const std::string& privileges, Statements& out,
                      GError** error);
bool revoke_privileges(const std::string& role, const std::string& type_with_name, const std::string& privileges, Statements& out,
                       GError** error);
bool update_privileges(const std::string& role, const std::string& type_with_name, const std::string& privileges_old,
                       const std::string& privileges_new, Statements& out, GError** error);

// The privilege list of `role` in an ACL text ("{alice=r*w/postgres,…}"), in the page's format:
// "SELECT=true,UPDATE=false" in the order of the ACL letters; "" when the ACL has no entry for it.
std::string extract_and_translate_privilege(const std::string& acl, const std::string& role);

// Statements as one script, each followed by ";" and a line end (a new string).
gchar* join(const Statements& list);
gchar** to_strv(const Statements& list);

}  // namespace corvane::ui::roles
