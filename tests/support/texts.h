// Texts as the tests compare them: UTF-8, as the recorder and the log hook
// keep them.
#pragma once

#include <string>

#include "platform/test_backend.h"

// A game literal (Shift-JIS bytes at run time) as UTF-8.
inline std::string U(const char* sjis)
{
    return testkit::SjisToUtf8(sjis);
}
// A u8 literal as a plain string, untouched by the execution character set.
inline std::string Utf8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}
