#include "generator/GenSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The window and the command line both build on this table: a default outside its limits would be pulled back by
// the spin field at once, and a setting fed twice or not at all would lose a field.
TEST(SettingFields, EachSettingOnceWithItsDefaultWithinItsLimits)
{
    std::set<std::string_view> names;
    std::set<std::string_view> spinFields;
    TGenSettings marked{};
    for (const auto& f : SettingFields) {
        SCOPED_TRACE(f.Name);
        EXPECT_LE(f.Minimum, f.Default);
        EXPECT_LE(f.Default, f.Maximum);
        EXPECT_GT(f.Increment, 0);
        EXPECT_TRUE(names.insert(f.Name).second);
        EXPECT_TRUE(spinFields.insert(f.SpinField).second);
        EXPECT_EQ(marked.*f.Setting, 0) << "setting fed twice";
        marked.*f.Setting = 1;
    }
    for (int i = 1; i <= 13; ++i)
        EXPECT_EQ(spinFields.count("RxSpinEdit" + std::to_string(i)), 1u) << "RxSpinEdit" << i;
    const TGenSettings defaults = DefaultSettings();
    for (const auto& f : SettingFields)
        EXPECT_EQ(defaults.*f.Setting, f.Default) << f.Name;
}
