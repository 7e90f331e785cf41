#include "Brennic/Helpers/secret_helper.hpp"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Brennic/Supports/Database/sql_lexer.hpp"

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

// Whether the word PASSWORD (any case, not part of a longer name) stands in `s`.
bool names_password(std::string_view s) {
    constexpr std::string_view kWord = "password";
    for (size_t i = 0; i + kWord.size() <= s.size(); i++) {
        if (g_ascii_strncasecmp(s.data() + i, kWord.data(), kWord.size()) != 0) continue;
        const bool before = i == 0 || !is_word(s[i - 1]);
        const bool after = i + kWord.size() == s.size() || !is_word(s[i + kWord.size()]);
        if (before && after) return true;
    }
    return false;
}

// Literals that texts in texts (a function body holding an EXECUTE of a string) are followed into.
constexpr int kNestingFollowed = 4;

std::string mask_sql(std::string_view text, int depth);

// A literal that itself names PASSWORD: a format string, the text of an EXECUTE, a DO body. A plain
// '' string or a dollar body is masked inside as SQL text of its own; any other kind of string is
// masked whole.
std::string mask_inside(std::string_view literal, int depth) {
    if (literal.size() >= 2 && literal.front() == '\'') {
        const bool closed = literal.back() == '\'';
        std::string inner;
        std::string_view body = literal.substr(1, literal.size() - (closed ? 2 : 1));
        for (size_t i = 0; i < body.size(); i++) {
            inner += body[i];
            if (body[i] == '\'' && i + 1 < body.size() && body[i + 1] == '\'') i++;
        }
        std::string out = "'";
        for (char c : mask_sql(inner, depth + 1)) {
            out += c;
            if (c == '\'') out += '\'';
        }
        if (closed) out += '\'';
        return out;
    }
    if (!literal.empty() && literal.front() == '$') {
        const size_t tag_end = literal.find('$', 1);
        if (tag_end != std::string_view::npos) {
            std::string_view tag = literal.substr(0, tag_end + 1);
            const bool closed = literal.size() >= 2 * tag.size() && literal.substr(literal.size() - tag.size()) == tag;
            std::string_view body = literal.substr(tag.size(), literal.size() - tag.size() - (closed ? tag.size() : 0));
            return std::string(tag) + mask_sql(body, depth + 1) + (closed ? std::string(tag) : std::string());
        }
    }
    return "'" + std::string(MASK) + "'";
}

// SQL text with its password literals masked, statement by statement. Sure: the first literal after
// the word PASSWORD, whatever blanks, line breaks and comments stand between. Unsure: a statement
// that names PASSWORD inside a literal or a comment (format('... PASSWORD %L', ...), an EXECUTE of a
// string, a DO body, a note) has every literal masked, and the literal naming it masked inside.
std::string mask_sql(std::string_view text, int depth) {
    using corvane::brennic::sql::TokenKind;
    const auto tokens = corvane::brennic::sql::tokenize(text);
    auto is_literal = [](TokenKind kind) { return kind == TokenKind::String || kind == TokenKind::Dollar; };
    auto is_comment = [](TokenKind kind) { return kind == TokenKind::LineComment || kind == TokenKind::BlockComment; };
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (start < tokens.size()) {
        // One statement: up to its semicolon.
        size_t end = start;
        while (end < tokens.size() && !(tokens[end].kind == TokenKind::Punct && tokens[end].text == ";")) end++;
        bool unsure = false;
        for (size_t k = start; k < end && !unsure; k++)
            unsure = (is_literal(tokens[k].kind) || is_comment(tokens[k].kind)) && names_password(tokens[k].text);
        bool pending = false;
        for (size_t k = start; k < end; k++) {
            const auto& token = tokens[k];
            if (token.kind == TokenKind::Space || is_comment(token.kind)) {
                out += token.text;
                continue;
            }
            if (is_literal(token.kind)) {
                if (!pending && names_password(token.text) && depth < kNestingFollowed) {
                    out += mask_inside(token.text, depth);
                } else if (pending || unsure) {
                    out += '\'';
                    out += MASK;
                    out += '\'';
                } else {
                    out += token.text;
                }
                pending = false;
                continue;
            }
            pending = token.kind == TokenKind::Word && g_ascii_strcasecmp(std::string(token.text).c_str(), "password") == 0;
            out += token.text;
        }
        if (end < tokens.size()) out += tokens[end].text;  // the semicolon
        start = end + 1;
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
    // Only text that names PASSWORD is read as SQL: the lexer would take the apostrophe of prose for
    // a string, which does no harm here, but costs time on every log line.
    std::string out = mask_patterns(names_password(text) ? mask_sql(text, 0) : std::string(text));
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
