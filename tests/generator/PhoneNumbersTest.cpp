/*
 * Checks the steps from a postal code to a written phone number: the region's area codes, the
 * first group built from an area code, and the three groups as text.
 */
#include "generator/PhoneNumbers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(PhoneNumbers, PostalCodeGivesTheRegionsAreaCodes)
{
    struct Case
    {
        int32_t postalCode;
        std::set<int32_t> areaCodes;
    };
    const Case cases[] = {
        {11000, {2}},      {19900, {2}},   {25231, {31, 32}}, {37001, {38}}, {30100, {37}}, {36001, {35}},
        {40001, {41, 47}}, {46001, {48}},  {50002, {49}},     {53002, {46}}, {58601, {56}}, {60200, {51, 53, 54}},
        {77900, {58}},     {76001, {57}},  {70200, {55, 59}}, {0, {2}},      {99999, {58}}, // beyond the used codes:
                                                                                            // the nearest used one
        {-5, {2}},         {123456, {58}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "postal code " << c.postalCode);
        const auto codes = AreaCodes(RegionOfPostalCode(c.postalCode));
        // Compared as sets, so neither the order of a region's area codes nor a repeated one
        // matters.
        EXPECT_EQ(std::set<int32_t>(codes.begin(), codes.end()), c.areaCodes);
    }
}

TEST(PhoneNumbers, FixedFirstGroupsBeginWithTheAreaCode)
{
    // The fill takes the digits the area code leaves free in a three-digit group: 2 leaves two, so
    // 2 * 100 + 99 = 299; 54 leaves one, so 54 * 10 + 9 = 549.
    EXPECT_EQ(FixedLineFillCount(2), 100);
    EXPECT_EQ(FixedLineFirstGroup(2, 0), 200);
    EXPECT_EQ(FixedLineFirstGroup(2, 99), 299);
    EXPECT_EQ(FixedLineFillCount(54), 10);
    EXPECT_EQ(FixedLineFirstGroup(54, 0), 540);
    EXPECT_EQ(FixedLineFirstGroup(54, 9), 549);
}

TEST(PhoneNumbers, AreNineDigitsInThreeZeroFilledGroups)
{
    // Old text in the string must be replaced, not added to.
    std::string number = "stale text";
    WritePhoneNumber(number, 601, 7, 45);
    EXPECT_EQ(number, "601 007 045");
    WritePhoneNumber(number, 210, 0, 999);
    EXPECT_EQ(number, "210 000 999");
}
