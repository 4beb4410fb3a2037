/*
 * Puts a few sparsely filled persons into one batch, then unpacks each by its index and compares
 * the fields with the original.
 */
#include "generator/PersonBatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Persons with texts of every length, the empty one included, read back whole.
TEST(PersonBatch, GivesBackEveryPerson)
{
    // Each person leaves other fields at their defaults, so a text stored under the wrong person
    // or field shows as a difference.
    std::vector<TPerson> persons(3);
    persons[0].BirthNumber = "8753051230";
    persons[0].EmailAddress = "novakova.eva@example.com";
    persons[0].Surname = "Nováková";
    persons[0].Age = 39;
    persons[1].BirthNumber = "465615999";
    persons[1].Title = "prof.";
    persons[2].EmailAddress = "anonym@example.com";
    persons[2].WebAddress = "www.anonym.cz";
    persons[2].Sex = 'Z';

    PersonBatch batch;
    for (const TPerson& p : persons)
        batch.Add(p);
    // Ends the test on a wrong size, before the loop asks for an index the batch may not hold.
    ASSERT_EQ(batch.Size(), persons.size());
    for (std::size_t i = 0; i < persons.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "person " << i);
        // A new person each time: a value left from the one before cannot pass as unpacked.
        TPerson back;
        batch.Unpack(i, back);
        EXPECT_EQ(back.BirthNumber, persons[i].BirthNumber);
        EXPECT_EQ(back.Surname, persons[i].Surname);
        EXPECT_EQ(back.Title, persons[i].Title);
        EXPECT_EQ(back.EmailAddress, persons[i].EmailAddress);
        EXPECT_EQ(back.WebAddress, persons[i].WebAddress);
        EXPECT_EQ(back.Age, persons[i].Age);
        EXPECT_EQ(back.Sex, persons[i].Sex);
    }
}
