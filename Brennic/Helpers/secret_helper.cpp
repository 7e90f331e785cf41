#include "Brennic/Helpers/secret_helper.hpp"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view MASK = "********";

std::mutex secrets_lock;
std::vector<std::pair<std::string, int>> secrets;  // longest first

bool is_word(char c) { return g_ascii_isalnum(c) || c == '_' || c == '$'; }
bool is_key_char(char c) { return g_ascii_isalnum(c) || c == '_' || c == '-'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = g_ascii_tolower(c);
    return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool secret_key(std::string_view token) {
    std::string l = lower(token);
    return ends_with(l, "password") || ends_with(l, "passwd") || l == "pwd";
}

// End (one past the closing quote) of a quoted run starting at `i`; a doubled quote stays inside,
// and with `backslash` a backslash escapes the next character. Unterminated: the end of the text.
size_t quoted_end(std::string_view s, size_t i, char quote, bool backslash) {
    size_t j = i + 1;
    while (j < s.size()) {
        char c = s[j];
        if (backslash && c == '\\') { j += 2; continue; }
        if (c == quote) {
            if (j + 1 < s.size() && s[j + 1] == quote) { j += 2; continue; }
            return j + 1;
        }
        ++j;
    }
    return s.size();
}

// A dollar-quote tag ("$$" or "$name$") at `i`, or empty.
std::string_view dollar_tag(std::string_view s, size_t i) {
    if (i >= s.size() || s[i] != '$') return {};
    size_t j = i + 1;
    if (j < s.size() && s[j] != '$') {
        if (!(g_ascii_isalpha(s[j]) || s[j] == '_' || static_cast<unsigned char>(s[j]) >= 0x80)) return {};
        while (j < s.size() && (g_ascii_isalnum(s[j]) || s[j] == '_' || static_cast<unsigned char>(s[j]) >= 0x80)) ++j;
    }
    if (j >= s.size() || s[j] != '$') return {};
    return s.substr(i, j - i + 1);
}

// End of an SQL literal starting at `i`, or `i` when none starts there.
size_t sql_literal_end(std::string_view s, size_t i) {
    if (i >= s.size()) return i;
    char c = s[i];
    if (c == '\'') return quoted_end(s, i, '\'', false);
    if (c == '"') return quoted_end(s, i, '"', false);
    if ((c == 'E' || c == 'e') && i + 1 < s.size() && s[i + 1] == '\'') return quoted_end(s, i + 1, '\'', true);
    if ((c == 'U' || c == 'u') && i + 2 < s.size() && s[i + 1] == '&' && s[i + 2] == '\'')
        return quoted_end(s, i + 2, '\'', false);
    if (c == '$') {
        auto tag = dollar_tag(s, i);
        if (tag.empty()) return i;
        size_t close = s.find(tag, i + tag.size());
        return close == std::string_view::npos ? s.size() : close + tag.size();
    }
    return i;
}

// End of a key=value value starting at `i` (quoted or up to a separator).
size_t value_end(std::string_view s, size_t i) {
    if (i >= s.size()) return i;
    if (s[i] == '\'' || s[i] == '"') return quoted_end(s, i, s[i], true);
    size_t j = i;
    while (j < s.size() && !is_blank(s[j]) && s[j] != ';' && s[j] != '&' && s[j] != ',' && s[j] != '}' && s[j] != ')')
        ++j;
    return j;
}

void append_masked_value(std::string& out, std::string_view s, size_t start, size_t end) {
    if (end <= start) return;
    char q = s[start];
    if (q == '\'' || q == '"') {
        out += q;
        out += MASK;
        out += q;
    } else {
        out += MASK;
    }
}

size_t skip_blanks(std::string_view s, size_t i) {
    while (i < s.size() && is_blank(s[i])) ++i;
    return i;
}

std::string mask_patterns(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        char c = s[i];
        // "key": value / 'key' = value
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < n && is_key_char(s[j])) ++j;
            if (j < n && j > i + 1 && s[j] == c && secret_key(s.substr(i + 1, j - i - 1))) {
                size_t k = skip_blanks(s, j + 1);
                if (k < n && (s[k] == ':' || s[k] == '=')) {
                    size_t v = skip_blanks(s, k + 1);
                    out.append(s.substr(i, v - i));
                    size_t e = value_end(s, v);
                    append_masked_value(out, s, v, e);
                    i = e;
                    continue;
                }
            }
            out += c;
            ++i;
            continue;
        }
        if ((g_ascii_isalpha(c) || c == '_') && (i == 0 || !is_key_char(s[i - 1]))) {
            size_t j = i;
            while (j < n && is_key_char(s[j])) ++j;
            std::string_view token = s.substr(i, j - i);
            if (secret_key(token)) {
                size_t k = skip_blanks(s, j);
                if (k < n && s[k] == '=') {
                    size_t v = skip_blanks(s, k + 1);
                    out.append(s.substr(i, v - i));
                    size_t e = value_end(s, v);
                    append_masked_value(out, s, v, e);
                    i = e;
                    continue;
                }
                if (lower(token) == "password" && (j == n || !is_word(s[j]))) {
                    size_t e = sql_literal_end(s, k);
                    if (e > k) {
                        out.append(s.substr(i, k - i));
                        out += '\'';
                        out += MASK;
                        out += '\'';
                        i = e;
                        continue;
                    }
                }
            }
            out.append(token);
            i = j;
            continue;
        }
        // scheme://user:password@host
        if (c == ':' && s.substr(i, 3) == "://") {
            size_t start = i + 3, j = start;
            while (j < n && s[j] != '@' && s[j] != '/' && s[j] != '?' && s[j] != '#' && !is_blank(s[j])) ++j;
            if (j < n && s[j] == '@') {
                size_t colon = s.substr(start, j - start).find(':');
                if (colon != std::string_view::npos) {
                    out.append(s.substr(i, 3 + colon + 1));
                    out += MASK;
                    i = j;
                    continue;
                }
            }
            out.append("://");
            i += 3;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

bool boundary_ok(const std::string& s, size_t at, size_t len) {
    bool before = at == 0 || !g_ascii_isalnum(s[at - 1]);
    bool after = at + len >= s.size() || !g_ascii_isalnum(s[at + len]);
    return before && after;
}

void mask_registered(std::string& s) {
    std::lock_guard lock(secrets_lock);
    for (auto& [secret, count] : secrets) {
        (void)count;
        size_t pos = 0;
        // Very short secrets are masked only where they stand as a word of their own, so that a
        // one-letter password does not blank out every such letter of the log.
        bool whole_word_only = g_utf8_strlen(secret.c_str(), -1) < 4;
        while ((pos = s.find(secret, pos)) != std::string::npos) {
            if (whole_word_only && !boundary_ok(s, pos, secret.size())) {
                pos += 1;
                continue;
            }
            s.replace(pos, secret.size(), MASK);
            pos += MASK.size();
        }
    }
}

}  // namespace

gchar* corvane_brennic_helpers_secret_helper_redact(const gchar* text) {
    if (!text) return nullptr;
    std::string out = mask_patterns(text);
    mask_registered(out);
    return g_strdup(out.c_str());
}

void corvane_brennic_helpers_secret_helper_protect(const gchar* secret) {
    if (!secret || !*secret) return;
    std::lock_guard lock(secrets_lock);
    for (auto& entry : secrets)
        if (entry.first == secret) { ++entry.second; return; }
    secrets.emplace_back(secret, 1);
    std::stable_sort(secrets.begin(), secrets.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

void corvane_brennic_helpers_secret_helper_unprotect(const gchar* secret) {
    if (!secret || !*secret) return;
    std::lock_guard lock(secrets_lock);
    for (auto it = secrets.begin(); it != secrets.end(); ++it) {
        if (it->first == secret) {
            if (--it->second <= 0) secrets.erase(it);
            return;
        }
    }
}
