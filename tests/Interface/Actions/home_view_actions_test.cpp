/*
 * Checks the addresses behind the guide actions: the website query built from version, system and
 * locale, and the issue tracker picked from a list of language names.
 */
#include <gtest/gtest.h>
#include <string>

#include "Interface/Actions/home_view_actions.hpp"

TEST(GuideActions, WebsiteQueryCarriesVersionSystemAndLanguage) {
    struct Case { const char* locale; const char* language; };
    // The language is the locale name up to its first dot, so "de_DE.ISO-8859-1@euro" gives
    // "de_DE"; a null locale leaves the value empty.
    const Case cases[] = {{"zh_CN.UTF-8", "zh_CN"}, {"POSIX", "POSIX"}, {"de_DE.ISO-8859-1@euro", "de_DE"}, {nullptr, ""}};
    for (const Case& c : cases) {
        std::string url = corvane::guide::website_url("0.1.0.0", "debian", c.locale);
        EXPECT_NE(url.find("/?v=0.1.0.0&p=debian&l=" + std::string(c.language)), std::string::npos) << url;
        EXPECT_EQ(url.rfind("https://", 0), 0u);
    }
    // Values are escaped: nothing from outside adds query keys.
    std::string url = corvane::guide::website_url("1", "a&b=c", "x");
    EXPECT_NE(url.find("p=a%26b%3Dc&l=x"), std::string::npos) << url;
}

TEST(GuideActions, IssueTrackerByLanguage) {
    const char* german[] = {"de_DE", "de", "C", nullptr};
    // Both lists begin with "de_DE", so the addresses can differ only if the later entries count
    // too.
    const char* chinese[] = {"de_DE", "zh_TW", "C", nullptr};
    EXPECT_NE(corvane::guide::issue_url(german), corvane::guide::issue_url(chinese));
    EXPECT_EQ(corvane::guide::issue_url(german), corvane::guide::issue_url(nullptr));
}
