// Strings copied out of a document stay while anything made from it holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brennic/Helpers/shared_strings.hpp"

using corvane::brennic::SharedStrings;

TEST(SharedStrings, CopiesLiveWhileAnyHolderDoes) {
    SharedStrings* strings = SharedStrings::create();
    std::vector<std::string> texts;
    std::vector<const char*> copies;
    for (int i = 0; i < 3000; i++) {
        // Short names, and now and then one longer than a block.
        std::string text = i % 500 == 7 ? std::string(size_t(20000 + i), char('a' + i % 26)) : "column_" + std::to_string(i);
        copies.push_back(strings->copy(text.data(), text.size()));
        texts.push_back(std::move(text));
    }
    copies.push_back(strings->copy("", 0));
    texts.emplace_back();
    SharedStrings* holder = strings->ref();
    strings->unref();  // the maker lets go; the holder keeps them
    for (size_t i = 0; i < texts.size(); i++) ASSERT_STREQ(copies[i], texts[i].c_str()) << i;
    holder->unref();
}
