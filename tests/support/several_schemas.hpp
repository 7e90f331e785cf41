// A database whose objects spread over four schemas with awkward names and refer to each other
// across them, for the tools that copy a whole database: a table and a function in one schema
// serve a view, a materialized view (with its index), a trigger and a foreign key in others; two
// tables share the name "item"; a procedure, serial and identity columns, comments.
#pragma once

namespace corvane::test {

inline constexpr const char* kSeveralSchemas =
    "CREATE SCHEMA \"Mixed Case\"; CREATE SCHEMA \"semi;colon\"; CREATE SCHEMA \"quote\"\"schema\";"
    "COMMENT ON SCHEMA \"Mixed Case\" IS 'where the orders are';"
    "CREATE TABLE public.customer (id serial PRIMARY KEY, \"Full Name\" text NOT NULL, note text);"
    "CREATE TABLE \"Mixed Case\".\"Order\" (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
    "  customer_id int NOT NULL REFERENCES public.customer (id) ON DELETE CASCADE, total numeric(10,2) CHECK (total >= 0), "
    "  placed timestamptz DEFAULT now());"
    "COMMENT ON TABLE \"Mixed Case\".\"Order\" IS 'one per purchase';"
    "CREATE INDEX \"Order by; customer\" ON \"Mixed Case\".\"Order\" (customer_id);"
    "CREATE TABLE \"semi;colon\".item (id serial PRIMARY KEY, \"Order\" int REFERENCES \"Mixed Case\".\"Order\" (id), label text UNIQUE);"
    "CREATE TABLE \"quote\"\"schema\".item (code text PRIMARY KEY, qty int NOT NULL DEFAULT 1);"
    "CREATE FUNCTION \"quote\"\"schema\".\"stamp; it\"() RETURNS trigger LANGUAGE plpgsql AS "
    "  $$BEGIN NEW.total := coalesce(NEW.total, 0); RETURN NEW; END$$;"
    "CREATE FUNCTION \"semi;colon\".upper_label() RETURNS trigger LANGUAGE plpgsql AS "
    "  $$BEGIN NEW.label := upper(NEW.label); RETURN NEW; END$$;"
    "CREATE PROCEDURE \"Mixed Case\".\"close Order\"(which int) LANGUAGE sql AS "
    "  $$ UPDATE \"Mixed Case\".\"Order\" SET total = 0 WHERE id = which $$;"
    "COMMENT ON PROCEDURE \"Mixed Case\".\"close Order\"(int) IS 'sets it to nothing';"
    "CREATE VIEW public.order_view AS SELECT o.id, c.\"Full Name\", o.total FROM \"Mixed Case\".\"Order\" o "
    "  JOIN public.customer c ON c.id = o.customer_id;"
    "INSERT INTO public.customer (\"Full Name\", note) VALUES ('Ada', 'it''s; \"q\"'), ('Grace', NULL), ('Alan', E'tab\\there');"
    "INSERT INTO \"Mixed Case\".\"Order\" (customer_id, total, placed) SELECT 1 + g % 3, g * 1.25, "
    "  '2024-01-01'::timestamptz + g * interval '1 hour' FROM generate_series(1, 30) g;"
    "INSERT INTO \"semi;colon\".item (\"Order\", label) SELECT g, 'label ' || g FROM generate_series(1, 12) g;"
    "INSERT INTO \"quote\"\"schema\".item (code, qty) VALUES ('a;b', 2), ('c\"d', 3), ('ü', 1);"
    "CREATE MATERIALIZED VIEW \"semi;colon\".\"totals; mv\" AS SELECT customer_id, sum(total) AS total FROM \"Mixed Case\".\"Order\" "
    "  GROUP BY customer_id;"
    "CREATE UNIQUE INDEX \"totals; mv by customer\" ON \"semi;colon\".\"totals; mv\" (customer_id);"
    "CREATE MATERIALIZED VIEW \"quote\"\"schema\".counted AS SELECT count(*) AS n FROM \"quote\"\"schema\".item;"
    "CREATE TRIGGER \"Order stamp\" BEFORE INSERT ON \"Mixed Case\".\"Order\" FOR EACH ROW EXECUTE FUNCTION \"quote\"\"schema\".\"stamp; it\"();"
    "CREATE TRIGGER upper_label BEFORE INSERT OR UPDATE ON \"semi;colon\".item FOR EACH ROW EXECUTE FUNCTION \"semi;colon\".upper_label();";

// Every object the tools choose there, as the transfer names them: kind, schema, name.
struct SchemaObject {
    const char* kind;
    const char* schema;
    const char* name;
};
inline constexpr SchemaObject kSeveralSchemasObjects[] = {
    {"table", "public", "customer"},
    {"table", "Mixed Case", "Order"},
    {"table", "semi;colon", "item"},
    {"table", "quote\"schema", "item"},
    {"view", "public", "order_view"},
    {"materialized", "semi;colon", "totals; mv"},
    {"materialized", "quote\"schema", "counted"},
    {"function", "quote\"schema", "stamp; it"},
    {"function", "semi;colon", "upper_label"},
    {"procedure", "Mixed Case", "close Order"},
};

}  // namespace corvane::test
