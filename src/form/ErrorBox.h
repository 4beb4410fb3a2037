#pragma once
// What the error box shows for an exception that reaches the end of a handler, whatever toolkit draws the box.
// UTF-16, as both the Windows API and Qt take it.

#include <string>
#include <string_view>

// The box text for an exception's message: a "." is appended when the message is not empty and its last
// character comes after "." in the character order ("File not found" → "File not found.", "(5)" stays).
std::u16string ErrorBoxText(std::u16string_view message);

// The application's title from the path of its program file: the name up to its first ".", the first letter
// upper case, every later letter lower case ("/usr/bin/generace-dat" → "Generace-dat", "C:\\X\\PROJECT1.EXE" →
// "Project1"). "/" and "\\" both end a folder. Case is changed for the letters of the Latin alphabets up to
// U+017F (the Czech ones among them); other characters stay as they are.
std::u16string ApplicationTitle(std::u16string_view programFile);

// An exception's what() as Unicode: UTF-8 where it is valid UTF-8 (paths from the system), otherwise code page
// 1250 bytes (the core's own texts).
std::u16string MessageText(std::string_view what);
