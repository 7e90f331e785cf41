#pragma once

#include <glib.h>

G_BEGIN_DECLS

// Text-list helpers. Every list is an array with its count; a negative count reads the array up to
// its NULL entry. NULL entries are skipped. With `ignore_case`, texts compare case-insensitively
// (Unicode case folding).

// The index of the first entry equal to `key`, or -1.
gint corvane_brennic_helpers_string_helper_search_array(const gchar* const* keys, gint count, const gchar* key,
                                                        gboolean ignore_case);
// The index of the first entry that begins with `prefix`, or -1 (an empty prefix matches the first entry).
gint corvane_brennic_helpers_string_helper_search_array_prefix(const gchar* const* texts, gint count,
                                                               const gchar* prefix, gboolean ignore_case);
// Whether `text` contains one of the non-empty `words`.
gboolean corvane_brennic_helpers_string_helper_contains_array(const gchar* text, const gchar* const* words, gint count,
                                                              gboolean ignore_case);
// Whether `text` ends with one of the non-empty `suffixes`.
gboolean corvane_brennic_helpers_string_helper_suffix_with_array(const gchar* text, const gchar* const* suffixes,
                                                                 gint count, gboolean ignore_case);
// Compares two lists as sets: `both` gets the entries of `old_keys` also in `new_keys`, `removed` those
// only in `old_keys` (both in the order of `old_keys`), `added` those only in `new_keys` (in their order).
// Duplicates appear once. Each result is a new NULL-terminated array with its length; any out-argument
// may be NULL.
void corvane_brennic_helpers_string_helper_diff_array(const gchar* const* old_keys, gint old_count,
                                                      const gchar* const* new_keys, gint new_count, gchar*** both,
                                                      gint* both_count, gchar*** removed, gint* removed_count,
                                                      gchar*** added, gint* added_count);
// Title case: a letter or digit that follows neither a letter, a digit nor an apostrophe starts a
// word and is put in title case; every other letter is put in lower case. A new string.
gchar* corvane_brennic_helpers_string_helper_proper_case(const gchar* text);
// `text` (a message, the server's or another's) as the end of a sentence of ours that wraps it:
// without the white space at its end, and ending in one full stop, which is added only when it does
// not end in one already (nor in "!", "?" or "…"). The empty text stays empty. A new string.
gchar* corvane_brennic_helpers_string_helper_sentence(const gchar* text);

G_END_DECLS
