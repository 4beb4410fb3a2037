#pragma once
// The values of the person being generated. Texts are code page 1250. PersonBatch packs every field for the way
// between threads: a new field goes there too.

#include <cstdint>
#include <string>

struct TPerson
{
    int32_t PersonalNumber = 0;
    std::string BirthNumber;
    std::string FirstName;
    std::string Surname;
    char Sex = '\0'; // 'M' or 'Z'
    std::string BirthDate;
    std::string Street;
    int32_t HouseNumber = 0;
    int32_t PostalCode = 0;
    std::string Municipality;
    int32_t CentreNumber = 0;
    int32_t PlantNumber = 0;
    int32_t CompanyNumber = 0;
    int32_t Age = 0;
    std::string Title;
    int32_t Height = 0;
    int32_t Weight = 0;
    std::string MobileNumber;
    std::string PhoneNumber;
    std::string FaxNumber;
    std::string EmailAddress;
    std::string WebAddress;
};
