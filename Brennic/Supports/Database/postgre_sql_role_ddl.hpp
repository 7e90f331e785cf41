// CREATE ROLE for the role and user editors (C++ only, internal to libbrennic): the builder's
// build_role and build_user.
#pragma once

#include <glib.h>
#include "Brennic/Meta/meta_role.hpp"

namespace corvane::brennic::pg {

// CREATE ROLE with the attributes that differ from the server's defaults (LOGIN defaults to on for a
// user, off for a role), CONNECTION LIMIT (a whole number, else refused) and VALID UNTIL, then the
// comment. The password is never written here: the editor sets it as a verifier in a statement of
// its own. Memberships and privileges are the editor's too. A role without a name is refused.
gchar** create_role(CorvaneBrennicMetaModelMetaRole* role, bool user, GError** error);

}  // namespace corvane::brennic::pg
