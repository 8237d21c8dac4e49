// The cross-promotion choice without a scene: reading the document, leaving out this app and the one
// shown last, the weighted draw, and what a hostile document can and cannot do.
#include "results/App2App.h"
#include "base/BuildSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Joins the strings with no escaping, so an argument must hold neither quotes nor backslashes. The
// weight is a long long so that a case can write one that no 32-bit integer holds.
std::string app(const std::string& icon, const std::string& play, long long percent, const std::string& badge = "")
{
    return R"({"icon_image":")" + icon + R"(","app_store":"1","google_play":")" + play +
           R"(","app_title":"t","app_desc":"d","badge_title":")" + badge + R"(","percent":)" + std::to_string(percent) +
           "}";
}

// Puts a comma only before the second and later entries, so an empty list gives an empty app_info
// array and the document stays valid JSON.
std::string document(const std::vector<std::string>& apps, int enable = 1)
{
    std::string list;
    for (const std::string& a : apps)
        list += (list.empty() ? "" : ",") + a;
    return R"({"enable":)" + std::to_string(enable) +
           R"(,"update_start":"s","update_end":"e","app_icon_domain":"https://maker.example/icons/",)"
           R"("app_icon_ext":".png","app_info":[)" +
           list + "]}";
}

// What a card shows for a document: the icon of the app drawn with `r`, or "" for the maker's button.
std::string shown(const std::string& text, const std::string& shownLast, uint32_t r)
{
    App2App::Document doc = App2App::parse(text);
    if (!doc.enable) return "";
    // Removal shortens the list in place and has to come before the draw: the apps left out then
    // take no share of the weights, and the drawn index counts within the shortened list.
    App2App::removeOwnAndShownLast(doc.items, BuildSettings::kAppPackageId, shownLast);
    const auto pick = App2App::draw(doc.items, r);
    return pick ? doc.items[*pick].iconImage : "";
}

// The name becomes part of the gtest name, so it must be unique and hold only letters, digits and
// underscores.
struct DocumentCase {
    const char* name;
    std::string text;
    std::string shownLast;
    uint32_t r;
    std::string expected; // the icon shown; "" for the maker's button
};

class App2AppDocuments : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(App2AppDocuments, ShowTheAppTheRulesChooseOrTheMakersButton)
{
    const DocumentCase& c = GetParam();
    EXPECT_EQ(shown(c.text, c.shownLast, c.r), c.expected);
}

const std::string kOwn = BuildSettings::kAppPackageId;

// With a of weight 10 shown last and b weighing 0, a is removed and nothing is left to draw, hence
// "". With weights -1000 and 5 and r = 3, the negative one takes no share and b is drawn. In the
// huge case a and b together weigh 4294967294, one less than r, so the draw passes both and lands
// on c; a sum kept in 32 bits would wrap and break that. The nested case opens 100000 arrays,
// which must end as an empty document and not exhaust the stack.
INSTANTIATE_TEST_SUITE_P(
    Cases, App2AppDocuments,
    ::testing::Values(
        DocumentCase{"only_this_app", document({app("self", kOwn, 100)}), "", 5, ""},
        DocumentCase{"the_other_was_shown_last_and_the_rest_weighs_nothing",
                     document({app("a", "com.maker.a", 10), app("b", "com.maker.b", 0)}), "a", 5, ""},
        DocumentCase{"the_one_app_shown_last_gives_way_to_the_maker", document({app("a", "com.maker.a", 10)}), "a", 5,
                     ""},
        DocumentCase{"after_the_maker_the_app_comes_back", document({app("a", "com.maker.a", 10)}), "", 5, "a"},
        DocumentCase{"disabled", document({app("a", "com.maker.a", 10)}, 0), "", 5, ""},
        DocumentCase{"not_json", "<html>oops</html>", "", 5, ""},
        DocumentCase{"json_but_not_an_object", "[1,2,3]", "", 5, ""},
        DocumentCase{"empty_app_info", document({}), "", 5, ""},
        DocumentCase{"negative_weights_count_as_nothing",
                     document({app("neg", "com.maker.n", -1000), app("b", "com.maker.b", 5)}), "", 3, "b"},
        DocumentCase{"only_negative_weights", document({app("neg", "com.maker.n", -5)}), "", 3, ""},
        DocumentCase{"huge_weights_do_not_overflow",
                     document({app("a", "com.maker.a", 2147483647), app("b", "com.maker.b", 2147483647),
                               app("c", "com.maker.c", 99999999999999)}),
                     "", 4294967295u, "c"},
        DocumentCase{"members_of_the_wrong_type_read_as_empty",
                     R"({"enable":"yes","app_info":[{"icon_image":5,"percent":"10"}]})", "", 1, ""},
        DocumentCase{"deeply_nested", std::string(100000, '[') + std::string(100000, ']'), "", 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A first share of 31 and not 30 fits a bound that includes the weight: r from 0 to 30 falls to
// the first app, 31 to 99 to the second.
TEST(App2AppDraw, WeightsThirtyAndSeventyChooseTheFirstForThirtyOneOfAHundredValues)
{
    const App2App::Document doc = App2App::parse(document({app("a", "com.maker.a", 30), app("b", "com.maker.b", 70)}));
    int first = 0;
    // The weights add up to 100, so this range meets each possible remainder once. An empty draw
    // does not equal index 0 and would lower the count.
    for (uint32_t r = 0; r < 100; ++r)
        first += App2App::draw(doc.items, r) == size_t(0) ? 1 : 0;
    EXPECT_EQ(first, 31);
}

// The empty second object still becomes an item, with weight 0. No app_icon_ext is given, so the
// address is just the domain followed by x.
TEST(App2AppDocument, ReadsEveryMemberAndMissingOnesAsEmpty)
{
    const App2App::Document doc = App2App::parse(
        R"({"enable":1,"app_icon_domain":"http://m.example/","app_info":[{"icon_image":"x","percent":7,"badge_title":"N"},{}]})");
    ASSERT_TRUE(doc.enable);
    ASSERT_EQ(doc.items.size(), 2u);
    EXPECT_EQ(doc.items[0].iconImage, "x");
    EXPECT_EQ(doc.items[0].percent, 7);
    EXPECT_EQ(doc.items[0].badgeTitle, "N");
    EXPECT_EQ(doc.items[0].googlePlay, "");
    EXPECT_EQ(doc.items[1].percent, 0);
    EXPECT_EQ(doc.updateStart, "");
    EXPECT_EQ(App2App::iconUrl(doc, doc.items[0]), "http://m.example/x");
}

TEST(App2AppSafety, OnlyWebIconsAndPackageNamesGetThrough)
{
    App2App::Document doc;
    // The icon name is filled in, so an empty address can only come from the domain.
    const App2AppItems item{"icon", "", "com.maker.a", "", "", "", 1};
    for (const auto& [domain, ok] : std::vector<std::pair<std::string, bool>>{{"https://m.example/", true},
                                                                              {"http://m.example/", true},
                                                                              {"file:///etc/", false},
                                                                              {"ftp://m.example/", false},
                                                                              {"", false},
                                                                              {"javascript:", false}}) {
        doc.iconDomain = domain;
        EXPECT_EQ(!App2App::iconUrl(doc, item).empty(), ok) << domain;
    }
    // Accepted names start with a letter and hold letters of both cases, digits, underscores and
    // dots. Refused are the empty text, a leading digit, path parts, a space, a whole store
    // address and 256 letters in a row.
    for (const auto& [id, ok] : std::vector<std::pair<std::string, bool>>{{"com.maker.app_2", true},
                                                                          {"jp.co.maker.Game", true},
                                                                          {"", false},
                                                                          {"1com.maker", false},
                                                                          {"com.maker/../../x", false},
                                                                          {"com.maker app", false},
                                                                          {"market://details?id=x", false},
                                                                          {std::string(256, 'a'), false}}) {
        EXPECT_EQ(App2App::isPackageName(id), ok) << id;
    }
}

TEST(App2AppSafety, LoggedTextIsCutShort)
{
    const std::string huge(100000, 'x');
    EXPECT_LT(App2App::forLog(huge).size(), App2App::kMaxLoggedBytes + 40);
    EXPECT_EQ(App2App::forLog("short"), "short");
}

TEST(App2AppBadge, OneByteIsDrawnLarger)
{
    EXPECT_EQ(App2App::badgeFontSize("N"), 36);
    EXPECT_EQ(App2App::badgeFontSize("NEW"), 24);
}

TEST(App2AppCache, FreshForFourHoursAfterAFetch)
{
    // Floats of this size lie 128 apart. A time between two of them would be rounded by up to 64
    // seconds when stored, which would blur the one-second steps around the limit below.
    const int fetched = 1798027136; // a multiple of 128, held exactly by the stored float
    struct Case {
        int now;
        float stored;
        bool fresh;
    };
    // Four hours are 14400 seconds, and the limit itself is already stale: an age of 14399 is
    // fresh, 14400 is not.
    const Case cases[] = {
        {fetched, float(fetched), true},
        {fetched + 14399, float(fetched), true},
        {fetched + 14400, float(fetched), false},
        {fetched + 14401, float(fetched), false},
        {fetched, 0.0f, false},  // never fetched
        {fetched, -5.0f, false}, // a damaged stored time
        {fetched, 1e30f, false}, // one out of any range
    };
    for (const Case& c : cases)
        EXPECT_EQ(App2App::isCacheFresh(c.now, c.stored), c.fresh) << c.now - fetched << " after, stored " << c.stored;
}

} // namespace
