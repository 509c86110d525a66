// Password values masked in log texts, and password pairs left out of stored texts.
#include "lib/base/text/secretmask.h"

#include <algorithm>
#include <array>

namespace ks::text {

namespace {

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) {
        return false;
    }
    name.remove_prefix(name.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (AsciiUpper(name[i]) != suffix[i]) {
            return false;
        }
    }
    return true;
}

// Whether the keyword that ends just before position `equals` names a secret.
bool NamesSecret(std::string_view text, size_t equals) {
    size_t end = equals;
    while (end > 0 && text[end - 1] == ' ') {
        --end;
    }
    size_t start = end;
    while (start > 0 && IsNameCharacter(text[start - 1])) {
        --start;
    }
    std::string_view name = text.substr(start, end - start);
    constexpr std::array<std::string_view, 3> kSecretNames = {"PWD", "PASSWD", "PASSWORD"};
    for (std::string_view secret : kSecretNames) {
        if (EndsWithIgnoringCase(name, secret)) {
            return true;
        }
    }
    return false;
}

// Position just behind the value that starts after the "=" at `equals`: the
// next ";" outside braces, as the attribute-string reader splits.
size_t ValueEnd(std::string_view text, size_t equals) {
    int depth = 0;
    size_t pos = equals + 1;
    for (; pos < text.size(); ++pos) {
        if (text[pos] == '{') {
            ++depth;
        } else if (text[pos] == '}') {
            --depth;
        } else if (text[pos] == ';' && depth <= 0) {
            break;
        }
    }
    return pos;
}

}  // namespace

std::string MaskSecrets(std::string_view text) {
    std::string masked;
    masked.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t equals = text.find('=', pos);
        if (equals == std::string_view::npos) {
            break;
        }
        masked.append(text.substr(pos, equals + 1 - pos));
        if (NamesSecret(text, equals)) {
            masked.append(kMaskedSecret);
            pos = ValueEnd(text, equals);
        } else {
            pos = equals + 1;
        }
    }
    masked.append(text.substr(pos));
    return masked;
}

std::string WithoutSecrets(std::string_view text) {
    std::string result;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t equals = text.find('=', pos);
        // A pair with its ";", or what follows the last pair.
        const size_t end = equals == std::string_view::npos
                               ? text.size()
                               : std::min(ValueEnd(text, equals) + 1, text.size());
        if (equals == std::string_view::npos || !NamesSecret(text, equals)) {
            result += text.substr(pos, end - pos);
        }
        pos = end;
    }
    // The ";" of a pair left out at the end goes with it.
    if (!result.empty() && result.back() == ';' && text.back() != ';') {
        result.pop_back();
    }
    // A value that itself holds what looks like a password pair keeps the
    // pair's place but not its value.
    return MaskSecrets(result);
}

}  // namespace ks::text
