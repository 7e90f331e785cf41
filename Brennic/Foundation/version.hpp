#pragma once

#include <glib.h>

G_BEGIN_DECLS

// The version text of the core library.
const gchar* corvane_brennic_foundation_version(void);

G_END_DECLS
