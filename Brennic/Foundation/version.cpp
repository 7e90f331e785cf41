/*
 * Returns the version as a static string, which callers must not free.
 */
#include "Brennic/Foundation/version.hpp"

const gchar* corvane_brennic_foundation_version(void) { return "0.1.0"; }
