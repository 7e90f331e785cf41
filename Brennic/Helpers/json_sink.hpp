// Where a writer puts JSON values: a JsonBuilder (the tree json-glib's API hands around) or JSON
// text written straight into a string (C++ only). Code that writes an object once through a sink
// serves both, member for member the same.
#pragma once

#include <json-glib/json-glib.h>

#include "Brennic/Helpers/json_text.hpp"

namespace corvane::brennic {

class JsonSink {
public:
    virtual ~JsonSink() = default;
    virtual void begin_object() = 0;
    virtual void end_object() = 0;
    virtual void begin_array() = 0;
    virtual void end_array() = 0;
    // The name of the member whose value comes next; it must live until that value is written.
    virtual void member(const char* name) = 0;
    virtual void string(const char* value) = 0;  // NULL is written as null
    virtual void integer(gint64 value) = 0;
    virtual void real(double value) = 0;
    virtual void boolean(bool value) = 0;
    virtual void null() = 0;
    // A json-glib tree written in place (taken over).
    virtual void take(JsonNode* node) = 0;
    // The text written into, or NULL when the values go into a builder (see builder()).
    virtual JsonText* text() { return nullptr; }
    virtual JsonBuilder* builder() { return nullptr; }
};

class JsonBuilderSink final : public JsonSink {
public:
    explicit JsonBuilderSink(JsonBuilder* builder) : b_(builder) {}
    void begin_object() override { json_builder_begin_object(b_); }
    void end_object() override { json_builder_end_object(b_); }
    void begin_array() override { json_builder_begin_array(b_); }
    void end_array() override { json_builder_end_array(b_); }
    void member(const char* name) override { json_builder_set_member_name(b_, name); }
    void string(const char* value) override {
        if (value) json_builder_add_string_value(b_, value);
        else json_builder_add_null_value(b_);
    }
    void integer(gint64 value) override { json_builder_add_int_value(b_, value); }
    void real(double value) override { json_builder_add_double_value(b_, value); }
    void boolean(bool value) override { json_builder_add_boolean_value(b_, value); }
    void null() override { json_builder_add_null_value(b_); }
    void take(JsonNode* node) override { json_builder_add_value(b_, node); }
    JsonBuilder* builder() override { return b_; }

private:
    JsonBuilder* b_;
};

class JsonTextSink final : public JsonSink {
public:
    explicit JsonTextSink(JsonText& text) : t_(text) {}
    void begin_object() override { t_.begin_object(); }
    void end_object() override { t_.end_object(); }
    void begin_array() override { t_.begin_array(); }
    void end_array() override { t_.end_array(); }
    void member(const char* name) override { t_.member(name); }
    void string(const char* value) override { t_.string(value); }
    void integer(gint64 value) override { t_.integer(value); }
    void real(double value) override { t_.real(value); }
    void boolean(bool value) override { t_.boolean(value); }
    void null() override { t_.null(); }
    void take(JsonNode* node) override {
        t_.node(node);
        json_node_unref(node);
    }
    JsonText* text() override { return &t_; }

private:
    JsonText& t_;
};

}  // namespace corvane::brennic
