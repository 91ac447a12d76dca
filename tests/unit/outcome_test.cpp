#include "platform/outcome.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

TEST(OutcomeTest, StoredCodesAndTheirPictures) {
    struct Case {
        int code;
        std::optional<Outcome> stored;
        std::optional<Outcome> gridIcon;
        Outcome tabIcon;
    };
    const Case cases[] = {
        {-1, Outcome::Failed, Outcome::Failed, Outcome::Failed},
        {0, Outcome::NeverRun, std::nullopt, Outcome::Failed},
        {1, Outcome::Success, Outcome::Success, Outcome::Success},
        {2, Outcome::Executing, Outcome::Executing, Outcome::Executing},
        {3, Outcome::NotReached, Outcome::NotReached, Outcome::NotReached},
        {4, Outcome::Exception, Outcome::Exception, Outcome::Exception},
        {5, std::nullopt, std::nullopt, Outcome::Failed},
        {-2, std::nullopt, std::nullopt, Outcome::Failed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoredOutcome(c.code), c.stored) << c.code;
        if (c.stored) {
            EXPECT_EQ(OutcomeCode(*c.stored), c.code);
            EXPECT_NE(std::string(OutcomeLabel(*c.stored)), "");
        }
        EXPECT_EQ(GridIconOutcome(c.code), c.gridIcon) << c.code;
        EXPECT_EQ(TabIconOutcome(c.code), c.tabIcon) << c.code;
        EXPECT_EQ(c.gridIcon.has_value() && OutcomeIconFile(*c.gridIcon) != nullptr,
                  c.gridIcon.has_value())
            << c.code;
    }
}
