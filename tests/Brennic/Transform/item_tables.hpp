// Three tables of items owned by three roles of their own: the second and the third made LIKE the
// first INCLUDING ALL, so that all three draw their ids from the first one's sequence (owned by its
// id column, and by its owner). The roles are made for the test and dropped after it.
#pragma once

#include <glib.h>
#include <string>
#include <unistd.h>
#include "tests/support/pg_support.hpp"

namespace corvane::test {

struct ItemRoles {
    std::string a, b, c;
    ItemRoles() {
        const std::string tail = " " + std::to_string(getpid()) + " " + std::to_string(g_random_int());
        a = "r_a" + tail;
        b = "r_b" + tail;
        c = "r_c" + tail;
        run("CREATE ROLE " + q(a) + "; CREATE ROLE " + q(b) + "; CREATE ROLE " + q(c));
    }
    // Dropped once the databases holding their objects are gone.
    ~ItemRoles() { run("DROP ROLE IF EXISTS " + q(a) + "; DROP ROLE IF EXISTS " + q(b) + "; DROP ROLE IF EXISTS " + q(c)); }
    ItemRoles(const ItemRoles&) = delete;
    ItemRoles& operator=(const ItemRoles&) = delete;

    static std::string q(const std::string& name) { return "\"" + name + "\""; }
    // The three tables in `db`, with rows.
    void make_tables(ScratchDb& db) const {
        db.exec("CREATE TABLE a_items (id serial PRIMARY KEY, body text NOT NULL, price numeric(8,2) DEFAULT 0);"
                "CREATE TABLE b_items (LIKE a_items INCLUDING ALL); CREATE TABLE c_items (LIKE a_items INCLUDING ALL);"
                "ALTER TABLE a_items OWNER TO " + q(a) + "; ALTER TABLE b_items OWNER TO " + q(b) + "; ALTER TABLE c_items OWNER TO " + q(c) +
                ";INSERT INTO a_items (body, price) VALUES ('first', 1.5), ('second', NULL);"
                "INSERT INTO b_items (body) VALUES ('third'); INSERT INTO c_items (body, price) VALUES ('fourth', 4)");
    }
    // "table:owner" of every table and sequence of public, in order of their names.
    static std::string owners(ScratchDb& db) {
        return db.exec("SELECT string_agg(c.relname || ':' || pg_get_userbyid(c.relowner), ',' ORDER BY c.relname) FROM pg_class c "
                       "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'S', 'v', 'm')");
    }

private:
    static void run(const std::string& sql) {
        PGconn* c = pg_connect("postgres");
        pg_exec(c, sql);
        PQfinish(c);
    }
};

}  // namespace corvane::test
