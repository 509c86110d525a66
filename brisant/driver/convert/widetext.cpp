// The application's UTF-16 text to and from the system's code page.
#include "brisant/driver/convert/widetext.h"

#include <cstring>

#include "lib/base/text/cp1252.h"

namespace ks::driver::convert {

namespace {

char16_t UnitAt(const void* data, std::size_t index) {
    char16_t unit;
    std::memcpy(&unit, static_cast<const unsigned char*>(data) + index * sizeof unit, sizeof unit);
    return unit;
}

}  // namespace

std::u16string WidenText(std::string_view text) {
    std::u16string wide(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        wide[i] = ks::text::Cp1252ToUnicode(text[i]);
    }
    return wide;
}

bool NarrowText(const void* data, std::size_t count, std::string& text) {
    text.assign(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = UnitAt(data, i);
        const char byte = ks::text::Cp1252FromUnicode(unit);
        // '?' stands for a character the code page lacks, unless it was one.
        if (byte == '?' && unit != u'?') {
            return false;
        }
        text[i] = byte;
    }
    return true;
}

std::size_t WideLength(const void* data) {
    std::size_t count = 0;
    while (UnitAt(data, count) != u'\0') {
        ++count;
    }
    return count;
}

}  // namespace ks::driver::convert
