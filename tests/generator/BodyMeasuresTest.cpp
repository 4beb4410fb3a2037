/*
 * Checks the reference height and weight for an age and sex, and the measures worked out from them
 * for a given deviation. BodyReferenceFor supplies the reference, BodyHeight turns it into a
 * height, and BodyWeight takes that height as well, so the height has to be worked out first.
 */
#include "generator/BodyMeasures.h"

#include <gtest/gtest.h>

TEST(BodyMeasures, ChildrenGrowAndAdultsDifferBySex)
{
    for (char sex : {'M', 'Z'}) {
        SCOPED_TRACE(sex);
        for (int32_t age = 1; age <= 17; ++age) {
            SCOPED_TRACE(age);
            // The comparison is strict, so two neighbouring ages with equal values fail too.
            EXPECT_GT(BodyReferenceFor(age, sex).Height, BodyReferenceFor(age - 1, sex).Height);
            EXPECT_GT(BodyReferenceFor(age, sex).Weight, BodyReferenceFor(age - 1, sex).Weight);
        }
    }
    for (int32_t age : {18, 30, 50, 65, 110}) {
        SCOPED_TRACE(age);
        // The man's lead must exceed 8 cm and 10 kg at each of these ages, not merely exist.
        EXPECT_GT(BodyReferenceFor(age, 'M').Height, BodyReferenceFor(age, 'Z').Height + 8);
        EXPECT_GT(BodyReferenceFor(age, 'M').Weight, BodyReferenceFor(age, 'Z').Weight + 10);
    }
    // A two-year-old is about 90 cm and 13 kg, nowhere near the designed rules' default 80 … 100 kg.
    EXPECT_NEAR(BodyReferenceFor(2, 'M').Height, 93, 3);
    EXPECT_NEAR(BodyReferenceFor(2, 'Z').Weight, 13, 1.5);
}

// Whatever the deviation, within 80 … 210 cm and 20 … 150 kg, the outermost values the window's fields hold.
TEST(BodyMeasures, StayWithinTheWindowsOuterLimits)
{
    for (int32_t age = 0; age <= 110; ++age) {
        for (char sex : {'M', 'Z'}) {
            for (double deviation : {-10.0, -3.5, 0.0, 3.5, 10.0}) {
                SCOPED_TRACE(testing::Message() << age << " " << sex << " " << deviation);
                const BodyReference reference = BodyReferenceFor(age, sex);
                const int32_t height = BodyHeight(reference, deviation);
                const int32_t weight = BodyWeight(reference, height, deviation);
                EXPECT_GE(height, 80);
                EXPECT_LE(height, 210);
                EXPECT_GE(weight, 20);
                EXPECT_LE(weight, 150);
            }
        }
    }
    const BodyReference man = BodyReferenceFor(40, 'M');
    // A deviation of 10 takes a man of 40 to both upper limits.
    EXPECT_EQ(BodyHeight(man, 10), 210);
    EXPECT_EQ(BodyWeight(man, 210, 10), 150);
    EXPECT_EQ(BodyWeight(man, 180, -10), 20);
    // At age 0 the lower limits already decide the result without any deviation.
    const BodyReference baby = BodyReferenceFor(0, 'Z');
    EXPECT_EQ(BodyHeight(baby, 0), 80);
    EXPECT_EQ(BodyWeight(baby, 80, 0), 20);
}
