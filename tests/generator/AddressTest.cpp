/*
 * Checks how names become mail and web addresses, and how code page 1250 text is lowercased and
 * stripped of Czech diacritics. Expected values are written in UTF-8, while Generator is given
 * code page bytes, so the two helpers convert on the way in and out. Tables of examples fix the
 * results for chosen texts, and sweeps over byte values then limit what else may change. The tests
 * share no state and can run in any order.
 */
#include "generator/Generator.h"
#include "work/Encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// In UTF-8 "Š" takes two bytes, in the code page one (8A), so a literal with diacritics must pass
// through here before Generator sees it.
std::string Cp(std::string_view utf8)
{
    return cp1250::FromUtf8(utf8);
}

// The way back, so that results compare with the UTF-8 tables and a mismatch prints readably.
std::string Utf8(std::string_view text)
{
    return cp1250::ToUtf8(text);
}

} // namespace

TEST(ContactAddresses, AreLowercasedFoldedAndSurnameFirst)
{
    struct Case
    {
        std::string_view surname;
        std::string_view firstName;
        std::string_view mail;
        std::string_view web;
    };
    // Letters outside the Czech set are lowercased but not folded: "Ł" becomes "ł". Spaces are
    // kept, and with both names empty the separators still stand, a dot for mail and a hyphen for
    // web.
    const Case cases[] = {
        {"Dvořáková", "Jitka", "dvorakova.jitka@example.com", "www.dvorakova-jitka.cz"},
        {"Šťastný", "Ľuboš", "stastny.lubos@example.com", "www.stastny-lubos.cz"},
        {"Müller", "Ondřej", "müller.ondrej@example.com", "www.müller-ondrej.cz"}, // ü is no Czech letter
        {"Nová Horáková", "Jitka", "nova horakova.jitka@example.com", "www.nova horakova-jitka.cz"},
        {"ŘEŽUCHA", "ŤÁŇA", "rezucha.tana@example.com", "www.rezucha-tana.cz"},
        {" Kříž ", "Łukasz", " kriz .łukasz@example.com", "www. kriz -łukasz.cz"},
        {"", "", ".@example.com", "www.-.cz"},
    };
    for (const auto& c : cases) {
        // A failed EXPECT does not stop the loop, so the trace tells which row it came from.
        SCOPED_TRACE(testing::Message() << "'" << c.surname << "', '" << c.firstName << "'");
        EXPECT_EQ(Utf8(Generator::MakeMailAddress(Cp(c.surname), Cp(c.firstName))), c.mail);
        EXPECT_EQ(Utf8(Generator::MakeWebAddress(Cp(c.surname), Cp(c.firstName))), c.web);
    }
}

TEST(ContactAddresses, ValidProfileGivesPlainAsciiOnly)
{
    struct Case
    {
        std::string_view surname;
        std::string_view firstName;
        std::string_view mail;
        std::string_view web;
    };
    // Here every letter is reduced to a–z, with "ß" giving two, and spaces, hyphens, apostrophes,
    // digits and dots are dropped. A name left empty takes its separator with it, and when both
    // are empty "anonym" stands in.
    const Case cases[] = {
        {"Dvořáková", "Jitka", "dvorakova.jitka@example.com", "www.dvorakova-jitka.cz"},
        {"Fügner", "Jan", "fugner.jan@example.com", "www.fugner-jan.cz"},
        {"Straße", "Jörg", "strasse.jorg@example.com", "www.strasse-jorg.cz"},
        {"Małecká", "Łucja", "malecka.lucja@example.com", "www.malecka-lucja.cz"},
        {"ÄÔÖÜĹŔŚŹŻĄĘŐŰ", "äôöüĺŕśźżąęőű", "aooulrszzaeou.aooulrszzaeou@example.com",
         "www.aooulrszzaeou-aooulrszzaeou.cz"},
        {"Nová Horáková", "Jana-Marie", "novahorakova.janamarie@example.com", "www.novahorakova-janamarie.cz"},
        {"O'Brien 2.", "Sean", "obrien.sean@example.com", "www.obrien-sean.cz"},
        {"", "Eva", "eva@example.com", "www.eva.cz"},
        {"Novák", "", "novak@example.com", "www.novak.cz"},
        {"—", "", "anonym@example.com", "www.anonym.cz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.surname << "', '" << c.firstName << "'");
        // Compared without converting back: the expected text is plain ASCII, so a code page byte
        // left in the result fails directly.
        EXPECT_EQ(Generator::MakePlainMailAddress(Cp(c.surname), Cp(c.firstName)), c.mail);
        EXPECT_EQ(Generator::MakePlainWebAddress(Cp(c.surname), Cp(c.firstName)), c.web);
    }
    // Names longer than any list holds, each ß of them two letters.
    std::string sharps;
    // Folding can lengthen a name: 60 letters become 120, twice over in the mail address, and
    // nothing may be cut.
    for (int i = 0; i < 60; ++i)
        sharps += "ß";
    const std::string plain(120, 's');
    EXPECT_EQ(Generator::MakePlainMailAddress(Cp(sharps), Cp(sharps)), plain + "." + plain + "@example.com");
    // "Jan" needs no conversion, since ASCII is the same in both encodings.
    EXPECT_EQ(Generator::MakePlainWebAddress(Cp(sharps), "Jan"), "www." + plain + "-jan.cz");
}

// Over every byte as a name: the address holds letters a–z only, and every letter of the code page leaves one.
TEST(ContactAddresses, ValidProfileFoldsEveryLetterAndDropsTheRest)
{
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(testing::Message() << "byte " << byte);
        const std::string name(1, static_cast<char>(byte));
        // The second name "x" keeps the local part from being empty: a letter such as "Č" gives
        // "c.x", a dropped byte just "x", without the dot.
        const std::string mail = Generator::MakePlainMailAddress(name, "x");
        const std::string local = mail.substr(0, mail.find('@'));
        // The letters: ASCII ones and those of Latin-1 and Latin Extended-A, × and ÷ aside.
        const char16_t cp = cp1250::ToUtf16(name).at(0);
        // Judged by the Unicode value, not by the byte, so the expectation does not lean on
        // Generator's own tables. "µ" (B5) lies below the range and must be dropped.
        const bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
                            (cp >= 0xC0 && cp <= 0x17F && cp != 0xD7 && cp != 0xF7);
        if (letter) {
            // Stops this test if the part is too short, because the subtraction of 2 below would
            // wrap around. The two characters taken off are ".x"; a loop is needed as "ß" leaves
            // two letters.
            ASSERT_GE(local.size(), 3u);
            for (char c : local.substr(0, local.size() - 2))
                EXPECT_TRUE(c >= 'a' && c <= 'z') << local;
        } else {
            EXPECT_EQ(local, "x");
        }
    }
}

TEST(FoldDiacritics, ReplacesTheCzechLettersOnly)
{
    struct Case
    {
        std::string_view text;
        std::string_view folded;
    };
    // Folding keeps the case, and one base letter can go either way: "ľ" becomes "l", while "ĺ" is
    // not Czech and stays.
    const Case cases[] = {
        {"ŘEŽŮÚÝ", "REZUUY"},
        {"řežůúý", "rezuuy"},
        {"áčďéěíľňóřšťúůýž", "acdeeilnorstuuyz"},
        {"ÁČĎÉĚÍĽŇÓŘŠŤÚŮÝŽ", "ACDEEILNORSTUUYZ"},
        {"äôöüĺŕłśźżąęőűßÄÔÖÜĹŔŁŚŹŻ", "äôöüĺŕłśźżąęőűßÄÔÖÜĹŔŁŚŹŻ"},
        {"Novak 12;@.-", "Novak 12;@.-"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        EXPECT_EQ(Utf8(Generator::FoldDiacritics(Cp(c.text))), c.folded);
    }
}

// Over every byte: exactly the 32 letters of the folding table change, and always into an ASCII letter.
TEST(FoldDiacritics, ChangesExactlyThirtyTwoBytes)
{
    std::string all;
    // Byte c lands at index c, so a position in the result is also the byte value it came from.
    for (int c = 0; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    const std::string folded = Generator::FoldDiacritics(all);
    // The loop below indexes the result up to 255, so a shorter one has to end the test here.
    ASSERT_EQ(folded.size(), all.size());
    int changed = 0;
    for (int c = 0; c < 256; ++c)
        if (folded[c] != all[c]) {
            ++changed;
            EXPECT_TRUE((folded[c] >= 'a' && folded[c] <= 'z') || (folded[c] >= 'A' && folded[c] <= 'Z'))
                << "byte " << c;
        }
    // Sixteen small letters and their sixteen capitals, the same ones as in the two long rows of
    // the test above.
    EXPECT_EQ(changed, 32);
}

TEST(LowerCp1250, FollowsTheCodePageCasePairs)
{
    struct Case
    {
        std::string_view text;
        std::string_view lowered;
    };
    // "@", "[", "`" and "{" are the direct neighbours of A–Z and a–z, so a range that is off by
    // one shows up in the first row.
    const Case cases[] = {
        {"AZ az 09 @[`{", "az az 09 @[`{"},
        {"ŠŚŤŽŹ", "šśťžź"},                       // 8A, 8C, 8D, 8E, 8F
        {"ŁĄŞŻĽ", "łąşżľ"},                       // A3, A5, AA, AF, BC
        {"ŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎ", "ŕáâăäĺćçčéęëěíîď"}, // C0 … CF
        {"ĐŃŇÓÔŐÖŘŮÚŰÜÝŢ", "đńňóôőöřůúűüýţ"},     // D0 … DE without D7
        {"×ß", "×ß"},                             // no small letter of their own
        {"šľžµ¤", "šľžµ¤"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        EXPECT_EQ(Utf8(Generator::LowerCp1250(Cp(c.text))), c.lowered);
    }
}

// 26 ASCII capitals, five in 8A … 8F, five between A3 and BC, 30 from C0 to DE: nothing else may move.
TEST(LowerCp1250, ChangesExactlySixtySixBytes)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    const std::string lowered = Generator::LowerCp1250(all);
    int changed = 0;
    // The comparison adds 1 for each byte that moved. The count does not tell which ones; the rows
    // of the previous test name all forty outside ASCII.
    for (int c = 0; c < 256; ++c)
        changed += lowered[c] != all[c];
    // C0 to DE are 31 codes, but D7 is "×" and has no case, which leaves 30: 26 + 5 + 5 + 30 = 66.
    EXPECT_EQ(changed, 66);
}
