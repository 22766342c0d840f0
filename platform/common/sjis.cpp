#include "platform/common/sjis.h"

#include <iconv.h>

#include <cerrno>

namespace kitcore {

namespace {

// "SHIFT_JIS" and "SJIS" map a few symbols differently (～) and lack the
// circled digits, so the Windows table it is.
iconv_t Converter()
{
    static iconv_t cd = iconv_open("UTF-8", "CP932");
    return cd;
}

}  // namespace

std::string SjisToUtf8(const char* sjis, size_t length)
{
    std::string out;
    if (sjis == nullptr || length == 0) return out;
    iconv_t cd = Converter();
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(sjis, length);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(sjis);
    size_t inLeft = length;
    char buf[256];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, o - buf);
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        if (errno == EINVAL) break;  // half a character at the end
        out.push_back('?');          // EILSEQ: skip the bad byte
        ++in;
        --inLeft;
    }
    return out;
}

}  // namespace kitcore
