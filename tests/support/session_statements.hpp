// What one session of the test server sends, as the server's statement log holds it: the session of
// a connection of the program (an editor's) is made to log every statement, and its lines are read
// back from the log by the session's process id, so that statements of other sessions (the test's
// own "psql" session, other tests) never mix in.
#pragma once

#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/value_object.hpp"
#include "tests/support/pg_support.hpp"

namespace corvane::test {

class SessionStatements {
public:
    // From now on every statement `connection` runs is logged and kept.
    explicit SessionStatements(CorvaneBrennicContractsDatabaseIConnection* connection) : path_(pg_server().host + "/server.log") {
        Error error;
        auto set = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(connection, "SET log_statement = 'all'", nullptr,
                                                                                          error.out()));
        EXPECT_FALSE(error) << error->message;
        auto pid = adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(connection, "SELECT pg_backend_pid()", nullptr,
                                                                                          error.out()));
        EXPECT_TRUE(pid) << (error ? error->message : "");
        if (pid) pid_ = CString(corvane_providers_contracts_value_object_to_string(pid.get())).get();
        EXPECT_FALSE(pid_.empty());
        mark();
    }

    // Forgets what was sent so far.
    void mark() {
        std::ifstream in(path_, std::ios::binary | std::ios::ate);
        from_ = in ? std::streamoff(in.tellg()) : 0;
    }

    // Every statement the session ran since the mark, in order, as it was sent.
    std::vector<std::string> all() const {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(from_);
        const std::string tag = "[" + pid_ + "] LOG:  ";
        std::vector<std::string> out;
        bool in_statement = false;
        std::string line;
        while (std::getline(in, line)) {
            // A statement of several lines goes on in lines that begin with a tab.
            if (!line.empty() && line[0] == '\t') {
                if (in_statement) out.back() += "\n" + line.substr(1);
                continue;
            }
            in_statement = false;
            size_t at = line.find(tag);
            if (at == std::string::npos) continue;
            std::string rest = line.substr(at + tag.size());
            size_t text = std::string::npos;
            if (rest.rfind("statement: ", 0) == 0) text = 11;
            else if (rest.rfind("execute ", 0) == 0 && rest.find(": ") != std::string::npos) text = rest.find(": ") + 2;
            if (text == std::string::npos) continue;
            out.push_back(rest.substr(text));
            in_statement = true;
        }
        return out;
    }

    // The statements since the mark that do more than read: everything but queries, transaction
    // control included (a save that sends nothing sends no BEGIN either).
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const std::string& s : all())
            if (!is_read(s)) out.push_back(s);
        return out;
    }

    // Those of them that change something: without BEGIN, COMMIT and ROLLBACK.
    std::vector<std::string> changes() const {
        std::vector<std::string> out;
        for (const std::string& s : sent())
            if (!starts_with_word(s, {"BEGIN", "START", "COMMIT", "END", "ROLLBACK"})) out.push_back(s);
        return out;
    }

private:
    static bool starts_with_word(const std::string& statement, std::initializer_list<const char*> words) {
        size_t i = statement.find_first_not_of(" \t\n\r(");
        if (i == std::string::npos) return false;
        size_t j = i;
        while (j < statement.size() && g_ascii_isalpha(statement[j])) j++;
        std::string word = statement.substr(i, j - i);
        for (const char* w : words)
            if (g_ascii_strcasecmp(word.c_str(), w) == 0) return true;
        return false;
    }
    static bool is_read(const std::string& statement) {
        return starts_with_word(statement, {"SELECT", "WITH", "SHOW", "FETCH", "DECLARE", "CLOSE", "DEALLOCATE"});
    }

    std::string path_;
    std::string pid_;
    std::streamoff from_ = 0;
};

}  // namespace corvane::test
