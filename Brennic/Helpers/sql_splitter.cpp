#include "Brennic/Helpers/sql_splitter.hpp"

#include <string>
#include <vector>
#include "Common/private.hpp"

namespace {

enum class Mode { Normal, Quote, Identifier, Dollar, LineComment, BlockComment, Meta };

bool is_ident_start(unsigned char c) { return g_ascii_isalpha(c) || c == '_' || c >= 0x80; }
bool is_ident_char(unsigned char c) { return g_ascii_isalnum(c) || c == '_' || c == '$' || c >= 0x80; }
bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string lower(const std::string& s) {
    std::string out(s);
    for (auto& c : out) c = g_ascii_tolower(c);
    return out;
}

std::string trimmed(const std::string& s, size_t end) {
    size_t b = 0;
    while (b < end && is_space(s[b])) ++b;
    while (end > b && is_space(s[end - 1])) --end;
    return s.substr(b, end - b);
}

class Scanner {
public:
    void feed(const char* text, size_t length) { buf_.append(text, length); }

    // Scans on; true with `out` set when a statement is complete.
    bool next(bool at_end, std::string& out) {
        for (;;) {
            size_t cut;
            Step step = scan(at_end, cut);
            if (step == Step::Need) return false;
            bool content = content_;
            // A meta-command is given without the comments before it.
            std::string statement = meta_start_ == std::string::npos ? trimmed(buf_, cut) : trimmed(buf_.substr(meta_start_), cut - meta_start_);
            buf_.erase(0, step == Step::End ? buf_.size() : cut + 1);
            reset();
            if (content) {
                out = std::move(statement);
                return true;
            }
            if (step == Step::End) return false;
        }
    }

private:
    enum class Step { Need, Statement, End };

    void reset() {
        pos_ = 0;
        mode_ = Mode::Normal;
        content_ = false;
        words_.clear();
        word_count_ = 0;
        begin_depth_ = 0;
        paren_depth_ = 0;
        comment_depth_ = 0;
        meta_start_ = std::string::npos;
    }

    // A word outside quotes and comments: follows the BEGIN ... END bodies of SQL-standard routines.
    void word(const std::string& w) {
        std::string l = lower(w);
        if (l == "begin" || l == "case") {
            bool routine = words_.size() >= 2 && words_[0] == "create" &&
                           (words_[1] == "function" || words_[1] == "procedure" ||
                            (words_.size() >= 4 && words_[1] == "or" && words_[2] == "replace" &&
                             (words_[3] == "function" || words_[3] == "procedure")));
            if (routine) ++begin_depth_;
        } else if (l == "end") {
            if (begin_depth_ > 0) --begin_depth_;
        }
        if (word_count_++ < 4) words_.push_back(l);
    }

    // Moves pos_ forward; returns Statement with `cut` at the ending semicolon, End with `cut` at the
    // end of the text (at_end only), or Need when the text so far does not decide.
    Step scan(bool at_end, size_t& cut) {
        const size_t n = buf_.size();
        auto more = [&](size_t i) { return i < n; };
        while (pos_ < n) {
            unsigned char c = buf_[pos_];
            switch (mode_) {
            case Mode::Normal:
                // A ";" inside parentheses (a rule's "DO ALSO (…; …)") does not end the statement.
                if (c == ';' && begin_depth_ == 0 && paren_depth_ == 0) {
                    cut = pos_;
                    return Step::Statement;
                }
                if (is_space(c)) {
                    ++pos_;
                    continue;
                }
                // A backslash where a statement begins starts a psql meta-command ("\connect db"):
                // it runs to the end of its line, which ends it.
                if (c == '\\' && !content_) {
                    mode_ = Mode::Meta;
                    content_ = true;
                    meta_start_ = pos_;
                    continue;
                }
                if (c == '-' || c == '/') {
                    if (!more(pos_ + 1) && !at_end) return Step::Need;
                    char d = more(pos_ + 1) ? buf_[pos_ + 1] : '\0';
                    if (c == '-' && d == '-') {
                        mode_ = Mode::LineComment;
                        pos_ += 2;
                        continue;
                    }
                    if (c == '/' && d == '*') {
                        mode_ = Mode::BlockComment;
                        comment_depth_ = 1;
                        pos_ += 2;
                        continue;
                    }
                    content_ = true;
                    ++pos_;
                    continue;
                }
                content_ = true;
                if (c == '\'') {
                    mode_ = Mode::Quote;
                    backslash_ = false;
                    ++pos_;
                    continue;
                }
                if (c == '"') {
                    mode_ = Mode::Identifier;
                    ++pos_;
                    continue;
                }
                if (c == '$' && (pos_ == 0 || !is_ident_char(buf_[pos_ - 1]))) {
                    size_t j = pos_ + 1;
                    if (more(j) && is_ident_start(buf_[j]))
                        while (more(j) && is_ident_char(buf_[j]) && buf_[j] != '$') ++j;
                    if (!more(j)) {
                        if (!at_end) return Step::Need;
                        pos_ = n;
                        continue;
                    }
                    if (buf_[j] == '$') {
                        tag_ = buf_.substr(pos_, j - pos_ + 1);
                        mode_ = Mode::Dollar;
                        pos_ = j + 1;
                        continue;
                    }
                    ++pos_;  // a parameter ($1) or a stray '$'
                    continue;
                }
                if (is_ident_start(c) && (pos_ == 0 || !is_ident_char(buf_[pos_ - 1]))) {
                    size_t j = pos_;
                    while (more(j) && is_ident_char(buf_[j])) ++j;
                    if (!more(j) && !at_end) return Step::Need;
                    std::string w = buf_.substr(pos_, j - pos_);
                    if ((w == "E" || w == "e") && more(j) && buf_[j] == '\'') {
                        mode_ = Mode::Quote;
                        backslash_ = true;
                        pos_ = j + 1;
                        continue;
                    }
                    word(w);
                    pos_ = j;
                    continue;
                }
                if (c == '(') ++paren_depth_;
                else if (c == ')' && paren_depth_ > 0) --paren_depth_;
                ++pos_;
                continue;
            case Mode::Quote:
            case Mode::Identifier: {
                char quote = mode_ == Mode::Quote ? '\'' : '"';
                if (mode_ == Mode::Quote && backslash_ && c == '\\') {
                    if (!more(pos_ + 1) && !at_end) return Step::Need;
                    pos_ += 2;
                    continue;
                }
                if (c == quote) {
                    if (!more(pos_ + 1) && !at_end) return Step::Need;
                    if (more(pos_ + 1) && buf_[pos_ + 1] == quote) {
                        pos_ += 2;
                        continue;
                    }
                    mode_ = Mode::Normal;
                }
                ++pos_;
                continue;
            }
            case Mode::Dollar: {
                size_t close = buf_.find(tag_, pos_);
                if (close == std::string::npos) {
                    // Keep the last few bytes: they may begin the closing tag.
                    size_t keep = tag_.size() - 1;
                    pos_ = n > pos_ + keep ? n - keep : pos_;
                    if (!at_end) return Step::Need;
                    pos_ = n;
                    continue;
                }
                pos_ = close + tag_.size();
                mode_ = Mode::Normal;
                continue;
            }
            case Mode::Meta: {
                size_t nl = buf_.find('\n', pos_);
                if (nl == std::string::npos) {
                    pos_ = n;
                    continue;
                }
                cut = nl;
                return Step::Statement;
            }
            case Mode::LineComment: {
                size_t nl = buf_.find('\n', pos_);
                if (nl == std::string::npos) {
                    pos_ = n;
                    continue;
                }
                pos_ = nl + 1;
                mode_ = Mode::Normal;
                continue;
            }
            case Mode::BlockComment:
                if (c == '/' || c == '*') {
                    if (!more(pos_ + 1) && !at_end) return Step::Need;
                    char d = more(pos_ + 1) ? buf_[pos_ + 1] : '\0';
                    if (c == '/' && d == '*') {
                        ++comment_depth_;
                        pos_ += 2;
                        continue;
                    }
                    if (c == '*' && d == '/') {
                        pos_ += 2;
                        if (--comment_depth_ == 0) mode_ = Mode::Normal;
                        continue;
                    }
                }
                ++pos_;
                continue;
            }
        }
        if (!at_end) return Step::Need;
        cut = n;
        return Step::End;
    }

    std::string buf_;
    size_t pos_ = 0;
    Mode mode_ = Mode::Normal;
    bool backslash_ = false;
    bool content_ = false;
    std::string tag_;
    std::vector<std::string> words_;
    int word_count_ = 0;
    int begin_depth_ = 0;
    int paren_depth_ = 0;
    int comment_depth_ = 0;
    size_t meta_start_ = std::string::npos;
};

}  // namespace

struct _CorvaneBrennicHelpersSqlSplitter {
    GObject parent_instance;
};

struct CorvaneBrennicHelpersSqlSplitterPrivate {
    Scanner scanner;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneBrennicHelpersSqlSplitter, corvane_brennic_helpers_sql_splitter, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneBrennicHelpersSqlSplitter, corvane_brennic_helpers_sql_splitter)

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_BRENNIC_HELPERS_SQL_SPLITTER(obj)));
    G_OBJECT_CLASS(corvane_brennic_helpers_sql_splitter_parent_class)->finalize(obj);
}

static void corvane_brennic_helpers_sql_splitter_class_init(CorvaneBrennicHelpersSqlSplitterClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_brennic_helpers_sql_splitter_init(CorvaneBrennicHelpersSqlSplitter* self) {
    corvane::priv_construct(priv(self));
}

CorvaneBrennicHelpersSqlSplitter* corvane_brennic_helpers_sql_splitter_new(void) {
    return CORVANE_BRENNIC_HELPERS_SQL_SPLITTER(g_object_new(CORVANE_BRENNIC_HELPERS_TYPE_SQL_SPLITTER, nullptr));
}

void corvane_brennic_helpers_sql_splitter_feed(CorvaneBrennicHelpersSqlSplitter* self, const gchar* text,
                                               gssize length) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(text != NULL || length == 0);
    if (!text) return;
    priv(self)->scanner.feed(text, length < 0 ? strlen(text) : size_t(length));
}

gchar* corvane_brennic_helpers_sql_splitter_next(CorvaneBrennicHelpersSqlSplitter* self, gboolean at_end) {
    g_return_val_if_fail(self != NULL, nullptr);
    std::string statement;
    return priv(self)->scanner.next(at_end, statement) ? g_strdup(statement.c_str()) : nullptr;
}

gchar** corvane_brennic_helpers_sql_splitter_split(const gchar* script, gint* count) {
    g_return_val_if_fail(script != NULL, nullptr);
    Scanner scanner;
    scanner.feed(script, strlen(script));
    GPtrArray* out = g_ptr_array_new();
    std::string statement;
    while (scanner.next(true, statement)) g_ptr_array_add(out, g_strdup(statement.c_str()));
    if (count) *count = gint(out->len);
    g_ptr_array_add(out, nullptr);
    return reinterpret_cast<gchar**>(g_ptr_array_free(out, FALSE));
}
