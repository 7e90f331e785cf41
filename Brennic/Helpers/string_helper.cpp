/*
 * Searches, compares and reshapes text for C callers, with C++ strings inside and GLib memory at
 * the boundary. The four lookups share one walk, find_index, and differ in the test they hand it;
 * fold first brings both sides of a comparison to the same form. The set comparison copies its
 * lists with collect and hands its results back through give and to_strv. No state is kept between
 * calls, and returned strings and arrays belong to the caller, who frees them with GLib.
 */
#include "Brennic/Helpers/string_helper.hpp"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

std::vector<std::string> collect(const gchar* const* items, gint count) {
    std::vector<std::string> out;
    if (!items) return out;
    // A negative count stops at the first NULL and a count of 0 reads nothing; with a positive
    // count the array must really hold that many entries.
    for (gint i = 0; count < 0 ? items[i] != nullptr : i < count; ++i)
        out.emplace_back(items[i] ? items[i] : "");
    return out;
}

// Entry pointers with their original indices (NULL entries keep their index but are skipped).
template <typename F> gint find_index(const gchar* const* items, gint count, F&& match) {
    if (!items) return -1;
    // The result is a position in the caller's array: for NULL, "a", "b" with count 3, a match on
    // "b" returns 2, not 1.
    for (gint i = 0; count < 0 ? items[i] != nullptr : i < count; ++i)
        if (items[i] && match(items[i])) return i;
    return -1;
}

// Both sides of a comparison must pass through here with the same flag, since folding can change
// the length as well as the letters: "Straße" becomes "strasse".
std::string fold(const char* s, gboolean ignore_case) {
    if (!ignore_case) return s;
    gchar* f = g_utf8_casefold(s, -1);
    std::string out(f);
    g_free(f);
    return out;
}

gchar** to_strv(const std::vector<std::string>& items, gint* count) {
    // The extra zeroed slot is the NULL terminator, so an empty list still gives an array, holding
    // just that NULL. g_strfreev releases the array and its strings together.
    gchar** out = g_new0(gchar*, items.size() + 1);
    for (size_t i = 0; i < items.size(); ++i) out[i] = g_strdup(items[i].c_str());
    if (count) *count = gint(items.size());
    return out;
}

// A caller may ask for the length alone; then no array is allocated.
void give(gchar*** slot, gint* count, const std::vector<std::string>& items) {
    if (slot) {
        *slot = to_strv(items, count);
    } else if (count) {
        *count = gint(items.size());
    }
}

}  // namespace

gint corvane_brennic_helpers_string_helper_search_array(const gchar* const* keys, gint count, const gchar* key,
                                                        gboolean ignore_case) {
    g_return_val_if_fail(key != NULL, -1);
    std::string k = fold(key, ignore_case);
    return find_index(keys, count, [&](const char* s) { return fold(s, ignore_case) == k; });
}

gint corvane_brennic_helpers_string_helper_search_array_prefix(const gchar* const* texts, gint count,
                                                               const gchar* prefix, gboolean ignore_case) {
    g_return_val_if_fail(prefix != NULL, -1);
    std::string p = fold(prefix, ignore_case);
    return find_index(texts, count, [&](const char* s) { return std::string_view(fold(s, ignore_case)).starts_with(p); });
}

gboolean corvane_brennic_helpers_string_helper_contains_array(const gchar* text, const gchar* const* words, gint count,
                                                              gboolean ignore_case) {
    g_return_val_if_fail(text != NULL, FALSE);
    std::string t = fold(text, ignore_case);
    return find_index(words, count, [&](const char* w) {
               // An empty word is found at position 0 of any text, so without the test on *w one
               // empty entry would make every text match.
               return *w && t.find(fold(w, ignore_case)) != std::string::npos;
           }) >= 0;
}

gboolean corvane_brennic_helpers_string_helper_suffix_with_array(const gchar* text, const gchar* const* suffixes,
                                                                 gint count, gboolean ignore_case) {
    g_return_val_if_fail(text != NULL, FALSE);
    std::string t = fold(text, ignore_case);
    return find_index(suffixes, count, [&](const char* s) {
               // Every text ends with the empty string, hence the same test for empty entries
               // here.
               return *s && std::string_view(t).ends_with(fold(s, ignore_case));
           }) >= 0;
}

void corvane_brennic_helpers_string_helper_diff_array(const gchar* const* old_keys, gint old_count,
                                                      const gchar* const* new_keys, gint new_count, gchar*** both,
                                                      gint* both_count, gchar*** removed, gint* removed_count,
                                                      gchar*** added, gint* added_count) {
    auto olds = collect(old_keys, old_count);
    auto news = collect(new_keys, new_count);
    std::unordered_set<std::string> old_set(olds.begin(), olds.end()), new_set(news.begin(), news.end());
    // Shared by both loops: it drops duplicates and also lets the second loop pass over keys met
    // in the first. Old a, b, a with new b, c, c gives both = b, removed = a, added = c.
    std::unordered_set<std::string> seen;
    std::vector<std::string> in_both, only_old, only_new;
    for (auto& k : olds) {
        if (!seen.insert(k).second) continue;
        (new_set.count(k) ? in_both : only_old).push_back(k);
    }
    for (auto& k : news) {
        if (!seen.insert(k).second) continue;
        if (!old_set.count(k)) only_new.push_back(k);
    }
    give(both, both_count, in_both);
    give(removed, removed_count, only_old);
    give(added, added_count, only_new);
}

gchar* corvane_brennic_helpers_string_helper_proper_case(const gchar* text) {
    g_return_val_if_fail(text != NULL, nullptr);
    GString* out = g_string_sized_new(strlen(text));
    bool in_word = false;
    const gchar* p = text;
    while (*p) {
        gunichar c = g_utf8_get_char_validated(p, -1);
        // These two values mark an invalid and an incomplete sequence. Moving on by a single byte
        // lets decoding resume at the next valid character.
        if (c == gunichar(-1) || c == gunichar(-2)) {  // not UTF-8: copy the byte as it is
            g_string_append_c(out, *p++);
            in_word = false;
            continue;
        }
        if (g_unichar_isalnum(c)) {
            // Digits count as part of a word, so "2ND" becomes "2nd".
            g_string_append_unichar(out, in_word ? g_unichar_tolower(c) : g_unichar_totitle(c));
            in_word = true;
        } else {
            g_string_append_unichar(out, c);
            // An apostrophe, straight or U+2019, continues a word but cannot begin one: "DON'T"
            // becomes "Don't", while "'tis" becomes "'Tis".
            in_word = in_word && (c == '\'' || c == 0x2019);
        }
        p = g_utf8_next_char(p);
    }
    return g_string_free(out, FALSE);
}

gchar* corvane_brennic_helpers_string_helper_sentence(const gchar* text) {
    std::string out = text ? text : "";
    while (!out.empty() && g_ascii_isspace(out.back())) out.pop_back();
    if (out.empty()) return g_strdup("");
    // Tested after trimming, so "Done. " becomes "Done." without a second stop, and "Failed" plus
    // a line break becomes "Failed.".
    const bool ended = g_str_has_suffix(out.c_str(), ".") || g_str_has_suffix(out.c_str(), "!") || g_str_has_suffix(out.c_str(), "?") ||
                       g_str_has_suffix(out.c_str(), "…");
    if (!ended) out += '.';
    return g_strdup(out.c_str());
}
