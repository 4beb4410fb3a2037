/*
 * Keeps a run's settings as plain integers and describes each in one constexpr row, so that code
 * can walk them in a loop. A row reaches its value through a member pointer, in whichever
 * TGenSettings is at hand; DefaultSettings fills a new one that way. The limits are only stated
 * here: storing a value checks nothing.
 */
#pragma once
// The thirteen numbers that shape a run, and the one table of their spin fields, defaults and limits.

#include "work/Encoding.h"

#include <array>
#include <cstdint>
#include <string_view>

// A bare TGenSettings holds zeros, not the defaults, and a PersonCount of 0 is below its row's
// minimum.
struct TGenSettings
{
    int32_t PersonCount = 0;
    // In tenths: the designed rules make a man where Random(10) is below it, so 0 gives none and
    // 10 only men.
    int32_t MaleShare = 0;
    int32_t AgeFrom = 0;
    // May be AgeFrom − 1, which the designed rules take as everyone AgeFrom; a wider inversion is
    // swapped.
    int32_t AgeTo = 0;
    int32_t PostalPoolSize = 0;
    int32_t StreetPoolSize = 0;
    int32_t CentreCount = 0;
    int32_t PlantCount = 0;
    int32_t CompanyCount = 0;
    int32_t HeightFrom = 0;
    int32_t HeightTo = 0;
    int32_t WeightFrom = 0;
    int32_t WeightTo = 0;
};

struct SettingField
{
    int32_t TGenSettings::*Setting;
    std::string_view Name;      // the setting's name, "PersonCount"
    std::string_view SpinField; // the window's spin field, "RxSpinEdit1"
    std::string_view Label;     // the caption beside the field, code page 1250
    // Not unique: the From and To rows of a pair share option and label, so a search for "--age"
    // must expect two rows.
    std::string_view CliOption; // the command line's option that sets it
    int32_t Default;
    // Limits bind one field, not a pair: HeightFrom 180 with HeightTo 100 passes both.
    int32_t Minimum;
    int32_t Maximum;
    int32_t Increment;
};

namespace settings_text {
// The rows' Label views point into these constants, which therefore need static storage.
inline constexpr auto Persons = cp1250::Literal<"Počet osob:">();
inline constexpr auto Share = cp1250::Literal<"Poměr:">();
inline constexpr auto Age = cp1250::Literal<"Věk od do:">();
inline constexpr auto Postal = cp1250::Literal<"Počet PSČ:">();
inline constexpr auto Streets = cp1250::Literal<"Počet ulic:">();
inline constexpr auto Centres = cp1250::Literal<"Počet středisek:">();
inline constexpr auto Plants = cp1250::Literal<"Počet závodů:">();
inline constexpr auto Companies = cp1250::Literal<"Počet podniků:">();
inline constexpr auto Height = cp1250::Literal<"Výška od do:">();
inline constexpr auto Weight = cp1250::Literal<"Hmotnost od do:">();
} // namespace settings_text

// In the order in which the window takes its snapshot at start-up.
inline constexpr std::array<SettingField, 13> SettingFields = {{
    {&TGenSettings::PersonCount, "PersonCount", "RxSpinEdit1", settings_text::Persons, "--count", 100, 1, 65530, 10},
    {&TGenSettings::MaleShare, "MaleShare", "RxSpinEdit2", settings_text::Share, "--male-share", 5, 0, 10, 1},
    {&TGenSettings::AgeFrom, "AgeFrom", "RxSpinEdit7", settings_text::Age, "--age", 1, 1, 99, 1},
    {&TGenSettings::AgeTo, "AgeTo", "RxSpinEdit8", settings_text::Age, "--age", 70, 0, 110, 1},
    {&TGenSettings::PostalPoolSize, "PostalPoolSize", "RxSpinEdit3", settings_text::Postal, "--postal-pool", 1, 1,
     10000, 1},
    {&TGenSettings::CentreCount, "CentreCount", "RxSpinEdit4", settings_text::Centres, "--centres", 0, 0, 100, 1},
    {&TGenSettings::PlantCount, "PlantCount", "RxSpinEdit5", settings_text::Plants, "--plants", 0, 0, 50, 1},
    {&TGenSettings::CompanyCount, "CompanyCount", "RxSpinEdit6", settings_text::Companies, "--companies", 0, 0, 10, 1},
    {&TGenSettings::StreetPoolSize, "StreetPoolSize", "RxSpinEdit9", settings_text::Streets, "--street-pool", 1, 1,
     10000, 1},
    {&TGenSettings::HeightFrom, "HeightFrom", "RxSpinEdit11", settings_text::Height, "--height", 80, 80, 180, 1},
    {&TGenSettings::HeightTo, "HeightTo", "RxSpinEdit10", settings_text::Height, "--height", 180, 100, 210, 1},
    {&TGenSettings::WeightFrom, "WeightFrom", "RxSpinEdit12", settings_text::Weight, "--weight", 80, 20, 80, 1},
    {&TGenSettings::WeightTo, "WeightTo", "RxSpinEdit13", settings_text::Weight, "--weight", 100, 20, 150, 1},
}};

// Every setting at its default.
constexpr TGenSettings DefaultSettings()
{
    TGenSettings s;
    // A setting without a row would stay 0.
    for (const auto& f : SettingFields)
        s.*f.Setting = f.Default;
    return s;
}
